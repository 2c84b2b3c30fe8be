#pragma once
#include "engine/MyImage.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace glimt {

class ByteSource;

// Windows and OS/2 bitmap files, read and written by the program itself.

// A decoded bitmap file: straight RGBA pixels (row 0 at the top) and the bits per pixel the
// file stored. Only 32-bit files give an alpha channel, taken from the file's alpha mask or,
// without one, from the fourth byte of each pixel; every other depth is opaque. Pixels that a
// run-length stream skips are (0, 0, 0, 0).
struct BmpPicture {
    // The whole picture, or the top-left part of it that was asked for.
    TmyImage Pixels;
    int BitCount = 0;
    // The whole picture's size.
    int Width = 0;
    int Height = 0;
    // Some pixel of the whole picture, kept or not, has an alpha other than 0.
    bool AnyAlpha = false;
};

struct BmpInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

// Decodes the bitmap in `data` (a whole file, starting with "BM"): 12-byte core headers and
// 40, 52, 56, 108 and 124-byte info headers; 1, 2, 4, 8, 16, 24 and 32 bits; uncompressed,
// RLE4, RLE8 and bit fields; bottom-up and top-down rows; palettes shorter than the depth
// allows. Throws glimt::Error on anything malformed (truncated data, a palette index past the
// palette, a run or a line end past the bitmap, inconsistent masks) and on pictures beyond
// the size limits, always before the picture is allocated. With keepWidth and keepHeight
// (> 0) only the top-left part of that size is decoded and held.
BmpPicture DecodeBmp(const std::uint8_t* data, std::size_t size, int keepWidth = 0, int keepHeight = 0);
// The same from a source (a file read where its parts lie). Only the bytes the bitmap needs
// are read: its headers, its palette or masks, and its rows (of a part, the rows and columns
// kept, besides what the checks and the alpha look at), or its run-length stream up to its end
// of bitmap; rows and streams a window at a time, so that the bytes are never held whole and a
// file far larger than its bitmap costs what the bitmap costs. A read of the source that fails
// throws glimt::Error.
BmpPicture DecodeBmp(ByteSource& source, int keepWidth = 0, int keepHeight = 0);

// Every check DecodeBmp makes, without decoding or allocating the picture; throws as it does.
BmpInfo CheckBmp(const std::uint8_t* data, std::size_t size);
BmpInfo CheckBmp(ByteSource& source);

// Receives a bitmap's pixels a row at a time, so that a reader that keeps a reduction of the
// picture never holds it whole.
class BmpRowSink {
public:
    virtual ~BmpRowSink() = default;
    // Before any row: the picture's size and depth, and whether some pixel of it has an alpha
    // other than 0 (as BmpPicture::AnyAlpha).
    virtual void Begin(const BmpInfo& info, bool anyAlpha) = 0;
    // The Width pixels of row y (0 the top), as DecodeBmp gives them; the sink may change them.
    // Every row comes once, in the order the file stores them: from the bottom up unless the
    // bitmap is top-down.
    virtual void Row(int y, TmyPixel* pixels) = 0;
};

// Decodes the bitmap into the sink, reading the source as DecodeBmp does; besides what the sink
// keeps it costs a row. Every check is made before the sink hears of the picture, so only a
// read of the source that fails midway throws after some rows reached it.
void DecodeBmpRows(ByteSource& source, BmpRowSink& sink);

// Encodes the image as an uncompressed bottom-up bitmap with a 40-byte header: 32 bits writes
// B, G, R, A unchanged; 24 bits writes B, G, R and drops alpha.
QByteArray EncodeBmp(const TmyImage& image, int bitCount);

} // namespace glimt

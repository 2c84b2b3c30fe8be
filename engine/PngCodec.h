#pragma once
#include "engine/MyImage.h"

#include <QByteArray>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glimt {

class ByteSource;

// PNG streams. The common forms (not interlaced, up to 8 bits per sample) are read by a fast
// reader of this file; every other file, and every file that reader declines (damaged ones
// among them), goes through libpng, wrapped so that libpng's errors come back as glimt::Error
// (never a longjmp across C++ frames). Both readers give the same pixels.

// Width and height from the IHDR chunk, without decoding anything. False when the bytes do
// not start with a PNG signature and a well-formed IHDR.
bool PngDimensions(const std::uint8_t* data, std::size_t size, int& width, int& height);
// The same from a source; throws glimt::Error saying what is wrong instead of false.
QSize ReadPngSize(ByteSource& source);

struct PngReadOptions {
    // When set, receives the colours of a palette image: its palette entries (as decoded) in
    // the order the image first uses them, so that the image's distinct colours in the order
    // first met are those of this list. Left empty when the reader cannot tell them cheaply.
    std::vector<TmyPixel>* FirstMet = nullptr;
};

// Decodes any PNG (every colour type and bit depth, interlaced or not, tRNS honoured) to
// straight-alpha RGBA. Throws glimt::Error on malformed data and before allocating anything
// larger than TmyImage::MaxPixels or 32768 pixels on a side.
TmyImage DecodePng(const std::uint8_t* data, std::size_t size, const PngReadOptions& options = {});
// The same from a source (a file read where its parts lie): only the chunks up to IEND are
// read, and no more of them than a picture of the header's size can need (image data of twice
// 8 bytes a pixel and 1 MB, other chunks of 64 MB together), so that a file far larger than its
// picture (a gap after it, or image data that claims the gap) costs what the picture costs. The
// image data is read as it is inflated. A read of the source that fails throws glimt::Error.
TmyImage DecodePng(ByteSource& source, const PngReadOptions& options = {});

// Receives a PNG's pixels row by row (straight RGBA, as DecodePng gives them), so that a reader
// that keeps only part of a picture, or a reduction of it, never holds the whole.
class PngRowSink {
public:
    virtual ~PngRowSink() = default;
    // The picture's size, before any pixel. Called again, and every pixel sent anew, when the
    // fast reader gives up midway and libpng reads the file.
    virtual void Begin(int width, int height, bool interlaced) = 0;
    // `count` pixels of row y, at columns x0, x0 + dx, x0 + 2 dx, ... A picture that is not
    // interlaced comes in whole rows from the top (x0 0, dx 1); an interlaced one in the rows
    // of its seven passes, each pass from the top, so a pixel comes once but rows more than once.
    virtual void Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count) = 0;
    // True once no more pixels are wanted: reading stops, and the rest of the file is neither
    // decoded nor checked.
    virtual bool Full() const { return false; }
};

// Decodes any PNG into the sink. Besides what the sink keeps, a picture that is not interlaced
// costs a few rows (or, up to a bound of a few tens of MB, its inflated scan lines at once,
// which is faster); an interlaced one costs a row, each pass going to the sink as it is read.
// Throws glimt::Error as DecodePng does, possibly after some rows reached the sink.
void DecodePngRows(const std::uint8_t* data, std::size_t size, PngRowSink& sink);
// The same from a source, read as DecodePng(ByteSource&) reads it; what the sink does not want
// is not read.
void DecodePngRows(ByteSource& source, PngRowSink& sink);

namespace detail {
// The row readers on their own: the fast one returns false when it declines the file (having
// possibly sent the sink some rows).
bool DecodePngRowsFast(const std::uint8_t* data, std::size_t size, PngRowSink& sink);
void DecodePngRowsWithLibpng(const std::uint8_t* data, std::size_t size, PngRowSink& sink);
void DecodePngRowsWithLibpng(ByteSource& source, PngRowSink& sink);
// The most bytes of scan lines the fast row reader inflates at once (beyond it, a line at a
// time); returns the previous bound. For tests, which take both ways on small pictures.
std::size_t SetPngWholeInflateLimit(std::size_t bytes);

// The two readers on their own, for the tests that compare them. The fast one returns false
// when it declines the file (and leaves `image` alone).
bool DecodePngFast(const std::uint8_t* data, std::size_t size, TmyImage& image);
TmyImage DecodePngWithLibpng(const std::uint8_t* data, std::size_t size);
} // namespace detail

// Encodes the pixels as 8-bit RGBA, non-interlaced, with fixed compression settings, so the
// same image always gives the same bytes.
QByteArray EncodePng(const TmyImage& image);

} // namespace glimt

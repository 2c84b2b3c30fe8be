#pragma once
#include "engine/MyPixel.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glimt {

class ByteSource;

// GIF through giflib. giflib reports errors by return value; the wrappers turn them into
// glimt::Error.

// One image of a GIF: its rectangle on the logical screen as the file states it, one colour
// index per pixel (rows in display order, interlacing undone), the colour table it uses (its
// local table, else the global one; possibly empty), and its Graphic Control Extension. A
// frame whose data breaks off holds fewer than Width x Height indices: the rows up to the last
// one its data reached; the rows after them are index 0.
struct GifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Indices;
    std::vector<TmyPixel> Colors; // opaque entries
    int TransparentIndex = -1;    // -1: none
    int Disposal = 0;             // 0 unspecified, 1 keep, 2 restore background, 3 restore previous
};

struct GifPicture {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    std::vector<GifFrame> Frames;
};

// Decodes the frames of a GIF87a or GIF89a file, every one or the first `frameLimit`. The
// logical screen and every frame are size-checked before anything is allocated. A file without
// any image is refused; where the data breaks off, the frame keeps the rows decoded so far and
// is the last one.
GifPicture DecodeGif(const std::uint8_t* data, std::size_t size, std::size_t frameLimit = SIZE_MAX);
// The same from a source (a file read where its parts lie): the file is read as far as the
// frames asked for reach, a window at a time, so that the first frame of a file far larger than
// it costs what the frame costs. A read of the source that fails throws glimt::Error.
GifPicture DecodeGif(ByteSource& source, std::size_t frameLimit = SIZE_MAX);

// Writes a single-frame GIF89a of width x height colour indices with the given colour table
// (at most 256 entries, padded to a power of two). A transparent index of 0 or more adds a
// Graphic Control Extension naming it.
QByteArray EncodeGif(int width, int height, const std::vector<std::uint8_t>& indices, const std::vector<TmyPixel>& colors,
                     int transparentIndex);

} // namespace glimt

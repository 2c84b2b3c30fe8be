#pragma once
// Small picture files that claim huge pictures, as damaged and hostile files do. Tests and
// benchmarks of the readers and the import use them.
#include <QByteArray>

namespace glimt::test {

// A JPEG whose start-of-frame claims width x height over the scan of a 64 x 64 picture (about
// 3 KB): the decoder makes up the rest.
QByteArray JpegClaiming(int width, int height);

// A GIF whose logical screen is width x height, holding one 16 x 16 frame of four colours
// (red, green, blue, dark grey, cycling along the rows) at its top-left corner.
QByteArray GifScreenClaiming(int width, int height);

// Appends a PNG chunk: its length, type, data and CRC.
void AppendPngChunk(QByteArray& out, const char* type, const QByteArray& data);

// An 8-bit RGBA PNG of width x height transparent black pixels, every row unfiltered: deflate
// packs it about a thousand to one (16384 x 16384 is about 1 MB), and a reader that decodes it
// whole needs 4 bytes a pixel.
QByteArray PngOfZeros(int width, int height);

// A 106-byte RLE4 bitmap declaring 10623 x 16384 whose runs stop before the end-of-bitmap.
QByteArray TruncatedRle4Bitmap();

} // namespace glimt::test

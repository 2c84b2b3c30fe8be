#pragma once
// Small picture files that claim huge pictures, as damaged and hostile files do. Tests and
// benchmarks of the readers and the import use them.
#include <QByteArray>
#include <QString>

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

// Writes `bytes` to `path` and extends the file with a gap of zeros to `size` bytes in all, as
// `truncate` does: the file system stores no data for the gap (the file is sparse), so a file
// of hundreds of megabytes costs no disk. False when the file cannot be written.
bool WriteExtended(const QString& path, const QByteArray& bytes, qint64 size);

// Small complete pictures of 2 x 2 red pixels, for files that hold far more than their picture.
QByteArray SmallPng();
QByteArray SmallJpeg();
QByteArray SmallGif();
QByteArray SmallBmp();

// The head of a 2 x 2 PNG whose only image-data chunk (IDAT) claims every byte up to `fileSize`
// (its checksum the file's last four bytes):
// written with WriteExtended to that size, its compressed stream is the gap's zeros, which fail
// as a stream in their first two bytes.
QByteArray PngHeadClaimingTheFile(qint64 fileSize);

// A 2 x 2 RLE8 bitmap of red pixels whose stream paints both rows but has no end of bitmap.
// Written with WriteExtended, the gap's zeros read as ends of line, the second of which lies
// past the last row.
QByteArray Rle8BitmapWithoutEnd();

} // namespace glimt::test

/*
 * Builds small picture files whose headers claim far more than their data holds, for reader and
 * import tests. JpegClaiming and GifScreenClaiming encode a real picture with the engine's codecs
 * and then patch the declared size in place. The bitmaps are written field by field with
 * ByteWriter, and the PNGs are assembled chunk by chunk, using zlib for both deflate and CRC.
 * PngHeadClaimingTheFile and WriteExtended work as a pair: the head names a chunk length that ends
 * exactly at the extended file's size.
 */
#include "tests/support/HostilePictures.h"

#include "engine/BmpCodec.h"
#include "engine/ByteReader.h"
#include "engine/GifCodec.h"
#include "engine/JpegCodec.h"
#include "engine/PngCodec.h"

#include <QFile>

#include <zlib.h>

#include <vector>

namespace glimt::test {

QByteArray JpegClaiming(int width, int height)
{
    // The channels x*4, y*4 and (x^y)*4 reach at most 63*4 = 252, so the gradient fits a byte
    // without wrapping.
    TmyImage picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t((x ^ y) * 4), 255);
    QByteArray bytes = EncodeJpeg(picture);
    // Start of frame: FF C0, length (2), precision (1), height (2), width (2), big-endian.
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    // sof points at FF; the length fills +2..+3 and the precision +4, so height sits at +5..+6 and
    // width at +7..+8, high byte first. For example, height 40000 writes 0x9C, 0x40.
    bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height);
    bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width);
    return bytes;
}

QByteArray GifScreenClaiming(int width, int height)
{
    // i % 4 cycles the four palette entries, and 16 is a multiple of 4, so every row starts with
    // red.
    std::vector<std::uint8_t> indices(16 * 16);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t(i % 4);
    QByteArray bytes = EncodeGif(16, 16, indices,
                                 {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 255, 0, 255),
                                  TmyPixel::CreateRGBA(0, 0, 255, 255), TmyPixel::CreateRGBA(9, 9, 9, 255)},
                                 -1);
    // The logical screen's width and height follow the six signature bytes, little-endian.
    bytes[6] = char(width), bytes[7] = char(width >> 8);
    // Low byte first: a width of 300 writes 0x2C, 0x01.
    bytes[8] = char(height), bytes[9] = char(height >> 8);
    return bytes;
}

QByteArray TruncatedRle4Bitmap()
{
    ByteWriter w;
    // The file header gives a file size of 106 and puts pixel data at 62: a 14-byte file header, a
    // 40-byte info header and two 4-byte palette entries. The 44 bytes of runs then bring the file
    // to 106.
    w.U8('B'), w.U8('M'), w.U32(106), w.U32(0), w.U32(14 + 40 + 8);
    // Info header: size 40, width 10623, height 16384 (positive, so rows run bottom-up), 1 plane,
    // 4 bits, compression 2 (RLE4), and 44 bytes of image data.
    w.U32(40), w.I32(10623), w.I32(16384), w.U16(1), w.U16(4), w.U32(2), w.U32(44);
    // No resolution; two colours used.
    w.I32(0), w.I32(0), w.U32(2), w.U32(0);
    w.U32(0x000000), w.U32(0xFFFFFF);
    // There are 22 runs of 10 pixels, each alternating entries 0 and 1 (nibbles of 0x01). They
    // fill 44 bytes but only 220 pixels of the first row, with no end-of-line or end-of-bitmap
    // escape.
    for (int i = 0; i < 22; ++i)
        w.U8(10), w.U8(0x01);
    return w.Bytes();
}

} // namespace glimt::test

namespace glimt::test {

namespace {

void PutBigEndian(QByteArray& out, std::uint32_t v)
{
    // Most significant byte first, as PNG stores lengths and CRCs.
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

void AppendPngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    PutBigEndian(out, std::uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    // The CRC covers the type and data but not the length field, hence it is computed over body.
    PutBigEndian(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

QByteArray PngOfZeros(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    PutBigEndian(header, std::uint32_t(width));
    PutBigEndian(header, std::uint32_t(height));
    // Bit depth 8 and colour type 6 (RGBA), then the compression, filter and interlace methods,
    // all 0.
    header.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    AppendPngChunk(png, "IHDR", header);
    // The rows (a filter byte and 4 bytes a pixel, all 0) deflated a row at a time.
    std::vector<unsigned char> row(std::size_t(width) * 4 + 1, 0);
    QByteArray stream;
    // A 64 KiB output buffer is drained into stream each time deflate fills it.
    std::vector<unsigned char> out(1 << 16);
    z_stream z{};
    deflateInit(&z, 9);
    // The loop runs height + 1 passes. The first height passes each feed the same zero row, so
    // memory stays at one row. The last pass feeds nothing and uses Z_FINISH to end the stream.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        int status = Z_OK;
        // Repeats while the buffer came back full, since more output may be pending, and on the
        // final pass until Z_STREAM_END.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // Only the bytes deflate wrote this round: the buffer size minus what is left free.
            stream.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    AppendPngChunk(png, "IDAT", stream);
    AppendPngChunk(png, "IEND", {});
    return png;
}

} // namespace glimt::test

namespace glimt::test {

bool WriteExtended(const QString& path, const QByteArray& bytes, qint64 size)
{
    QFile f(path);
    // The steps run in order and stop at the first failure. Resizing past the written end extends
    // the file with zeros.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.resize(size);
}

namespace {

TmyImage Red2x2()
{
    TmyImage picture(2, 2);
    picture.Fill(TmyPixel::CreateRGBA(255, 0, 0, 255));
    return picture;
}

} // namespace

QByteArray SmallPng()
{
    return EncodePng(Red2x2());
}

QByteArray SmallJpeg()
{
    return EncodeJpeg(Red2x2());
}

QByteArray SmallGif()
{
    // Four pixels of palette index 0, all red from a one-entry palette.
    return EncodeGif(2, 2, std::vector<std::uint8_t>(4, 0), {TmyPixel::CreateRGBA(255, 0, 0, 255)}, -1);
}

QByteArray SmallBmp()
{
    return EncodeBmp(Red2x2(), 24);
}

QByteArray Rle8BitmapWithoutEnd()
{
    ByteWriter w;
    // The file size is 64 and pixel data starts at 58: the 14 + 40 header bytes plus one 4-byte
    // palette entry, followed by 6 bytes of runs.
    w.U8('B'), w.U8('M'), w.U32(14 + 40 + 4 + 6), w.U32(0), w.U32(14 + 40 + 4);
    // 2 x 2 pixels at 8 bits, compression 1 (RLE8), image size 6, one colour used.
    w.U32(40), w.I32(2), w.I32(2), w.U16(1), w.U16(8), w.U32(1), w.U32(6), w.I32(0), w.I32(0), w.U32(1), w.U32(0);
    // Stored little-endian as B, G, R, reserved: 00 00 FF 00, which is red.
    w.U32(0x00FF0000);
    w.U8(2), w.U8(0), w.U8(0), w.U8(0), w.U8(2), w.U8(0); // two red, end of line, two red
    return w.Bytes();
}

QByteArray PngHeadClaimingTheFile(qint64 fileSize)
{
    QByteArray png = SmallPng();
    png.truncate(8 + 25); // the signature and the header chunk
    // The chunk's length, type, data and checksum end where the file ends.
    const qint64 length = fileSize - png.size() - 12;
    // For a fileSize of 1000 the length is 1000 - 33 - 12 = 955. The 12 covers the chunk's length,
    // type and CRC fields.
    PutBigEndian(png, std::uint32_t(length));
    // Only the length and type are written, so the head is 41 bytes; the data and CRC come from
    // the zeros that WriteExtended adds.
    png.append("IDAT", 4);
    return png;
}

} // namespace glimt::test

#include "engine/PictureThumbnail.h"

#include "engine/BmpCodec.h"
#include "engine/ByteReader.h"
#include "engine/GifCodec.h"
#include "engine/JpegCodec.h"
#include "engine/PngCodec.h"
#include "engine/SafeFile.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/InterlacedPng.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const TmyPixel Red = TmyPixel::CreateRGBA(255, 0, 0, 255);
const TmyPixel Blue = TmyPixel::CreateRGBA(0, 0, 255, 255);

// Red on the left half, blue on the right.
TmyImage Halves(int width, int height)
{
    TmyImage img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.Pixel(x, y) = x < width / 2 ? Red : Blue;
    return img;
}

QByteArray HalvesGif(int width, int height)
{
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = (i % std::size_t(width)) < std::size_t(width / 2) ? 0 : 1;
    return glimt::EncodeGif(width, height, indices, {Red, Blue}, -1);
}

bool Near(QRgb a, const TmyPixel& b)
{
    return std::abs(qRed(a) - b.R) < 24 && std::abs(qGreen(a) - b.G) < 24 && std::abs(qBlue(a) - b.B) < 24
           && qAlpha(a) == b.A;
}

} // namespace

// A tile's picture is read at a reduced size where the picture is larger than the tile, never
// below the tile's side, by each format's own road; the full size is the picture's own.
TEST(PictureThumbnail, LargePicturesAreReadReducedAndSmallOnesWhole)
{
    QTemporaryDir dir;
    const TmyImage big = Halves(300, 200), small = Halves(60, 40);
    const struct {
        const char* name;
        QByteArray bytes;
        int width, height;   // the picture's
        int readW, readH;    // what the tile gets
    } rows[] = {
        {"big.bmp", glimt::EncodeBmp(big, 24), 300, 200, 100, 66},
        {"big32.bmp", glimt::EncodeBmp(big, 32), 300, 200, 100, 66},
        {"big.png", glimt::EncodePng(big), 300, 200, 100, 66},
        {"interlaced.png", glimt::test::InterlacedPng(big, 6), 300, 200, 100, 66},
        {"big.jpg", glimt::EncodeJpeg(big), 300, 200, 150, 100}, // the DCT halves it (300 is 3 tiles)
        {"big.gif", HalvesGif(300, 200), 300, 200, 200, 133},     // sampled at twice the tile
        {"small.png", glimt::EncodePng(small), 60, 40, 60, 40},
        {"small.bmp", glimt::EncodeBmp(small, 24), 60, 40, 60, 40},
        {"small.gif", HalvesGif(60, 40), 60, 40, 60, 40},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        glimt::WriteFileAtomically(path, r.bytes);
        int fullWidth = -1, fullHeight = -1;
        const QImage picture = glimt::ReadPictureThumbnail(path, 100, fullWidth, fullHeight);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(fullWidth, r.width);
        EXPECT_EQ(fullHeight, r.height);
        EXPECT_EQ(picture.size(), QSize(r.readW, r.readH));
        // The halves stay where they are, opaque (a 32-bit bitmap of alpha 0 is opaque).
        for (int y : {0, picture.height() - 1}) {
            EXPECT_TRUE(Near(picture.pixel(0, y), Red)) << y;
            EXPECT_TRUE(Near(picture.pixel(picture.width() / 2 - 2, y), Red)) << y;
            EXPECT_TRUE(Near(picture.pixel(picture.width() / 2 + 2, y), Blue)) << y;
            EXPECT_TRUE(Near(picture.pixel(picture.width() - 1, y), Blue)) << y;
        }
    }
    // Files that are no picture, or a damaged one, give no picture and no size.
    for (const QByteArray& bytes : {QByteArray("not a picture"), glimt::EncodePng(big).left(200)}) {
        const QString path = dir.filePath(QStringLiteral("bad.png"));
        glimt::WriteFileAtomically(path, bytes);
        int fullWidth = -1, fullHeight = -1;
        EXPECT_TRUE(glimt::ReadPictureThumbnail(path, 100, fullWidth, fullHeight).isNull());
        EXPECT_EQ(fullWidth, 0);
        EXPECT_EQ(fullHeight, 0);
    }
}

// A large PNG's tile costs a few of its rows, not the picture.
TEST(PictureThumbnail, LargePngCostsAFewRows)
{
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap peaks are measured in sanitizer builds";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zeros.png"));
    glimt::WriteFileAtomically(path, glimt::EncodePng(TmyImage(2048, 2048)));
    const std::size_t previous = glimt::detail::SetPngWholeInflateLimit(0);
    glimt::test::HeapPeak heap;
    heap.Start();
    int fullWidth = 0, fullHeight = 0;
    const QImage picture = glimt::ReadPictureThumbnail(path, 128, fullWidth, fullHeight);
    EXPECT_LT(heap.Peak(), std::size_t(3) << 20);
    glimt::detail::SetPngWholeInflateLimit(previous);
    EXPECT_EQ(picture.size(), QSize(128, 128));
    EXPECT_EQ(fullWidth, 2048);
}

namespace {

// A bitmap file of width x height (> 1) in quadrants: red and blue above, green and grey below,
// opaque but for the top-right pixel, whose alpha is 0 (kept only at 32 bits). Built a row at
// a time, bottom-up as bitmaps are stored.
QByteArray Quadrants(int width, int height, int bits)
{
    const int bytesPerPixel = bits / 8, stride = (width * bytesPerPixel + 3) / 4 * 4;
    glimt::ByteWriter w;
    w.U8('B'), w.U8('M'), w.U32(std::uint32_t(54 + stride * height)), w.U32(0), w.U32(54);
    w.U32(40), w.I32(width), w.I32(height), w.U16(1), w.U16(std::uint16_t(bits)), w.U32(0), w.U32(0), w.I32(0), w.I32(0),
        w.U32(0), w.U32(0);
    const auto row = [&](const TmyPixel& left, const TmyPixel& right) {
        QByteArray bytes(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const TmyPixel& p = x < width / 2 ? left : right;
            char* at = bytes.data() + x * bytesPerPixel;
            at[0] = char(p.B), at[1] = char(p.G), at[2] = char(p.R);
            if (bits == 32)
                at[3] = char(p.A);
        }
        return bytes;
    };
    const TmyPixel green = TmyPixel::CreateRGBA(0, 255, 0, 255), grey = TmyPixel::CreateRGBA(99, 99, 99, 255);
    const QByteArray above = row(Red, Blue), below = row(green, grey);
    QByteArray bytes = w.Bytes();
    bytes.reserve(54 + qsizetype(stride) * height);
    for (int y = height - 1; y >= 0; --y)
        bytes.append(y < height / 2 ? above : below);
    if (bits == 32)
        bytes[bytes.size() - stride + (width - 1) * 4 + 3] = 0;
    return bytes;
}

} // namespace

// A large bitmap's tile costs a row of it and the sums of the reduction, not the picture nor
// the file: its rows are resampled as they are read, and a 32-bit one is looked through for
// alpha first, a row at a time. 2400 x 1800 is 17 MB of pixels.
TEST(PictureThumbnail, LargeBitmapCostsARow)
{
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap peaks are measured in sanitizer builds";
    QTemporaryDir dir;
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const QString path = dir.filePath(QStringLiteral("large.bmp"));
        glimt::WriteFileAtomically(path, Quadrants(2400, 1800, bits));
        glimt::test::HeapPeak heap;
        heap.Start();
        int fullWidth = 0, fullHeight = 0;
        const QImage picture = glimt::ReadPictureThumbnail(path, 128, fullWidth, fullHeight);
        EXPECT_LT(heap.Peak(), std::size_t(3) << 20);
        ASSERT_EQ(picture.size(), QSize(128, 96));
        EXPECT_EQ(QSize(fullWidth, fullHeight), QSize(2400, 1800));
        EXPECT_TRUE(Near(picture.pixel(0, 0), Red));
        EXPECT_TRUE(Near(picture.pixel(126, 1), Blue));
        EXPECT_TRUE(Near(picture.pixel(0, 95), TmyPixel::CreateRGBA(0, 255, 0, 255)));
        EXPECT_TRUE(Near(picture.pixel(127, 95), TmyPixel::CreateRGBA(99, 99, 99, 255)));
        // The top-right pixel averages the one transparent pixel with opaque ones.
        EXPECT_EQ(qAlpha(picture.pixel(127, 0)) < 255, bits == 32);
        EXPECT_GT(qAlpha(picture.pixel(127, 0)), 200);
    }
}

// The DCT scales a JPEG for a tile by the ratio of the picture's longer side to the tile's: by
// 8 from 8 on, by 4 above 4, by 2 from 2 on.
TEST(PictureThumbnail, AJpegIsDecodedAtTheScaleOfItsRatioToTheTile)
{
    QTemporaryDir dir;
    const struct {
        int width, height; // the picture's
        int readW, readH;  // what a 100-pixel tile gets
    } rows[] = {
        {2000, 1000, 250, 125}, // 20: an eighth
        {500, 300, 125, 75},    // 5: a quarter
        {450, 300, 225, 150},   // 4: a half
        {300, 450, 150, 225},   // the same standing
        {199, 120, 199, 120},   // 1: whole
        {150, 150, 150, 150},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        glimt::WriteFileAtomically(path, glimt::EncodeJpeg(Halves(r.width, r.height)));
        int fullWidth = 0, fullHeight = 0;
        const QImage picture = glimt::ReadPictureThumbnail(path, 100, fullWidth, fullHeight);
        EXPECT_EQ(picture.size(), QSize(r.readW, r.readH));
        EXPECT_EQ(QSize(fullWidth, fullHeight), QSize(r.width, r.height));
    }
}

// A tile of a picture in a file far larger than it (a 2 x 2 picture followed by a gap to
// 900 MB, as `truncate` makes one) costs what the picture costs, and so does one whose image
// data claims the gap (a PNG's image data, a bitmap's run-length stream without an end), which
// is found damaged in its first bytes.
TEST(PictureThumbnail, AFileFarLargerThanItsPictureCostsWhatThePictureCosts)
{
    QTemporaryDir dir;
    constexpr qint64 fileBytes = qint64(900) << 20;
    const struct {
        const char* name;
        QByteArray head;
        bool readable;
    } rows[] = {
        {"gap.png", glimt::test::SmallPng(), true},
        {"gap.jpg", glimt::test::SmallJpeg(), true},
        {"gap.gif", glimt::test::SmallGif(), true},
        {"gap.bmp", glimt::test::SmallBmp(), true},
        {"claims.png", glimt::test::PngHeadClaimingTheFile(fileBytes), false},
        {"endless.bmp", glimt::test::Rle8BitmapWithoutEnd(), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        ASSERT_TRUE(glimt::test::WriteExtended(path, r.head, fileBytes));
        glimt::test::HeapPeak heap;
        heap.Start();
        int fullWidth = 0, fullHeight = 0;
        const QImage picture = glimt::ReadPictureThumbnail(path, 100, fullWidth, fullHeight);
        if (glimt::test::HeapPeak::Available()) {
            EXPECT_LT(heap.Peak(), std::size_t(1) << 20);
        }
        ASSERT_EQ(picture.isNull(), !r.readable);
        if (!r.readable)
            continue;
        EXPECT_EQ(picture.size(), QSize(2, 2));
        EXPECT_TRUE(Near(picture.pixel(1, 1), Red));
    }
}

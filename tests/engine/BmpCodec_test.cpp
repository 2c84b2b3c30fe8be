#include "engine/BmpCodec.h"

#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/SafeFile.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestPaths.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using glimt::DecodeBmp;
using glimt::EncodeBmp;

namespace {

glimt::BmpPicture Decode(const QByteArray& bytes, int keepWidth = 0, int keepHeight = 0)
{
    return DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), keepWidth,
                     keepHeight);
}

glimt::BmpInfo Check(const QByteArray& bytes)
{
    return glimt::CheckBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

// An 8-bit bitmap of width x height (negative: top-down) with a two-entry palette (red, green)
// over `pixels`, which are an RLE8 stream when `rle`.
QByteArray Paletted(int width, int height, bool rle, const QByteArray& pixels)
{
    glimt::ByteWriter w;
    w.U8('B'), w.U8('M'), w.U32(0), w.U32(0), w.U32(14 + 40 + 8);
    w.U32(40), w.I32(width), w.I32(height), w.U16(1), w.U16(8), w.U32(rle ? 1 : 0), w.U32(0), w.I32(0), w.I32(0), w.U32(2),
        w.U32(0);
    w.U32(0x00FF0000), w.U32(0x0000FF00);
    w.Raw(pixels);
    return w.Bytes();
}

// The top-left parts of several sizes decode to the whole picture's corner, and the whole
// picture's alpha is reported whatever part is kept.
void ExpectPartsShowTheCorner(const QByteArray& bytes)
{
    const glimt::BmpPicture whole = Decode(bytes);
    const std::pair<int, int> parts[] = {{1, 1}, {2, 3}, {5, 2}, {1000, 1}, {1, 1000}};
    for (const auto& [w, h] : parts) {
        SCOPED_TRACE(testing::Message() << "part " << w << " x " << h);
        const glimt::BmpPicture part = Decode(bytes, w, h);
        ASSERT_EQ(part.Width, whole.Pixels.Width());
        ASSERT_EQ(part.Height, whole.Pixels.Height());
        ASSERT_EQ(part.Pixels.Width(), std::min(w, part.Width));
        ASSERT_EQ(part.Pixels.Height(), std::min(h, part.Height));
        EXPECT_EQ(part.AnyAlpha, whole.AnyAlpha);
        int wrong = 0;
        for (int y = 0; y < part.Pixels.Height(); ++y)
            for (int x = 0; x < part.Pixels.Width(); ++x)
                wrong += part.Pixels.Pixel(x, y) == whole.Pixels.Pixel(x, y) ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
}

QString Suite(const QString& sub)
{
    return glimt::test::TestDataDir() + QStringLiteral("/bmpsuite/") + sub;
}

// A 3 x 2 picture with distinct colours and alphas, so swapped sides or channels show.
TmyImage Sample()
{
    TmyImage img(2, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(10 + x), std::uint8_t(50 + y), std::uint8_t(90 + x * y),
                                                   std::uint8_t(x * 100 + y));
    return img;
}

// 7 x 5 of distinct colours, alpha 0 throughout.
TmyImage Gradient()
{
    TmyImage gradient(5, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            gradient.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(30 * x), std::uint8_t(40 * y), 7, 0);
    return gradient;
}

// 3 x 4 in RLE8, stored bottom-up: row 3 left out by an end of line, row 2 in runs, row 1
// skipped by a delta, row 0 a literal span.
QByteArray RleWithDeltaAndEarlyEnd()
{
    const QByteArray rle("\x00\x00"                 // row 3: end of line at once
                         "\x02\x01\x01\x00\x00\x00" // row 2: green, green, red
                         "\x00\x02\x00\x01"         // delta one row down: row 1 stays transparent
                         "\x00\x03\x00\x01\x00\x00" // row 0: red, green, red and a pad byte
                         "\x00\x01",
                         20);
    return Paletted(3, 4, true, rle);
}

// What DecodeBmpRows hands over: the picture's description and its rows as they come.
struct RecordedRows final : glimt::BmpRowSink {
    int begun = 0;
    glimt::BmpInfo info;
    bool anyAlpha = false;
    std::vector<int> order;
    TmyImage picture;

    void Begin(const glimt::BmpInfo& i, bool alpha) override
    {
        ++begun;
        info = i;
        anyAlpha = alpha;
        picture.SetSize(i.Height, i.Width);
    }
    void Row(int y, TmyPixel* pixels) override
    {
        order.push_back(y);
        std::copy(pixels, pixels + info.Width, picture.Row(y));
    }
};

// The rows a sink receives from `source` are those of `whole` (the file's bytes decoded whole),
// each once, in the order the file stores them.
void ExpectRowsOfTheWhole(glimt::ByteSource& source, const glimt::BmpPicture& whole, bool topDown)
{
    RecordedRows rows;
    glimt::DecodeBmpRows(source, rows);
    EXPECT_EQ(rows.begun, 1);
    EXPECT_EQ(rows.info.Width, whole.Width);
    EXPECT_EQ(rows.info.Height, whole.Height);
    EXPECT_EQ(rows.info.BitCount, whole.BitCount);
    EXPECT_EQ(rows.anyAlpha, whole.AnyAlpha);
    std::vector<int> order(std::size_t(whole.Height));
    for (int i = 0; i < whole.Height; ++i)
        order[std::size_t(i)] = topDown ? i : whole.Height - 1 - i;
    EXPECT_EQ(rows.order, order);
    EXPECT_TRUE(rows.picture.SamePixels(whole.Pixels));
}

} // namespace

TEST(BmpCodec, RoundTripKeepsPixelsAtBothDepths)
{
    const TmyImage img = Sample();
    const glimt::BmpPicture p32 = Decode(EncodeBmp(img, 32));
    EXPECT_EQ(p32.BitCount, 32);
    EXPECT_TRUE(p32.Pixels.SamePixels(img));

    const glimt::BmpPicture p24 = Decode(EncodeBmp(img, 24));
    EXPECT_EQ(p24.BitCount, 24);
    ASSERT_EQ(p24.Pixels.Width(), 3);
    ASSERT_EQ(p24.Pixels.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_TRUE(p24.Pixels.Pixel(x, y).SameRGB(img.Pixel(x, y)));
            EXPECT_EQ(p24.Pixels.Pixel(x, y).A, 255);
        }
}

TEST(BmpCodec, MalformedHeadersAreRefused)
{
    const QByteArray good = EncodeBmp(Sample(), 24);
    struct Row {
        const char* name;
        int offset;
        QByteArray bytes;
    } rows[] = {
        {"width beyond the side limit", 18, QByteArray("\x01\x80\x00\x00", 4)},
        {"height beyond the side limit", 22, QByteArray("\x01\x80\x00\x00", 4)},
        {"zero width", 18, QByteArray("\0\0\0\0", 4)},
        {"bit count 3", 28, QByteArray("\x03\x00", 2)},
        {"rle8 at 24 bits", 30, QByteArray("\x01\0\0\0", 4)},
        {"header size 41", 14, QByteArray("\x29\0\0\0", 4)},
        {"pixel offset past the end", 10, QByteArray("\xF0\0\0\0", 4)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray bad = good;
        bad.replace(r.offset, r.bytes.size(), r.bytes);
        EXPECT_THROW(Decode(bad), glimt::Error);
    }
    for (int cut : {0, 1, 2, 13, 14, 30, 53, 54, int(good.size()) - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Decode(good.left(cut)), glimt::Error);
    }
}

TEST(BmpCodec, RleRunPastTheRowIsRefused)
{
    // A 2 x 1 RLE8 bitmap with a two-entry palette.
    auto build = [](const QByteArray& stream) {
        glimt::ByteWriter w;
        w.U8('B'), w.U8('M'), w.U32(0), w.U32(0), w.U32(14 + 40 + 8);
        w.U32(40), w.I32(2), w.I32(1), w.U16(1), w.U16(8), w.U32(1), w.U32(0), w.I32(0), w.I32(0), w.U32(2), w.U32(0);
        w.U32(0x000000FF), w.U32(0x0000FF00);
        w.Raw(stream);
        return w.Bytes();
    };
    const glimt::BmpPicture ok = Decode(build(QByteArray("\x01\x00\x01\x01\x00\x01", 6)));
    EXPECT_EQ(ok.Pixels.Pixel(0, 0), TmyPixel::CreateRGBA(0, 0, 255, 255));
    EXPECT_EQ(ok.Pixels.Pixel(1, 0), TmyPixel::CreateRGBA(0, 255, 0, 255));
    EXPECT_THROW(Decode(build(QByteArray("\x03\x01\x00\x01", 4))), glimt::Error);
    EXPECT_THROW(Decode(build(QByteArray("\x02\x05\x00\x01", 4))), glimt::Error) << "index past the palette";
    EXPECT_THROW(Decode(build(QByteArray("\x02\x01", 2))), glimt::Error) << "no end of bitmap";
    // An end of line may close the last row; one more, past it, ends the bitmap (what follows
    // is not read), after a delta past the last row too.
    EXPECT_NO_THROW(Decode(build(QByteArray("\x02\x01\x00\x00\x00\x01", 6))));
    for (const QByteArray& stream : {QByteArray("\x02\x01\x00\x00\x00\x00\x00\x01", 8),
                                     QByteArray("\x02\x01\x00\x00\x00\x00\xFF\xFF", 8),
                                     QByteArray("\x02\x01\x00\x02\x00\x01\x00\x00", 8)}) {
        SCOPED_TRACE(stream.toHex().toStdString());
        const glimt::BmpPicture ended = Decode(build(stream));
        EXPECT_EQ(ended.Pixels.Pixel(1, 0), TmyPixel::CreateRGBA(0, 255, 0, 255));
    }
}

TEST(BmpCodec, RleRunOfOnePixelIgnoresItsSecondIndex)
{
    // RLE4 holds two indices in a run's byte; a run of one pixel uses the first only, and the
    // second may lie past a two-entry palette.
    glimt::ByteWriter w;
    w.U8('B'), w.U8('M'), w.U32(0), w.U32(0), w.U32(14 + 40 + 8);
    w.U32(40), w.I32(2), w.I32(1), w.U16(1), w.U16(4), w.U32(2), w.U32(0), w.I32(0), w.I32(0), w.U32(2), w.U32(0);
    w.U32(0x000000FF), w.U32(0x0000FF00);
    w.Raw(QByteArray("\x01\x1F\x01\x0F\x00\x01", 6));
    const glimt::BmpPicture p = Decode(w.Bytes());
    EXPECT_EQ(p.Pixels.Pixel(0, 0), TmyPixel::CreateRGBA(0, 255, 0, 255));
    EXPECT_EQ(p.Pixels.Pixel(1, 0), TmyPixel::CreateRGBA(0, 0, 255, 255));
}

TEST(BmpCodec, GoodSuiteFilesMatchTheirReferences)
{
    GLIMT_REQUIRE_TESTDATA();
    const QStringList files = glimt::test::TestDataFiles(QStringLiteral("bmpsuite/g"), {QStringLiteral(".bmp")});
    ASSERT_FALSE(files.isEmpty());
    int compared = 0;
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        glimt::BmpPicture p;
        const QByteArray bytes = glimt::ReadWholeFile(f);
        ASSERT_NO_THROW(p = Decode(bytes));
        ExpectPartsShowTheCorner(bytes);
        const QImage ref(Suite(QStringLiteral("html/") + QFileInfo(f).completeBaseName() + QStringLiteral(".png")));
        if (ref.isNull())
            continue;
        ASSERT_EQ(p.Pixels.Width(), ref.width());
        ASSERT_EQ(p.Pixels.Height(), ref.height());
        const QImage rgba = ref.convertToFormat(QImage::Format_RGBA8888);
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const QRgb q = rgba.pixel(x, y);
                const TmyPixel& m = p.Pixels.Pixel(x, y);
                // Where the reference shows transparency, its colour is not defined.
                if (qAlpha(q) == 0)
                    continue;
                if (std::abs(m.R - qRed(q)) > 1 || std::abs(m.G - qGreen(q)) > 1 || std::abs(m.B - qBlue(q)) > 1)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

TEST(BmpCodec, BadSuiteFilesAreRefusedAndQuestionableOnesDoNotCrash)
{
    GLIMT_REQUIRE_TESTDATA();
    const QStringList bad = glimt::test::TestDataFiles(QStringLiteral("bmpsuite/b"), {QStringLiteral(".bmp")});
    ASSERT_FALSE(bad.isEmpty());
    // Every fault is found by the checks made before a picture is allocated.
    for (const QString& f : bad) {
        SCOPED_TRACE(f.toStdString());
        const QByteArray bytes = glimt::ReadWholeFile(f);
        EXPECT_THROW(Check(bytes), glimt::Error);
        EXPECT_THROW(Decode(bytes), glimt::Error);
    }
    for (const QString& f : glimt::test::TestDataFiles(QStringLiteral("bmpsuite/q"), {QStringLiteral(".bmp")})) {
        SCOPED_TRACE(f.toStdString());
        const QByteArray bytes = glimt::ReadWholeFile(f);
        bool checked = true;
        try {
            Check(bytes);
        } catch (const glimt::Error&) {
            checked = false;
        }
        try {
            const glimt::BmpPicture p = Decode(bytes);
            EXPECT_GT(p.Pixels.PixelCount(), 0u);
            EXPECT_TRUE(checked);
        } catch (const glimt::Error&) {
            EXPECT_FALSE(checked);
        }
    }
}

TEST(BmpCodec, TopLeftPartIsTheWholePicturesCorner)
{
    const TmyImage gradient = Gradient();
    // Alpha in one pixel only, outside every part but the whole.
    TmyImage lastAlpha = gradient;
    lastAlpha.Pixel(6, 4).A = 9;
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"24 bits bottom-up", EncodeBmp(gradient, 24)},
        {"32 bits with alpha in its last pixel", EncodeBmp(lastAlpha, 32)},
        {"32 bits without alpha", EncodeBmp(gradient, 32)},
        {"8 bits top-down", Paletted(3, -2, false, QByteArray("\x00\x01\x00\x00\x01\x01\x00\x00", 8))},
        {"RLE8 with a delta and an early end", RleWithDeltaAndEarlyEnd()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ExpectPartsShowTheCorner(r.bytes);
    }
    EXPECT_TRUE(Decode(rows[1].bytes, 2, 2).AnyAlpha);
    EXPECT_FALSE(Decode(rows[2].bytes, 2, 2).AnyAlpha);
    const glimt::BmpPicture rlePicture = Decode(rows[4].bytes);
    const TmyPixel red = TmyPixel::CreateRGBA(255, 0, 0, 255), green = TmyPixel::CreateRGBA(0, 255, 0, 255);
    EXPECT_EQ(rlePicture.Pixels.Pixel(1, 0), green);
    EXPECT_EQ(rlePicture.Pixels.Pixel(2, 0), red);
    EXPECT_EQ(rlePicture.Pixels.Pixel(1, 1), TmyPixel{});
    EXPECT_EQ(rlePicture.Pixels.Pixel(0, 2), green);
    EXPECT_EQ(rlePicture.Pixels.Pixel(2, 2), red);
    EXPECT_EQ(rlePicture.Pixels.Pixel(0, 3), TmyPixel{});
}

TEST(BmpCodec, FaultsAnywhereAreFoundBeforeThePictureIsAllocated)
{
    // An index past the two-entry palette in the bottom row, outside a top-left part.
    const QByteArray badIndex = Paletted(3, 2, false, QByteArray("\x00\x01\x05\x00\x00\x00\x00\x00", 8));
    EXPECT_THROW(Check(badIndex), glimt::Error);
    EXPECT_THROW(Decode(badIndex, 1, 1), glimt::Error);
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap hooks need a sanitizer build";
    glimt::test::HeapPeak heap;
    // 106 bytes of RLE4 declaring 10623 x 16384 whose runs stop before the end of the bitmap.
    heap.Start();
    try {
        Decode(glimt::test::TruncatedRle4Bitmap());
        ADD_FAILURE() << "decoded";
    } catch (const glimt::Error& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("truncated"))) << e.Text().toStdString();
    }
    EXPECT_LT(heap.Peak(), std::size_t(64) << 10);
    // A sound stream that skips the whole of an 8000 x 8000 bitmap: its corner costs the corner.
    heap.Start();
    const glimt::BmpPicture corner = Decode(Paletted(8000, 8000, true, QByteArray("\x00\x01", 2)), 16, 16);
    EXPECT_LT(heap.Peak(), std::size_t(64) << 10);
    EXPECT_EQ(corner.Width, 8000);
    EXPECT_EQ(corner.Pixels.Width(), 16);
    EXPECT_EQ(corner.Pixels.Pixel(15, 15), TmyPixel{});
}

// Decoding row by row gives every row once, in file order, as decoding whole does, and finds
// every fault before the sink hears of the picture; it costs a row, whatever the picture's size.
TEST(BmpCodec, RowsComeOnceEachInFileOrder)
{
    TmyImage lastAlpha = Gradient();
    lastAlpha.Pixel(6, 4).A = 9;
    const struct {
        const char* name;
        QByteArray bytes;
        bool topDown;
    } rows[] = {
        {"24 bits bottom-up", EncodeBmp(Gradient(), 24), false},
        {"32 bits with alpha in its last pixel", EncodeBmp(lastAlpha, 32), false},
        {"32 bits without alpha", EncodeBmp(Gradient(), 32), false},
        {"8 bits top-down", Paletted(3, -2, false, QByteArray("\x00\x01\x00\x00\x01\x01\x00\x00", 8)), true},
        {"RLE8 with a delta and an early end", RleWithDeltaAndEarlyEnd(), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        glimt::MemorySource source(r.bytes);
        ExpectRowsOfTheWhole(source, Decode(r.bytes), r.topDown);
    }

    RecordedRows refused;
    glimt::MemorySource badIndex(Paletted(3, 2, false, QByteArray("\x00\x01\x05\x00\x00\x00\x00\x00", 8)));
    EXPECT_THROW(glimt::DecodeBmpRows(badIndex, refused), glimt::Error);
    EXPECT_EQ(refused.begun, 0);

    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap hooks need a sanitizer build";
    // A sound stream that skips the whole of an 8000 x 1000 bitmap: 1000 transparent rows, one
    // at a time.
    struct Counted final : glimt::BmpRowSink {
        int rows = 0, visible = 0;
        void Begin(const glimt::BmpInfo&, bool) override {}
        void Row(int, TmyPixel* pixels) override
        {
            ++rows;
            visible += int(std::count_if(pixels, pixels + 8000, [](const TmyPixel& p) { return !(p == TmyPixel{}); }));
        }
    } counted;
    glimt::MemorySource skipped(Paletted(8000, 1000, true, QByteArray("\x00\x01", 2)));
    glimt::test::HeapPeak heap;
    heap.Start();
    glimt::DecodeBmpRows(skipped, counted);
    EXPECT_LT(heap.Peak(), std::size_t(64) << 10);
    EXPECT_EQ(counted.rows, 1000);
    EXPECT_EQ(counted.visible, 0);
}

// A bitmap followed by a gap to 900 MB (a sparse file, as `truncate` makes one) is read where
// its parts lie and no further than it needs, whole, in part or row by row, at what the bitmap
// costs; its pixels are those of its bytes alone. A run-length stream that has no end of bitmap
// ends at the gap's second end of line, past the last row: its rows are read and nothing more.
TEST(BmpCodec, ABitmapInAFileFarLargerThanItIsReadNoFurther)
{
    constexpr qint64 fileBytes = qint64(900) << 20;
    TmyImage wide(200, 300); // its rows take more than a window of the file
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            wide.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255);
    const TmyImage alpha = Sample();
    const struct {
        const char* name;
        QByteArray bytes;
        bool topDown;
    } rows[] = {
        {"24 bits, 300 x 200", EncodeBmp(wide, 24), false},
        {"32 bits with alpha", EncodeBmp(alpha, 32), false},
        {"8 bits top-down", Paletted(3, -2, false, QByteArray("\x00\x01\x00\x00\x01\x01\x00\x00", 8)), true},
        {"RLE8 with a delta and an early end", RleWithDeltaAndEarlyEnd(), false},
        {"a 2 x 2 bitmap", glimt::test::SmallBmp(), false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gap.bmp"));
    const std::uint64_t slack = 2 * glimt::FileSource::Window; // a read takes a window at least
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(glimt::test::WriteExtended(path, r.bytes, fileBytes));
        const glimt::BmpPicture expected = Decode(r.bytes);
        {
            glimt::FileSource source(path);
            heap.Start();
            const glimt::BmpPicture whole = DecodeBmp(source);
            if (glimt::test::HeapPeak::Available()) {
                EXPECT_LT(heap.Peak(), std::size_t(1) << 20);
            }
            EXPECT_LE(source.BytesRead(), std::uint64_t(r.bytes.size()) + slack);
            EXPECT_TRUE(whole.Pixels.SamePixels(expected.Pixels));
            EXPECT_EQ(whole.AnyAlpha, expected.AnyAlpha);
            EXPECT_EQ(whole.BitCount, expected.BitCount);
        }
        {
            glimt::FileSource source(path);
            const glimt::BmpPicture part = DecodeBmp(source, 2, 2);
            EXPECT_LE(source.BytesRead(), std::uint64_t(r.bytes.size()) + slack);
            for (int y = 0; y < part.Pixels.Height(); ++y)
                for (int x = 0; x < part.Pixels.Width(); ++x)
                    EXPECT_EQ(part.Pixels.Pixel(x, y), expected.Pixels.Pixel(x, y)) << x << ", " << y;
        }
        {
            glimt::FileSource source(path);
            const glimt::BmpInfo info = glimt::CheckBmp(source);
            EXPECT_EQ(info.Width, expected.Width);
            EXPECT_EQ(info.Height, expected.Height);
            EXPECT_LE(source.BytesRead(), std::uint64_t(r.bytes.size()) + slack);
        }
        glimt::FileSource source(path);
        ExpectRowsOfTheWhole(source, expected, r.topDown);
        EXPECT_LE(source.BytesRead(), std::uint64_t(r.bytes.size()) + slack);
    }

    const QByteArray endless = glimt::test::Rle8BitmapWithoutEnd();
    ASSERT_TRUE(glimt::test::WriteExtended(path, endless, fileBytes));
    glimt::FileSource source(path);
    const glimt::BmpPicture read = glimt::DecodeBmp(source);
    ASSERT_EQ(read.Pixels.Width(), 2);
    ASSERT_EQ(read.Pixels.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(read.Pixels.Pixel(x, y), TmyPixel::CreateRGBA(255, 0, 0, 255));
    EXPECT_LE(source.BytesRead(), std::uint64_t(endless.size()) + slack);
    try {
        Check(endless);
        ADD_FAILURE() << "checked";
    } catch (const glimt::Error& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("truncated"))) << e.Text().toStdString();
    }
}

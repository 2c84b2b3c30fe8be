/*
 * Tests for the ICO and CUR reader and writer behind TmyIcoIO: the byte layout it writes, how it
 * reorders images, how it reads every bitmap depth and PNG entries, and how it handles malformed,
 * damaged or very large files. Each load goes through Load, which first reads the bytes from a
 * temporary file and from memory and requires both to give the same document, messages and entry
 * counts. Only then does it hand back a fresh bytes load for the test to check. FakePrompts,
 * installed through ScopedPrompts, records every message box so tests can compare the exact texts
 * shown. Helpers build documents (MakeImage) or raw entries (Dib, IcoBuilder) and read directory
 * fields back out of the saved bytes (EntryAt).
 */
#include "engine/MyIcoIO.h"

#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/PngCodec.h"
#include "engine/SafeFile.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using glimt::TMsgKind;
using glimt::test::DibSpec;
using glimt::test::IcoBuilder;

namespace {

// Records every message box instead of showing it.
class FakePrompts : public glimt::SilentPrompts {
public:
    // One recorded Message call. Boxes are kept in call order so a test can compare the whole
    // sequence a load or save raised.
    struct Box {
        TMsgKind kind;
        QString text;
    };
    std::vector<Box> boxes;
    // While a ScopedPrompts points at this object, each message the code under test would show is
    // appended here instead.
    void Message(TMsgKind kind, const QString& text) override { boxes.push_back({kind, text}); }
    // Returns the texts alone, in order; tests compare them with QStringList literals and never
    // look at the kind.
    QStringList Texts() const
    {
        QStringList t;
        for (const Box& b : boxes)
            t << b.text;
        return t;
    }
};

// Builds a fully opaque colour; being constexpr, it can fill tables of expected pixels.
constexpr TmyPixel Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TmyPixel::CreateRGBA(r, g, b, 255);
}

// All channels zero: what a transparent pixel reads back as wherever a mask or a cut alpha clears
// it.
const TmyPixel Clear{};

// Holds the outcome of Load: the result of LoadFromBytes, the document (null when the header was
// refused rather than empty) and the message texts of that one load.
struct Loaded {
    bool ok = false;
    std::unique_ptr<TmyIcon> icon;
    QStringList messages;
};

// Compares kind, count, current index, then each image's depth, pixels and palette. The ASSERT on
// the count returns before Image(i) could run past the shorter document.
void ExpectSameDocument(const TmyIcon& a, const TmyIcon& b)
{
    EXPECT_EQ(a.Kind, b.Kind);
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.Current, b.Current);
    for (int i = 0; i < a.Count(); ++i) {
        const TmyImagePal& x = a.Image(i);
        const TmyImagePal& y = b.Image(i);
        EXPECT_EQ(x.BitDepth, y.BitDepth) << i;
        EXPECT_TRUE(x.SamePixels(y)) << i;
        EXPECT_EQ(x.Palette, y.Palette) << i;
    }
}

// The file is read piece by piece (only where its directory points) and bytes in memory are
// read as they lie: both roads must come to the same document, the same messages and the same
// count of damaged images. Every load of these tests takes both and compares them.
void ExpectFileReadAsBytes(const QByteArray& bytes, bool showMessages)
{
    // The directory, and the file in it, live only for this call. The inner block closes the QFile
    // so its bytes are on disk before LoadFromFile opens the path.
    QTemporaryDir dir;
    const QString path = dir.filePath("same.ico");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // One recorder serves both loads; its boxes are cleared between them, so each road's messages
    // are compared on their own.
    FakePrompts prompts;
    glimt::ScopedPrompts scope(&prompts);
    TmyIcoIO fromBytes(showMessages), fromFile(showMessages);
    std::unique_ptr<TmyIcon> a, b;
    // The bytes road is given the same path, so a message that names the file reads alike on both
    // roads.
    const bool okBytes = fromBytes.LoadFromBytes(a, bytes, path);
    const QStringList bytesMessages = prompts.Texts();
    prompts.boxes.clear();
    const bool okFile = fromFile.LoadFromFile(b, path);
    // Entries and DamagedEntries are counters the reader keeps. Equal values show that the
    // piecewise file reader met the same damage as the in-memory one.
    EXPECT_EQ(okFile, okBytes);
    EXPECT_EQ(prompts.Texts(), bytesMessages);
    EXPECT_EQ(fromFile.Entries, fromBytes.Entries);
    EXPECT_EQ(fromFile.DamagedEntries, fromBytes.DamagedEntries);
    // Both roads must produce a document, or neither; only when both did are they compared.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a)
        ExpectSameDocument(*a, *b);
}

// Every load in these tests passes the file-versus-bytes check first. Then a separate bytes load,
// under its own recorder, gives the result the caller checks.
Loaded Load(const QByteArray& bytes, bool showMessages = true)
{
    {
        SCOPED_TRACE("read from a file");
        ExpectFileReadAsBytes(bytes, showMessages);
    }
    FakePrompts prompts;
    glimt::ScopedPrompts scope(&prompts);
    Loaded l;
    TmyIcoIO io(showMessages);
    // No path is passed, so nothing here names a file; messages that name one are checked by
    // loading from disk in DamagedFileIsNamedWithTheImagesItLost.
    l.ok = io.LoadFromBytes(l.icon, bytes);
    l.messages = prompts.Texts();
    return l;
}

// The writer has messages on, so a warning such as a missing black reaches the recorder; messages
// is optional.
QByteArray Save(TmyIcon& icon, bool compress, QStringList* messages = nullptr)
{
    FakePrompts prompts;
    glimt::ScopedPrompts scope(&prompts);
    TmyIcoIO io(true);
    QByteArray bytes = io.SaveToBytes(icon, compress);
    if (messages)
        *messages = prompts.Texts();
    return bytes;
}

// A DibSpec with every pixel opaque: index `i % palette` or a colour from the position.
DibSpec Dib(int w, int h, int depth)
{
    // Width and height are in pixels and BitDepth is the entry's bit count. Palette, Indices or
    // Colors, and Mask, are what IcoBuilder writes.
    DibSpec s;
    s.Width = w;
    s.Height = h;
    s.BitDepth = depth;
    // Palette length for the depth. A depth without a palette gives 0, and the pixels get direct
    // colours instead of indices.
    const int entries = TmyImagePal::PaletteSizeFor(depth);
    for (int i = 0; i < entries; ++i)
        s.Palette.push_back(Opaque(std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3)));
    // Indices cycle through the palette. Direct colours have alpha 200 to 249 (200 + i % 50),
    // never 0, so at 32 bits the alpha channel is real and decides over the mask; the colour
    // channels wrap at 256.
    for (int i = 0; i < w * h; ++i) {
        if (entries > 0)
            s.Indices.push_back(i % entries);
        else
            s.Colors.push_back(TmyPixel::CreateRGBA(std::uint8_t(i * 5), std::uint8_t(i * 11), std::uint8_t(i), std::uint8_t(200 + i % 50)));
    }
    return s;
}

// A document image with distinct colours, a palette of its depth and some transparent pixels.
TmyImagePal MakeImage(int h, int w, int depth)
{
    // TmyImagePal takes height before width, as AddImage and this helper do.
    TmyImagePal img(h, w, depth);
    const int entries = TmyImagePal::PaletteSizeFor(depth);
    if (entries > 0) {
        for (int i = 0; i < entries; ++i)
            img.Palette->Colors[std::size_t(i)] = Opaque(std::uint8_t(i * 13), std::uint8_t(i * 5 + 1), std::uint8_t(255 - i));
        // Entry 0 is made black, so the writer finds black for transparent pixels and warns about
        // nothing (compare PaletteAndMaskBytes).
        img.Palette->Colors[0] = Opaque(0, 0, 0);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            // Palette images use entry (3i + 1) mod entries. For example, at 4 bits pixel 0 takes
            // entry 1 and pixel 5 takes entry 0.
            TmyPixel p = entries > 0 ? img.Palette->Colors[std::size_t((i * 3 + 1) % entries)]
                                     : TmyPixel::CreateRGBA(std::uint8_t(x * 40), std::uint8_t(y * 60), std::uint8_t(i), 255);
            // At 32 bits the alpha is 40 + 17i, wrapping modulo 256, so many partial alphas occur.
            if (depth == 32)
                p.A = std::uint8_t(40 + i * 17);
            // Pixels 2, 7, 12 and so on become the all-zero pixel, so every image has transparent
            // pixels for the mask to carry.
            if (i % 5 == 2)
                p = TmyPixel{};
            img.Pixel(x, y) = p;
        }
    }
    return img;
}

// Reads 4 bytes at offset `at` through ByteReader, leaving the array as it is; tests use it for
// directory and bitmap header fields.
std::uint32_t U32At(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    glimt::ByteReader(b).PeekAt(std::uint64_t(at), &v, 4);
    return v;
}
std::uint16_t U16At(const QByteArray& b, qsizetype at)
{
    std::uint16_t v = 0;
    glimt::ByteReader(b).PeekAt(std::uint64_t(at), &v, 2);
    return v;
}
std::uint8_t U8At(const QByteArray& b, qsizetype at)
{
    return std::uint8_t(b.at(at));
}

struct Entry {
    int width, height, colors, bitCount;
    std::uint32_t size, offset;
};
// Entry i follows the 6-byte header, at 16 bytes each: width, height and colour-count bytes,
// planes at +4, bit count at +6, data size at +8 and data offset at +12.
Entry EntryAt(const QByteArray& file, int i)
{
    const qsizetype e = 6 + 16 * i;
    return {U8At(file, e), U8At(file, e + 1), U8At(file, e + 2), U16At(file, e + 6), U32At(file, e + 8), U32At(file, e + 12)};
}

// Gives width x height - depth, for example 32x32-32. Shapes lists these in document order, so a
// whole ordering can be compared in one line.
std::string Shape(const TmyImagePal& img)
{
    return std::to_string(img.Width()) + "x" + std::to_string(img.Height()) + "-" + std::to_string(img.BitDepth);
}

std::vector<std::string> Shapes(const TmyIcon& icon)
{
    std::vector<std::string> s;
    for (int i = 0; i < icon.Count(); ++i)
        s.push_back(Shape(icon.Image(i)));
    return s;
}

} // namespace

// ---- writer -----------------------------------------------------------------------------

TEST(TmyIcoIO, BitmapSizesByDepth)
{
    // Each size is the 40-byte header, plus the palette, the colour rows and the mask rows, with
    // every row padded to 4 bytes. For example, 32 x 32 at 4 bits: 64 palette bytes + 32 rows of
    // 16 = 512, + 32 mask rows of 4 = 128, giving 744.
    struct Row {
        int h, w, depth;
        std::int64_t size;
    } rows[] = {{32, 32, 4, 744}, {16, 16, 1, 176}, {48, 48, 32, 9640}, {16, 16, 24, 872}, {256, 256, 32, 270376}, {2, 3, 1, 40 + 8 + 8 + 8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << "-" << r.depth);
        // XorDataSize covers palette and colour rows together: 704 + 128 + 40 = 744 for the 32 x
        // 32 4-bit row.
        EXPECT_EQ(40 + TmyIcoIO::XorDataSize(r.h, r.w, r.depth) + TmyIcoIO::AndMaskSize(r.h, r.w), r.size);
        TmyIcon icon;
        icon.AddImageCopy(MakeImage(r.h, r.w, r.depth));
        const QByteArray file = Save(icon, false);
        // A single image's bitmap follows the 6-byte header and one 16-byte entry, hence offset
        // 22.
        EXPECT_EQ(file.size(), 6 + 16 + r.size);
        EXPECT_EQ(EntryAt(file, 0).size, std::uint32_t(r.size));
        EXPECT_EQ(EntryAt(file, 0).offset, 22u);
        // biHeight is the third field of the bitmap header, 8 bytes in.
        EXPECT_EQ(U32At(file, 22 + 8), std::uint32_t(2 * r.h)) << "biHeight counts colour and mask rows";
    }
    // 16 bits has no data size here; FailedSaveKeepsTheOldFileAndEditingOrder shows that such an
    // image makes a save throw.
    EXPECT_EQ(TmyIcoIO::XorDataSize(16, 16, 16), 0);
}

TEST(TmyIcoIO, FileOrderOffsetsAndEditingOrderAfterwards)
{
    TmyIcon icon;
    // Images are added in an order unlike both the file order and the editing order, so each
    // reordering shows.
    icon.AddImageCopy(MakeImage(32, 32, 32));
    icon.AddImageCopy(MakeImage(16, 16, 8));
    icon.AddImageCopy(MakeImage(48, 48, 4));
    icon.AddImageCopy(MakeImage(256, 256, 32));
    // Current is tracked through the reorders that the save makes.
    icon.Current = 1; // the 16x16 8-bit image
    const QByteArray file = Save(icon, false);

    // Header fields: reserved 0, type 1 for an icon, and 4 entries.
    EXPECT_EQ(U16At(file, 0), 0);
    EXPECT_EQ(U16At(file, 2), 1);
    EXPECT_EQ(U16At(file, 4), 4);
    // The order the file must hold: 48x48-4, 16x16-8, the 256 image, then 32x32-32. A side of 256
    // is written as 0, and only the 4-bit entry gives a colour count (16).
    struct Want {
        int w, h, colors, depth;
    } want[] = {{48, 48, 16, 4}, {16, 16, 0, 8}, {0, 0, 0, 32}, {32, 32, 0, 32}};
    // The first image follows the header and four entries: 6 + 4 * 16 = 70.
    std::uint32_t offset = 70;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Entry e = EntryAt(file, i);
        EXPECT_EQ(e.width, want[i].w);
        EXPECT_EQ(e.height, want[i].h);
        EXPECT_EQ(e.colors, want[i].colors);
        EXPECT_EQ(e.bitCount, want[i].depth);
        EXPECT_EQ(U16At(file, 6 + 16 * i + 4), 1) << "planes";
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(U32At(file, qsizetype(e.offset)), 40u) << "a bitmap header starts every image";
        // Each image must start where the previous one ended.
        offset += e.size;
    }
    EXPECT_EQ(qsizetype(offset), file.size()) << "images follow one another without gaps";
    // The 256 x 256 entry's biHeight is 512, counting colour and mask rows together.
    EXPECT_EQ(U32At(file, qsizetype(EntryAt(file, 2).offset) + 8), 512u);
    // After the save, the document itself is in editing order, largest first, not in the file's
    // order.
    EXPECT_EQ(Shapes(icon), (std::vector<std::string>{"256x256-32", "32x32-32", "16x16-8", "48x48-4"}));
    // Current follows its image: the 16x16 8-bit one moved from index 1 to index 2.
    EXPECT_EQ(icon.Current, 2) << "the current image is followed";
}

TEST(TmyIcoIO, CompressStores256ImagesAsPng)
{
    // Runs at 32 and at 8 bits; the PNG entry still records the image's depth in its bit count.
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        TmyIcon icon;
        icon.AddImageCopy(MakeImage(256, 256, depth));
        icon.AddImageCopy(MakeImage(128, 128, depth));
        const QByteArray file = Save(icon, true);
        const Entry big = EntryAt(file, 0);
        EXPECT_EQ(big.width, 0);
        EXPECT_EQ(big.height, 0);
        EXPECT_EQ(big.colors, 0);
        EXPECT_EQ(big.bitCount, depth);
        // The directory size of the PNG entry equals PngByteSize for that image.
        EXPECT_EQ(std::int64_t(big.size), TmyIcoIO::PngByteSize(icon.Image(0)));
        EXPECT_TRUE(file.mid(big.offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        // The 128 x 128 bitmap follows the PNG data directly.
        EXPECT_EQ(EntryAt(file, 1).offset, big.offset + big.size);
        EXPECT_EQ(U32At(file, EntryAt(file, 1).offset), 40u) << "128x128 is never compressed";
        // Saving twice gives identical bytes, so nothing in the output varies between runs.
        EXPECT_EQ(Save(icon, true), file) << "the same document gives the same bytes";
    }
}

TEST(TmyIcoIO, PaletteAndMaskBytes)
{
    struct Row {
        const char* name;
        int blackAt; // -1: no black in the palette
        int wantIndex;
        int wantMessages;
    } rows[] = {{"no black: index 0 and one warning", -1, 0, 1}, {"black at 5", 5, 5, 0}};
    // Without black, the transparent pixel is written as index 0 with one warning; with black at
    // entry 5, it is written as index 5 and nothing is said.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TmyIcon icon;
        // The image is 1 row high and 2 pixels wide, at 4 bits.
        TmyImagePal& img = icon.AddImage(1, 2, 4);
        for (int i = 0; i < 16; ++i)
            img.Palette->Colors[std::size_t(i)] = Opaque(10, std::uint8_t(i + 1), 0);
        if (r.blackAt >= 0)
            img.Palette->Colors[std::size_t(r.blackAt)] = Opaque(0, 0, 0);
        img.Pixel(0, 0) = TmyPixel{};
        img.Pixel(1, 0) = img.Palette->Colors[3];
        QStringList messages;
        const QByteArray file = Save(icon, false, &messages);
        EXPECT_EQ(messages.size(), r.wantMessages);
        if (r.wantMessages) {
            EXPECT_EQ(messages[0], "The palette does not include the color Black.");
        }
        // The first colour row follows the file header and entry (22), the bitmap header (40) and
        // 16 palette entries (64). Its high nibble is pixel 0, the transparent one, and its low
        // nibble is pixel 1, which is entry 3.
        const qsizetype rows0 = 22 + 40 + 64;
        EXPECT_EQ(U8At(file, rows0), std::uint8_t(r.wantIndex << 4 | 3));
        // The 2-pixel 4-bit row takes one byte padded to 4, so the mask row starts 4 bytes later;
        // its top bit belongs to pixel 0.
        EXPECT_EQ(U8At(file, rows0 + 4), 0x80) << "mask bit 1 for the transparent pixel only";
    }

    TmyIcon icon;
    // A second document with a 24-bit, a 32-bit and a 1-bit image, to check row bytes at each of
    // those depths.
    TmyImagePal& rgb = icon.AddImage(1, 2, 24);
    rgb.Pixel(0, 0) = TmyPixel::CreateRGBA(9, 9, 9, 0);
    rgb.Pixel(1, 0) = Opaque(1, 2, 3);
    TmyImagePal& rgba = icon.AddImage(1, 1, 32);
    rgba.Pixel(0, 0) = TmyPixel::CreateRGBA(10, 20, 30, 0);
    TmyImagePal& mono = icon.AddImage(1, 3, 1);
    mono.Pixel(0, 0) = mono.Palette->Colors[1];
    mono.Pixel(1, 0) = mono.Palette->Colors[0];
    mono.Pixel(2, 0) = mono.Palette->Colors[1];
    const QByteArray file = Save(icon, false); // file order: 1, 24, 32 bits
    // Monochrome colour rows follow the 40-byte header and a 2-entry palette of 8 bytes. The
    // colour row and the mask row take 4 bytes each.
    const qsizetype monoRows = EntryAt(file, 0).offset + 40 + 8;
    EXPECT_EQ(file.mid(monoRows, 8), QByteArray("\xA0\0\0\0\0\0\0\0", 8)) << "3 pixels in the top bits, 4-byte rows";
    // At 24 bits each pixel is blue, green, red. Two pixels take 6 bytes, padded to 8, then comes
    // a 4-byte mask row; the transparent pixel's colour bytes are zero and its mask bit is set.
    const qsizetype rgbRows = EntryAt(file, 1).offset + 40;
    EXPECT_EQ(file.mid(rgbRows, 12), QByteArray("\0\0\0\x03\x02\x01\0\0\x80\0\0\0", 12));
    // The 32-bit image's only pixel has alpha 0, so its colour bytes are cleared and the mask row
    // that follows has its bit set.
    const qsizetype rgbaRows = EntryAt(file, 2).offset + 40;
    EXPECT_EQ(file.mid(rgbaRows, 8), QByteArray("\0\0\0\0\x80\0\0\0", 8)) << "no visible pixel: black under the mask";
}

TEST(TmyIcoIO, ThirtyTwoBitBitmapWithoutVisiblePixelsIsBlackUnderItsMask)
{
    // 3 x 2 so that a swapped width and height shows. Colour bytes under alpha 0 are cleared
    // only when the image has no visible pixel at all; otherwise they are kept as they are.
    struct Row {
        const char* name;
        std::uint8_t visibleAlpha; // the alpha of pixel (2, 1); every other pixel has alpha 0
        bool colourKept;
    } rows[] = {{"every alpha 0", 0, false}, {"one alpha 1", 1, true}, {"one alpha 255", 255, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TmyIcon icon;
        TmyImagePal& img = icon.AddImage(2, 3, 32);
        // Every pixel gets its own colour at alpha 0, so a swapped coordinate or a cleared byte
        // shows.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                img.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(10 + x), std::uint8_t(20 + y), 30, 0);
        img.Pixel(2, 1).A = r.visibleAlpha;
        // A copy of the pixels as they were handed to the writer, used both against the file bytes
        // and against the read-back.
        const TmyImagePal written = img;
        const QByteArray file = Save(icon, false);
        const qsizetype rows0 = EntryAt(file, 0).offset + 40;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const TmyPixel& p = written.Pixel(x, y);
                const qsizetype at = rows0 + (1 - y) * 12 + 4 * x; // bottom row first
                // Colour bytes are expected intact when the image has any visible pixel, and
                // always for a visible pixel itself.
                const bool keep = r.colourKept || p.A != 0;
                EXPECT_EQ(U8At(file, at), keep ? p.B : 0) << x << "," << y;
                EXPECT_EQ(U8At(file, at + 1), keep ? p.G : 0) << x << "," << y;
                EXPECT_EQ(U8At(file, at + 2), keep ? p.R : 0) << x << "," << y;
                EXPECT_EQ(U8At(file, at + 3), p.A) << x << "," << y;
            }
        }
        // Read back: with a visible pixel the alpha bytes are the transparency and every pixel
        // comes back as written; without, the mask clears every pixel.
        const Loaded back = Load(file);
        // With all alpha 0, the reader treats the alpha as padding and the set mask clears every
        // pixel, which is why the whole image reads as Clear.
        ASSERT_TRUE(back.ok);
        const TmyImagePal& read = back.icon->Image(0);
        ASSERT_EQ(read.Width(), 3);
        ASSERT_EQ(read.Height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(read.Pixel(x, y), r.colourKept ? written.Pixel(x, y) : Clear) << x << "," << y;
    }
}

TEST(TmyIcoIO, PixelsOutsideThePaletteAndOddPaletteSizes)
{
    TmyIcon icon;
    TmyImagePal& img = icon.AddImage(1, 3, 4);
    // The palette has three entries, although a 4-bit file stores 16; the writer pads the rest.
    img.Palette->SetCount(3);
    img.Palette->Colors = {Opaque(0, 0, 0), Opaque(200, 0, 0), Opaque(0, 0, 200)};
    img.Pixel(0, 0) = Opaque(190, 10, 0);              // nearest: entry 1
    img.Pixel(1, 0) = TmyPixel::CreateRGBA(0, 0, 200, 128); // same colour, other alpha: entry 2
    img.Pixel(2, 0) = TmyPixel{};
    const QByteArray file = Save(icon, false);
    EXPECT_EQ(EntryAt(file, 0).size, 40u + 64 + 4 + 4) << "a 4-bit palette is always 16 entries";
    // The first byte holds indices 1 and 2: the nearest colour for (190, 10, 0), and the exact RGB
    // for the half-transparent blue.
    EXPECT_EQ(U8At(file, 22 + 40 + 64), 0x12);
    // The transparent third pixel takes black at index 0; the low nibble is row padding.
    EXPECT_EQ(U8At(file, 22 + 40 + 64 + 1), 0x00);

    const Loaded back = Load(file);
    ASSERT_TRUE(back.ok);
    // Reading back gives the palette colours, not what was saved: (190, 10, 0) becomes (200, 0,
    // 0), and alpha 128 becomes opaque.
    EXPECT_EQ(back.icon->Image(0).Pixel(0, 0), Opaque(200, 0, 0));
    EXPECT_EQ(back.icon->Image(0).Pixel(1, 0), Opaque(0, 0, 200));

    TmyIcon big;
    TmyImagePal& eight = big.AddImage(2, 3, 8);
    // With 300 entries at 8 bits, the entry still has the standard size, so 256 palette entries
    // are written.
    eight.Palette->SetCount(300);
    eight.Pixel(0, 0) = eight.Palette->Colors[299];
    const QByteArray file8 = Save(big, false);
    EXPECT_EQ(EntryAt(file8, 0).size, std::uint32_t(TmyIcoIO::XorDataSize(2, 3, 8) + TmyIcoIO::AndMaskSize(2, 3) + 40));
}

TEST(TmyIcoIO, RoundTripsEveryDepth)
{
    // Every depth at 2 x 3, where an odd width tests row padding; a 17-wide 4-bit image; and 256 x
    // 256 both as a bitmap and compressed to PNG.
    struct Row {
        int h, w, depth;
        bool compress;
    } rows[] = {{2, 3, 1, false}, {2, 3, 4, false}, {2, 3, 8, false}, {2, 3, 24, false}, {2, 3, 32, false},
                {5, 17, 4, false}, {256, 256, 32, false}, {256, 256, 32, true}, {256, 256, 8, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << "-" << r.depth << (r.compress ? " compressed" : ""));
        TmyIcon icon;
        const TmyImagePal original = MakeImage(r.h, r.w, r.depth);
        icon.AddImageCopy(original);
        const Loaded back = Load(Save(icon, r.compress));
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.icon->Count(), 1);
        const TmyImagePal& img = back.icon->Image(0);
        ASSERT_EQ(img.Width(), r.w);
        ASSERT_EQ(img.Height(), r.h);
        EXPECT_EQ(img.BitDepth, r.depth);
        // A transparent pixel reads back as 0, 0, 0, 0, except in a 32-bit bitmap: its colour
        // bytes are stored and the alpha is the transparency.
        TmyImage want = original;
        // The expected pixels are the original with transparent pixels made all-zero, except in an
        // uncompressed 32-bit bitmap, which keeps their colour bytes.
        for (std::size_t i = 0; i < want.PixelCount(); ++i)
            if (want.Data()[i].A == 0 && (r.depth != 32 || r.compress))
                want.Data()[i] = TmyPixel{};
        EXPECT_TRUE(img.SamePixels(want));
        // The palette must come back exactly only from bitmap saves.
        if (original.Palette && !r.compress) {
            EXPECT_EQ(*img.Palette, *original.Palette);
        }
    }
}

TEST(TmyIcoIO, ManyImagesRoundTrip)
{
    TmyIcon icon;
    // 150 images with heights 1 to 7 and widths 1 to 22, each filled with its own red value.
    for (int i = 0; i < 150; ++i) {
        TmyImagePal& img = icon.AddImage(1 + i % 7, 1 + i / 7, 32);
        img.Fill(Opaque(std::uint8_t(i), 1, 2));
    }
    const QByteArray file = Save(icon, false);
    const Loaded back = Load(file);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.icon->Count(), 150);
    // Shapes read back in editing order must match the document, which Save left in editing order.
    EXPECT_EQ(Shapes(*back.icon), Shapes(icon));
}

TEST(TmyIcoIO, FailedSaveKeepsTheOldFileAndEditingOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ico");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    TmyIcon icon;
    icon.AddImage(16, 16, 4);
    icon.AddImage(16, 16, 32);
    icon.AddImage(8, 8, 32).BitDepth = 16; // no file form for this depth
    TmyIcoIO io(false);
    // The 16-bit image makes the save throw, and the old file's content must be left as it was.
    EXPECT_THROW(io.SaveToFile(icon, path, false), glimt::Error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    // Even a failed save leaves the document sorted in editing order: 16x16-32, then 8x8-16, then
    // 16x16-4.
    EXPECT_EQ(Shapes(icon), (std::vector<std::string>{"16x16-32", "8x8-16", "16x16-4"}));

    // Saving into a folder that does not exist throws as well.
    EXPECT_THROW(io.SaveToFile(icon, dir.filePath("missing/folder/x.ico"), false), glimt::Error);
    // Index 1 is now the 16-bit image; without it the save goes through.
    icon.DeleteImage(1);
    io.SaveToFile(icon, path, false);
    std::unique_ptr<TmyIcon> back;
    EXPECT_TRUE(io.LoadFromFile(back, path));
    EXPECT_EQ(Shapes(*back), Shapes(icon));
    TmyIcon* before = back.get();
    // A missing file throws FileError, and the unique_ptr keeps the object it already held.
    EXPECT_THROW(io.LoadFromFile(back, dir.filePath("none.ico")), glimt::FileError);
    EXPECT_EQ(back.get(), before) << "a file that cannot be read leaves the document alone";
}

// ---- sorting ----------------------------------------------------------------------------

TEST(TmyIcoIO, SortImagesIsStableAndCurrentTakesTheLastMatch)
{
    TmyIcon icon;
    icon.AddImage(16, 16, 8).Fill(Opaque(1, 0, 0));
    icon.AddImage(32, 32, 32);
    icon.AddImage(16, 16, 8).Fill(Opaque(2, 0, 0));
    icon.AddImage(32, 16, 32); // taller than wide
    // Current points at the first 16x16 image, the one with red 1.
    icon.Current = 0;
    EXPECT_TRUE(TmyIcoIO::SortImages(icon));
    // In editing order larger images come first, and the two equal 16x16 8-bit images keep their
    // insertion order.
    EXPECT_EQ(Shapes(icon), (std::vector<std::string>{"32x32-32", "16x32-32", "16x16-8", "16x16-8"}));
    EXPECT_EQ(icon.Image(2).Pixel(0, 0).R, 1) << "equal images keep their order";
    EXPECT_EQ(icon.Current, 3) << "the last image of the current one's size and depth";
    // A second sort finds nothing to move and returns false.
    EXPECT_FALSE(TmyIcoIO::SortImages(icon));
    // SortForFile gives the order the file is written in, which differs from editing order.
    EXPECT_TRUE(TmyIcoIO::SortForFile(icon));
    EXPECT_EQ(Shapes(icon), (std::vector<std::string>{"16x16-8", "16x16-8", "32x32-32", "16x32-32"}));
}

// ---- reader -----------------------------------------------------------------------------

TEST(TmyIcoIO, ReadsBitmapEntriesOfEveryDepth)
{
    for (int depth : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(depth);
        DibSpec s = Dib(3, 2, depth);
        // Pixels 1 and 5 are masked, that is (1, 0) and (2, 1).
        s.Mask = {0, 1, 0, 0, 0, 1};
        IcoBuilder b;
        b.AddDib(s);
        const Loaded l = Load(b.Build());
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(l.icon->Count(), 1);
        const TmyImagePal& img = l.icon->Image(0);
        ASSERT_EQ(img.Width(), 3);
        ASSERT_EQ(img.Height(), 2);
        EXPECT_EQ(img.BitDepth, depth);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::size_t i = std::size_t(y * 3 + x);
                // The expected colour is the palette entry or the direct colour; 24 bits has no
                // alpha, so the pixel is opaque.
                TmyPixel want = depth <= 8 ? s.Palette[std::size_t(s.Indices[i])] : s.Colors[i];
                if (depth == 24)
                    want.A = 255;
                if (s.Mask[i] && depth != 32) // 32 bits with alpha: the alpha decides
                    want = Clear;
                EXPECT_EQ(img.Pixel(x, y), want) << x << "," << y;
            }
        }
        // The palette is read entry for entry, up to the count of the document's palette.
        if (depth <= 8) {
            for (int i = 0; i < img.Palette->Count(); ++i)
                EXPECT_EQ(img.Palette->Colors[std::size_t(i)], s.Palette[std::size_t(i)]);
        }
    }
}

TEST(TmyIcoIO, ReaderCasesWithMessagesOnAndOff)
{
    // A 5 x 3 PNG of one colour. When the format has alpha, pixel (1, 1) is (1, 2, 3, 7), so
    // partial alpha is read too.
    const auto png = [](QImage::Format format) {
        QImage img(5, 3, format);
        img.fill(QColor(10, 200, 30, 255));
        if (img.hasAlphaChannel())
            img.setPixelColor(1, 1, QColor(1, 2, 3, 7));
        return glimt::test::QtPngBytes(img);
    };
    // A file of one bitmap entry; type 1 is an icon and type 2 a cursor.
    const auto single = [](const DibSpec& s, std::uint16_t type = 1) {
        IcoBuilder b(type);
        b.AddDib(s);
        return b.Build();
    };
    DibSpec wide = Dib(48, 48, 24);
    // 512 x 512 lies beyond the size the reader accepts, as its "Too big" message shows.
    DibSpec huge = Dib(512, 512, 1);
    DibSpec sixteen = Dib(3, 2, 16);
    DibSpec two = Dib(3, 2, 2);
    IcoBuilder bigAndSmall;
    bigAndSmall.AddDib(huge);
    bigAndSmall.AddDib(Dib(16, 16, 4));
    IcoBuilder pngDepth0, pngDepth32, pngRgb;
    pngDepth0.AddPng(png(QImage::Format_ARGB32), 5, 3, 0);
    pngDepth32.AddPng(png(QImage::Format_ARGB32), 5, 3, 32);
    pngRgb.AddPng(png(QImage::Format_RGB888), 5, 3, 24);

    struct Row {
        const char* name;
        QByteArray file;
        bool ok;
        int count; // -1: no document
        QStringList messages;
        std::vector<std::string> shapes;
    } rows[] = {
        {"cursor with one 4-bit entry", single(Dib(32, 32, 4), 2), true, 1, {}, {"32x32-4"}},
        {"biHeight counts both halves", single(wide), true, 1, {}, {"48x48-24"}},
        {"too big alone", single(huge), false, 0, {"Image ignored: Too big (512x512)"}, {}},
        {"too big beside a good one", bigAndSmall.Build(), true, 1, {"Image ignored: Too big (512x512)"}, {"16x16-4"}},
        {"16 bits", single(sixteen), false, 0, {"16 bit images are not suported!"}, {}},
        {"2 bits", single(two), false, 0, {"2 bit images are not suported!"}, {}},
        {"PNG with bit count 0", pngDepth0.Build(), false, 0, {"0 bit images are not suported!"}, {}},
        {"PNG with bit count 32", pngDepth32.Build(), true, 1, {}, {"5x3-32"}},
        {"PNG without alpha", pngRgb.Build(), true, 1, {}, {"5x3-24"}},
        {"no entries", QByteArray("\0\0\1\0\0\0", 6), false, 0, {}, {}},
        {"reserved not 0", QByteArray("\1\0\1\0\1\0", 6), false, -1, {"Invalid File Format!"}, {}},
        {"type 3", QByteArray("\0\0\3\0\1\0", 6), false, -1, {"Invalid File Format!"}, {}},
        {"shorter than a header", QByteArray("\0\0\1", 3), false, -1, {"Invalid File Format!"}, {}},
    };
    // Every row runs twice: with messages shown, and silent. The silent reader must give the same
    // result and raise no box at all.
    for (bool show : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << (show ? "" : " (silent)"));
            const Loaded l = Load(r.file, show);
            EXPECT_EQ(l.ok, r.ok);
            EXPECT_EQ(l.messages, show ? r.messages : QStringList());
            // A refused header yields no document at all, not an empty one.
            if (r.count < 0) {
                EXPECT_EQ(l.icon, nullptr);
                continue;
            }
            ASSERT_NE(l.icon, nullptr);
            EXPECT_EQ(l.icon->Count(), r.count);
            EXPECT_EQ(Shapes(*l.icon), r.shapes);
        }
    }
    // A cursor file gives Kind 1 and an icon file Kind 0.
    EXPECT_EQ(Load(single(Dib(32, 32, 4), 2)).icon->Kind, 1);
    EXPECT_EQ(Load(single(Dib(32, 32, 4), 1)).icon->Kind, 0);
    const Loaded rgb = Load(pngRgb.Build());
    // The PNG without alpha reads pixel (1, 1) opaque, in its fill colour.
    EXPECT_EQ(rgb.icon->Image(0).Pixel(1, 1), Opaque(10, 200, 30));
    const Loaded rgba = Load(pngDepth32.Build());
    // The PNG with alpha keeps the partial alpha of 7.
    EXPECT_EQ(rgba.icon->Image(0).Pixel(1, 1), TmyPixel::CreateRGBA(1, 2, 3, 7));
}

// At 32 bits the alpha channel wins over the mask as soon as any alpha byte is not 0; an
// all-zero alpha channel is padding, and the mask decides as at 24 bits.
TEST(TmyIcoIO, MaskAndAlphaAt24And32Bits)
{
    // Builds a one-row DibSpec at the given depth with exactly these colours and this mask; Dib
    // supplies the palette and the size.
    const auto spec = [](int depth, std::vector<TmyPixel> colors, std::vector<std::uint8_t> mask) {
        DibSpec s = Dib(int(colors.size()), 1, depth);
        s.Colors = std::move(colors);
        s.Mask = std::move(mask);
        return s;
    };
    const TmyPixel red = Opaque(255, 0, 0);
    struct Row {
        const char* name;
        DibSpec spec;
        std::vector<TmyPixel> want;
    } rows[] = {
        {"24 bits: the mask clears", spec(24, {red, red}, {1, 0}), {Clear, red}},
        // Tools set the mask wherever alpha is below 128.
        {"32 bits: partial alpha under a set mask is kept",
         spec(32, {TmyPixel::CreateRGBA(10, 20, 30, 100), TmyPixel::CreateRGBA(40, 50, 60, 1), TmyPixel::CreateRGBA(7, 8, 9, 200)},
              {1, 1, 0}),
         {TmyPixel::CreateRGBA(10, 20, 30, 100), TmyPixel::CreateRGBA(40, 50, 60, 1), TmyPixel::CreateRGBA(7, 8, 9, 200)}},
        {"32 bits: zero alpha beside other alpha stays as stored",
         spec(32, {TmyPixel::CreateRGBA(5, 6, 7, 0), TmyPixel::CreateRGBA(8, 9, 10, 255)}, {0, 0}),
         {TmyPixel::CreateRGBA(5, 6, 7, 0), Opaque(8, 9, 10)}},
        {"32 bits: opaque alpha under a full mask stays opaque",
         spec(32, {Opaque(5, 6, 7), Opaque(8, 9, 10)}, {1, 1}), {Opaque(5, 6, 7), Opaque(8, 9, 10)}},
        {"32 bits: all alpha 0 is padding, the mask decides",
         spec(32, {TmyPixel::CreateRGBA(5, 6, 7, 0), TmyPixel::CreateRGBA(8, 9, 10, 0)}, {0, 1}), {Opaque(5, 6, 7), Clear}},
        {"32 bits: all alpha 0 and no mask is opaque",
         spec(32, {TmyPixel::CreateRGBA(5, 6, 7, 0), TmyPixel::CreateRGBA(8, 9, 10, 0)}, {0, 0}),
         {Opaque(5, 6, 7), Opaque(8, 9, 10)}},
        {"32 bits: all alpha 0 under a full mask is transparent",
         spec(32, {TmyPixel::CreateRGBA(5, 6, 7, 0), TmyPixel::CreateRGBA(8, 9, 10, 0)}, {1, 1}), {Clear, Clear}},
    };
    // Each row is one entry whose pixels are compared along its single row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        IcoBuilder b;
        b.AddDib(r.spec);
        const Loaded l = Load(b.Build());
        ASSERT_TRUE(l.ok);
        const TmyImagePal& img = l.icon->Image(0);
        for (int x = 0; x < img.Width(); ++x)
            EXPECT_EQ(img.Pixel(x, 0), r.want[std::size_t(x)]) << "x = " << x;
    }
}

// A 48 x 48 alpha gradient with the mask set wherever alpha is below 128, as icon tools write
// it: every pixel keeps its alpha, and a save and a load give back the same pixels.
TEST(TmyIcoIO, AlphaGradientWithTheMaskOfAToolKeepsEveryPixel)
{
    DibSpec s = Dib(48, 48, 32);
    s.Colors.clear();
    for (int i = 0; i < 48 * 48; ++i) {
        // Alpha climbs from 0 at pixel 0 to 255 at pixel 2303 (i * 255 / 2303).
        const std::uint8_t a = std::uint8_t(i * 255 / (48 * 48 - 1));
        s.Colors.push_back(TmyPixel::CreateRGBA(std::uint8_t(i), 90, std::uint8_t(255 - i % 256), a));
        // The mask is set below 128, as icon tools write it. Since alpha is not all zero, the mask
        // must not clear those pixels.
        s.Mask.push_back(a < 128 ? 1 : 0);
    }
    IcoBuilder b;
    b.AddDib(s);
    const Loaded l = Load(b.Build());
    ASSERT_TRUE(l.ok);
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            differing += l.icon->Image(0).Pixel(x, y) == s.Colors[std::size_t(y * 48 + x)] ? 0 : 1;
    EXPECT_EQ(differing, 0);
    // Saved as a bitmap and loaded again, the pixels equal those of the first load.
    const Loaded again = Load(Save(*l.icon, false));
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.icon->Image(0).SamePixels(l.icon->Image(0)));
}

// Writers such as Pillow leave the mask out of 32-bit bitmap entries and give the directory the
// size of the colours alone. Every image of such a file is read whole, without a word of damage;
// below 32 bits the mask is needed and a short entry stays damaged.
TEST(TmyIcoIO, ThirtyTwoBitEntriesWithoutTheirMaskAreReadWhole)
{
    // Returns DIB bytes with the mask chopped off. Each mask row is the width rounded up to 32
    // bits, so a 16-wide image loses 4 * 16 = 64 bytes. The directory size then covers the colours
    // alone.
    const auto withoutMask = [](const DibSpec& spec) {
        QByteArray bytes = glimt::test::DibBytes(spec);
        bytes.chop(((spec.Width + 31) / 32) * 4 * spec.Height);
        return bytes;
    };
    std::vector<DibSpec> specs;
    for (int side : {16, 32, 48}) {
        DibSpec s = Dib(side, side, 32);
        // Alpha is i * 37, wrapping at 256, so the channel is not all zero and decides.
        for (std::size_t i = 0; i < s.Colors.size(); ++i)
            s.Colors[i].A = std::uint8_t(i * 37);
        specs.push_back(s);
    }
    // An 8 x 8 entry with all alpha 0 and no mask: the fourth byte is padding, and the pixels read
    // opaque.
    DibSpec padding = Dib(8, 8, 32);
    for (TmyPixel& c : padding.Colors)
        c.A = 0;
    specs.push_back(padding);

    IcoBuilder b;
    for (const DibSpec& s : specs)
        b.AddDib(s).Data = withoutMask(s);
    const Loaded l = Load(b.Build());
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.messages.isEmpty()) << l.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(l.icon->Count(), 4);
    for (const DibSpec& s : specs) {
        SCOPED_TRACE(s.Width);
        const TmyImagePal* found = nullptr;
        // Images are found by width, since the reader reorders them.
        for (int i = 0; i < l.icon->Count(); ++i)
            if (l.icon->Image(i).Width() == s.Width)
                found = &l.icon->Image(i);
        ASSERT_NE(found, nullptr);
        const bool opaque = &s == &specs.back(); // all alpha 0 and no mask: the fourth byte is padding
        int differing = 0;
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) {
                TmyPixel want = s.Colors[std::size_t(y * s.Width + x)];
                if (opaque)
                    want.A = 255;
                differing += found->Pixel(x, y) == want ? 0 : 1;
            }
        EXPECT_EQ(differing, 0);
    }

    // At 24 bits the mask cannot be left out: that entry counts as damaged while the 32-bit one
    // loads.
    DibSpec short24 = Dib(16, 16, 24);
    IcoBuilder c;
    c.AddDib(Dib(16, 16, 32));
    c.AddDib(short24).Data = withoutMask(short24);
    TmyIcoIO io(false);
    std::unique_ptr<TmyIcon> icon;
    EXPECT_TRUE(io.LoadFromBytes(icon, c.Build()));
    EXPECT_EQ(io.DamagedEntries, 1);
}

TEST(TmyIcoIO, ReadOrderAndCurrent)
{
    IcoBuilder b;
    b.AddDib(Dib(16, 16, 32));
    b.AddDib(Dib(48, 48, 8));
    b.AddDib(Dib(32, 32, 32));
    const Loaded l = Load(b.Build());
    ASSERT_TRUE(l.ok);
    // The read order is the editing order, with the 32-bit images first and the larger first among
    // them.
    EXPECT_EQ(Shapes(*l.icon), (std::vector<std::string>{"32x32-32", "16x16-32", "48x48-8"}));
    EXPECT_EQ(l.icon->Current, 0) << "the image read last";
}

TEST(TmyIcoIO, PngEntries)
{
    // An indexed PNG with three colours; pixel (x, y) uses entry (x + y) mod 3.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));
    IcoBuilder b;
    b.AddPng(glimt::test::QtPngBytes(indexed), 4, 2, 8);
    const Loaded l = Load(b.Build());
    ASSERT_TRUE(l.ok);
    const TmyImagePal& img = l.icon->Image(0);
    EXPECT_EQ(img.BitDepth, 8);
    EXPECT_EQ(img.Pixel(0, 0), Opaque(255, 0, 0));
    EXPECT_EQ(img.Pixel(1, 0), Opaque(0, 0, 255));
    EXPECT_EQ(img.Pixel(0, 1), Opaque(0, 0, 255));
    // The palette is built from the pixels in row order.
    EXPECT_EQ(img.Palette->Colors[0], Opaque(255, 0, 0));
    EXPECT_EQ(img.Palette->Colors[1], Opaque(0, 0, 255));
    EXPECT_EQ(img.Palette->Colors[2], Opaque(0, 255, 0));

    // In a cursor the bit count field is the hot spot's row, not a depth.
    IcoBuilder cur(2);
    // In a cursor, planes 3 and bit count 0 are hot spot coordinates; the PNG is read at 32 bits.
    cur.AddPng(glimt::test::QtPngBytes(indexed), 4, 2, 0).Planes = 3;
    const Loaded c = Load(cur.Build());
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(Shapes(*c.icon), (std::vector<std::string>{"4x2-32"}));
}

// Real 256 x 256 entries are often palette PNGs with tRNS. Alpha between 0 and 255 cannot be
// held below 32 bits, 128 and 129 no more than any other: such an entry is read at 32 bits
// whatever its directory says, every alpha as stored. A tRNS of only 0 and 255 keeps the
// directory's depth where the colours fit, a transparent colour becoming transparent black
// (which takes a palette entry of its own). Saving what was read changes none of its pixels.
TEST(TmyIcoIO, TrnsPalettePngEntryByDirectoryDepth)
{
    // Builds a one-row indexed PNG whose x-th pixel uses table entry x. The asserts below check
    // that the PNG carries a tRNS chunk.
    const auto trnsPng = [](const QList<QRgb>& table) {
        QImage indexed(int(table.size()), 1, QImage::Format_Indexed8);
        indexed.setColorTable(table);
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, 0, uint(x));
        return glimt::test::QtPngBytes(indexed);
    };
    // Converts a QRgb into a TmyPixel, alpha included.
    const auto rgba = [](QRgb c) { return TmyPixel::CreateRGBA(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)), std::uint8_t(qAlpha(c))); };
    // Alphas 100, 0, 128 and 129 beside 255 cannot be held below 32 bits.
    const QList<QRgb> partial = {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 100), qRgba(0, 255, 0, 0), qRgba(9, 9, 9, 128),
                                 qRgba(7, 7, 7, 129)};
    // Only alphas 0 and 255: two visible colours plus a transparent one.
    const QList<QRgb> binary = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0), qRgba(9, 9, 9, 255)};
    std::vector<TmyPixel> asStored, cut;
    for (QRgb c : partial)
        asStored.push_back(rgba(c));
    // Expected at depths that hold the picture: the transparent entry becomes Clear, transparent
    // black.
    for (QRgb c : binary)
        cut.push_back(qAlpha(c) == 0 ? Clear : rgba(c));
    std::vector<TmyPixel> binaryAsStored;
    for (QRgb c : binary)
        binaryAsStored.push_back(rgba(c));
    // At 1 bit, red and grey plus the black of the transparent pixel make three colours, more than
    // the depth holds, so the entry is read at 32 bits as stored.
    struct Row {
        const char* name;
        QList<QRgb> table;
        int directoryDepth, depth;
        std::vector<TmyPixel> want;
    } rows[] = {
        {"partial alpha at 32 bits", partial, 32, 32, asStored},
        {"partial alpha at 24 bits", partial, 24, 32, asStored},
        {"partial alpha at 8 bits", partial, 8, 32, asStored},
        {"partial alpha at 4 bits", partial, 4, 32, asStored},
        {"only 128 at 8 bits", {qRgba(255, 0, 0, 255), qRgba(9, 9, 9, 128)}, 8, 32, {Opaque(255, 0, 0), TmyPixel::CreateRGBA(9, 9, 9, 128)}},
        {"only 129 at 24 bits", {qRgba(255, 0, 0, 255), qRgba(7, 7, 7, 129)}, 24, 32, {Opaque(255, 0, 0), TmyPixel::CreateRGBA(7, 7, 7, 129)}},
        {"0 and 255 at 24 bits", binary, 24, 24, cut},
        {"0 and 255 at 8 bits", binary, 8, 8, cut},
        {"0 and 255 at 4 bits", binary, 4, 4, cut},
        {"0 and 255 at 1 bit: transparent black is a third colour", binary, 1, 32, binaryAsStored},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray png = trnsPng(r.table);
        ASSERT_TRUE(png.contains("tRNS"));
        IcoBuilder b;
        b.AddPng(png, int(r.table.size()), 1, std::uint16_t(r.directoryDepth));
        const Loaded l = Load(b.Build());
        ASSERT_TRUE(l.ok);
        EXPECT_TRUE(l.messages.isEmpty());
        const TmyImagePal& img = l.icon->Image(0);
        EXPECT_EQ(img.BitDepth, r.depth);
        for (int x = 0; x < img.Width(); ++x)
            EXPECT_EQ(img.Pixel(x, 0), r.want[std::size_t(x)]) << "x = " << x;
        // Each x is a different colour here, so the palette's first entries must be the pixels'
        // colours, made opaque, in x order.
        if (img.Palette) {
            for (int x = 0; x < img.Width(); ++x)
                EXPECT_EQ(img.Palette->Colors[std::size_t(x)], Opaque(img.Pixel(x, 0).R, img.Pixel(x, 0).G, img.Pixel(x, 0).B))
                    << "the palette holds the colours in the order met";
        }
        // A bitmap save and reload keeps both the depth and the pixels.
        const Loaded again = Load(Save(*l.icon, false));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.icon->Image(0).BitDepth, img.BitDepth);
        EXPECT_TRUE(again.icon->Image(0).SamePixels(img)) << "a save changes nothing that was read";
    }
}

namespace {

// An RGBA PNG (colour type 6) of `pixels` in rows of 16; a short last row repeats the last pixel.
QByteArray RgbaPng(std::vector<TmyPixel> pixels)
{
    // Pads to a multiple of 16 by repeating the last pixel, so the PNG is 16 wide with full rows.
    while (pixels.size() % 16)
        pixels.push_back(pixels.back());
    // ARGB32 holds the alpha, so Qt writes an RGBA PNG.
    QImage image(16, int(pixels.size() / 16), QImage::Format_ARGB32);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const TmyPixel& p = pixels[i];
        image.setPixel(int(i % 16), int(i / 16), qRgba(p.R, p.G, p.B, p.A));
    }
    return glimt::test::QtPngBytes(image);
}

// `n` distinct opaque colours, none of them black.
std::vector<TmyPixel> DistinctColours(int n)
{
    std::vector<TmyPixel> colours;
    for (int i = 0; i < n; ++i)
        colours.push_back(Opaque(std::uint8_t(i), std::uint8_t(7 + (i >> 8) * 50), std::uint8_t(200 - i % 3)));
    return colours;
}

// Concatenates pixel lists, so rows can be written as sums.
std::vector<TmyPixel> operator+(std::vector<TmyPixel> a, const std::vector<TmyPixel>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A PNG entry whose pixels the directory's depth cannot hold (alpha between 0 and 255, or more
// colours than the depth's palette has, a transparent pixel counting as black) is read at 32
// bits exactly as the same PNG in a 32-bit entry; pixels that fit keep the directory's depth,
// with a palette that holds every colour they use.
TEST(TmyIcoIO, PngEntryIsReadAt32BitsWhereItsDepthCannotHoldIt)
{
    // Two transparent pixels of different colours; at a palette depth both count as black.
    const std::vector<TmyPixel> clear = {TmyPixel::CreateRGBA(40, 50, 60, 0), TmyPixel::CreateRGBA(1, 2, 3, 0)};
    // 255 colours, black, then transparent pixels: the transparent ones share black's entry, so
    // 256 entries suffice.
    const std::vector<TmyPixel> blackAndClear = DistinctColours(255) + std::vector<TmyPixel>{Opaque(0, 0, 0)} + clear;
    struct Row {
        const char* name;
        std::vector<TmyPixel> pixels;
        int directoryDepth;
        bool fits;
    } rows[] = {
        {"256 colours at 8 bits", DistinctColours(256), 8, true},
        {"257 colours at 8 bits", DistinctColours(257), 8, false},
        {"256 colours and transparent pixels at 8 bits", DistinctColours(256) + clear, 8, false},
        {"255 colours, black and transparent pixels at 8 bits", blackAndClear, 8, true},
        {"16 colours at 4 bits", DistinctColours(16), 4, true},
        {"17 colours at 4 bits", DistinctColours(17), 4, false},
        {"2 colours at 1 bit", DistinctColours(2), 1, true},
        {"a colour and transparent pixels at 1 bit", DistinctColours(1) + clear, 1, true},
        {"3 colours at 1 bit", DistinctColours(3), 1, false},
        {"one alpha of 254 at 8 bits", DistinctColours(3) + std::vector<TmyPixel>{TmyPixel::CreateRGBA(5, 5, 5, 254)}, 8, false},
        {"one alpha of 1 at 24 bits", DistinctColours(3) + std::vector<TmyPixel>{TmyPixel::CreateRGBA(5, 5, 5, 1)}, 24, false},
        {"300 colours and transparent pixels at 24 bits", DistinctColours(300) + clear, 24, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray png = RgbaPng(r.pixels);
        // Rows of 16, rounded up.
        const int w = 16, h = int(r.pixels.size() + 15) / 16;
        IcoBuilder atDepth, at32;
        atDepth.AddPng(png, w, h, std::uint16_t(r.directoryDepth));
        at32.AddPng(png, w, h, 32);
        const Loaded l = Load(atDepth.Build());
        // The same PNG in a 32-bit entry is the reference for the pixels.
        const Loaded whole = Load(at32.Build());
        ASSERT_TRUE(l.ok && whole.ok);
        const TmyImagePal& img = l.icon->Image(0);
        const TmyImagePal& want = whole.icon->Image(0);
        EXPECT_EQ(img.BitDepth, r.fits ? r.directoryDepth : 32);
        if (!r.fits) {
            EXPECT_TRUE(img.SamePixels(want));
        } else {
            int differing = 0, outsidePalette = 0;
            for (std::size_t i = 0; i < img.PixelCount(); ++i) {
                const TmyPixel p = img.Data()[i];
                // Where the picture fits, each pixel equals the reference, with transparent ones
                // as Clear.
                differing += p == (want.Data()[i].A == 0 ? Clear : want.Data()[i]) ? 0 : 1;
                // Every colour a pixel uses, taken as opaque, must appear in the palette.
                if (img.Palette)
                    outsidePalette += std::count(img.Palette->Colors.begin(), img.Palette->Colors.end(), Opaque(p.R, p.G, p.B)) ? 0 : 1;
            }
            EXPECT_EQ(differing, 0) << "the pixels as stored, a transparent one transparent black";
            EXPECT_EQ(outsidePalette, 0);
        }
        const Loaded again = Load(Save(*l.icon, false));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.icon->Image(0).BitDepth, img.BitDepth);
        EXPECT_TRUE(again.icon->Image(0).SamePixels(img)) << "a save changes nothing that was read";
    }
}

// The palette of a PNG entry below 16 bits is the image's distinct colours in the order first
// met, whether the PNG is a palette image (whose palette entries give the colours) or RGBA (whose
// pixels are scanned): equal entries, transparent entries that cut to black and entries met out
// of order.
TEST(TmyIcoIO, PngEntryPaletteIsTheColoursFirstMetWhateverThePngForm)
{
    for (int depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        // As many entries as the depth holds colours; one equals another and one is black,
        // so transparent ones (which become black) take no entry of their own.
        const int entries = std::min(TmyImagePal::PaletteSizeFor(depth), 40);
        QList<QRgb> table;
        // Alpha is 0 where i is a multiple of 7, so entry 0 is transparent; blue is 7 or 200,
        // depending on i mod 3.
        for (int i = 0; i < entries; ++i)
            table.push_back(qRgba(i * 6, 255 - i * 5, i % 3 == 0 ? 7 : 200, i % 7 == 0 ? 0 : 255));
        // With only two entries (1 bit), no equal entry and no black entry are placed.
        if (entries > 2) {
            table[entries - 5] = table[entries - 1]; // an equal entry
            table[entries - 2] = qRgba(0, 0, 0, 255);
        }
        QImage indexed(9, 4, QImage::Format_Indexed8);
        indexed.setColorTable(table);
        // Pixel index (119 - 3x - 7y) mod entries walks the table out of order.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                indexed.setPixel(x, y, uint((39 - x * 3 - y * 7 + 80) % entries));
        const QByteArray palettePng = glimt::test::QtPngBytes(indexed);
        // The same pixels as RGBA with no PLTE, so the reader must scan pixels rather than use a
        // palette chunk.
        const QByteArray rgbaPng = glimt::test::QtPngBytes(indexed.convertToFormat(QImage::Format_RGBA8888));
        ASSERT_TRUE(palettePng.contains("PLTE"));
        ASSERT_FALSE(rgbaPng.contains("PLTE"));
        IcoBuilder fromPalette, fromRgba;
        fromPalette.AddPng(palettePng, 9, 4, std::uint16_t(depth));
        fromRgba.AddPng(rgbaPng, 9, 4, std::uint16_t(depth));
        const Loaded a = Load(fromPalette.Build());
        const Loaded b = Load(fromRgba.Build());
        ASSERT_TRUE(a.ok && b.ok);
        const TmyImagePal& img = a.icon->Image(0);
        ASSERT_EQ(img.BitDepth, depth);
        ASSERT_TRUE(img.SamePixels(b.icon->Image(0)));
        // The reference palette comes from copying the pixels into a fresh image of the depth and
        // letting BuildPalette scan them.
        TmyImagePal scanned(img.Height(), img.Width(), depth);
        static_cast<TmyImage&>(scanned) = static_cast<const TmyImage&>(img);
        scanned.BuildPalette();
        ASSERT_TRUE(img.Palette && b.icon->Image(0).Palette);
        EXPECT_EQ(img.Palette->Colors, scanned.Palette->Colors);
        EXPECT_EQ(b.icon->Image(0).Palette->Colors, scanned.Palette->Colors);
    }
}

// Malformed files built in code, each named after its fault. Every one is refused or has the
// bad entry skipped, with no crash and no allocation beyond what the bytes justify.
TEST(TmyIcoIO, MalformedFiles)
{
    const DibSpec good = Dib(3, 2, 8);
    const QByteArray goodPng = glimt::test::QtPngBytes(QImage(3, 2, QImage::Format_ARGB32));

    // Wraps a change between a good 3 x 2 8-bit entry and a 1 x 1 32-bit entry. A count of 2 in a
    // row then means only the changed entry was dropped.
    const auto withGood = [&](auto change) {
        IcoBuilder b;
        b.AddDib(good);
        change(b);
        b.AddDib(Dib(1, 1, 32));
        return b.Build();
    };
    // Adds a copy of the good DibSpec with one header field altered.
    const auto badDib = [&](auto change) {
        return withGood([&](IcoBuilder& b) {
            DibSpec s = good;
            change(s);
            b.AddDib(s);
        });
    };
    IcoBuilder truncatedDir;
    truncatedDir.AddDib(good);
    // The count says 3, but the file keeps one whole entry and half of the next: 6 + 16 + 8 bytes.
    truncatedDir.Count = 3;
    QByteArray truncatedDirFile = truncatedDir.Build().left(6 + 16 + 8);
    // Count 32767 would need a directory of 16 * 32767 = 524272 bytes, in a 40-byte file.
    QByteArray count32767("\0\0\1\0\xff\x7f", 6);
    count32767.append(QByteArray(34, '\x01'));

    // A PNG that declares 100000 x 100000.
    QByteArray hugePng = goodPng;
    // The IHDR width is at bytes 16 to 19 and the height at 20 to 23, big-endian: after the 8-byte
    // signature, the 4-byte chunk length and the 4-byte type.
    hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = char(0x86), hugePng[19] = char(0xA0);
    hugePng[20] = 0, hugePng[21] = 1, hugePng[22] = char(0x86), hugePng[23] = char(0xA0);
    // The last 20 bytes, which include the end chunk, are replaced by filler.
    QByteArray brokenPng = goodPng;
    brokenPng.truncate(brokenPng.size() - 20);
    brokenPng.append(QByteArray(20, 'x'));

    // 200 directory entries, all naming the offset right after the directory (6 + 16 * 200); only
    // the first carries data.
    IcoBuilder shared;
    shared.AddDib(Dib(256, 256, 32)).Offset = 6 + 16 * 200;
    for (int i = 1; i < 200; ++i) {
        // Each copy has its Data cleared, so Build writes no bytes for it.
        glimt::test::IcoEntry e = shared.Entries[0];
        e.Data.clear();
        shared.Entries.push_back(e);
    }

    struct Row {
        const char* name;
        QByteArray file;
        bool ok;
        int count;
        QStringList messages;
    } rows[] = {
        {"directory runs past the end", truncatedDirFile, false, 0, {"Invalid File Format!"}},
        {"count 32767 in a 40-byte file", count32767, false, 0, {"Invalid File Format!"}},
        {"offset past the end", withGood([](IcoBuilder& b) { b.AddDib(Dib(2, 2, 32)).Offset = 0x7FFFFFF0; }), true, 2, {}},
        {"offset into another image's data", withGood([](IcoBuilder& b) { b.AddDib(Dib(2, 2, 32)).Offset = 6 + 48 + 30; }), true, 2, {}},
        {"less than a header before the end",
         [&] {
             IcoBuilder b;
             b.AddDib(good);
             // 39 bytes, one short of a 40-byte bitmap header.
             b.AddPng(QByteArray(39, '\0'), 1, 1, 32);
             return b.Build();
         }(),
         true, 1, {}},
        {"zero width", badDib([](DibSpec& s) { s.BiWidth = 0; }), true, 2, {}},
        {"negative width", badDib([](DibSpec& s) { s.BiWidth = -3; }), true, 2, {}},
        {"zero height", badDib([](DibSpec& s) { s.BiHeight = 1; }), true, 2, {}},
        {"negative height", badDib([](DibSpec& s) { s.BiHeight = -4; }), true, 2, {}},
        {"rows run past the end", badDib([](DibSpec& s) { s.Width = 200; s.BiWidth = 250; }), true, 2, {}},
        {"palette runs past the end",
         [&] {
             IcoBuilder b;
             b.AddDib(Dib(1, 1, 32));
             // An 8-bit palette needs 1024 bytes, but only 100 follow the header.
             b.AddDib(good).Data.truncate(40 + 100);
             return b.Build();
         }(),
         true, 1, {}},
        {"mask runs past the end",
         [&] {
             IcoBuilder b;
             b.AddDib(Dib(1, 1, 32));
             // One byte short of the last mask row.
             b.AddDib(good).Data.chop(1);
             return b.Build();
         }(),
         true, 1, {}},
        {"PNG declaring 100000x100000", withGood([&](IcoBuilder& b) { b.AddPng(hugePng, 0, 0, 32); }), true, 2,
         {"Image ignored: Too big (100000x100000)"}},
        {"broken PNG", withGood([&](IcoBuilder& b) { b.AddPng(brokenPng, 3, 2, 32); }), true, 2, {}},
        {"PNG cut short", withGood([&](IcoBuilder& b) { b.AddPng(goodPng.left(45), 3, 2, 32); }), true, 2, {}},
        {"200 entries sharing one image's bytes", shared.Build(), true, 1, {}},
        {"all entries bad", [&] { IcoBuilder b; b.AddDib(Dib(2, 2, 32)).Offset = 1000; return b.Build(); }(), false, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Loaded l = Load(r.file);
        EXPECT_EQ(l.ok, r.ok);
        // Unlike a refused header, every one of these files leaves a document, empty where no
        // entry could be read.
        ASSERT_NE(l.icon, nullptr);
        EXPECT_EQ(l.icon->Count(), r.count);
        EXPECT_EQ(l.messages, r.messages);
    }
}

// A load from a file names it when images were lost: one warning with the count when some
// could be read, "Invalid File Format!" when none could. Entries refused with a message of their
// own (too big, unsupported depth) are not counted again.
TEST(TmyIcoIO, DamagedFileIsNamedWithTheImagesItLost)
{
    TmyIcon nine;
    // Nine images with sides 16 to 80, each in its own colour.
    for (int i = 0; i < 9; ++i)
        nine.AddImage(16 + 8 * i, 16 + 8 * i, 32).Fill(Opaque(std::uint8_t(i), 2, 3));
    const QByteArray whole = Save(nine, false);
    TmyIcon one;
    one.AddImage(32, 32, 32);
    const QByteArray single = Save(one, false);
    // The cut keeps the first three images of the file whole.
    std::uint64_t end = 0;
    // The end of the file's first three entries; a cut 10 bytes later keeps them whole and leaves
    // the other six unreadable.
    for (int i = 0; i < 3; ++i)
        end = std::max<std::uint64_t>(end, EntryAt(whole, i).offset + EntryAt(whole, i).size);
    IcoBuilder tooBig;
    tooBig.AddDib(Dib(512, 512, 1));
    // A PNG whose chunks are whole but whose image data does not inflate.
    QByteArray undecodable = glimt::test::QtPngBytes(QImage(3, 2, QImage::Format_ARGB32));
    const qsizetype idat = undecodable.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    qsizetype idatLength = 0;
    // The IDAT chunk's length is the 4 big-endian bytes before its type.
    for (qsizetype i = idat - 4; i < idat; ++i)
        idatLength = (idatLength << 8) | std::uint8_t(undecodable[i]);
    // The data is replaced by 0xFF bytes of the same length, so the chunk layout stays but
    // inflating fails.
    undecodable.replace(idat + 4, idatLength, QByteArray(idatLength, '\xFF'));
    IcoBuilder brokenPng;
    brokenPng.AddDib(Dib(16, 16, 32));
    brokenPng.AddPng(undecodable, 3, 2, 32);

    QTemporaryDir dir;
    struct Row {
        const char* name;
        QByteArray bytes;
        bool ok;
        int count;
        // A function of the path, since the expected messages name the file.
        QStringList (*messages)(const QString& path);
    } rows[] = {
        {"cut after three of nine images", whole.left(qsizetype(end) + 10), true, 3,
         [](const QString& path) { return QStringList{path + " is damaged: 6 of its 9 images could not be read."}; }},
        {"cut inside its only image", single.left(6 + 16 + 100), false, 0,
         [](const QString& path) { return QStringList{"Invalid File Format!\n" + path}; }},
        {"no entries", QByteArray("\0\0\1\0\0\0", 6), false, 0,
         [](const QString& path) { return QStringList{"Invalid File Format!\n" + path}; }},
        {"header cut short", QByteArray("\0\0\1\0", 4), false, -1,
         [](const QString& path) { return QStringList{"Invalid File Format!\n" + path}; }},
        {"only a refused image", tooBig.Build(), false, 0,
         [](const QString&) { return QStringList{"Image ignored: Too big (512x512)"}; }},
        {"a PNG that does not decode beside a good image", brokenPng.Build(), true, 1,
         [](const QString& path) { return QStringList{path + " is damaged: 1 of its 2 images could not be read."}; }},
    };
    for (const Row& r : rows) {
        for (bool show : {true, false}) {
            SCOPED_TRACE(testing::Message() << r.name << (show ? "" : " (silent)"));
            // Each row writes a file named after it, so the expected message can name that file.
            const QString path = dir.filePath(QString::fromLatin1(r.name) + ".ico");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.bytes);
            f.close();
            FakePrompts prompts;
            glimt::ScopedPrompts scope(&prompts);
            std::unique_ptr<TmyIcon> icon;
            TmyIcoIO io(show);
            EXPECT_EQ(io.LoadFromFile(icon, path), r.ok);
            // A silent reader shows nothing, not even the damage warning.
            EXPECT_EQ(prompts.Texts(), show ? r.messages(path) : QStringList());
            if (r.count < 0) {
                EXPECT_EQ(icon, nullptr);
                continue;
            }
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->Count(), r.count);
        }
    }
}

namespace {

// Bytes this process has read through the system so far; -1 where /proc does not say.
qint64 ProcessBytesRead()
{
    // Linux's per-process I/O counters; rchar counts the bytes passed through read calls.
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The value follows the 6-character "rchar:" label.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Loads `path` and expects the load to have read less than 1 MB of it and to have held less
// than 4 MB of heap at once (where the sanitizer counts it). The result of LoadFromFile.
bool LoadCheaply(TmyIcoIO& io, std::unique_ptr<TmyIcon>& icon, const QString& path)
{
    glimt::test::HeapPeak heap;
    heap.Start();
    // Bytes read are the difference in rchar around the load; the check is skipped where /proc
    // gave -1.
    const qint64 readBefore = ProcessBytesRead();
    const bool ok = io.LoadFromFile(icon, path);
    const qint64 read = ProcessBytesRead() - readBefore;
    const std::size_t peak = heap.Peak();
    if (readBefore >= 0) {
        EXPECT_LT(read, 1 << 20);
    }
    // The heap peak is checked only where HeapPeak says the hooks are available.
    if (glimt::test::HeapPeak::Available()) {
        EXPECT_LT(peak, std::size_t(4) << 20);
    }
    return ok;
}

} // namespace

// A file of 900 MB (sparse: its gap takes no disk space) whose directory names two small
// images, one after the directory and one at the far end, opens as an icon and as a cursor
// reading little more than those images. The PNG entry's directory size is wrong on purpose
// (its length is that of its chunks), and an icon file larger than any picture the program
// reads whole is no reason to refuse it.
TEST(TmyIcoIO, LargeFileCostsWhatItsImagesCost)
{
    constexpr qint64 fileBytes = qint64(900) << 20;
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgba(x * 16, y * 16, 90, 255 - x - y));
    const QByteArray png = glimt::test::QtPngBytes(picture);
    // The PNG is placed as the last bytes of the 900 MB file.
    const auto pngAt = std::uint32_t(fileBytes - png.size());
    QTemporaryDir dir;
    for (std::uint16_t type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "icon" : "cursor");
        IcoBuilder compact(type);
        compact.AddDib(Dib(32, 32, 32));
        compact.AddPng(png, 16, 16, 32);
        // Same directory, but the PNG entry points to the far end, writes no bytes after the
        // directory, and claims 0xFFFFFFFF bytes.
        IcoBuilder sparse = compact;
        sparse.Entries[1].Data.clear();
        sparse.Entries[1].Offset = pngAt;
        sparse.Entries[1].BytesInRes = 0xFFFFFFFFu;

        const QString path = dir.filePath(type == 1 ? "large.ico" : "large.cur");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sparse.Build());
        // Resizing to pngAt leaves the gap without writing data; the PNG follows it.
        ASSERT_TRUE(f.resize(pngAt));
        ASSERT_TRUE(f.seek(pngAt));
        f.write(png);
        f.close();
        ASSERT_EQ(QFileInfo(path).size(), fileBytes);

        std::unique_ptr<TmyIcon> icon;
        TmyIcoIO io(false);
        ASSERT_TRUE(LoadCheaply(io, icon, path));
        EXPECT_EQ(io.DamagedEntries, 0);
        // The large file must give the same document as the compact file read from bytes.
        ExpectSameDocument(*icon, *Load(compact.Build()).icon);
    }
}

// A PNG entry whose chunks run on for 100 MB (a sparse file) before its end is damaged, and
// finding that out reads none of those bytes.
TEST(TmyIcoIO, PngEntryOfEndlessChunksIsDamagedWithoutBeingRead)
{
    constexpr std::uint32_t chunkBytes = 100u << 20;
    const QByteArray good = glimt::test::QtPngBytes(QImage(3, 2, QImage::Format_ARGB32));
    // The start of the IDAT chunk, since its 4-byte length precedes the type.
    const qsizetype idat = good.indexOf("IDAT") - 4;
    ASSERT_GT(idat, 0);
    // The PNG's signature and header chunk, then an image data chunk of 100 MB and the end.
    QByteArray head = good.left(idat);
    // Chunk length of 100 MiB, big-endian.
    head.append(char(chunkBytes >> 24)).append(char(chunkBytes >> 16)).append(char(chunkBytes >> 8)).append(char(chunkBytes));
    head.append("IDAT");
    // good.right(12) is the IEND chunk: length, type and CRC.
    const QByteArray tail = QByteArray(4, '\0') + good.right(12); // the chunk's CRC, then IEND

    IcoBuilder b;
    b.AddDib(Dib(16, 16, 32));
    b.AddPng(head, 3, 2, 32);
    QTemporaryDir dir;
    const QString path = dir.filePath("endless.ico");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.Build());
    // The 100 MB of chunk data become a gap, and the tail is written after it.
    ASSERT_TRUE(f.resize(f.size() + chunkBytes));
    ASSERT_TRUE(f.seek(f.size()));
    f.write(tail);
    f.close();

    std::unique_ptr<TmyIcon> icon;
    TmyIcoIO io(false);
    EXPECT_TRUE(LoadCheaply(io, icon, path));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Count(), 1);
    // The PNG entry counts as damaged, and the bitmap is kept.
    EXPECT_EQ(io.DamagedEntries, 1);
}

TEST(TmyIcoIO, ShortPaletteDeclaredByClrUsed)
{
    DibSpec s = Dib(3, 2, 8);
    s.Palette = {Opaque(1, 2, 3), Opaque(4, 5, 6), Opaque(7, 8, 9)};
    s.Indices = {0, 1, 2, 2, 1, 0};
    // With biClrUsed 3, only three palette entries are stored, and the indices stay below 3.
    s.BiClrUsed = 3;
    IcoBuilder b;
    b.AddDib(s);
    const Loaded l = Load(b.Build());
    ASSERT_TRUE(l.ok);
    const TmyImagePal& img = l.icon->Image(0);
    EXPECT_EQ(img.Pixel(0, 0), Opaque(1, 2, 3));
    EXPECT_EQ(img.Pixel(2, 0), Opaque(7, 8, 9));
    EXPECT_EQ(img.Pixel(0, 1), Opaque(7, 8, 9));
    // The document's palette still holds 256 entries.
    EXPECT_EQ(img.Palette->Count(), 256);
    EXPECT_EQ(img.Palette->Colors[3], TmyPalette(256).Colors[3]) << "the rest keeps the defaults";

    s.BiClrUsed = 1000; // beyond the depth: the full palette is stored
    // This time the full palette is stored.
    s.Palette = Dib(3, 2, 8).Palette;
    IcoBuilder full;
    full.AddDib(s);
    const Loaded f = Load(full.Build());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.icon->Image(0).Pixel(2, 0), s.Palette[2]);
}

// ---- real files -------------------------------------------------------------------------

TEST(TmyIcoIO, EveryCorpusFileLoadsOrIsRefused)
{
    GLIMT_REQUIRE_TESTDATA();
    int files = 0, loaded = 0;
    // Four folders of test data, with both .ico and .cur files.
    for (const char* folder : {"ico-mozilla", "ico-image-rs", "ico-pillow", "nsis-graphics"}) {
        for (const QString& path : glimt::test::TestDataFiles(folder, {".ico", ".cur"})) {
            SCOPED_TRACE(path.toStdString());
            ++files;
            FakePrompts prompts;
            glimt::ScopedPrompts scope(&prompts);
            std::unique_ptr<TmyIcon> icon;
            TmyIcoIO io(true);
            bool ok = false;
            // No file may throw; a failed load must return false.
            ASSERT_NO_THROW(ok = io.LoadFromFile(icon, path));
            // Each file also passes the file-versus-bytes comparison.
            ExpectFileReadAsBytes(glimt::ReadWholeFile(path), true);
            if (ok) {
                ++loaded;
                ASSERT_GT(icon->Count(), 0);
                // What was read is written and read back unchanged; only the colour of a
                // transparent pixel may be lost.
                const Loaded back = Load(Save(*icon, false));
                ASSERT_TRUE(back.ok);
                ASSERT_EQ(Shapes(*back.icon), Shapes(*icon));
                for (int i = 0; i < icon->Count(); ++i) {
                    const TmyImagePal& a = icon->Image(i);
                    const TmyImagePal& b = back.icon->Image(i);
                    // Pixels that differ only where both are fully transparent are not counted.
                    int differing = 0;
                    for (std::size_t k = 0; k < a.PixelCount(); ++k)
                        if (!(a.Data()[k] == b.Data()[k]) && (a.Data()[k].A != 0 || b.Data()[k].A != 0))
                            ++differing;
                    EXPECT_EQ(differing, 0) << Shape(a);
                }
            } else {
                // A refused file leaves either no document or an empty one.
                EXPECT_TRUE(icon == nullptr || icon->Count() == 0);
            }
        }
    }
    // More than 100 files must be found, and more than half of them must load.
    EXPECT_GT(files, 100);
    EXPECT_GT(loaded, files / 2);
}

TEST(TmyIcoIO, MozillaFilesMatchTheirReferences)
{
    GLIMT_REQUIRE_TESTDATA();
    int compared = 0;
    for (const QString& path : glimt::test::TestDataFiles("ico-mozilla/mozilla", {".ico", ".cur"})) {
        // The reference PNG sits beside each file, with .png in place of the 4-character
        // extension.
        const QString refPath = path.left(path.size() - 4) + ".png";
        if (!QFileInfo::exists(refPath) || path.contains("corrupted"))
            continue;
        SCOPED_TRACE(path.toStdString());
        // RGBA8888 gives each pixel's bytes in R, G, B, A order, read below as r[0] to r[3].
        const QImage ref = QImage(refPath).convertToFormat(QImage::Format_RGBA8888);
        std::unique_ptr<TmyIcon> icon;
        TmyIcoIO io(false);
        ASSERT_TRUE(io.LoadFromFile(icon, path));
        const TmyImagePal* img = nullptr;
        // Takes the first image of the reference's size.
        for (int i = 0; i < icon->Count() && !img; ++i)
            if (icon->Image(i).Width() == ref.width() && icon->Image(i).Height() == ref.height())
                img = &icon->Image(i);
        if (!img)
            continue; // the reference shows a scaled image
        ++compared;
        int differing = 0;
        for (int y = 0; y < ref.height(); ++y) {
            const std::uint8_t* r = ref.constScanLine(y);
            for (int x = 0; x < ref.width(); ++x, r += 4) {
                const TmyPixel p = img->Pixel(x, y);
                // Every pixel as the reference shows it; only the colour of a transparent one
                // does not count.
                if (p.A == 0 && r[3] == 0)
                    continue;
                if (p != TmyPixel::CreateRGBA(r[0], r[1], r[2], r[3]))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << img->BitDepth;
    }
    EXPECT_GT(compared, 40);
}

// The 256 x 256 entry of this real icon says 8 bits and holds an RGBA PNG whose 27 colours are
// all opaque: 8 bits hold it, so it keeps its depth, its pixels are those of its PNG and its
// palette begins with their colours in the order met.
TEST(TmyIcoIO, RealEightBitRgbaPngEntryKeepsItsDepthAndItsColours)
{
    GLIMT_REQUIRE_TESTDATA();
    const QString path = glimt::test::TestDataDir() + "/nsis-graphics/Icons/nsis3-install.ico";
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no " << path.toStdString();
    const QByteArray bytes = glimt::ReadWholeFile(path);
    std::unique_ptr<TmyIcon> icon;
    TmyIcoIO io(false);
    ASSERT_TRUE(io.LoadFromFile(icon, path));
    const TmyImagePal* big = nullptr;
    for (int i = 0; i < icon->Count(); ++i)
        if (icon->Image(i).Width() == 256)
            big = &icon->Image(i);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->BitDepth, 8);

    // The same PNG in an entry of 32 bits gives the pixels as stored.
    for (int i = 0; i < U16At(bytes, 4); ++i) {
        // Looks for entries whose width byte is 0 (a side of 256) and whose data starts with the
        // PNG signature.
        const Entry e = EntryAt(bytes, i);
        if (e.width != 0 || !bytes.mid(e.offset, 4).startsWith("\x89PNG"))
            continue;
        IcoBuilder b;
        // The same PNG bytes, wrapped in a 32-bit entry, give the pixels as stored.
        b.AddPng(bytes.mid(e.offset, e.size), 256, 256, 32);
        const Loaded whole = Load(b.Build());
        ASSERT_TRUE(whole.ok);
        EXPECT_TRUE(big->SamePixels(whole.icon->Image(0)));
    }
    // Distinct pixels in row order; there must be 27, and the palette must begin with them.
    std::vector<TmyPixel> firstMet;
    for (std::size_t i = 0; i < big->PixelCount(); ++i)
        if (std::find(firstMet.begin(), firstMet.end(), big->Data()[i]) == firstMet.end())
            firstMet.push_back(big->Data()[i]);
    ASSERT_EQ(firstMet.size(), 27u);
    for (std::size_t i = 0; i < firstMet.size(); ++i)
        EXPECT_EQ(big->Palette->Colors[i], firstMet[i]) << i;
}

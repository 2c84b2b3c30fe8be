// The fast PNG reader against libpng: on every file both give the same verdict, and where the
// fast reader decodes, the same pixels. The row readers (both, the fast one inflating whole and
// a line at a time) send the same pixels, each once.
#include "engine/Errors.h"
#include "engine/PngCodec.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/InterlacedPng.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

namespace {

const std::uint8_t* Bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// Turns libpng's refusal into an empty optional, so a verdict is simply has_value() and can be
// compared with the other readers'.
std::optional<TmyImage> ThroughLibpng(const QByteArray& png)
{
    try {
        return glimt::detail::DecodePngWithLibpng(Bytes(png), std::size_t(png.size()));
    } catch (const glimt::Error&) {
        return std::nullopt;
    }
}

// The same wrapper for the public DecodePng, which Agrees holds to libpng's verdict and pixels.
std::optional<TmyImage> ThroughDecodePng(const QByteArray& png)
{
    try {
        return glimt::DecodePng(Bytes(png), std::size_t(png.size()));
    } catch (const glimt::Error&) {
        return std::nullopt;
    }
}

// Puts together what a row reader sends, counting how often each pixel comes.
class Collect : public glimt::PngRowSink {
public:
    TmyImage picture;
    // One counter per pixel, at index y * width + x, so a pixel sent twice or never sent shows up
    // as a count other than 1.
    std::vector<int> times;
    // TmyImage takes height before width. The third argument is ignored, since only the pixels and
    // how often each comes matter here.
    void Begin(int width, int height, bool) override
    {
        picture = TmyImage(height, width);
        times.assign(std::size_t(width) * std::size_t(height), 0);
    }
    // Pixel k lands in column x0 + k * dx, so a pass that sends every other column works too. For
    // example, x0 = 1, dx = 2, count = 3 fills columns 1, 3 and 5.
    void Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count) override
    {
        for (int k = 0; k < count; ++k) {
            const int x = x0 + k * dx;
            // A failing ASSERT here leaves Pixels only, not the test, so a stray coordinate is
            // reported without indexing past the picture.
            ASSERT_TRUE(x < picture.Width() && y < picture.Height()) << x << ", " << y;
            picture.Pixel(x, y) = pixels[k];
            ++times[std::size_t(y) * std::size_t(picture.Width()) + std::size_t(x)];
        }
    }
    // Catches both gaps and repeats. With no pixels at all, all_of gives true.
    bool EveryPixelOnce() const
    {
        return std::all_of(times.begin(), times.end(), [](int n) { return n == 1; });
    }
};

// Checks that the row readers give `reference`'s verdict and pixels on `png`.
void RowsAgree(const QByteArray& png, const std::optional<TmyImage>& reference)
{
    // 1 << 30 lets the reader inflate the whole stream at once, and 0 forces it to inflate a line
    // at a time. Both ways must agree with libpng.
    for (const std::size_t limit : {std::size_t(1) << 30, std::size_t(0)}) {
        SCOPED_TRACE(limit ? "rows inflated whole" : "rows inflated a line at a time");
        // The old limit comes back from this call and is restored once both readers have run, so
        // later cases start from the usual setting.
        const std::size_t previous = glimt::detail::SetPngWholeInflateLimit(limit);
        Collect rows;
        bool decoded = true;
        try {
            glimt::DecodePngRows(Bytes(png), std::size_t(png.size()), rows);
        } catch (const glimt::Error&) {
            decoded = false;
        }
        Collect fast;
        // False means the fast reader declined the file, not that the file is broken, so its
        // pixels are checked only when it took it.
        const bool fastTook = glimt::detail::DecodePngRowsFast(Bytes(png), std::size_t(png.size()), fast);
        glimt::detail::SetPngWholeInflateLimit(previous);
        EXPECT_EQ(decoded, reference.has_value()) << "the row reader and libpng disagree on the verdict";
        if (decoded && reference) {
            EXPECT_TRUE(rows.picture.SamePixels(*reference)) << "the row reader's pixels differ from libpng's";
            EXPECT_TRUE(rows.EveryPixelOnce());
        }
        if (fastTook) {
            EXPECT_TRUE(reference.has_value()) << "the fast row reader decoded a file libpng refuses";
            if (reference) {
                EXPECT_TRUE(fast.picture.SamePixels(*reference)) << "the fast row reader's pixels differ from libpng's";
                EXPECT_TRUE(fast.EveryPixelOnce());
            }
        }
    }
    // libpng's own row reader is run once, outside the loop, and must match libpng's whole-picture
    // decode on both the verdict and the pixels.
    Collect libpng;
    bool decoded = true;
    try {
        glimt::detail::DecodePngRowsWithLibpng(Bytes(png), std::size_t(png.size()), libpng);
    } catch (const glimt::Error&) {
        decoded = false;
    }
    EXPECT_EQ(decoded, reference.has_value()) << "libpng's rows and libpng's picture disagree on the verdict";
    if (decoded && reference) {
        EXPECT_TRUE(libpng.picture.SamePixels(*reference)) << "libpng's rows differ from its picture";
        EXPECT_TRUE(libpng.EveryPixelOnce());
    }
}

// Checks that the fast reader agrees with libpng on `png`; true when the fast reader decoded it.
bool Agrees(const QByteArray& png)
{
    // libpng is the reference: its verdict and pixels are what every other reader is measured
    // against.
    const std::optional<TmyImage> reference = ThroughLibpng(png);
    const std::optional<TmyImage> decoded = ThroughDecodePng(png);
    EXPECT_EQ(reference.has_value(), decoded.has_value()) << "libpng and DecodePng disagree on the verdict";
    if (reference && decoded) {
        EXPECT_TRUE(reference->SamePixels(*decoded)) << "DecodePng's pixels differ from libpng's";
    }
    TmyImage fast;
    // A false return makes no claim about the file, so only a true one is checked against libpng.
    const bool took = glimt::detail::DecodePngFast(Bytes(png), std::size_t(png.size()), fast);
    if (took) {
        EXPECT_TRUE(reference.has_value()) << "the fast reader decoded a file libpng refuses";
        if (reference) {
            EXPECT_TRUE(reference->SamePixels(fast)) << "the fast reader's pixels differ from libpng's";
        }
    }
    // The row readers are checked on every file as well, whether or not the fast reader took it.
    RowsAgree(png, reference);
    return took;
}

// Most significant byte first, as PNG stores lengths and sizes. For example, 0x01020304 becomes 01
// 02 03 04.
void PutBE32(QByteArray& out, std::uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void PutChunk(QByteArray& out, const char* type, const QByteArray& payload)
{
    glimt::test::AppendPngChunk(out, type, payload);
}

// compressBound is the worst-case size. compress2 at level 9 writes `size` back as the length it
// used, and the buffer is cut to that length.
QByteArray Zlib(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// Samples per pixel by PNG colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA). Types
// 1 and 5 do not exist and give 0.
int Channels(int colorType)
{
    static constexpr int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    return channels[colorType];
}

// A test picture of random samples, written with every filter in turn (row y uses filter
// y % 5), and the pieces of its file, which the cases below damage one at a time.
struct Picture {
    int width = 1, height = 5, depth = 8, colorType = 6;
    int paletteEntries = 0;
    QByteArray plte, trns;
    QByteArray raw; // filter bytes and filtered lines, as they are compressed
    // The zlib form of `raw`, which File puts in the IDAT chunks. Damage cases replace it before
    // calling File.
    QByteArray stream;

    Picture(int w, int h, int d, int type, unsigned seed, int trnsKind = 0)
        : width(w), height(h), depth(d), colorType(type)
    {
        std::mt19937 rng(seed);
        // Filters compare a byte with the one a whole pixel earlier, and depths below 8 bits count
        // that distance as 1 byte. For example, 5 grey pixels at depth 2 give 10 bits, which round
        // up to lineBytes = 2.
        const int bits = Channels(type) * d;
        const int bpp = std::max(1, bits / 8);
        const int lineBytes = (w * bits + 7) / 8;
        const unsigned maxSample = (1u << std::min(d, 16)) - 1;
        if (type == 3) {
            // Never more entries than a depth can index (2 at depth 1), and between 3 and 252
            // otherwise.
            paletteEntries = std::min(1 << d, 3 + int(seed % 250));
            for (int i = 0; i < 3 * paletteEntries; ++i)
                plte.append(char(rng()));
        }
        std::vector<std::uint8_t> prev(std::size_t(lineBytes), 0);
        std::vector<std::uint8_t> line(prev);
        for (int y = 0; y < h; ++y) {
            // Samples: palette indices stay inside the palette; a few repeats make the keys
            // and runs of equal bytes appear.
            std::fill(line.begin(), line.end(), 0);
            for (int s = 0; s < w * Channels(type); ++s) {
                unsigned v = rng() % (maxSample + 1);
                if (type == 3)
                    v = rng() % unsigned(paletteEntries);
                if (rng() % 4 == 0)
                    v = type == 3 ? 0 : maxSample / 3;
                // Samples of 8 or 16 bits are stored high byte first, so 16-bit 0x1234 becomes 12
                // 34.
                if (d >= 8) {
                    for (int b = d / 8 - 1; b >= 0; --b)
                        line[std::size_t(s * (d / 8) + (d / 8 - 1 - b))] = std::uint8_t(v >> (8 * b));
                } else {
                    // Small samples are packed from the high bit down. At depth 2, sample 3 starts
                    // at bit 6 of byte 0 and is shifted by 8 - 2 - 6 = 0.
                    const int bit = s * d;
                    line[std::size_t(bit / 8)] |= std::uint8_t(v << (8 - d - bit % 8));
                }
            }
            // Rows cycle through None, Sub, Up, Average and Paeth, so a picture of 5 or more rows
            // uses every filter.
            const int filter = y % 5;
            raw.append(char(filter));
            for (int i = 0; i < lineBytes; ++i) {
                // x is this byte, a the one a pixel to the left, b the one above and c the one
                // above-left. Bytes left of the first pixel count as 0, and the first row's `prev`
                // is all zero.
                const int x = line[std::size_t(i)], b = prev[std::size_t(i)];
                const int a = i >= bpp ? line[std::size_t(i - bpp)] : 0;
                const int c = i >= bpp ? prev[std::size_t(i - bpp)] : 0;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                // Ties go to a, then b, then c, in the order PNG's Paeth predictor requires.
                const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                const int predicted[5] = {0, a, b, (a + b) >> 1, paeth};
                // The difference wraps modulo 256, as the decoder's addition does.
                raw.append(char(std::uint8_t(x - predicted[filter])));
            }
            // The next row is predicted from this row's unfiltered bytes, not from its filtered
            // ones.
            prev = line;
        }
        // tRNS: 1 = a key colour (grey, RGB) or a few palette alphas; 2 = a key out of range.
        if (trnsKind && type == 3) {
            // Between 1 and 7 alphas, never more than the palette has. The values i * 97 wrap when
            // stored as bytes.
            for (int i = 0; i < std::min(paletteEntries, 1 + int(seed % 7)); ++i)
                trns.append(char(i * 97));
        } else if (trnsKind && (type == 0 || type == 2)) {
            // Kind 2 puts the key one past the largest sample. For example, at depth 4 the key is
            // 16 where 15 is the most a sample can hold.
            const std::uint16_t key = trnsKind == 2 ? std::uint16_t(maxSample + 1) : std::uint16_t(maxSample / 3);
            for (int i = 0; i < Channels(type); ++i)
                trns.append(char(key >> 8)).append(char(key));
        }
        stream = Zlib(raw);
    }

    // The file; `idatParts` splits the stream over that many IDAT chunks.
    QByteArray File(int idatParts = 1) const
    {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray ihdr;
        PutBE32(ihdr, std::uint32_t(width));
        PutBE32(ihdr, std::uint32_t(height));
        // Compression, filter and interlace methods are all 0, so the picture is never interlaced.
        ihdr.append(char(depth)).append(char(colorType)).append('\0').append('\0').append('\0');
        PutChunk(png, "IHDR", ihdr);
        // Gives every file an ancillary chunk for the damage cases to corrupt.
        PutChunk(png, "tEXt", QByteArray("Comment\0test", 12));
        if (!plte.isEmpty())
            PutChunk(png, "PLTE", plte);
        if (!trns.isEmpty())
            PutChunk(png, "tRNS", trns);
        // Rounds up, so a 10-byte stream over 3 parts gives chunks of 4, 4 and 2. When there are
        // more parts than bytes, each chunk holds a single byte.
        const qsizetype part = (stream.size() + idatParts - 1) / idatParts;
        for (qsizetype at = 0; at < stream.size(); at += part)
            PutChunk(png, "IDAT", stream.mid(at, part));
        PutChunk(png, "IEND", {});
        return png;
    }
};

struct Form {
    int colorType;
    int depth;
};
// Depths up to 8 for grey and palette, and 8 only for the others. Each of these must be taken by
// the fast reader.
constexpr Form FastForms[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {3, 1}, {3, 2}, {3, 4}, {3, 8}, {2, 8}, {4, 8}, {6, 8}};

} // namespace

TEST(PngFastReader, EverySuiteFileGivesLibpngsVerdictAndPixels)
{
    GLIMT_REQUIRE_TESTDATA();
    const QStringList files = glimt::test::TestDataFiles("pngsuite", {".png"});
    ASSERT_FALSE(files.isEmpty());
    int fast = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Agrees returns true when the fast reader decoded the file, which counts it here.
        fast += Agrees(f.readAll());
    }
    // The basic, transparency, filter, chunk-order and odd-size files at up to 8 bits.
    EXPECT_GE(fast, 90) << fast;
}

TEST(PngFastReader, EveryFormWidthAndFilterDecodesAsLibpngDoes)
{
    for (const Form& form : FastForms)
        for (int width = 1; width <= 9; ++width)
            for (int trnsKind = 0; trnsKind <= 1; ++trnsKind) {
                // Colour types 4 and 6 carry alpha already, so they get no tRNS.
                if (trnsKind && form.colorType >= 4)
                    continue;
                const Picture pic(width, 7, form.depth, form.colorType, unsigned(width * 31 + form.depth), trnsKind);
                SCOPED_TRACE("type " + std::to_string(form.colorType) + " depth " + std::to_string(form.depth) + " width "
                             + std::to_string(width) + " tRNS " + std::to_string(trnsKind));
                EXPECT_TRUE(Agrees(pic.File()));
                EXPECT_TRUE(Agrees(pic.File(3))) << "stream over three IDAT chunks";
            }
    // A wide picture, so that every filter runs over long lines.
    for (const Form& form : FastForms) {
        SCOPED_TRACE("wide, type " + std::to_string(form.colorType) + " depth " + std::to_string(form.depth));
        // colorType < 4 gives grey, RGB and palette pictures a tRNS chunk.
        EXPECT_TRUE(Agrees(Picture(300, 11, form.depth, form.colorType, 7, form.colorType < 4).File(4)));
    }
}

TEST(PngFastReader, DamagedAndUnusualFilesKeepLibpngsVerdict)
{
    // Five RGBA pixels at 8 bits make 20 bytes a line. With the filter byte that is 21, the length
    // the cases below cut and add.
    const Picture rgba(5, 6, 8, 6, 3);
    const Picture pal(6, 5, 8, 3, 4, 1);
    struct Case {
        const char* name;
        QByteArray png;
    };
    std::vector<Case> cases;
    // The picture is taken by value, so swapping in a stream leaves rgba and pal untouched.
    auto withStream = [](Picture pic, const QByteArray& stream) {
        pic.stream = stream;
        return pic.File();
    };
    cases.push_back({"IDAT cut short", withStream(rgba, rgba.stream.left(rgba.stream.size() / 2))});
    cases.push_back({"stream one line short", withStream(rgba, Zlib(rgba.raw.left(rgba.raw.size() - 21)))});
    cases.push_back({"stream one byte long", withStream(rgba, Zlib(rgba.raw + QByteArray(1, '\0')))});
    cases.push_back({"stream a line long", withStream(rgba, Zlib(rgba.raw + rgba.raw.right(21)))});
    QByteArray badAdler = rgba.stream;
    // The last byte of a zlib stream is the low byte of its Adler-32 checksum.
    badAdler[badAdler.size() - 1] = char(badAdler[badAdler.size() - 1] ^ 1);
    cases.push_back({"wrong Adler-32", withStream(rgba, badAdler)});
    cases.push_back({"bytes after the stream", withStream(rgba, rgba.stream + QByteArray("xyz"))});
    QByteArray badFilter = rgba.raw;
    // Only filters 0 to 4 exist.
    badFilter[0] = 5;
    cases.push_back({"filter type 5", withStream(rgba, Zlib(badFilter))});
    QByteArray badIndex = pal.raw;
    // Row 0 uses filter 0, so byte 3 is a raw palette index. pal has 3 + 4 % 250 = 7 entries, so
    // 250 lies outside it.
    badIndex[3] = char(250);
    cases.push_back({"palette index past the palette", withStream(pal, Zlib(badIndex))});
    QByteArray badCrc = rgba.File();
    // Four bytes past the start of "IDAT" is the payload, so this changes a data byte and the
    // stored CRC no longer matches.
    badCrc[badCrc.indexOf("IDAT") + 6] = char(badCrc[badCrc.indexOf("IDAT") + 6] ^ 0x40);
    cases.push_back({"IDAT CRC wrong", badCrc});
    QByteArray badTextCrc = rgba.File();
    badTextCrc[badTextCrc.indexOf("tEXt") + 6] = 'X';
    cases.push_back({"tEXt CRC wrong", badTextCrc});
    QByteArray noEnd = rgba.File();
    // IEND is the last 12 bytes: length, type and CRC around an empty payload.
    cases.push_back({"no IEND", noEnd.left(noEnd.size() - 12)});
    // Depth-4 grey with key kind 2: the key is 16, one past the 15 a sample can hold.
    Picture grayKey(4, 4, 4, 0, 5, 2);
    cases.push_back({"grey tRNS out of range", grayKey.File()});
    Picture longTrns = pal;
    longTrns.trns = QByteArray(pal.paletteEntries + 1, '\x10');
    cases.push_back({"tRNS longer than the palette", longTrns.File()});
    Picture noPlte = pal;
    noPlte.plte.clear();
    noPlte.trns.clear();
    cases.push_back({"palette image without PLTE", noPlte.File()});
    QByteArray badType = rgba.File();
    badType.replace("tEXt", "t3Xt");
    cases.push_back({"chunk type with a digit", badType});
    QByteArray critical = rgba.File();
    // An uppercase first letter marks a chunk as critical, so an unknown one cannot be skipped.
    critical.replace("tEXt", "TEXt");
    cases.push_back({"unknown critical chunk", critical});
    // 16 bits lies outside FastForms.
    cases.push_back({"16-bit RGBA", Picture(3, 4, 16, 6, 9).File()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the fast reader returns is left unchecked here; only agreement with libpng counts.
        Agrees(c.png);
    }
    // Sound files with unusual streams are still the fast reader's.
    EXPECT_TRUE(Agrees(withStream(rgba, rgba.stream))) << "control";
    // 40 parts is more than the stream's length, so each IDAT chunk carries one byte.
    EXPECT_TRUE(Agrees(Picture(5, 6, 8, 6, 3).File(40))) << "one byte per IDAT";
}

// Interlaced pictures go to the rows' reader pass by pass: every size, including those whose
// passes have no rows or no columns.
TEST(PngFastReader, InterlacedPicturesComeRowByRowAsLibpngDecodesThem)
{
    std::mt19937 rng(11);
    // Small and odd sizes leave some of the seven interlace passes with no rows or no columns.
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {2, 3}, {5, 1}, {1, 9}, {9, 7}, {17, 33}}) {
        TmyImage image(height, width);
        for (std::size_t i = 0; i < image.PixelCount(); ++i)
            image.Data()[i] = TmyPixel::CreateRGBA(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                                   std::uint8_t(rng() % 3 == 0 ? 0 : rng()));
        for (int colorType : {6, 2}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", colour type " + std::to_string(colorType));
            const QByteArray png = glimt::test::InterlacedPng(image, colorType);
            ASSERT_FALSE(png.isEmpty());
            // The fast reader must decline interlaced files, while Agrees still checks that the
            // verdicts and row readers match libpng.
            EXPECT_FALSE(Agrees(png)) << "interlaced pictures are libpng's";
        }
    }
}

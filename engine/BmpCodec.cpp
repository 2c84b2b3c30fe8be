#include "engine/BmpCodec.h"

#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/PictureLimits.h"
#include "engine/SafeFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace glimt {

namespace {

[[noreturn]] void Bad(const char* why)
{
    throw Error(QStringLiteral("Not a valid bitmap file: %1").arg(QLatin1String(why)));
}

// One colour channel described by a bit mask: where it sits and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    bool Contiguous() const { return mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
    // The channel's value scaled to 0..255.
    std::uint8_t Get(std::uint32_t v) const
    {
        if (!mask)
            return 0;
        const std::uint32_t c = (v & mask) >> shift;
        if (bits >= 8)
            return std::uint8_t(c >> (bits - 8));
        const std::uint32_t max = (1u << bits) - 1;
        return std::uint8_t((c * 255 + max / 2) / max);
    }
};

// Densities beyond this (about 25 400 dots per inch) come only from damaged headers.
constexpr std::int32_t MaxPixelsPerMetre = 1000000;

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    bool core = false;
    std::uint64_t paletteOffset = 0;
};

enum : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3 };

Header ReadHeader(ByteReader& r)
{
    Header h;
    const std::uint32_t headerSize = r.U32();
    if (!r.Ok())
        Bad("truncated header");
    if (headerSize == 12) {
        h.core = true;
        h.width = r.U16();
        h.height = r.U16();
        if (r.U16() != 1)
            Bad("planes must be 1");
        h.bitCount = r.U16();
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        h.width = r.I32();
        const std::int32_t height = r.I32();
        if (r.U16() != 1)
            Bad("planes must be 1");
        h.bitCount = r.U16();
        h.compression = r.U32();
        h.sizeImage = r.U32();
        const std::int32_t xppm = r.I32();
        const std::int32_t yppm = r.I32();
        h.colorsUsed = r.U32();
        r.U32();
        if (xppm < 0 || yppm < 0 || xppm > MaxPixelsPerMetre || yppm > MaxPixelsPerMetre)
            Bad("impossible pixel density");
        h.topDown = height < 0;
        h.height = height < 0 ? -std::int64_t(height) : std::int64_t(height);
        if (headerSize >= 52) {
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = r.U32();
            h.haveMasks = true;
        }
    } else {
        Bad("unknown header size");
    }
    if (!r.Ok())
        Bad("truncated header");
    h.paletteOffset = 14 + std::uint64_t(headerSize);
    if (h.compression == BiBitfields && headerSize == 40) {
        // The three masks follow a 40-byte header.
        if (!r.Seek(h.paletteOffset))
            Bad("truncated header");
        for (int i = 0; i < 3; ++i)
            h.masks[i] = r.U32();
        if (!r.Ok())
            Bad("truncated bit fields");
        h.haveMasks = true;
        h.paletteOffset += 12;
    }
    return h;
}

void CheckFormat(const Header& h)
{
    if (h.width <= 0 || h.height <= 0)
        Bad("width or height not positive");
    bool ok = false;
    switch (h.compression) {
    case BiRgb:
        ok = h.bitCount == 1 || h.bitCount == 2 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24
             || h.bitCount == 32;
        break;
    case BiRle8: ok = h.bitCount == 8; break;
    case BiRle4: ok = h.bitCount == 4; break;
    case BiBitfields: ok = h.bitCount == 16 || h.bitCount == 32; break;
    default: break;
    }
    if (!ok)
        Bad("unsupported bit count or compression");
    if (h.topDown && (h.compression == BiRle4 || h.compression == BiRle8))
        Bad("compressed bitmaps cannot be top-down");
    CheckPictureSize(h.width, h.height, "bitmap");
}

std::vector<TmyPixel> ReadPalette(ByteSource& source, const Header& h)
{
    const std::uint32_t maxEntries = 1u << h.bitCount;
    const std::uint64_t claimed = h.colorsUsed ? h.colorsUsed : maxEntries;
    const int entrySize = h.core ? 3 : 4;
    const std::uint64_t size = source.Size();
    if (h.paletteOffset > size || claimed * std::uint64_t(entrySize) > size - h.paletteOffset)
        Bad("palette runs past the end of the file");
    // Entries beyond what the depth can address are never used, nor read.
    const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(claimed, maxEntries));
    std::vector<TmyPixel> palette(count);
    const std::uint8_t* p = source.View(h.paletteOffset, std::uint64_t(count) * std::uint64_t(entrySize));
    if (!p)
        Bad("palette runs past the end of the file");
    for (TmyPixel& entry : palette) {
        entry = TmyPixel::CreateRGBA(p[2], p[1], p[0], 255);
        p += entrySize;
    }
    return palette;
}

// Where decoded rows go, asked for by row in file order (a row more than once while a
// run-length stream fills it, and never a row above one asked for before).
class RowTarget {
public:
    // The columns of a row written, from column 0.
    virtual int Width() const = 0;
    // Row `y` counted in file order; null when nothing of it is kept.
    virtual TmyPixel* Row(std::int64_t y) = 0;

protected:
    ~RowTarget() = default;
};

// Keeps nothing: the data is only being checked.
class NoRows final : public RowTarget {
public:
    int Width() const override { return 0; }
    TmyPixel* Row(std::int64_t) override { return nullptr; }
};

// The top-left part of the picture that `image` measures (all of it when that is the whole).
// Pixels a run-length stream skips keep the image's own, which are cleared.
class ImageRows final : public RowTarget {
public:
    ImageRows(TmyImage& image, const Header& h) : m_image(image), m_h(h) {}
    int Width() const override { return m_image.Width(); }
    TmyPixel* Row(std::int64_t y) override
    {
        if (y < 0 || y >= m_h.height)
            return nullptr;
        const std::int64_t shown = m_h.topDown ? y : m_h.height - 1 - y;
        return shown < m_image.Height() ? m_image.Row(int(shown)) : nullptr;
    }

private:
    TmyImage& m_image;
    const Header& m_h;
};

// Whole rows, each handed to a BmpRowSink once the decoding has left it; the rows a run-length
// stream leaves out, and the pixels it skips, are (0, 0, 0, 0).
class SinkRows final : public RowTarget {
public:
    SinkRows(BmpRowSink& sink, const Header& h) : m_sink(sink), m_h(h), m_row(std::size_t(h.width)) {}
    int Width() const override { return int(m_h.width); }
    TmyPixel* Row(std::int64_t y) override
    {
        if (y < 0 || y >= m_h.height)
            return nullptr;
        MoveTo(y);
        return m_row.data();
    }
    // Hands over the row in work and every row after it.
    void Finish() { MoveTo(m_h.height); }

private:
    void MoveTo(std::int64_t y)
    {
        for (; m_current < y; ++m_current) {
            if (m_current >= 0)
                m_sink.Row(int(m_h.topDown ? m_current : m_h.height - 1 - m_current), m_row.data());
            std::fill(m_row.begin(), m_row.end(), TmyPixel{});
        }
    }

    BmpRowSink& m_sink;
    const Header& m_h;
    std::vector<TmyPixel> m_row;
    std::int64_t m_current = -1; // the row in m_row, in file order
};

// The channels of a 16- or 32-bit bitmap, checked.
struct Channels {
    Channel red, green, blue, alpha;
};

Channels ReadChannels(const Header& h)
{
    std::uint32_t m[4];
    if (h.compression == BiBitfields) {
        for (int i = 0; i < 4; ++i)
            m[i] = h.masks[i];
    } else if (h.bitCount == 16) {
        m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F, m[3] = 0;
    } else {
        m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF, m[3] = 0;
    }
    if (h.bitCount == 32 && m[3] == 0 && ((m[0] | m[1] | m[2]) & 0xFF000000u) == 0)
        m[3] = 0xFF000000u; // the fourth byte
    const std::uint64_t limit = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    if (!m[0] || !m[1] || !m[2])
        Bad("a colour mask is empty");
    for (int i = 0; i < 4; ++i) {
        if (m[i] > limit || !Channel(m[i]).Contiguous())
            Bad("bad colour mask");
        for (int j = i + 1; j < 4; ++j)
            if (m[i] & m[j])
                Bad("colour masks overlap");
    }
    return {Channel(m[0]), Channel(m[1]), Channel(m[2]), Channel(m[3])};
}

std::uint64_t Stride(const Header& h)
{
    return ((std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 31) / 32) * 4;
}

// The bytes that the first `width` pixels of a row take.
std::uint64_t RowBytes(const Header& h, std::int64_t width)
{
    return (std::uint64_t(width) * std::uint64_t(h.bitCount) + 7) / 8;
}

std::uint32_t Pixel32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

TmyPixel PaletteEntry(const std::vector<TmyPixel>& palette, std::uint32_t i)
{
    if (i >= palette.size())
        Bad("palette index past the palette");
    return palette[i];
}

// A bitmap file taken apart and checked: everything but the pixels themselves.
struct Parsed {
    Header h;
    std::uint32_t bitsOffset = 0;
    std::vector<TmyPixel> palette;
    Channels channels;
    bool rle = false;
};

// The first `bytes` of row `y` (in file order) of an uncompressed bitmap whose rows were
// checked to lie in the source.
const std::uint8_t* RowData(ByteSource& source, const Parsed& p, std::int64_t y, std::uint64_t bytes)
{
    const std::uint8_t* row = source.View(p.bitsOffset + std::uint64_t(y) * Stride(p.h), bytes);
    if (!row) // the file has become shorter since it was opened
        Bad("pixel data runs past the end of the file");
    return row;
}

// Every index of an uncompressed paletted bitmap must name an entry of its palette; checked
// over the whole picture, so that decoding a part of it refuses what decoding all would.
void CheckIndices(ByteSource& source, const Parsed& p)
{
    const Header& h = p.h;
    if (p.palette.size() >= (std::size_t(1) << h.bitCount))
        return;
    const std::uint64_t bytes = RowBytes(h, h.width);
    const std::uint32_t mask = (1u << h.bitCount) - 1;
    for (std::int64_t y = 0; y < h.height; ++y) {
        const std::uint8_t* src = RowData(source, p, y, bytes);
        for (std::int64_t x = 0; x < h.width; ++x) {
            const std::int64_t bitPos = x * h.bitCount;
            if (((src[bitPos >> 3] >> (8 - h.bitCount - (bitPos & 7))) & mask) >= p.palette.size())
                Bad("palette index past the palette");
        }
    }
}

// The first `w` pixels of a row of an uncompressed bitmap.
void DecodeRow(const std::uint8_t* src, const Parsed& p, TmyPixel* dst, int w)
{
    const Header& h = p.h;
    const Channels& ch = p.channels;
    for (int x = 0; x < w; ++x) {
        switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int bitPos = x * h.bitCount;
            const int shift = 8 - h.bitCount - (bitPos & 7);
            dst[x] = PaletteEntry(p.palette, (src[bitPos >> 3] >> shift) & ((1u << h.bitCount) - 1));
            break;
        }
        case 16: {
            const std::uint32_t v = std::uint32_t(src[2 * x]) | (std::uint32_t(src[2 * x + 1]) << 8);
            dst[x] = TmyPixel::CreateRGBA(ch.red.Get(v), ch.green.Get(v), ch.blue.Get(v), 255);
            break;
        }
        case 24: dst[x] = TmyPixel::CreateRGBA(src[3 * x + 2], src[3 * x + 1], src[3 * x], 255); break;
        case 32: {
            const std::uint32_t v = Pixel32(src + 4 * x);
            dst[x] = TmyPixel::CreateRGBA(ch.red.Get(v), ch.green.Get(v), ch.blue.Get(v), ch.alpha.Get(v));
            break;
        }
        }
    }
}

// Decodes the rows of an uncompressed bitmap that the target keeps; only those are read, and
// of each only the columns kept.
void DecodeUncompressed(ByteSource& source, const Parsed& p, RowTarget& target)
{
    const int w = target.Width();
    const std::uint64_t bytes = RowBytes(p.h, w);
    for (std::int64_t y = 0; y < p.h.height; ++y)
        if (TmyPixel* dst = target.Row(y))
            DecodeRow(RowData(source, p, y, bytes), p, dst, w);
}

// Whether some pixel of the whole picture has an alpha other than 0: the alpha rule of the
// import looks at the whole picture, kept part or not.
bool AnyAlpha(ByteSource& source, const Parsed& p)
{
    const Header& h = p.h;
    if (p.rle || h.bitCount != 32 || !p.channels.alpha.mask)
        return false;
    const std::uint64_t bytes = RowBytes(h, h.width);
    for (std::int64_t y = 0; y < h.height; ++y) {
        const std::uint8_t* src = RowData(source, p, y, bytes);
        for (std::int64_t x = 0; x < h.width; ++x)
            if (p.channels.alpha.Get(Pixel32(src + 4 * x)) != 0)
                return true;
    }
    return false;
}

// Bytes of a stream read in order, a window at a time (what a read of a file takes at least),
// with the sticky failure of ByteReader: a walk over a stream costs a window however long the
// stream is, and never reads further than the window after its last byte.
class StreamReader {
public:
    static constexpr std::uint64_t Window = FileSource::Window;

    StreamReader(ByteSource& source, std::uint64_t offset) : m_source(source), m_pos(offset)
    {
        m_ok = offset <= source.Size();
    }
    bool Ok() const { return m_ok; }
    // The next `n` bytes (and moves past them), or null when the stream ends before them.
    const std::uint8_t* Bytes(std::uint64_t n)
    {
        if (!m_ok)
            return nullptr;
        if (!m_window || m_pos - m_windowAt > m_windowSize || n > m_windowSize - (m_pos - m_windowAt)) {
            const std::uint64_t size = m_source.Size();
            if (n > size - m_pos) {
                m_ok = false;
                return nullptr;
            }
            m_windowSize = std::max(n, std::min(Window, size - m_pos));
            m_window = m_source.View(m_pos, m_windowSize);
            m_windowAt = m_pos;
            if (!m_window) { // the file has become shorter since it was opened
                m_ok = false;
                return nullptr;
            }
        }
        const std::uint8_t* p = m_window + (m_pos - m_windowAt);
        m_pos += n;
        return p;
    }
    std::uint8_t U8()
    {
        const std::uint8_t* p = Bytes(1);
        return p ? *p : 0;
    }
    void Skip(std::uint64_t n) { Bytes(n); }

private:
    ByteSource& m_source;
    std::uint64_t m_pos;
    bool m_ok = true;
    const std::uint8_t* m_window = nullptr; // the bytes [m_windowAt, m_windowAt + m_windowSize)
    std::uint64_t m_windowAt = 0;
    std::uint64_t m_windowSize = 0;
};

// RLE4 and RLE8: runs, literal spans and moves that stay inside the bitmap; anything reaching
// past a row's end, past the last row or past the data refuses the file. The walk costs what
// the stream holds, not what the bitmap measures, and reads the stream up to its end of
// bitmap and no further; with a target that keeps nothing it only checks, so that a stream is
// known to be sound before its picture is allocated.
void DecodeRle(ByteSource& source, const Parsed& p, RowTarget& target)
{
    StreamReader r(source, p.bitsOffset);
    if (!r.Ok())
        Bad("pixel data runs past the end of the file");
    const Header& h = p.h;
    const std::vector<TmyPixel>& palette = p.palette;
    const bool four = h.compression == BiRle4;
    const std::int64_t w = h.width, height = h.height;
    const std::int64_t kept = target.Width();
    const auto valid = [&](std::uint32_t index) { return index < palette.size(); };
    std::int64_t x = 0, y = 0;
    for (;;) {
        const std::uint8_t n = r.U8();
        const std::uint8_t c = r.U8();
        if (!r.Ok())
            Bad("run-length data is truncated");
        if (n > 0) {
            // A run of n pixels alternating between two indices (one for RLE8): the pixels
            // inside the bitmap must all have palette entries, and then all n must fit.
            const std::uint32_t first = four ? c >> 4 : c, second = four ? c & 0x0F : c;
            const std::int64_t inside = y < height ? std::clamp<std::int64_t>(w - x, 0, n) : 0;
            if ((inside >= 1 && !valid(first)) || (inside >= 2 && !valid(second)))
                Bad("palette index past the palette");
            if (inside < n)
                Bad("run-length data runs past the bitmap");
            if (TmyPixel* row = target.Row(y)) {
                // A run of one pixel never uses its second index, which may be any value.
                const TmyPixel a = palette[first], b = n >= 2 ? palette[second] : a;
                for (std::int64_t i = 0; x + i < std::min<std::int64_t>(kept, x + n); ++i)
                    row[x + i] = (i & 1) ? b : a;
            }
            x += n;
        } else if (c == 0) {
            // An end of line moves to the next row. One past the last row ends the bitmap as
            // its end mark would: some writers put an end of line there before that mark, and
            // a stream whose mark never comes (a file cut short, or followed by zeros to its
            // end) is read no further than its rows.
            if (y >= height)
                return;
            x = 0;
            ++y;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            x += r.U8();
            y += r.U8();
            if (!r.Ok())
                Bad("run-length data is truncated");
            if (x > w || y > height)
                Bad("run-length delta leaves the bitmap");
        } else {
            const std::uint64_t bytes = four ? (c + 1u) / 2 : c;
            const std::uint8_t* span = r.Bytes(bytes);
            if (!span)
                Bad("run-length data is truncated");
            TmyPixel* row = target.Row(y);
            for (int i = 0; i < c; ++i, ++x) {
                if (x >= w || y >= height)
                    Bad("run-length data runs past the bitmap");
                const std::uint32_t index = four ? ((i & 1) ? (span[i / 2] & 0x0F) : (span[i / 2] >> 4)) : span[i];
                const TmyPixel pixel = PaletteEntry(palette, index);
                if (row && x < kept)
                    row[x] = pixel;
            }
            if (bytes & 1)
                r.Skip(1);
        }
    }
}

// The headers end within this many bytes of the file's start: a file header, the largest
// info header and three masks.
constexpr std::uint64_t MostHeadBytes = 14 + 124 + 12;

// Checks everything the bytes allow before a picture is allocated: the headers, the palette,
// the masks, that the rows lie inside the file, and that a run-length stream is sound.
Parsed Parse(ByteSource& source)
{
    const std::uint64_t size = source.Size();
    QByteArray head;
    source.Copy(0, std::min(size, MostHeadBytes), head);
    ByteReader r(head);
    if (r.U8() != 'B' || r.U8() != 'M')
        Bad("no BM signature");
    const std::uint32_t fileSize = r.U32();
    r.Skip(4);
    Parsed p;
    p.bitsOffset = r.U32();
    if (!r.Ok())
        Bad("truncated file header");
    if (fileSize > size && fileSize - size > 0xFFFF)
        Bad("the file size in the header is impossible");
    p.h = ReadHeader(r);
    const Header& h = p.h;
    CheckFormat(h);
    if (h.sizeImage > size)
        Bad("the image size in the header is impossible");
    if (h.bitCount <= 8)
        p.palette = ReadPalette(source, h);
    p.rle = h.compression == BiRle4 || h.compression == BiRle8;
    if (p.rle) {
        NoRows check;
        DecodeRle(source, p, check);
    } else {
        const std::uint64_t bytes = Stride(h) * std::uint64_t(h.height);
        if (p.bitsOffset > size || bytes > size - p.bitsOffset)
            Bad("pixel data runs past the end of the file");
        if (h.bitCount == 16 || h.bitCount == 32)
            p.channels = ReadChannels(h);
        if (h.bitCount <= 8)
            CheckIndices(source, p);
    }
    return p;
}

// Bytes in memory as a source, not copied.
MemorySource InMemory(const std::uint8_t* data, std::size_t size)
{
    return MemorySource(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
}

} // namespace

BmpInfo CheckBmp(ByteSource& source)
{
    const Parsed p = Parse(source);
    return {int(p.h.width), int(p.h.height), p.h.bitCount};
}

BmpInfo CheckBmp(const std::uint8_t* data, std::size_t size)
{
    MemorySource source = InMemory(data, size);
    return CheckBmp(source);
}

BmpPicture DecodeBmp(ByteSource& source, int keepWidth, int keepHeight)
{
    const Parsed p = Parse(source);
    const Header& h = p.h;
    BmpPicture out;
    out.BitCount = h.bitCount;
    out.Width = int(h.width);
    out.Height = int(h.height);
    const int w = keepWidth > 0 ? int(std::min<std::int64_t>(keepWidth, h.width)) : int(h.width);
    const int ht = keepHeight > 0 ? int(std::min<std::int64_t>(keepHeight, h.height)) : int(h.height);
    // A run-length stream may skip pixels, which stay transparent; an uncompressed one writes
    // every pixel, so its image is not cleared first.
    if (p.rle)
        out.Pixels.SetSize(ht, w);
    else
        out.Pixels.SetSizeForOverwrite(ht, w);
    ImageRows rows(out.Pixels, h);
    if (p.rle) {
        DecodeRle(source, p, rows);
    } else {
        DecodeUncompressed(source, p, rows);
        out.AnyAlpha = AnyAlpha(source, p);
    }
    return out;
}

BmpPicture DecodeBmp(const std::uint8_t* data, std::size_t size, int keepWidth, int keepHeight)
{
    MemorySource source = InMemory(data, size);
    return DecodeBmp(source, keepWidth, keepHeight);
}

void DecodeBmpRows(ByteSource& source, BmpRowSink& sink)
{
    const Parsed p = Parse(source);
    const Header& h = p.h;
    sink.Begin({int(h.width), int(h.height), h.bitCount}, AnyAlpha(source, p));
    SinkRows rows(sink, h);
    if (p.rle)
        DecodeRle(source, p, rows);
    else
        DecodeUncompressed(source, p, rows);
    rows.Finish();
}

QByteArray EncodeBmp(const TmyImage& image, int bitCount)
{
    if (bitCount != 24 && bitCount != 32)
        throw Error(QStringLiteral("Bitmaps are written with 24 or 32 bits"));
    const std::uint64_t stride = ((std::uint64_t(image.Width()) * std::uint64_t(bitCount) + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * std::uint64_t(image.Height());
    if (pixelBytes + 54 > 0x7FFFFFFFu)
        throw Error(QStringLiteral("The picture is too large for a bitmap file"));
    ByteWriter w;
    w.Reserve(qsizetype(pixelBytes + 54));
    w.U8('B');
    w.U8('M');
    w.U32(std::uint32_t(pixelBytes + 54));
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(image.Width());
    w.I32(image.Height());
    w.U16(1);
    w.U16(std::uint16_t(bitCount));
    w.U32(BiRgb);
    w.U32(std::uint32_t(pixelBytes));
    w.I32(0);
    w.I32(0);
    w.U32(0);
    w.U32(0);
    const qsizetype pad = qsizetype(stride) - qsizetype(image.Width()) * (bitCount / 8);
    for (int y = image.Height() - 1; y >= 0; --y) {
        const TmyPixel* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            w.U8(row[x].B);
            w.U8(row[x].G);
            w.U8(row[x].R);
            if (bitCount == 32)
                w.U8(row[x].A);
        }
        w.Zeros(pad);
    }
    return w.Bytes();
}

} // namespace glimt

#include "engine/MyIcoIO.h"

#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/PngCodec.h"
#include "engine/SafeFile.h"
#include "engine/language.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

using glimt::ByteReader;
using glimt::ByteWriter;
using glimt::TMsgKind;

namespace {

// The largest image side the reader accepts.
constexpr int MaxSide = 256;
constexpr std::size_t HeaderBytes = 6;
constexpr std::size_t EntryBytes = 16;
constexpr std::size_t BitmapHeaderBytes = 40;
// The most bytes a PNG entry may take. An image the reader accepts is at most 256 x 256: even
// at 16 bits per sample with alpha and no compression its rows are 0.5 MB, and text or colour
// profile chunks add a few MB at most. A stream whose chunks run on further is taken for
// damaged without being read.
constexpr std::uint64_t MaxPngEntryBytes = std::uint64_t(64) << 20;

std::uint64_t Pad4(std::uint64_t n)
{
    return (n + 3) & ~std::uint64_t(3);
}

// Bytes of one stored row of `width` pixels at `bitDepth`, padding included.
std::uint64_t RowBytes(int width, int bitDepth)
{
    return Pad4((std::uint64_t(width) * std::uint64_t(bitDepth) + 7) / 8);
}

bool IsSupportedDepth(int bitDepth)
{
    return TmyImagePal::IsValidDepth(bitDepth);
}

TBitmapInfoHeader ReadBitmapHeader(ByteReader& r)
{
    TBitmapInfoHeader h;
    h.biSize = r.U32();
    h.biWidth = r.I32();
    h.biHeight = r.I32();
    h.biPlanes = r.U16();
    h.biBitCount = r.U16();
    h.biCompression = r.U32();
    h.biSizeImage = r.U32();
    h.biXPelsPerMeter = r.I32();
    h.biYPelsPerMeter = r.I32();
    h.biClrUsed = r.U32();
    h.biClrImportant = r.U32();
    return h;
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Length of the PNG stream at `start` of the source, of which `available` bytes may belong to
// it: up to the end of its IEND chunk; 0 when the chunks do not reach an IEND inside those bytes
// (such a stream is refused without being decoded). Only the chunk headers are looked at.
std::uint64_t PngStreamLength(glimt::ByteSource& source, std::uint64_t start, std::uint64_t available)
{
    std::uint64_t pos = 8;
    while (pos + 12 <= available) {
        const std::uint8_t* chunk = source.View(start + pos, 8);
        if (!chunk)
            break;
        const std::uint64_t end = pos + 12 + BigEndian32(chunk);
        if (end > available)
            break;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return end;
        pos = end;
    }
    return 0;
}

// The sort shared by the editing and the file order: a stable sort by the keys (equal images
// keep their order, as with exchanges of neighbours only), then Current := the last image with
// the size and depth the current image had.
bool SortBy(TmyIcon& icon, bool depthAscending)
{
    if (icon.Count() < 2)
        return false;
    const TmyImagePal* current = icon.CurrentImage();
    const bool hadCurrent = current != nullptr;
    const int curW = hadCurrent ? current->Width() : 0;
    const int curH = hadCurrent ? current->Height() : 0;
    const int curD = hadCurrent ? current->BitDepth : 0;

    std::vector<const TmyImagePal*> before;
    before.reserve(icon.Images.size());
    for (const auto& img : icon.Images)
        before.push_back(img.get());

    std::stable_sort(icon.Images.begin(), icon.Images.end(),
                     [depthAscending](const std::unique_ptr<TmyImagePal>& a, const std::unique_ptr<TmyImagePal>& b) {
                         if (a->BitDepth != b->BitDepth)
                             return depthAscending ? a->BitDepth < b->BitDepth : a->BitDepth > b->BitDepth;
                         if (a->Width() != b->Width())
                             return a->Width() > b->Width();
                         return a->Height() > b->Height();
                     });

    bool moved = false;
    for (std::size_t i = 0; i < before.size(); ++i)
        moved = moved || before[i] != icon.Images[i].get();
    if (hadCurrent) {
        for (int i = icon.Count() - 1; i >= 0; --i) {
            const TmyImagePal& img = icon.Image(i);
            if (img.Width() == curW && img.Height() == curH && img.BitDepth == curD) {
                icon.Current = i;
                break;
            }
        }
    }
    return moved;
}

// One stored row of a bitmap entry into `row` (bounds checked by the caller: the row's bytes
// lie inside the file). Returns the OR of the 32-bit pixels' fourth bytes (0 at other depths).
std::uint8_t ReadDibRow(const std::uint8_t* p, TmyPixel* row, int w, int depth, const TmyPixel* pal)
{
    std::uint8_t alpha = 0;
    switch (depth) {
    case 1:
        for (int x = 0; x < w; ++x)
            row[x] = pal[(p[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = 0; x + 1 < w; x += 2, ++p) {
            row[x] = pal[*p >> 4];
            row[x + 1] = pal[*p & 0x0F];
        }
        if (w & 1)
            row[w - 1] = pal[*p >> 4];
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            row[x] = pal[p[x]];
        break;
    case 24:
        for (int x = 0; x < w; ++x, p += 3)
            row[x] = TmyPixel::CreateRGBA(p[2], p[1], p[0], 255);
        break;
    default:
        for (int x = 0; x < w; ++x, p += 4) {
            row[x] = TmyPixel::CreateRGBA(p[2], p[1], p[0], p[3]);
            alpha |= p[3];
        }
        break;
    }
    return alpha;
}

// Clears the pixels of `row` whose mask bit is set; whole bytes of clear bits are skipped.
void ApplyMaskRow(const std::uint8_t* mask, TmyPixel* row, int w)
{
    for (int x0 = 0; x0 < w; x0 += 8) {
        const std::uint8_t bits = mask[x0 >> 3];
        if (!bits)
            continue;
        for (int x = x0; x < std::min(w, x0 + 8); ++x)
            if ((bits >> (7 - (x - x0))) & 1)
                row[x] = TmyPixel{};
    }
}

// The palette of an image read from PNG: its distinct colours in the order first met. A palette
// PNG names the colours it uses in that order (`firstMet`), and a row of them gives the same
// palette as the whole image at a fraction of the cost; without them the image is scanned.
void BuildPaletteOf(TmyImagePal& img, const std::vector<TmyPixel>& firstMet)
{
    if (firstMet.empty()) {
        img.BuildPalette();
        return;
    }
    TmyImagePal colours(1, int(firstMet.size()), img.BitDepth);
    colours.Palette = img.Palette;
    std::copy(firstMet.begin(), firstMet.end(), colours.Data());
    colours.BuildPalette();
    img.Palette = std::move(colours.Palette);
}

// True when `pixels` hold at most `limit` (at most 256) distinct colours, every transparent
// pixel counted as black: the colours a palette built from them takes.
bool AtMostColours(const TmyPixel* pixels, std::size_t n, int limit)
{
    glimt::ColourSet met;
    int found = 0;
    std::uint32_t last = 0xFFFFFFFFu;
    for (const TmyPixel* p = pixels; p != pixels + n; ++p) {
        const std::uint32_t rgb = p->A == 0 ? 0 : std::uint32_t(p->R) | (std::uint32_t(p->G) << 8) | (std::uint32_t(p->B) << 16);
        if (rgb == last)
            continue;
        last = rgb;
        if (met.Insert(rgb) && ++found > limit)
            return false;
    }
    return true;
}

// Whether the pixels of a PNG entry can be held at `depth` as they are: below 32 bits alpha is
// 0 or 255 only, and at 1, 4 and 8 bits every colour needs an entry of the palette. `colours`
// are the pixels, or the colours a palette PNG uses (fewer to look at, the same answer).
bool PixelsFitDepth(const TmyPixel* colours, std::size_t n, int depth)
{
    if (depth >= 32)
        return true;
    if (std::any_of(colours, colours + n, [](const TmyPixel& p) { return p.A != 0 && p.A != 255; }))
        return false;
    const int entries = TmyImagePal::PaletteSizeFor(depth);
    return entries == 0 || AtMostColours(colours, n, entries);
}

} // namespace

// One entry of the directory, as stored.
struct TmyIcoIO::DirEntry {
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    std::uint8_t ColorCount = 0;
    std::uint8_t Reserved = 0;
    std::uint16_t Planes = 0;   // cursors: hot spot x
    std::uint16_t BitCount = 0; // cursors: hot spot y
    std::uint32_t BytesInRes = 0;
    std::uint32_t ImageOffset = 0;
};

// The byte ranges of the file that images were read from. Every image must come from bytes of
// its own: a directory whose entries all point at the same data would otherwise make a small
// file expand into any number of full-size images.
class TmyIcoIO::UsedRanges {
public:
    // Claims [start, end); false when it overlaps a range already claimed.
    bool Claim(std::uint64_t start, std::uint64_t end)
    {
        auto next = m_ranges.lower_bound(start);
        if (next != m_ranges.end() && next->first < end)
            return false;
        if (next != m_ranges.begin() && std::prev(next)->second > start)
            return false;
        m_ranges.emplace(start, end);
        return true;
    }

private:
    std::map<std::uint64_t, std::uint64_t> m_ranges;
};

void TmyIcoIO::ReportMessage(const QString& text, TMsgKind kind) const
{
    if (ShowMessages)
        glimt::Prompts().Message(kind, text);
}

void TmyIcoIO::ReportInvalidFormat(const QString& fileName) const
{
    QString text = glimt::Msg("msgInvalidFormat", "Invalid File Format!");
    if (!fileName.isEmpty())
        text += QLatin1Char('\n') + QDir::toNativeSeparators(fileName);
    ReportMessage(text, TMsgKind::Error);
}

bool TmyIcoIO::LoadFromFile(std::unique_ptr<TmyIcon>& icon, const QString& fileName)
{
    // Only the header, the directory and the bytes each entry names are read: what a load
    // costs follows the images, whatever the size of the file.
    glimt::FileSource source(fileName);
    return Load(icon, source, fileName);
}

bool TmyIcoIO::LoadFromBytes(std::unique_ptr<TmyIcon>& icon, const QByteArray& bytes, const QString& fileName)
{
    glimt::MemorySource source(bytes);
    return Load(icon, source, fileName);
}

bool TmyIcoIO::LoadFromSource(std::unique_ptr<TmyIcon>& icon, glimt::ByteSource& source, const QString& fileName)
{
    return Load(icon, source, fileName);
}

bool TmyIcoIO::Load(std::unique_ptr<TmyIcon>& icon, glimt::ByteSource& source, const QString& fileName)
{
    Entries = 0;
    DamagedEntries = 0;
    const std::uint8_t* head = source.View(0, HeaderBytes);
    ByteReader r(head, head ? HeaderBytes : 0);
    const std::uint16_t reserved = r.U16();
    const std::uint16_t type = r.U16();
    const std::int16_t count = r.I16();
    if (!r.Ok() || reserved != 0 || (type != 1 && type != 2)) {
        ReportInvalidFormat(fileName);
        return false;
    }
    // The new document reaches the caller when the load ends, not when a read fails midway.
    auto loaded = std::make_unique<TmyIcon>();
    const auto give = [&](bool result) {
        icon = std::move(loaded);
        return result;
    };
    loaded->Kind = type == 1 ? 0 : 1;
    Entries = std::max<int>(count, 0);
    // A file without entries holds no image; with a name to give, that is said.
    if (count <= 0) {
        if (!fileName.isEmpty())
            ReportInvalidFormat(fileName);
        return give(false);
    }
    // The whole directory must lie inside the file before any of it is believed.
    std::vector<DirEntry> entries;
    if (!ReadDirectory(source, count, entries)) {
        ReportInvalidFormat(fileName);
        return give(false);
    }
    UsedRanges used;
    int read = 0;
    for (const DirEntry& e : entries) {
        switch (ReadEntry(*loaded, source, e, used)) {
        case EntryResult::Read: ++read; break;
        case EntryResult::Damaged: ++DamagedEntries; break;
        case EntryResult::Refused: break;
        }
    }
    if (!fileName.isEmpty() && DamagedEntries > 0) {
        if (read == 0)
            ReportInvalidFormat(fileName);
        else
            ReportMessage(glimt::MsgSII("msgDamagedIcon", "%s1 is damaged: %i1 of its %i2 images could not be read.",
                                        QDir::toNativeSeparators(fileName), DamagedEntries, Entries),
                          TMsgKind::Warning);
    }
    if (read == 0)
        return give(false);
    SortImages(*loaded);
    return give(true);
}

bool TmyIcoIO::ReadDirectory(glimt::ByteSource& source, int count, std::vector<DirEntry>& entries)
{
    const std::uint64_t bytes = std::uint64_t(count) * EntryBytes;
    const std::uint8_t* data = source.View(HeaderBytes, bytes);
    if (!data)
        return false;
    ByteReader dir(data, std::size_t(bytes));
    entries.assign(static_cast<std::size_t>(count), DirEntry{});
    for (DirEntry& e : entries) {
        e.Width = dir.U8();
        e.Height = dir.U8();
        e.ColorCount = dir.U8();
        e.Reserved = dir.U8();
        e.Planes = dir.U16();
        e.BitCount = dir.U16();
        e.BytesInRes = dir.U32();
        e.ImageOffset = dir.U32();
    }
    return true;
}

TmyIcoIO::EntryResult TmyIcoIO::ReadEntry(TmyIcon& icon, glimt::ByteSource& source, const DirEntry& e, UsedRanges& used) const
{
    // Entries whose data does not lie inside the file are skipped like refused ones.
    const std::uint8_t* start = source.View(e.ImageOffset, BitmapHeaderBytes);
    if (!start)
        return EntryResult::Damaged;
    ByteReader r(start, BitmapHeaderBytes);
    const TBitmapInfoHeader header = ReadBitmapHeader(r);
    if (IsBitmapHeader(header))
        return ReadBitmapEntry(icon, source, e, header, used);
    // PNG form. In a cursor the directory's bit count holds the hot spot's row, so its PNG
    // images are taken as 32 bits.
    const int depth = icon.Kind == 1 ? 32 : e.BitCount;
    if (!IsSupportedDepth(depth)) {
        ReportMessage(glimt::MsgI("msgNotSupported", "%i1 bit images are not suported!", depth), TMsgKind::Information);
        return EntryResult::Refused;
    }
    return ReadPngEntry(icon, source, e, depth, used);
}

TmyIcoIO::EntryResult TmyIcoIO::ReadBitmapEntry(TmyIcon& icon, glimt::ByteSource& source, const DirEntry& e,
                                                const TBitmapInfoHeader& header, UsedRanges& used) const
{
    const int w = header.biWidth;
    const int h = header.biHeight / 2;
    if (h > MaxSide || w > MaxSide) {
        ReportMessage(glimt::MsgII("msgBigImg", "Image ignored: Too big (%i1x%i2)", w, h), TMsgKind::Warning);
        return EntryResult::Refused;
    }
    const int depth = header.biBitCount;
    if (!IsSupportedDepth(depth)) {
        ReportMessage(glimt::MsgI("msgNotSupported", "%i1 bit images are not suported!", depth), TMsgKind::Information);
        return EntryResult::Refused;
    }
    if (w <= 0 || h <= 0)
        return EntryResult::Damaged;
    // A paletted entry stores biClrUsed entries when that is between 1 and the full count; the
    // rest of the palette keeps its defaults.
    const int fullPalette = TmyImagePal::PaletteSizeFor(depth);
    const int stored = header.biClrUsed >= 1 && header.biClrUsed <= std::uint32_t(fullPalette) ? int(header.biClrUsed)
                                                                                               : fullPalette;
    const std::uint64_t colours = BitmapHeaderBytes + 4 * std::uint64_t(stored) + RowBytes(w, depth) * std::uint64_t(h);
    std::uint64_t total = colours + RowBytes(w, 1) * std::uint64_t(h);
    // Some writers leave the mask out of 32-bit entries, whose alpha is the transparency anyway;
    // the directory then gives the size of the colours alone.
    const bool maskLeftOut = depth == 32 && e.BytesInRes >= colours && e.BytesInRes < total;
    if (maskLeftOut)
        total = colours;
    const std::uint8_t* data = source.View(e.ImageOffset, total);
    if (!data || !used.Claim(e.ImageOffset, e.ImageOffset + total))
        return EntryResult::Damaged;

    // Every pixel is written below, so the image is not cleared first.
    TmyImagePal& img = icon.AddImage(1, 1, depth);
    img.SetSizeForOverwrite(h, w);
    img.UpdateZoom();
    const std::uint8_t alphaSeen = ReadDib(img, data + BitmapHeaderBytes, stored);
    // At 32 bits the alpha channel is the transparency as soon as any alpha byte is not 0, and
    // the mask is not consulted: tools set mask bits wherever alpha is below some threshold,
    // and the mask would wipe every partly transparent pixel. When every alpha byte is 0 the
    // fourth byte is padding: the image is opaque and the mask gives the transparency, as at
    // the other depths.
    bool useMask = !maskLeftOut;
    if (depth == 32) {
        const bool padding = alphaSeen == 0;
        useMask = useMask && padding;
        if (padding)
            std::for_each(img.Data(), img.Data() + img.PixelCount(), [](TmyPixel& px) { px.A = 255; });
    }
    if (useMask)
        ReadAndMask(img, data + colours);
    return EntryResult::Read;
}

std::uint8_t TmyIcoIO::ReadDib(TmyImagePal& img, const std::uint8_t* p, int stored)
{
    const int w = img.Width();
    const int depth = img.BitDepth;
    const TmyPixel* pal = nullptr;
    if (img.Palette) {
        for (int i = 0; i < stored; ++i, p += 4)
            img.Palette->Colors[std::size_t(i)].SetRGB(p[2], p[1], p[0]);
        pal = img.Palette->Colors.data();
    }
    const std::uint64_t xorRow = RowBytes(w, depth);
    std::uint8_t alphaSeen = 0;
    for (int y = img.Height() - 1; y >= 0; --y, p += xorRow)
        alphaSeen |= ReadDibRow(p, img.Row(y), w, depth, pal);
    return alphaSeen;
}

void TmyIcoIO::ReadAndMask(TmyImagePal& img, const std::uint8_t* p)
{
    const std::uint64_t maskRow = RowBytes(img.Width(), 1);
    for (int y = img.Height() - 1; y >= 0; --y, p += maskRow)
        ApplyMaskRow(p, img.Row(y), img.Width());
}

TmyIcoIO::EntryResult TmyIcoIO::ReadPngEntry(TmyIcon& icon, glimt::ByteSource& source, const DirEntry& e, int depth,
                                             UsedRanges& used) const
{
    const std::uint64_t available = std::min(source.Size() - e.ImageOffset, MaxPngEntryBytes);
    int pw = 0, ph = 0;
    const std::uint8_t* head = source.View(e.ImageOffset, BitmapHeaderBytes);
    if (!head || !glimt::PngDimensions(head, BitmapHeaderBytes, pw, ph))
        return EntryResult::Damaged;
    if (pw > MaxSide || ph > MaxSide) {
        ReportMessage(glimt::MsgII("msgBigImg", "Image ignored: Too big (%i1x%i2)", pw, ph), TMsgKind::Warning);
        return EntryResult::Refused;
    }
    const std::uint64_t length = PngStreamLength(source, e.ImageOffset, available);
    if (length == 0 || !used.Claim(e.ImageOffset, e.ImageOffset + length))
        return EntryResult::Damaged;
    const std::uint8_t* png = source.View(e.ImageOffset, length);
    if (!png)
        return EntryResult::Damaged;
    TmyImage decoded;
    std::vector<TmyPixel> firstMet;
    glimt::PngReadOptions options;
    options.FirstMet = TmyImagePal::PaletteSizeFor(depth) > 0 ? &firstMet : nullptr;
    try {
        decoded = glimt::DecodePng(png, std::size_t(length), options);
    } catch (const glimt::Error&) {
        return EntryResult::Damaged;
    } catch (const std::bad_alloc&) {
        return EntryResult::Damaged;
    }
    // The directory's depth is kept where the pixels fit it. Pixels it cannot hold (alpha
    // between 0 and 255, more colours than its palette has) are read at 32 bits, the depth of
    // such data, rather than cut to the depth and fitted to a palette that misses colours.
    const bool paletteColours = !firstMet.empty();
    const TmyPixel* colours = paletteColours ? firstMet.data() : decoded.Data();
    const std::size_t count = paletteColours ? firstMet.size() : decoded.PixelCount();
    if (!PixelsFitDepth(colours, count, depth))
        depth = 32;
    // Below 32 bits a transparent pixel is transparent black; the pass is saved where every
    // transparent pixel is already (as in most files).
    const bool clearColours = depth < 32 && std::any_of(colours, colours + count, [](const TmyPixel& p) {
        return p.A == 0 && !(p == TmyPixel{});
    });
    // The decoded pixels move into the new image rather than being copied.
    TmyImagePal& img = icon.AddImage(1, 1, depth);
    static_cast<TmyImage&>(img) = std::move(decoded);
    img.UpdateZoom();
    if (clearColours)
        img.CutAlphaToDepth();
    if (img.Palette) {
        for (TmyPixel& c : firstMet)
            c = glimt::CutAlphaBelow32(c);
        BuildPaletteOf(img, firstMet);
    }
    return EntryResult::Read;
}

bool TmyIcoIO::SortImages(TmyIcon& icon)
{
    return SortBy(icon, false);
}

bool TmyIcoIO::SortForFile(TmyIcon& icon)
{
    return SortBy(icon, true);
}

std::int64_t TmyIcoIO::XorDataSize(int height, int width, int bitDepth)
{
    if (!IsSupportedDepth(bitDepth) || height < 0 || width < 0)
        return 0;
    return std::int64_t(RowBytes(width, bitDepth)) * height + 4 * TmyImagePal::PaletteSizeFor(bitDepth);
}

std::int64_t TmyIcoIO::AndMaskSize(int height, int width)
{
    if (height < 0 || width < 0)
        return 0;
    return std::int64_t(RowBytes(width, 1)) * height;
}

QByteArray TmyIcoIO::ImageToPng(const TmyImagePal& image)
{
    const TmyPixel* src = image.Data();
    const TmyPixel* end = src + image.PixelCount();
    if (std::none_of(src, end, [](const TmyPixel& p) { return p.A == 0 && p != TmyPixel{}; }))
        return glimt::EncodePng(image);
    TmyImage rgba(image.Height(), image.Width());
    TmyPixel* dst = rgba.Data();
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        dst[i] = src[i].A == 0 ? TmyPixel{} : src[i];
    return glimt::EncodePng(rgba);
}

bool TmyIcoIO::StoredAsPng(const TmyImagePal& image, bool compress)
{
    return compress && image.Width() == 256 && image.Height() == 256;
}

std::int64_t TmyIcoIO::PngByteSize(const TmyImagePal& image)
{
    return ImageToPng(image).size();
}

void TmyIcoIO::WriteDib(QByteArray& out, const TmyImagePal& image) const
{
    ByteWriter w;
    const int width = image.Width();
    const int height = image.Height();
    const int depth = image.BitDepth;
    w.U32(40);
    w.I32(width);
    w.I32(2 * height);
    w.U16(1);
    w.U16(std::uint16_t(depth));
    w.Zeros(24);

    const int entries = TmyImagePal::PaletteSizeFor(depth);
    // The palette as stored: exactly `entries` colours; entries the image's palette lacks are
    // black, and entries beyond the depth's count are dropped.
    std::vector<TmyPixel> pal(std::size_t(entries), TmyPixel::CreateRGBA(0, 0, 0, 255));
    if (image.Palette)
        for (int i = 0; i < entries && i < image.Palette->Count(); ++i)
            pal[std::size_t(i)] = image.Palette->Colors[std::size_t(i)];
    int black = 0;
    if (entries > 0) {
        for (const TmyPixel& c : pal) {
            w.U8(c.B);
            w.U8(c.G);
            w.U8(c.R);
            w.U8(0);
        }
        const auto it = std::find_if(pal.begin(), pal.end(), [](const TmyPixel& c) { return c.GetColor() == 0; });
        if (it == pal.end())
            ReportMessage(glimt::Msg("msgNoBlack", "The palette does not include the color Black."), TMsgKind::Warning);
        else
            black = int(it - pal.begin());
    }

    // The index of a pixel: the black entry for a transparent pixel, else the first entry equal
    // in all four bytes, else the entry nearest by colour (a pixel outside its palette must
    // still be written as one of the palette's colours).
    TmyPixel lastPixel{};
    int lastIndex = black;
    auto indexOf = [&](const TmyPixel& p) {
        if (p.A == 0)
            return black;
        if (p == lastPixel)
            return lastIndex;
        int best = -1;
        for (int i = 0; i < entries && best < 0; ++i)
            if (pal[std::size_t(i)] == p)
                best = i;
        if (best < 0) {
            int bestDistance = std::numeric_limits<int>::max();
            for (int i = 0; i < entries; ++i) {
                const TmyPixel& c = pal[std::size_t(i)];
                const int d = std::abs(c.R - p.R) + std::abs(c.G - p.G) + std::abs(c.B - p.B);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
        }
        lastPixel = p;
        lastIndex = best;
        return best;
    };

    // A 32-bit image without a single visible pixel is read by some programs as having no
    // alpha at all, the mask then deciding: colour bytes left under it would be drawn inverted
    // over the background. Such an image is written black under its mask, as its PNG form is.
    const bool noVisiblePixel = depth == 32 && std::all_of(image.Data(), image.Data() + image.PixelCount(),
                                                             [](const TmyPixel& p) { return p.A == 0; });
    const qsizetype xorRow = qsizetype(RowBytes(width, depth));
    const qsizetype maskRow = qsizetype(RowBytes(width, 1));
    QByteArray row(xorRow, '\0');
    for (int y = height - 1; y >= 0; --y) {
        row.fill('\0');
        auto* b = reinterpret_cast<std::uint8_t*>(row.data());
        const TmyPixel* src = image.Row(y);
        for (int x = 0; x < width; ++x) {
            const TmyPixel& p = src[x];
            switch (depth) {
            case 1: b[x >> 3] |= std::uint8_t((indexOf(p) & 1) << (7 - (x & 7))); break;
            case 4: b[x >> 1] |= std::uint8_t((indexOf(p) & 0x0F) << ((x & 1) ? 0 : 4)); break;
            case 8: b[x] = std::uint8_t(indexOf(p)); break;
            case 24:
                if (p.A != 0) {
                    b[3 * x] = p.B;
                    b[3 * x + 1] = p.G;
                    b[3 * x + 2] = p.R;
                }
                break;
            default:
                if (noVisiblePixel)
                    break;
                b[4 * x] = p.B;
                b[4 * x + 1] = p.G;
                b[4 * x + 2] = p.R;
                b[4 * x + 3] = p.A;
                break;
            }
        }
        w.Raw(row);
    }
    QByteArray mask(maskRow, '\0');
    for (int y = height - 1; y >= 0; --y) {
        mask.fill('\0');
        auto* b = reinterpret_cast<std::uint8_t*>(mask.data());
        const TmyPixel* src = image.Row(y);
        for (int x = 0; x < width; ++x)
            if (src[x].A == 0)
                b[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        w.Raw(mask);
    }
    out.append(w.Bytes());
}

QByteArray TmyIcoIO::SaveToBytes(TmyIcon& icon, bool compress)
{
    // Back to editing order however the save ends.
    struct Resort {
        TmyIcon& icon;
        ~Resort() { SortImages(icon); }
    } resort{icon};
    SortForFile(icon);

    const int n = icon.Count();
    if (n > std::numeric_limits<std::int16_t>::max())
        throw glimt::Error(QStringLiteral("An icon file holds at most 32767 images"));
    std::vector<QByteArray> pngs(static_cast<std::size_t>(n));
    std::vector<std::uint64_t> sizes(static_cast<std::size_t>(n));
    std::uint64_t total = HeaderBytes + EntryBytes * std::uint64_t(n);
    for (int i = 0; i < n; ++i) {
        const TmyImagePal& img = icon.Image(i);
        if (!IsSupportedDepth(img.BitDepth))
            throw glimt::Error(QStringLiteral("%1 bit images cannot be stored").arg(img.BitDepth));
        // The PNG is encoded once: its length in the directory is the length of these bytes.
        if (StoredAsPng(img, compress)) {
            pngs[std::size_t(i)] = ImageToPng(img);
            sizes[std::size_t(i)] = std::uint64_t(pngs[std::size_t(i)].size());
        } else {
            sizes[std::size_t(i)] = BitmapHeaderBytes + std::uint64_t(XorDataSize(img.Height(), img.Width(), img.BitDepth))
                                    + std::uint64_t(AndMaskSize(img.Height(), img.Width()));
        }
        total += sizes[std::size_t(i)];
    }
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw glimt::Error(QStringLiteral("The icon is too large for an icon file"));

    QByteArray out;
    out.reserve(qsizetype(total));
    ByteWriter head;
    head.U16(0);
    head.U16(1);
    head.U16(std::uint16_t(n));
    std::uint64_t offset = HeaderBytes + EntryBytes * std::uint64_t(n);
    for (int i = 0; i < n; ++i) {
        const TmyImagePal& img = icon.Image(i);
        const int depth = img.BitDepth;
        head.U8(std::uint8_t(img.Width() % 256));
        head.U8(std::uint8_t(img.Height() % 256));
        head.U8(std::uint8_t(depth == 1 ? 2 : depth == 4 ? 16 : 0));
        head.U8(0);
        head.U16(1);
        head.U16(std::uint16_t(depth));
        head.U32(std::uint32_t(sizes[std::size_t(i)]));
        head.U32(std::uint32_t(offset));
        offset += sizes[std::size_t(i)];
    }
    out.append(head.Bytes());
    for (int i = 0; i < n; ++i) {
        if (!pngs[std::size_t(i)].isEmpty())
            out.append(pngs[std::size_t(i)]);
        else
            WriteDib(out, icon.Image(i));
    }
    return out;
}

void TmyIcoIO::SaveToFile(TmyIcon& icon, const QString& fileName, bool compress)
{
    const QByteArray bytes = SaveToBytes(icon, compress);
    glimt::WriteFileAtomically(fileName, bytes);
}

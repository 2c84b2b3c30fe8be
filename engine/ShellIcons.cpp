#include "engine/ShellIcons.h"

#include "engine/AniCursor.h"
#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/MyIcoIO.h"
#include "engine/SafeFile.h"
#include "engine/TypeCheck.h"
#include "engine/language.h"
#include "engine/myextract.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <limits>
#include <exception>
#include <memory>
#include <vector>

namespace glimt {

namespace {

// One image an icon offers, as far as choosing it goes.
struct Candidate {
    int width = 0;
    int height = 0;
    std::int64_t depth = 0; // planes x bits, which may hold anything in a hostile file
};

// The candidate drawn at 32x32: nearest in size, a larger before a smaller one, the deepest;
// the first of equals. -1 for none.
int Best(const std::vector<Candidate>& candidates)
{
    int best = -1;
    for (int i = 0; i < int(candidates.size()); ++i) {
        const Candidate& c = candidates[std::size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const Candidate& b = candidates[std::size_t(best)];
        const int dc = std::abs(c.width - 32) + std::abs(c.height - 32);
        const int db = std::abs(b.width - 32) + std::abs(b.height - 32);
        if (dc != db) {
            if (dc < db)
                best = i;
        } else if (c.width + c.height != b.width + b.height) {
            if (c.width + c.height > b.width + b.height)
                best = i;
        } else if (c.depth > b.depth) {
            best = i;
        }
    }
    return best;
}

// The depth an image's data shows: planes x bits of a bitmap header, 32 for anything else.
std::int64_t DataDepth(const std::uint8_t* data, std::uint64_t size)
{
    ByteReader r(data, data ? std::size_t(size) : 0);
    if (r.U32() != 40)
        return 32;
    r.Skip(8);
    const std::int64_t planes = r.U16();
    const std::int64_t bits = r.U16();
    return r.Ok() ? planes * bits : 32;
}

// The directory entries of an icon or cursor file whose data lies inside the file.
struct IconFileEntry {
    std::uint8_t raw[16];
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The entries whose data lies inside the file; `count` receives the directory's count of all.
bool ReadIconDirectory(ByteSource& source, std::uint16_t& type, std::vector<IconFileEntry>& entries, int* count = nullptr)
{
    entries.clear();
    const std::uint8_t* head = source.View(0, 6);
    ByteReader h(head, head ? 6 : 0);
    const std::uint16_t reserved = h.U16();
    type = h.U16();
    const std::uint64_t n = h.U16();
    if (!h.Ok() || reserved != 0 || (type != 1 && type != 2))
        return false;
    const std::uint8_t* dir = source.View(6, n * 16);
    if (!dir)
        return false;
    if (count)
        *count = int(n);
    ByteReader r(dir, std::size_t(n * 16));
    const std::uint64_t size = source.Size();
    for (std::uint64_t i = 0; i < n; ++i) {
        IconFileEntry e;
        r.Read(e.raw, 16);
        ByteReader f(e.raw, 16);
        f.Skip(8);
        e.size = f.U32();
        e.offset = f.U32();
        if (e.size > 0 && e.offset <= size && e.size <= size - e.offset)
            entries.push_back(e);
    }
    return true;
}

// The most bytes of an entry that its image can need: a bitmap's header, palette, rows and
// mask (for a size the reader takes), else what a PNG entry may take at most. A directory
// that claims more costs no more than that.
std::uint64_t ImageBytesNeeded(ByteSource& source, const IconFileEntry& e)
{
    constexpr std::uint64_t MaxPngEntry = std::uint64_t(64) << 20;
    const std::uint8_t* data = source.View(e.offset, std::min<std::uint64_t>(e.size, 40));
    ByteReader r(data, data ? std::size_t(std::min<std::uint64_t>(e.size, 40)) : 0);
    if (r.U32() != 40)
        return std::min(e.size, MaxPngEntry);
    const std::int32_t width = r.I32();
    const std::int32_t height = r.I32() / 2;
    r.Skip(2);
    const int bits = r.U16();
    if (!r.Ok() || width < 1 || height < 1 || width > 256 || height > 256)
        return std::min<std::uint64_t>(e.size, 40);
    const std::uint64_t needed = 40 + std::uint64_t(TmyIcoIO::XorDataSize(height, width, bits))
                                 + std::uint64_t(TmyIcoIO::AndMaskSize(height, width));
    return std::min(e.size, needed);
}

// The one image of an icon or cursor file the shell would draw, as an icon file of its own;
// `images` receives the number of images the file holds.
bool BestOfIconFile(ByteSource& source, QByteArray& ico, int& images)
{
    std::uint16_t type = 0;
    std::vector<IconFileEntry> entries;
    if (!ReadIconDirectory(source, type, entries, &images))
        return false;
    std::vector<Candidate> candidates;
    for (const IconFileEntry& e : entries) {
        const std::uint64_t head = std::min<std::uint64_t>(e.size, 16);
        candidates.push_back({e.raw[0] ? e.raw[0] : 256, e.raw[1] ? e.raw[1] : 256, DataDepth(source.View(e.offset, head), head)});
    }
    const int best = Best(candidates);
    if (best < 0)
        return false;
    const IconFileEntry& e = entries[std::size_t(best)];
    const std::uint64_t size = ImageBytesNeeded(source, e);
    QByteArray data;
    if (!source.Copy(e.offset, size, data))
        return false;
    ByteWriter w;
    w.U16(0);
    w.U16(type);
    w.U16(1);
    w.Raw(e.raw, 8);
    w.U32(std::uint32_t(size));
    w.U32(22);
    w.Raw(data);
    ico = w.Bytes();
    return true;
}

bool BestOfGroup(const TExeIconFile& module, int group, QByteArray& ico, int& images)
{
    std::vector<TGroupIconEntry> entries;
    if (!module.GroupEntries(group, entries))
        return false;
    images = int(entries.size());
    // The images are told apart by their headers; only the chosen one is copied whole.
    std::vector<const TGroupIconEntry*> usable;
    std::vector<Candidate> candidates;
    for (const TGroupIconEntry& entry : entries) {
        TGroupImage image;
        if (!module.GroupImage(entry, image, true))
            continue;
        const std::int64_t depth = image.IsPng ? std::int64_t(entry.Planes) * entry.BitCount : image.BitCount;
        candidates.push_back({entry.Width ? entry.Width : 256, entry.Height ? entry.Height : 256, depth});
        usable.push_back(&entry);
    }
    const int best = Best(candidates);
    TGroupImage chosen;
    return best >= 0 && module.GroupImage(*usable[std::size_t(best)], chosen) && WriteIconFile({chosen}, ico);
}

bool ReadFile(const QString& fileName, QByteArray& bytes)
{
    try {
        bytes = ReadWholeFile(fileName);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace

bool TShellIcons::Load(const QString& fileName)
{
    *this = TShellIcons();
    // Reading a library of many megabytes costs far more (the memory it lands in is new to
    // the process) than parsing it: such a file is mapped, and only what is looked at is
    // brought in. The bytes over the mapping never outlive this object.
    constexpr qint64 MapFrom = 1 << 20;
    auto file = std::make_shared<QFile>();
    try {
        OpenRegularFileForReading(*file, fileName);
        // An animated cursor is read chunk by chunk: the chunk headers on the way to its
        // frames, and later what of a frame is drawn or opened.
        if (DetectImageFileTypeOf(file->peek(12)) == iftAni) {
            file->close();
            auto source = std::make_shared<FileSource>(fileName);
            ReadAniFrames(*source, m_frames);
            m_source = std::move(source);
            return true;
        }
    } catch (const FileError&) {
        *this = TShellIcons();
        return false;
    }
    if (file->size() >= MapFrom && file->size() <= std::numeric_limits<qsizetype>::max()) {
        if (const uchar* view = file->map(0, file->size())) {
            LoadBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(view), qsizetype(file->size())));
            m_mapped = std::move(file);
            return true;
        }
    }
    file->close();
    QByteArray bytes;
    if (!ReadFile(fileName, bytes))
        return false;
    LoadBytes(bytes);
    return true;
}

void TShellIcons::LoadBytes(const QByteArray& bytes)
{
    *this = TShellIcons();
    switch (DetectImageFileTypeOf(bytes.left(12))) {
    case iftIco:
    case iftCur: {
        auto source = std::make_shared<MemorySource>(bytes);
        std::uint16_t type = 0;
        std::vector<IconFileEntry> entries;
        if (ReadIconDirectory(*source, type, entries) && !entries.empty()) {
            m_frames.push_back({0, source->Size(), false});
            m_source = std::move(source);
        }
        break;
    }
    case iftAni: {
        auto source = std::make_shared<MemorySource>(bytes);
        ReadAniFrames(*source, m_frames);
        m_source = std::move(source);
        break;
    }
    default: {
        auto module = std::make_shared<TExeIconFile>();
        if (module->LoadBytes(bytes))
            m_module = std::move(module);
        break;
    }
    }
}

int TShellIcons::Count() const
{
    return m_module ? m_module->GroupCount() : int(m_frames.size());
}

bool TShellIcons::ImageFile(int index, QByteArray& ico) const
{
    int images = 0;
    return ImageFile(index, ico, images);
}

bool TShellIcons::ImageFile(int index, QByteArray& ico, int& images) const
{
    ico.clear();
    images = 0;
    if (index < 0 || index >= Count())
        return false;
    if (m_module)
        return BestOfGroup(*m_module, index, ico, images);
    const AniFrame& frame = m_frames[std::size_t(index)];
    if (frame.CutShort)
        return false;
    RangeSource source(*m_source, frame.Offset, frame.Size);
    return BestOfIconFile(source, ico, images);
}

QImage TShellIcons::Icon32(int index) const
{
    return Picture32(index).Picture;
}

TShellPicture TShellIcons::Picture32(int index) const
{
    TShellPicture shown;
    QByteArray ico;
    if (!ImageFile(index, ico, shown.Images))
        return shown;
    std::unique_ptr<TmyIcon> icon;
    try {
        TmyIcoIO reader(false);
        if (!reader.LoadFromBytes(icon, ico) || !icon || icon->Count() == 0)
            return shown;
    } catch (const std::exception&) {
        return shown;
    }
    QImage image = icon->Image(0).ToQImage().convertToFormat(QImage::Format_ARGB32);
    shown.Source = image.size();
    if (image.width() != 32 || image.height() != 32)
        image = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    shown.Picture = image;
    return shown;
}

bool TShellIcons::WholeIcon(int index, QByteArray& ico) const
{
    ico.clear();
    if (index < 0 || index >= Count())
        return false;
    if (m_module)
        return m_module->IconFile(m_module->FindGroup(QString::number(index)), ico);
    const AniFrame& frame = m_frames[std::size_t(index)];
    return !frame.CutShort && m_source->Copy(frame.Offset, frame.Size, ico);
}

TWholeIconRead TShellIcons::ReadWholeIcon(int index, TmyIcoIO& reader, std::unique_ptr<TmyIcon>& icon,
                                          const QString& fileName) const
{
    if (index < 0 || index >= Count())
        return TWholeIconRead::NotWhole;
    const auto loaded = [&](bool ok) { return ok && icon && icon->Count() > 0 ? TWholeIconRead::Read : TWholeIconRead::Refused; };
    if (m_module) {
        QByteArray ico;
        if (!m_module->IconFile(m_module->FindGroup(QString::number(index)), ico))
            return TWholeIconRead::NotWhole;
        return loaded(reader.LoadFromBytes(icon, ico, fileName));
    }
    const AniFrame& frame = m_frames[std::size_t(index)];
    const QString file = fileName.isEmpty() ? QString() : QLatin1Char('\n') + QDir::toNativeSeparators(fileName);
    if (frame.CutShort) {
        reader.ReportMessage(MsgI("msgFrameCutShort", "Frame %i1 runs past the end of the file.", index + 1) + file,
                             TMsgKind::Error);
        return TWholeIconRead::Refused;
    }
    RangeSource source(*m_source, frame.Offset, frame.Size);
    // A frame must be an icon or cursor file with images: anything else is said to be no icon,
    // rather than the whole file being called invalid.
    const std::uint8_t* head = source.View(0, 6);
    ByteReader h(head, head ? 6 : 0);
    const std::uint16_t reserved = h.U16(), type = h.U16();
    const std::int16_t count = h.I16();
    if (!h.Ok() || reserved != 0 || (type != 1 && type != 2) || count <= 0) {
        reader.ReportMessage(MsgI("msgFrameNotIcon", "Frame %i1 is not an icon or a cursor.", index + 1) + file,
                             TMsgKind::Error);
        return TWholeIconRead::Refused;
    }
    return loaded(reader.LoadFromSource(icon, source, fileName));
}

int ShellIconCount(const QString& fileName)
{
    TShellIcons icons;
    return icons.Load(fileName) ? icons.Count() : 0;
}

bool ShellIconImageFile(const QString& fileName, int index, QByteArray& ico)
{
    TShellIcons icons;
    ico.clear();
    return icons.Load(fileName) && icons.ImageFile(index, ico);
}

QImage ShellIcon32(const QString& fileName, int index)
{
    TShellIcons icons;
    return icons.Load(fileName) ? icons.Icon32(index) : QImage();
}

} // namespace glimt

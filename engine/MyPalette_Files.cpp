// Loading and saving of palette files: RIFF palettes (".pal") and 256-entry colour tables
// (".act").
#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/MyPalette.h"
#include "engine/Prompts.h"
#include "engine/SafeFile.h"
#include "engine/language.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// "RIFF", the RIFF size, "PAL ", "data", the chunk size, the version and the entry count: 4 + 4 +
// 4 + 4 + 4 + 2 + 2 = 24 bytes.
constexpr int kRiffHeaderSize = 24;
// 256 entries of 3 bytes each; the longer size adds 4 bytes after the table, which the loader does
// not read.
constexpr qint64 kActSize = 768;
constexpr qint64 kActSizeWithCount = 772;

// The extension with its dot, in lower case; "" when the name has none.
QString LowerExtension(const QString& fileName)
{
    // Taken from the name part only, so a dot in a directory name does not count. "x.PAL" gives
    // ".pal".
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

void OpenForReading(QFile& f)
{
    glimt::OpenRegularFileForReading(f, f.fileName());
}

QByteArray ReadUpTo(QFile& f, qint64 n)
{
    // A short file returns fewer bytes without an error; only a device error throws, so a
    // truncated file is left to the parser to refuse.
    QByteArray bytes = f.read(n);
    if (f.error() != QFileDevice::NoError)
        throw glimt::FileError(QStringLiteral("Cannot read file \"%1\": %2").arg(f.fileName(), f.errorString()), f.fileName());
    return bytes;
}

void InvalidPalette()
{
    glimt::Prompts().Message(glimt::TMsgKind::Warning, glimt::Msg("msgInvalidPal", "Invalid palette file!"));
}

} // namespace

qint64 FileSizeOf(const QString& fileName)
{
    QFile f(fileName);
    OpenForReading(f);
    return f.size();
}

void TmyPalette::LoadFromFile(const QString& fileName)
{
    const QString ext = LowerExtension(fileName);
    if (ext == QLatin1String(".pal"))
        LoadRiffPalette(fileName);
    else if (ext == QLatin1String(".act"))
        LoadActPalette(fileName);
    else
        glimt::Prompts().Message(glimt::TMsgKind::Warning, glimt::MsgS("msgBadExt", "Unknown file extension: %s1", ext));
}

void TmyPalette::SaveToFile(const QString& fileName) const
{
    // The question comes before the extension check, so an unknown extension is reported only
    // after the user agreed to overwrite. Declining returns without a message.
    if (QFileInfo::exists(fileName)
        && !glimt::Prompts().Confirm(
            glimt::MsgS("msgAlredyExists", "%s1 already exists! Overwrite?", QFileInfo(fileName).fileName())))
        return;
    const QString ext = LowerExtension(fileName);
    if (ext == QLatin1String(".pal"))
        SaveRiffPalette(fileName);
    else if (ext == QLatin1String(".act"))
        SaveActPalette(fileName);
    else
        glimt::Prompts().Message(glimt::TMsgKind::Warning, glimt::MsgS("msgBadExt", "Unknown file extension: %s1", ext));
}

void TmyPalette::LoadRiffPalette(const QString& fileName)
{
    QFile f(fileName);
    OpenForReading(f);
    // The header and the most entries its 16-bit count can declare; anything after is unused.
    LoadRiffPaletteBytes(ReadUpTo(f, kRiffHeaderSize + 4 * qint64(0xFFFF)));
}

void TmyPalette::LoadRiffPaletteBytes(const QByteArray& bytes)
{
    const QByteArray header = bytes.left(kRiffHeaderSize);
    glimt::ByteReader r(header);
    char riff[4] = {}, pal[4] = {}, data[4] = {};
    r.Read(riff, 4);
    // Skips the RIFF size; the later Skip(6) passes the data chunk size and the version word.
    r.Skip(4);
    r.Read(pal, 4);
    r.Read(data, 4);
    r.Skip(6);
    const int declared = r.U16();
    // A header under 24 bytes makes Ok() false, and every refusal returns before any colour
    // changes.
    if (!r.Ok() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(pal, "PAL ", 4) != 0
        || std::memcmp(data, "data", 4) != 0) {
        InvalidPalette();
        return;
    }
    // Every declared entry must be present: a file cut short is refused before anything is
    // shown or changed.
    const QByteArray entries = bytes.mid(kRiffHeaderSize, qint64(declared) * 4);
    // A declared count of 0 passes this check; n = 0 then only brings the "only 0 colors" message.
    if (entries.size() != qint64(declared) * 4) {
        InvalidPalette();
        return;
    }

    int n = declared;
    // Extra entries are ignored and the message gives Count. With fewer, only the first n entries
    // change and the rest keep their colours.
    if (n > Count()) {
        n = Count();
        glimt::Prompts().Message(glimt::TMsgKind::Information,
                                 glimt::MsgI("msgManyColors", "%i1 colors read, rest of the palette was ignored.", n));
    } else if (n < Count()) {
        glimt::Prompts().Message(glimt::TMsgKind::Information,
                                 glimt::MsgI("msgFewColors", "The palette was containing only %i1 colors.", n));
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(entries.constData());
    for (int i = 0; i < n; ++i)
        Colors[std::size_t(i)].SetRGB(p[4 * i], p[4 * i + 1], p[4 * i + 2]);
}

void TmyPalette::LoadActPalette(const QString& fileName)
{
    QFile f(fileName);
    OpenForReading(f);
    const qint64 size = f.size();
    // Only a file of one of the two sizes is read at all.
    LoadActPaletteBytes(size == kActSize || size == kActSizeWithCount ? ReadUpTo(f, size) : QByteArray(), size);
}

void TmyPalette::LoadActPaletteBytes(const QByteArray& bytes, qint64 fileSize)
{
    // The check uses the size given rather than the byte count, so a caller from memory must pass
    // the size of the file the bytes came from.
    if (fileSize != kActSize && fileSize != kActSizeWithCount) {
        InvalidPalette();
        return;
    }
    const QByteArray table = bytes.left(kActSize);
    // Catches a file that read shorter than its size.
    if (table.size() != kActSize) {
        InvalidPalette();
        return;
    }
    int n = 256;
    // A palette under 256 entries takes only its first Count triples (16 entries read the first 48
    // bytes). A 256-entry palette gets no message.
    if (Count() < 256) {
        n = Count();
        glimt::Prompts().Message(glimt::TMsgKind::Information,
                                 glimt::MsgI("msgManyColors", "%i1 colors read, rest of the palette was ignored.", n));
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(table.constData());
    for (int i = 0; i < n; ++i)
        Colors[std::size_t(i)].SetRGB(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
}

void TmyPalette::SaveRiffPalette(const QString& fileName) const
{
    glimt::WriteFileAtomically(fileName, RiffPaletteBytes());
}

QByteArray TmyPalette::RiffPaletteBytes() const
{
    // The count field holds 16 bits; the system makes no palette near that size.
    const int n = std::min(Count(), 0xFFFF);
    glimt::ByteWriter w;
    w.Reserve(kRiffHeaderSize + 4 * n);
    w.Raw("RIFF", 4);
    // Bytes after this field: "PAL ", "data", the chunk size, version and count make 16, plus 4
    // per entry.
    w.U32(std::uint32_t(4 * n + 16));
    w.Raw("PAL ", 4);
    w.Raw("data", 4);
    // The data chunk holds the version and count (4 bytes) and 4 bytes per entry.
    w.U32(std::uint32_t(4 * n + 4));
    w.U16(0x0300);
    w.U16(std::uint16_t(n));
    for (int i = 0; i < n; ++i) {
        const TmyPixel& c = Colors[std::size_t(i)];
        w.U8(c.R);
        w.U8(c.G);
        w.U8(c.B);
        // The fourth byte of each entry is written as 0.
        w.U8(0);
    }
    return w.Bytes();
}

void TmyPalette::SaveActPalette(const QString& fileName) const
{
    glimt::WriteFileAtomically(fileName, ActPaletteBytes());
}

QByteArray TmyPalette::ActPaletteBytes() const
{
    const int n = std::min(Count(), 256);
    glimt::ByteWriter w;
    w.Reserve(kActSize);
    for (int i = 0; i < n; ++i) {
        const TmyPixel& c = Colors[std::size_t(i)];
        w.U8(c.R);
        w.U8(c.G);
        w.U8(c.B);
    }
    // Padded with white entries so the table is always 768 bytes, a size LoadActPaletteBytes
    // accepts; no trailer is written.
    for (int i = n; i < 256; ++i) {
        w.U8(255);
        w.U8(255);
        w.U8(255);
    }
    return w.Bytes();
}

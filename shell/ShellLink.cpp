/*
 * Parses the binary shell-link format into a local base path and a relative path, with backslashes
 * turned into slashes. ReadShellLink checks the header size and class id, then steps through the
 * optional blocks in flag order: ID list, link info, then the counted strings. It succeeds only
 * when at least one path was found. ResolveShortcutPath returns a symbolic link's target directly.
 * Otherwise it reads at most MaxLinkBytes of the file, prefers the relative path when that file
 * exists, then the base path, then the relative path even when it is missing.
 */
#include "shell/ShellLink.h"

#include "engine/ByteReader.h"
#include "engine/Errors.h"
#include "engine/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace glimt {

namespace {

constexpr std::uint32_t HeaderSize = 0x4C;
constexpr std::uint8_t LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : std::uint32_t {
    HasLinkTargetIDList = 0x01,
    HasLinkInfo = 0x02,
    HasName = 0x04,
    HasRelativePath = 0x08,
    IsUnicode = 0x80,
};
constexpr std::uint32_t VolumeIDAndLocalBasePath = 0x01;

// A link file larger than this is not a link.
constexpr qint64 MaxLinkBytes = qint64(1) << 20;

QString WindowsToLocalSeparators(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A zero-terminated string of single-byte characters starting at `offset`; false when no
// terminator lies inside [offset, end).
bool ReadAnsiZ(const QByteArray& bytes, std::uint64_t offset, std::uint64_t end, QString& out)
{
    // Refuses an empty or inverted range and a range reaching past the buffer. Without a
    // terminator before `end`, nothing is returned.
    if (offset >= end || end > std::uint64_t(bytes.size()))
        return false;
    for (std::uint64_t i = offset; i < end; ++i) {
        if (bytes[qsizetype(i)] == '\0') {
            // Latin-1 maps each byte to exactly one character, so the string's length equals the
            // byte count up to the NUL.
            out = QString::fromLatin1(bytes.constData() + offset, qsizetype(i - offset));
            return true;
        }
    }
    return false;
}

// One counted string of the string-data section.
bool ReadCountedString(ByteReader& r, bool unicode, QString& out)
{
    const std::uint16_t count = r.U16();
    // The count is in characters: 5 Unicode characters take 10 bytes, 5 single-byte ones take 5.
    // Bytes yields null when fewer remain.
    const std::uint64_t bytes = std::uint64_t(count) * (unicode ? 2 : 1);
    const std::uint8_t* p = r.Bytes(bytes);
    if (!p)
        return false;
    if (unicode) {
        out.resize(count);
        // Each character is two bytes, low byte first.
        for (std::uint16_t i = 0; i < count; ++i)
            out[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    } else {
        out = QString::fromLatin1(reinterpret_cast<const char*>(p), count);
    }
    // The count may run past a NUL; what follows it is no part of a name any file can have.
    const qsizetype nul = out.indexOf(QChar(0));
    if (nul >= 0)
        out.truncate(nul);
    return true;
}

} // namespace

bool ReadShellLink(const QByteArray& bytes, ShellLinkTarget& target)
{
    // Starts from an empty target so paths from an earlier call do not carry over.
    target = ShellLinkTarget();
    ByteReader r(bytes);
    if (r.U32() != HeaderSize)
        return false;
    std::uint8_t clsid[16] = {};
    if (!r.Read(clsid, sizeof clsid) || std::memcmp(clsid, LinkClsid, sizeof clsid) != 0)
        return false;
    // The flags follow the class id. Seek then skips the header fields not used here, and fails
    // when the buffer is shorter than the header.
    const std::uint32_t flags = r.U32();
    if (!r.Seek(HeaderSize))
        return false;

    if (flags & HasLinkTargetIDList) {
        // The ID list carries its own 16-bit size and is skipped unread.
        const std::uint16_t idListSize = r.U16();
        if (!r.Skip(idListSize))
            return false;
    }

    if (flags & HasLinkInfo) {
        // The link info's offsets count from the start of its size field, so `start` is kept to
        // resolve them.
        const std::uint64_t start = r.Pos();
        const std::uint32_t infoSize = r.U32();
        const std::uint32_t infoHeaderSize = r.U32();
        const std::uint32_t infoFlags = r.U32();
        r.U32(); // volume id offset
        const std::uint32_t localBasePathOffset = r.U32();
        // Any short read, a size below 28, a header larger than the block, or a block running past
        // the buffer ends the parse.
        if (!r.Ok() || infoSize < 28 || infoHeaderSize < 28 || infoHeaderSize > infoSize
            || !r.InRange(start, infoSize))
            return false;
        // For example, start 0x60 and infoSize 0x40 give end 0xA0; a base path offset of 0x1C is
        // then searched for its NUL within [0x7C, 0xA0).
        const std::uint64_t end = start + infoSize;
        if (infoFlags & VolumeIDAndLocalBasePath) {
            QString base;
            // An offset below the header size would point into the header's own fields.
            if (localBasePathOffset < infoHeaderSize
                || !ReadAnsiZ(bytes, start + localBasePathOffset, end, base))
                return false;
            target.LocalBasePath = WindowsToLocalSeparators(base);
        }
        // Reading resumes after the whole block, wherever the fields above left the reader.
        if (!r.Seek(end))
            return false;
    }

    const bool unicode = flags & IsUnicode;
    QString text;
    // The name shares the encoding flag with the relative path and is read only to step past it;
    // `text` is then overwritten.
    if ((flags & HasName) && !ReadCountedString(r, unicode, text))
        return false;
    if (flags & HasRelativePath) {
        if (!ReadCountedString(r, unicode, text))
            return false;
        target.RelativePath = WindowsToLocalSeparators(text);
    }
    return !target.RelativePath.isEmpty() || !target.LocalBasePath.isEmpty();
}

QString ResolveShortcutPath(const QString& linkPath)
{
    const QFileInfo link(linkPath);
    if (link.isSymLink())
        return link.symLinkTarget();

    QByteArray bytes;
    try {
        // A missing, unreadable or oversized file gives an empty path instead of an error.
        bytes = ReadWholeFile(linkPath, MaxLinkBytes);
    } catch (const FileError&) {
        return QString();
    }
    ShellLinkTarget target;
    if (!ReadShellLink(bytes, target))
        return QString();

    QString relative;
    if (!target.RelativePath.isEmpty()) {
        // A relative path counts from the folder holding the link, not from the working directory.
        relative = QDir::cleanPath(link.absoluteDir().absoluteFilePath(target.RelativePath));
        if (QFileInfo::exists(relative))
            return relative;
    }
    // An empty result means neither path was found.
    return target.LocalBasePath.isEmpty() ? relative : target.LocalBasePath;
}

} // namespace glimt

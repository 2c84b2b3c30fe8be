/*
 * Converts between the byte names Linux gives files and QStrings that keep every byte, and on that
 * builds a file's absolute name, the name in a dropped file URL, and the message that says why a
 * file cannot be opened. Bytes that form valid UTF-8 become text; any other byte becomes a lone
 * low surrogate in U+DC80..U+DCFF, and FileNameBytes turns it back. IsStrayAt tells a kept byte
 * from the second half of a real surrogate pair. When a name holding U+FFFD does not exist,
 * OpenRefusal uses LostItsBytes to look in the folder for an entry that is not valid UTF-8 but
 * decodes to the same text.
 */
#include "engine/FileNames.h"

#include "engine/language.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimt {

namespace {

// A kept byte b (0x80..0xFF) is stored as 0xDC00 + b, so a lone 0xE9 becomes U+DCE9. Bytes below
// 0x80 are always valid ASCII and are never kept this way.
constexpr char16_t kFirstStray = 0xDC80;
constexpr char16_t kLastStray = 0xDCFF;
constexpr char16_t kReplacement = 0xFFFD;

// Whether name[i] is a kept stray byte: a low surrogate of the kept range that is not the
// second half of a surrogate pair.
bool IsStrayAt(const QString& name, qsizetype i)
{
    const char16_t u = name.at(i).unicode();
    // A low surrogate right after a high one is half of a real pair decoded from valid UTF-8, not
    // a kept byte.
    return u >= kFirstStray && u <= kLastStray && !(i > 0 && QChar::isHighSurrogate(name.at(i - 1).unicode()));
}

// Callers pass only code points up to U+10FFFF. For example, U+00E9 gives C3 A9.
void AppendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at p[0..n) and its code point; 0 when the bytes
// there are no valid sequence (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a code point past U+10FFFF).
int Utf8SequenceAt(const unsigned char* p, qsizetype n, char32_t& c)
{
    const unsigned char b = p[0];
    int length = 0;
    char32_t least = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5..0xFF only code points
    // past U+10FFFF, so they are refused before anything else is read.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid, so each of its bytes is kept on
    // its own.
    if (n < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, which makes it overlong; ED A0 80 decodes
    // to U+D800, a surrogate; F4 90 80 80 passes the lead-byte test but decodes past U+10FFFF.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool IsValidUtf8(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const qsizetype n = qsizetype(std::strlen(text));
    // ASCII bytes are skipped one at a time; every other byte must start a whole valid sequence.
    for (qsizetype i = 0; i < n;) {
        char32_t c = 0;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = Utf8SequenceAt(p + i, n - i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray CurrentFolderBytes()
{
    QByteArray buffer(PATH_MAX, '\0');
    // getcwd gives the folder's own bytes. The buffer doubles on ERANGE, and any other failure
    // falls back to Qt's decoded path.
    while (!::getcwd(buffer.data(), std::size_t(buffer.size()))) {
        if (errno != ERANGE)
            return QFile::encodeName(QDir::currentPath());
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.constData());
}

// Whether a name that holds U+FFFD names a file whose real name is not valid UTF-8 and that
// Qt's decoding turned into this text: the first part of the path that does not exist is
// looked for among the entries of the folder above it.
bool LostItsBytes(const QString& name)
{
    // Only absolute names are checked, and only when they hold U+FFFD.
    if (!name.contains(QChar(kReplacement)) || !name.startsWith(QLatin1Char('/')))
        return false;
    QByteArray folder = "/";
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray candidate = (folder.endsWith('/') ? folder : folder + '/') + FileNameBytes(part);
        struct stat st {};
        if (::stat(candidate.constData(), &st) == 0) {
            folder = candidate;
            continue;
        }
        if (!part.contains(QChar(kReplacement)))
            return false;
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return false;
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            if (!IsValidUtf8(entry->d_name) && QFile::decodeName(entry->d_name) == part) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }
    // Every part exists, so the name was not changed.
    return false;
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    // A name never has more UTF-16 units than the bytes it came from: a four-byte sequence yields
    // two units.
    name.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            name += QChar(char16_t(p[i]));
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = Utf8SequenceAt(p + i, n - i, c);
        if (length == 0) {
            name += QChar(char16_t(kFirstStray - 0x80 + p[i]));
            ++i;
            continue;
        }
        // Code points above U+FFFF need a surrogate pair in UTF-16.
        if (c >= 0x10000) {
            name += QChar(QChar::highSurrogate(c));
            name += QChar(QChar::lowSurrogate(c));
        } else {
            name += QChar(char16_t(c));
        }
        i += length;
    }
    return name;
}

QByteArray FileNameBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // The pair is tested first, so that the low half of a real pair is not read back as a kept
        // byte.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
            ++i;
        } else if (IsStrayAt(name, i)) {
            bytes += char(u - kFirstStray + 0x80);
        } else if (QChar::isSurrogate(u)) {
            // Any other half pair has no bytes; Qt writes U+FFFD for it too.
            AppendUtf8(bytes, kReplacement);
        } else {
            AppendUtf8(bytes, u);
        }
    }
    return bytes;
}

bool HasStrayBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsStrayAt(name, i))
            return true;
    }
    return false;
}

QString DisplayFileName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (IsStrayAt(name, i))
            shown[i] = QChar(kReplacement);
    }
    return shown;
}

QString AbsoluteFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name.isEmpty() ? name : QDir::cleanPath(name);
    // The current folder goes through FileNameFromBytes, so any kept bytes in its name survive the
    // join.
    return QDir::cleanPath(FileNameFromBytes(CurrentFolderBytes()) + QLatin1Char('/') + name);
}

QString LocalFileNameOfUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = FileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (path.isEmpty())
        return path;
    const QString host = url.host();
    return host.isEmpty() ? path : QStringLiteral("//") + host + path;
}

QString OpenRefusal(const QString& name)
{
    const QString shown = DisplayFileName(name);
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(FileNameBytes(name).constData(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            return QString();
        if (S_ISDIR(st.st_mode))
            return MsgS("msgIsFolder", "%s1 is a folder, not a file.", shown);
        return MsgS("msgNotRegularFile", "%s1 is not a regular file (it is a device, a pipe or a socket) and cannot be opened.", shown);
    }
    // errno is saved at once, because LostItsBytes and the message calls that follow may change
    // it.
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        if (LostItsBytes(name))
            return MsgS("msgNameNotUtf8", "The file %s1 cannot be opened this way: its name is not valid UTF-8, and the way it came here changed the name. Give it on the command line or drop it on the window.", shown);
        return MsgS("msgFileNotFound", "The file %s1 does not exist!", shown);
    case ENAMETOOLONG:
        return MsgS("msgNameTooLong", "The file %s1 cannot be opened: its name is longer than the system allows.", shown);
    default:
        return MsgS("msgCannotOpen", "The file %s1 cannot be opened.", shown) + QLatin1Char('\n')
               + QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace glimt

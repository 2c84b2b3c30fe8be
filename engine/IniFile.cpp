/*
 * Holds an INI text as a list of lines, each a span into either the text read (m_text) or an
 * append-only buffer of written text (m_added), tagged with its kind and the section it falls
 * under. Parse splits the text into lines, recognises headers, key lines and blank ones, and
 * builds two open-addressing hash tables: section names to ids, and section plus key to the first
 * line holding that key. Both tables compare names code point by code point after case folding.
 * Writes append new text to m_added and replace or insert lines; they keep the key index current
 * when that is cheap, else mark it for a rebuild on the next lookup. ToText joins the lines again,
 * and UpdateFile writes them back only when the file was read whole.
 */
#include "engine/IniFile.h"

#include "engine/Errors.h"
#include "engine/SafeFile.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace glimt {

namespace {

// The longest text a Span reaches, and the most text that writes add.
constexpr qsizetype kMaxTextBytes = (qsizetype(1) << 30) - 1;
// Lines and spans are cut with 32-bit offsets and lengths, so the text read stays under 2^30 bytes
// and the written text under 2^31.
constexpr qsizetype kMaxAddedBytes = (qsizetype(1) << 31) - 1;

// --- code points ---------------------------------------------------------------------------
// Names are compared as the platform compares them: code point by code point after simple case
// folding, which maps every code point to one code point.

char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return c - U'A' < 26u ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The code points of UTF-8 text. The texts held are valid UTF-8 by construction; a stray byte
// would be taken as a code point of its own, and nothing is read past the end.
class Utf8Points {
public:
    explicit Utf8Points(QByteArrayView s)
        : m_at(reinterpret_cast<const uchar*>(s.data())), m_end(m_at + s.size())
    {
    }
    bool Next(char32_t& c)
    {
        if (m_at == m_end)
            return false;
        const uchar lead = *m_at++;
        if (lead < 0x80) {
            c = lead;
            return true;
        }
        // The lead byte tells how many continuation bytes follow; a sequence cut off by the end is
        // read as its lead byte alone. With bytes C3 A9, `more` is 1, the lead keeps 0x03, and the
        // result is 0x03 << 6 | 0x29 = 0xE9.
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (more > m_end - m_at)
            more = 0;
        c = more ? lead & (0x3F >> more) : lead;
        for (int i = 0; i < more; ++i)
            c = (c << 6) | (*m_at++ & 0x3F);
        return true;
    }
    // The number of bytes left.
    qsizetype Left() const { return m_end - m_at; }

private:
    const uchar* m_at;
    const uchar* m_end;
};

// The code points of UTF-16 text; a lone surrogate stands for itself.
class Utf16Points {
public:
    explicit Utf16Points(QStringView s) : m_at(s.utf16()), m_end(m_at + s.size()) {}
    bool Next(char32_t& c)
    {
        if (m_at == m_end)
            return false;
        const char16_t u = *m_at++;
        // Only a high surrogate directly followed by a low one joins into a single code point.
        if (QChar::isHighSurrogate(u) && m_at != m_end && QChar::isLowSurrogate(*m_at))
            c = QChar::surrogateToUcs4(u, *m_at++);
        else
            c = u;
        return true;
    }

private:
    const char16_t* m_at;
    const char16_t* m_end;
};

template <class A, class B>
bool SameFolded(A a, B b)
{
    // The readers come by value, so callers' positions stay put; two texts match only if they also
    // run out at the same code point.
    char32_t x = 0, y = 0;
    for (;;) {
        const bool moreA = a.Next(x);
        const bool moreB = b.Next(y);
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        if (Fold(x) != Fold(y))
            return false;
    }
}

constexpr std::uint64_t kHashStart = 1469598103934665603ull;

std::uint64_t Mix(std::uint64_t h, std::uint32_t v)
{
    return (h ^ v) * 1099511628211ull;
}

// The hash of a case-folded name, after `h` (which tells the section of a key).
template <class Points>
std::uint64_t FoldedHash(std::uint64_t h, Points points)
{
    char32_t c = 0;
    while (points.Next(c))
        h = Mix(h, Fold(c));
    // The final steps mix the high bits into the low ones, which the tables' masks keep as the
    // slot index.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// --- lines -----------------------------------------------------------------------------------

bool IsAsciiBlank(uchar b)
{
    return b == ' ' || (b >= 9 && b <= 13);
}

// Whether the code point that starts at `from` and ends exactly at `to` is a blank as
// QChar::isSpace has it.
bool IsBlankPoint(QByteArrayView s, qsizetype from, qsizetype to)
{
    // The slice must hold exactly one code point, so a sequence that stops short of `to` or runs
    // past it is no blank.
    Utf8Points p(s.sliced(from, to - from));
    char32_t c = 0;
    return p.Next(c) && p.Left() == 0 && QChar::isSpace(c);
}

// `s` without blanks at either end, as QString::trimmed takes them off.
QByteArrayView Trimmed(QByteArrayView s)
{
    qsizetype b = 0;
    // From each end an ASCII byte is judged alone, and a longer sequence, from its lead byte to
    // its last continuation byte, as one code point; trimming stops at the first non-blank, so "
    // a\t" becomes "a".
    qsizetype e = s.size();
    while (b < e) {
        const uchar c = uchar(s[b]);
        if (c < 0x80) {
            if (!IsAsciiBlank(c))
                break;
            ++b;
            continue;
        }
        qsizetype next = b + 1;
        while (next < e && (uchar(s[next]) & 0xC0) == 0x80)
            ++next;
        if (!IsBlankPoint(s, b, next))
            break;
        b = next;
    }
    while (e > b) {
        const uchar c = uchar(s[e - 1]);
        if (c < 0x80) {
            if (!IsAsciiBlank(c))
                break;
            --e;
            continue;
        }
        qsizetype start = e - 1;
        while (start > b && (uchar(s[start]) & 0xC0) == 0x80)
            --start;
        if (!IsBlankPoint(s, start, e))
            break;
        e = start;
    }
    return s.sliced(b, e - b);
}

// One pair of double quotes around the whole value is taken off.
QByteArrayView Unquoted(QByteArrayView v)
{
    // A lone quote, or a quote at only one end, stays; a value of just two quotes becomes empty.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.sliced(1, v.size() - 2);
    return v;
}

// The kinds of line.
enum : std::uint32_t { Other = 0, Blank = 1, Header = 2, Key = 3 };

// What a line of the file is: a header (its section's name), a key line (its key and value),
// a blank line, or anything else (comments, text without "=").
struct ParsedLine {
    std::uint32_t kind;
    QByteArrayView name;
    QByteArrayView value;
};

ParsedLine ParseLine(QByteArrayView raw)
{
    // Lines are trimmed first, so indented headers and keys count. A header's name runs from '['
    // to the first ']', or to the end when there is none: "[Main] x" and "[Main" both name Main. A
    // key line needs '=' after at least one character and no leading ';': in `Name = " a "` the
    // key is Name and the value " a ", while "=x" and ";a=b" are other lines.
    const QByteArrayView t = Trimmed(raw);
    if (t.isEmpty())
        return {Blank, {}, {}};
    if (t.front() == '[') {
        const qsizetype close = t.indexOf(']');
        return {Header, Trimmed(close > 0 ? t.sliced(1, close - 1) : t.sliced(1)), {}};
    }
    const qsizetype eq = t.indexOf('=');
    if (eq > 0 && t.front() != ';')
        return {Key, Trimmed(t.first(eq)), Unquoted(Trimmed(t.sliced(eq + 1)))};
    return {Other, {}, {}};
}

// Text that is not valid UTF-8, read as Windows-1252 (Latin-1 where the platform has no such
// codec), as UTF-8. A single-byte encoding decodes piece by piece, which keeps the UTF-16 text
// in between small.
QByteArray Cp1252ToUtf8(QByteArrayView bytes)
{
    // A single-byte decoder carries nothing from one piece into the next, so the pieces may be cut
    // anywhere.
    QStringDecoder cp1252("windows-1252");
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    constexpr qsizetype kPiece = qsizetype(1) << 16;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        const QByteArrayView piece = bytes.sliced(at, std::min(kPiece, bytes.size() - at));
        const QString text = cp1252.isValid() ? QString(cp1252.decode(piece)) : QString::fromLatin1(piece);
        out.append(text.toUtf8());
    }
    return out;
}

// The size of a hash table for `entries` and one more: a power of two, at most three quarters
// in use.
std::size_t SlotCountFor(std::size_t entries)
{
    // 11 entries fit 16 slots (48 is not below 48), while 12 need 32.
    std::size_t n = 16;
    while (3 * n < 4 * (entries + 1))
        n *= 2;
    return n;
}

} // namespace

// Id 0 is the unnamed section before the first header and takes no slot; a slot holds id + 1, so 0
// marks it empty.
IniFile::IniFile() : m_sectionNames(1), m_sectionSlots(16, 0), m_keySlots(16, 0), m_indexValid(true) {}

IniFile::IniFile(const QString& path) : IniFile()
{
    m_path = path;
    if (path.isEmpty() || !QFileInfo(path).exists())
        return;
    // Cleared before any read, so each return below that follows without a whole read leaves
    // UpdateFile refusing to write.
    m_readWhole = false;
    const auto oversized = [&path] {
        const QFileInfo info(path);
        // The file's size when it is a regular file above kMaxFileBytes, else 0.
        return info.isFile() && info.size() > kMaxFileBytes ? info.size() : 0;
    };
    if ((m_oversizedBytes = oversized()) > 0)
        return;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const FileError&) {
        m_oversizedBytes = oversized(); // it may have grown since it was looked at
        return;
    }
    m_readWhole = true;
    Parse(bytes);
}

IniFile IniFile::FromText(const QByteArray& bytes)
{
    IniFile ini;
    ini.Parse(bytes);
    return ini;
}

void IniFile::Parse(const QByteArray& bytes)
{
    if (bytes.size() > kMaxTextBytes)
        return;
    // Three leading marker bytes are skipped by starting at 3; when the text is kept as it is,
    // they stay in m_text outside every line.
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (QByteArrayView(bytes).sliced(at).isValidUtf8()) {
        m_text = bytes;
    } else {
        m_text = Cp1252ToUtf8(QByteArrayView(bytes).sliced(at));
        at = 0;
        // Conversion can make the text up to three times longer, so the limit is checked again.
        if (m_text.size() > kMaxTextBytes) {
            m_text.clear();
            return;
        }
    }

    const char* d = m_text.constData();
    const qsizetype n = m_text.size();
    m_lines.reserve(std::size_t(std::count(d + at, d + n, '\n')) + 1);
    std::int32_t section = 0;
    for (;;) {
        const auto* nl = static_cast<const char*>(std::memchr(d + at, '\n', std::size_t(n - at)));
        const qsizetype end = nl ? nl - d : n;
        qsizetype lineEnd = end;
        // A carriage return before the break, or at the very end of the text, is not part of the
        // line.
        if (lineEnd > at && d[lineEnd - 1] == '\r')
            --lineEnd;
        // So "a\n" is one line, while "a\n\n" ends with an empty line.
        if (!nl && lineEnd == at)
            break; // the text ends with its last line's break
        Line line;
        line.text.begin = std::uint32_t(at);
        line.text.length = std::uint32_t(lineEnd - at);
        const ParsedLine parsed = ParseLine(View(line.text));
        line.text.kind = parsed.kind;
        if (parsed.kind == Header) {
            // A header naming a section seen before, in any case, shares its id, so "[main]" after
            // "[Main]" goes on with Main, and the first spelling stays the section's name.
            const std::int32_t found = FindSectionIn(Utf8Points(parsed.name));
            Span name;
            name.begin = std::uint32_t(parsed.name.data() - d);
            name.length = std::uint32_t(parsed.name.size());
            section = found >= 0 ? found : AddSection(name);
        }
        // Each line carries the section of the last header at or before it, and 0 before the
        // first.
        line.section = section;
        m_lines.push_back(line);
        if (!nl)
            break;
        at = end + 1;
    }
    // Built now, so that lookups of a text that is only read change nothing.
    BuildKeyIndex();
}

QByteArrayView IniFile::View(Span s) const
{
    const QByteArray& bytes = s.added ? m_added : m_text;
    return QByteArrayView(bytes.constData() + s.begin, qsizetype(s.length));
}

IniFile::Span IniFile::Append(QByteArrayView utf8, qsizetype keyLength)
{
    // A written key line gets its key's length as four raw bytes right before its text, for KeyOf;
    // the limits are checked before anything is appended, so a throw leaves m_added as it was.
    const qsizetype prefix = keyLength >= 0 ? qsizetype(sizeof(std::uint32_t)) : 0;
    if (utf8.size() > kMaxTextBytes || utf8.size() + prefix > kMaxAddedBytes - m_added.size())
        throw Error(QStringLiteral("The text to write into \"%1\" is too long").arg(m_path));
    if (prefix) {
        const auto length = std::uint32_t(keyLength);
        m_added.append(reinterpret_cast<const char*>(&length), prefix);
    }
    Span s;
    s.begin = std::uint32_t(m_added.size());
    s.added = 1;
    s.length = std::uint32_t(utf8.size());
    m_added.append(utf8);
    return s;
}

// A key line that a write made: the length of its key stands before it.
QByteArrayView IniFile::KeyOf(const Line& l) const
{
    // A written key is cut by its stored length instead of being parsed, so a key holding '=' or
    // blanks at its ends comes back whole.
    if (l.text.added && l.text.kind == Key) {
        std::uint32_t length = 0;
        std::memcpy(&length, m_added.constData() + l.text.begin - sizeof length, sizeof length);
        return View(l.text).first(length);
    }
    return ParseLine(View(l.text)).name;
}

QByteArrayView IniFile::ValueOf(const Line& l) const
{
    // A written line is the key, "=" and StoredText of the value.
    if (l.text.added && l.text.kind == Key)
        return Unquoted(View(l.text).sliced(KeyOf(l).size() + 1));
    return ParseLine(View(l.text)).value;
}

// --- sections --------------------------------------------------------------------------------

template <class Points>
std::int32_t IniFile::FindSectionIn(Points name) const
{
    Points probe = name;
    char32_t first = 0;
    // The empty name is section 0; probe is a copy, so `name` still starts at its first code point
    // for the hash.
    if (!probe.Next(first))
        return 0;
    const std::size_t mask = m_sectionSlots.size() - 1;
    // Linear probing until an empty slot; the hash and the comparison both fold case, so any
    // spelling of a name starts at the same slot.
    for (std::size_t i = FoldedHash(kHashStart, name) & mask; m_sectionSlots[i] != 0; i = (i + 1) & mask) {
        const std::int32_t id = std::int32_t(m_sectionSlots[i] - 1);
        if (SameFolded(name, Utf8Points(View(m_sectionNames[std::size_t(id)]))))
            return id;
    }
    return -1;
}

std::int32_t IniFile::FindSection(QStringView name) const
{
    return FindSectionIn(Utf16Points(name));
}

std::int32_t IniFile::AddSection(Span name)
{
    const auto id = std::int32_t(m_sectionNames.size());
    m_sectionNames.push_back(name);
    // Names are placed directly while the table stays under half full: 16 slots take 6 names, and
    // the seventh doubles the table and places ids 1 onward again, the new one included. Id 0 is
    // never placed.
    if (2 * m_sectionNames.size() + 2 <= m_sectionSlots.size()) {
        PlaceSection(std::size_t(id));
        return id;
    }
    m_sectionSlots.assign(m_sectionSlots.size() * 2, 0);
    for (std::size_t s = 1; s < m_sectionNames.size(); ++s)
        PlaceSection(s);
    return id;
}

void IniFile::PlaceSection(std::size_t id)
{
    const std::size_t mask = m_sectionSlots.size() - 1;
    std::size_t i = FoldedHash(kHashStart, Utf8Points(View(m_sectionNames[id]))) & mask;
    while (m_sectionSlots[i] != 0)
        i = (i + 1) & mask;
    m_sectionSlots[i] = std::uint32_t(id + 1);
}

bool IniFile::HasSection(const QString& section) const
{
    const std::int32_t id = FindSection(section);
    if (id < 0)
        return false;
    // A name stays in the table after DeleteSection erases its lines, so the section counts as
    // present only while a header line carries its id.
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [id](const Line& l) { return l.section == id && KindOf(l) == Header; });
}

// --- keys ------------------------------------------------------------------------------------

void IniFile::BuildKeyIndex() const
{
    // Const, yet it rebuilds the index; the table is sized for every key line, though a repeated
    // key takes one slot.
    std::size_t keys = 0;
    for (const Line& l : m_lines)
        keys += KindOf(l) == Key;
    m_keySlots.assign(SlotCountFor(keys), 0);
    m_keyCount = 0;
    for (std::size_t pos = 0; pos < m_lines.size(); ++pos)
        if (KindOf(m_lines[pos]) == Key)
            IndexKeyLine(std::uint32_t(pos));
    m_indexValid = true;
}

void IniFile::IndexKeyLine(std::uint32_t pos) const
{
    const Line& line = m_lines[pos];
    const QByteArrayView key = KeyOf(line);
    const std::size_t mask = m_keySlots.size() - 1;
    std::size_t i = FoldedHash(Mix(kHashStart, std::uint32_t(line.section)), Utf8Points(key)) & mask;
    // The hash starts from the section id, so one key in two sections usually lands apart, and the
    // section is still compared. A key already indexed keeps its earlier line, so lookups find the
    // first occurrence.
    for (; m_keySlots[i] != 0; i = (i + 1) & mask) {
        const Line& other = m_lines[m_keySlots[i] - 1];
        if (other.section == line.section && SameFolded(Utf8Points(KeyOf(other)), Utf8Points(key)))
            return;
    }
    m_keySlots[i] = pos + 1;
    ++m_keyCount;
}

void IniFile::IndexInsertedLine(std::uint32_t pos)
{
    if (!m_indexValid)
        return;
    // Inserting at pos moves every line from pos on down by one; slots store position + 1, so slot
    // > pos picks exactly those: an insert at 5 turns a slot of 6 into 7.
    for (std::uint32_t& slot : m_keySlots)
        if (slot > pos)
            ++slot;
    if (KindOf(m_lines[pos]) != Key)
        return;
    // Rather than grow, an index that would pass three quarters full is dropped, and the next
    // lookup rebuilds it.
    if (SlotCountFor(m_keyCount + 1) > m_keySlots.size())
        m_indexValid = false;
    else
        IndexKeyLine(pos);
}

int IniFile::FindKey(const QString& section, const QString& key) const
{
    const std::int32_t id = FindSection(section);
    // An empty key or an unknown section is never found.
    if (id < 0 || key.isEmpty())
        return -1;
    if (!m_indexValid)
        BuildKeyIndex();
    const std::size_t mask = m_keySlots.size() - 1;
    for (std::size_t i = FoldedHash(Mix(kHashStart, std::uint32_t(id)), Utf16Points(key)) & mask;
         m_keySlots[i] != 0; i = (i + 1) & mask) {
        const std::uint32_t pos = m_keySlots[i] - 1;
        const Line& l = m_lines[pos];
        if (l.section == id && SameFolded(Utf8Points(KeyOf(l)), Utf16Points(key)))
            return int(pos);
    }
    return -1;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(section, key) >= 0;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int i = FindKey(section, key);
    return i < 0 ? def : QString::fromUtf8(ValueOf(m_lines[std::size_t(i)]));
}

bool IniFile::ParseInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = int(t.mid(1).toUInt(&ok, 16));
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = int(t.mid(2).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const int i = FindKey(section, key);
    int v = def;
    if (i < 0 || !ParseInteger(QString::fromUtf8(ValueOf(m_lines[std::size_t(i)])), v))
        return def;
    return v;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer reads as true; text that is no integer gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

int IniFile::FindSectionEnd(std::int32_t section) const
{
    // The position after the last non-blank line of the first block headed by this section, so a
    // new key goes before the blanks ahead of the next header: for "[A]", "x=1", "", "[B]" it is
    // 2. -1 when no header carries the id.
    int end = -1;
    bool inside = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& l = m_lines[std::size_t(i)];
        if (KindOf(l) == Header) {
            if (inside)
                break;
            inside = l.section == section;
            if (inside)
                end = i + 1;
        } else if (inside && KindOf(l) != Blank) {
            end = i + 1;
        }
    }
    return end;
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    // The index shows only the first line of a key, so repeated lines go one at a time; each erase
    // drops the index, and the next FindKey rebuilds it.
    for (int i = FindKey(section, key); i >= 0; i = FindKey(section, key)) {
        m_lines.erase(m_lines.begin() + i);
        m_indexValid = false;
    }
}

void IniFile::DeleteSection(const QString& section)
{
    const std::int32_t id = FindSection(section);
    if (id < 0)
        return;
    // The header and every line under it go, but the name stays in the section table.
    std::erase_if(m_lines, [id](const Line& l) { return l.section == id; });
    m_indexValid = false;
}

namespace {

// A line break has no way to stand in a line, and one written as it is would start a line of
// its own (a key or a section of the text's choosing): each becomes a blank.
QString OneLine(QString value)
{
    // "\r\n" goes first, so a pair becomes one blank and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QString IniFile::StoredText(const QString& value)
{
    // A value with blanks at its ends would lose them to trimming, and one already in quotes would
    // lose them to Unquoted, so both get a pair of quotes: " a" is stored as `" a"` and reads back
    // as " a".
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    if (value != value.trimmed() || quoted)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& text)
{
    const QByteArray stored = StoredText(OneLine(text)).toUtf8();
    const int i = FindKey(section, key);
    // The key keeps the spelling of its line; a new one takes the caller's.
    const QByteArray keyBytes = i >= 0 ? KeyOf(m_lines[std::size_t(i)]).toByteArray() : key.toUtf8();
    Line line;
    if (keyBytes.isEmpty()) {
        line.text = Append(QByteArray('=' + stored)); // "=value" is no key line
        line.text.kind = Other;
    } else {
        line.text = Append(QByteArray(keyBytes + '=' + stored), keyBytes.size());
        line.text.kind = Key;
    }
    // A replaced line keeps its position, section and key spelling, so its slot in the key index
    // stays right.
    if (i >= 0) {
        line.section = m_lines[std::size_t(i)].section;
        m_lines[std::size_t(i)] = line;
        return;
    }
    std::int32_t id = FindSection(section);
    const int end = id >= 0 ? FindSectionEnd(id) : -1;
    // The new key goes after the last non-blank line of the section's first block, and the index
    // positions of later lines shift.
    if (end >= 0) {
        line.section = id;
        m_lines.insert(m_lines.begin() + end, line);
        IndexInsertedLine(std::uint32_t(end));
        return;
    }
    // Otherwise a new header goes at the end, after one blank line unless the last line is already
    // blank.
    if (!m_lines.empty() && KindOf(m_lines.back()) != Blank) {
        Line blank;
        blank.text = Append({});
        blank.text.kind = Blank;
        blank.section = m_lines.back().section;
        m_lines.push_back(blank);
    }
    Line header;
    header.text = Append(QByteArray('[' + section.toUtf8() + ']'));
    header.text.kind = Header;
    // A known id without a header line, such as a deleted section's, is used again with its first
    // spelling.
    if (id < 0) {
        Span name = header.text;
        name.begin = name.begin + 1;
        name.length = name.length - 2;
        id = AddSection(name);
    }
    header.section = id;
    m_lines.push_back(header);
    line.section = id;
    m_lines.push_back(line);
    // Lines appended at the end move no other line, so only the key line needs indexing.
    IndexInsertedLine(std::uint32_t(m_lines.size() - 1));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    // "1" and "0" read back through ReadBool.
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::ToText() const
{
    // CRLF unless m_unixLineBreaks is set; every line, the last included, ends with a break, and
    // the size is counted first so the text is allocated once.
    const QByteArrayView lineBreak = m_unixLineBreaks ? QByteArrayView("\n") : QByteArrayView("\r\n");
    qsizetype size = 0;
    for (const Line& l : m_lines)
        size += qsizetype(l.text.length) + lineBreak.size();
    QByteArray out;
    out.reserve(size);
    for (const Line& l : m_lines) {
        out.append(View(l.text));
        out.append(lineBreak);
    }
    return out;
}

void IniFile::UpdateFile() const
{
    // A file that was too large or failed to read is never overwritten with the partial document
    // held; the folder is made before writing.
    if (!m_readWhole)
        throw FileError(QStringLiteral("The file \"%1\" could not be read whole and is left as it was").arg(m_path), m_path);
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    WriteFileAtomically(m_path, ToText());
}

} // namespace glimt

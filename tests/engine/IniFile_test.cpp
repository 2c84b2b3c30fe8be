/*
 * Checks IniFile against ReferenceIni, a model that keeps one record per line and searches them in
 * order, and against fixed expectations for lookups, numbers, writing, encodings, memory and
 * files. ExpectReadsAsTheReference is the shared path: it parses the same bytes with both,
 * compares every name the text holds in its written, upper and lower case, and compares the
 * rewritten text. It then applies the same writes to both, compares again, and reads IniFile's own
 * output back. The later tests use IniFile alone, through FromText or a file path, and check
 * results by reading back or by comparing ToText byte for byte.
 */
#include "engine/IniFile.h"

#include "engine/Errors.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/LargeIniText.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using glimt::IniFile;

namespace {

// The reader's rules written the plain way, one QString per line and a linear search: the
// INI file must read and write every text exactly as this does.
class ReferenceIni {
public:
    // Decoding is all or nothing: the bytes after an optional UTF-8 byte order mark are read as
    // UTF-8, and if any sequence is invalid the whole text is decoded again as Windows-1252, so
    // one bad byte changes how every non-ASCII character of the file reads.
    explicit ReferenceIni(QByteArray bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Stateless, so a sequence cut off at the end of the bytes is an error at once instead of
        // being held for more input; the "UTF-8 cut short" row relies on this.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            text = QStringDecoder("windows-1252").decode(bytes);
        // Only '\n' splits lines; a lone '\r' stays inside the line, so "[B]\rk=w" is one line, a
        // header of B whose k=w is never a key.
        const QStringList lines = text.split('\n');
        QString section;
        for (int i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            // Only one '\r' is dropped: "j=v\r\r" keeps a '\r' in its text, which trimming removes
            // from the value.
            if (raw.endsWith('\r'))
                raw.chop(1);
            // A final line break leaves an empty last piece that is no line; without this, Text()
            // would add an extra CR LF. Empty input yields one empty piece and so no lines at all.
            if (i == lines.size() - 1 && raw.isEmpty())
                break;
            // Each line records the section in effect, so keys in a repeated header's block are
            // found under that name like those of the first block.
            Line l{raw, section, {}, {}, false};
            const QString t = raw.trimmed();
            // Headers are tested before keys, so "[D]=x" is a header. The name runs to the first
            // ']', or to the end without one, and anything after the ']' is ignored: "[ C ]x"
            // names C and "[B]]" names B.
            if (t.startsWith('[')) {
                const int close = t.indexOf(']');
                l.section = section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
                l.header = true;
            } else if (const int eq = t.indexOf('='); eq > 0 && !t.startsWith(';')) {
                l.key = t.left(eq).trimmed();
                l.value = t.mid(eq + 1).trimmed();
                // One pair of enclosing quotes is removed after trimming, keeping blanks inside; a
                // lone '"' stays, and ""x"" becomes "x" with one pair left.
                if (l.value.size() >= 2 && l.value.startsWith('"') && l.value.endsWith('"'))
                    l.value = l.value.mid(1, l.value.size() - 2);
            }
            m_lines.push_back(l);
        }
    }

    // Returns the first key line whose section and key match without regard to case, across every
    // block of a repeated section, so the earliest occurrence wins; headers and lines without a
    // key never match, so an empty key is never found.
    int Find(const QString& section, const QString& key) const
    {
        for (int i = 0; i < int(m_lines.size()); ++i) {
            const Line& l = m_lines[std::size_t(i)];
            if (!l.header && !l.key.isEmpty() && Same(l.section, section) && Same(l.key, key))
                return i;
        }
        return -1;
    }
    QString Read(const QString& section, const QString& key) const
    {
        const int i = Find(section, key);
        // "(none)" marks a missing key; callers pass the same text as IniFile's default so a
        // missing key compares equal on both sides.
        return i < 0 ? QStringLiteral("(none)") : m_lines[std::size_t(i)].value;
    }
    // Only a header line makes a section exist: keys above the first header have the empty section
    // name, yet HasSection("") is false unless "[]" appears.
    bool HasSection(const QString& section) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.header && Same(l.section, section); });
    }
    void Write(const QString& section, const QString& key, const QString& value)
    {
        // IniFile's own stored form of a value; the reparse in ExpectReadsAsTheReference checks
        // that the reader turns it back into the value.
        const QString stored = IniFile::StoredText(value);
        // An existing key is rewritten in place, keeping its line's position and its key's
        // spelling; the value is kept as given while the text gets the stored form.
        if (const int i = Find(section, key); i >= 0) {
            Line& l = m_lines[std::size_t(i)];
            l.value = value;
            l.text = l.key + '=' + stored;
            return;
        }
        const Line line{key + '=' + stored, section, key, value, false};
        // Otherwise the line goes after the last non-blank line of the first block headed by the
        // section, leaving blank lines that close the block below it. In "[A]\nx=1\n\n[B]" a new A
        // key is inserted at index 2, between x=1 and the blank line.
        int end = -1;
        bool inside = false;
        for (int i = 0; i < int(m_lines.size()); ++i) {
            const Line& l = m_lines[std::size_t(i)];
            // The scan stops at the next header after a matching block, so later blocks of the
            // same section never receive new keys.
            if (l.header) {
                if (inside)
                    break;
                if ((inside = Same(l.section, section)))
                    end = i + 1;
            } else if (inside && !l.text.trimmed().isEmpty()) {
                end = i + 1;
            }
        }
        if (end >= 0) {
            m_lines.insert(m_lines.begin() + end, line);
            return;
        }
        // Without such a header, a blank line separates the new section from a non-blank last
        // line, then the header is written with the name as passed; keys above the first header
        // form no block, so a new key of the empty section gets a "[]" header unless one exists.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back({QString(), m_lines.back().section, {}, {}, false});
        m_lines.push_back({'[' + section + ']', section, {}, {}, true});
        m_lines.push_back(line);
    }
    // Every line, the last included, ends with CR LF, and the result is UTF-8 whatever the input's
    // encoding, so IniFile must normalise a text the same way even when nothing was written to it.
    QByteArray Text() const
    {
        QString out;
        for (const Line& l : m_lines)
            out += l.text + QStringLiteral("\r\n");
        return out.toUtf8();
    }

    // Every section and key named in the text, as written, in upper and in lower case.
    QList<QPair<QString, QString>> Names() const
    {
        // Header and comment lines add pairs with an empty key, which must read as missing.
        QList<QPair<QString, QString>> names;
        for (const Line& l : m_lines) {
            names.append({l.section, l.key});
            names.append({l.section.toUpper(), l.key.toUpper()});
            names.append({l.section.toLower(), l.key.toLower()});
        }
        return names;
    }

private:
    // text is the line without its break, exactly as output; section is the section in effect, or
    // a header's own name; key and value stay empty where the line holds no key.
    struct Line {
        QString text;
        QString section;
        QString key;
        QString value;
        bool header;
    };
    // Qt's case-insensitive comparison also folds letters beyond ASCII, which the "case beyond
    // ASCII" row depends on.
    static bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
    std::vector<Line> m_lines;
};

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, which is dropped; building from a plain char pointer
    // would stop at the first embedded NUL.
    return QByteArray(text, qsizetype(N - 1));
}

// What the INI file reads from `text`, and what it writes after a few changes, against the
// reference.
void ExpectReadsAsTheReference(const QByteArray& text)
{
    ReferenceIni expected(text);
    IniFile ini = IniFile::FromText(text);
    for (const auto& [section, key] : expected.Names()) {
        SCOPED_TRACE(("[" + section + "] " + key).toStdString());
        EXPECT_EQ(ini.ReadString(section, key, QStringLiteral("(none)")), expected.Read(section, key));
        EXPECT_EQ(ini.HasSection(section), expected.HasSection(section));
    }
    EXPECT_EQ(ini.HasSection(QStringLiteral("absent")), false);
    // ASSERT ends the function on a mismatch, since the writes below act on this same text.
    ASSERT_EQ(ini.ToText(), expected.Text());

    // The second and sixth writes name the keys of the first and third in other case, so they must
    // find the line an earlier write made or found rather than add another.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } writes[] = {{"A", "k", "new"}, {"a", "K", "  again  "}, {"General", "Fresh", "\"q\""}, {"", "top", "t"},
                  {"s", "k", "x"},  {"GENERAL", "fresh", "v"}, {"New Section", "n", ""}};
    for (const auto& w : writes) {
        ini.WriteString(w.section, w.key, QString::fromUtf8(w.value));
        expected.Write(w.section, w.key, QString::fromUtf8(w.value));
        EXPECT_EQ(ini.ReadString(w.section, w.key, QStringLiteral("(none)")), expected.Read(w.section, w.key));
    }
    EXPECT_EQ(ini.ToText(), expected.Text());
    // Reading IniFile's own output must give back the held values, so the stored form and the
    // reader must undo each other for every value written.
    const IniFile again = IniFile::FromText(ini.ToText());
    for (const auto& [section, key] : expected.Names())
        EXPECT_EQ(again.ReadString(section, key, QStringLiteral("(none)")), expected.Read(section, key));
}

} // namespace

// The text is held once as UTF-8 and found again through a hash of folded names: it must read
// every text as the plain line-by-line rules do, tricky ones included.
TEST(IniFile, ReadsAndWritesAsThePlainLineByLineRules)
{
    QByteArray longKey(100000, 'K');
    const struct {
        const char* name;
        QByteArray text;
    } rows[] = {
        {"empty", ""},
        {"only line breaks", "\n\r\n\n"},
        {"repeated keys and sections", "[A]\nk=1\nK=2\n[b]\nk=b\n[a]\nk=3\nj=4\n[A]\nj=5\n"},
        {"case beyond ASCII", "[\xC3\x84rger]\n\xC3\x96l=1\n\xE2\x84\xAA" "ey=kelvin\nkey=plain\n[\xC3\xA4RGER]\n\xC3\xB6L=2\n"},
        {"blanks", "  [ S ]  \n  k  =  v  \n\tt\t=\t\"  q  \"\t\n\xC2\xA0nb\xC2\xA0=\xC2\xA0v\xC2\xA0\n"
                   "\xE3\x80\x80wide\xE3\x80\x80=\xE3\x80\x80w\xE3\x80\x80\n\xC2\x85nel=x\xC2\x85\n"},
        {"quotes", "[q]\na=\"\"\nb=\"\nc=\"x\nd=x\"\ne=\"\"x\"\"\nf= \" x \" \n"},
        {"keys before any section", "k=before\n[]\nk=after\nj=2\n[ ]\nj=3\n[A]\nx=1\n"},
        {"odd headers", "[A\nk=1\n[B]]\nk=2\n[ C ]x\nk=3\n[D]=x\nk=4\n[=]\nk=5\n"},
        {"comments and lines without a key", "; c\n# c=1\n;k=v\n=novalue\n  =x\ntext\nk==v=\n"},
        {"CR LF, lone CR", "[A]\r\nk=v\r\n\r\n[B]\rk=w\nj=v\r\r\nz=1\n\r"},
        {"no last line break", "[A]\nk=v"},
        {"byte order mark", "\xEF\xBB\xBF[A]\nk=\xC3\xA9\n"},
        {"byte order mark only", "\xEF\xBB\xBF"},
        {"byte order mark, then Windows-1252", "\xEF\xBB\xBF[A]\nk=\xE9\n"},
        {"Windows-1252", "[A]\nk=\xE9\x80\x81\x8D\xA0\n\xC9t\xE9=summer\n[\xC4]\nx=\x85\n"},
        {"UTF-8 cut short", "[A]\nk=v\xC3"},
        {"NUL", Bytes("[A]\nk=a\0b\n\0=x\n[B\0]\nj=\0\n")},
        {"very long lines", "[L]\n" + longKey + "=" + QByteArray(1 << 20, 'v') + "\nk=" + QByteArray(70000, ' ') + "x\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectReadsAsTheReference(row.text);
    }
}

// The language file the program ships: every text reads as the plain rules read it.
TEST(IniFile, ReadsTheShippedLanguageFileAsThePlainRules)
{
    const QByteArray text = glimt::test::ReadBytes(glimt::test::FixturesDir() + QStringLiteral("/../../resources/Languages/English.lng"));
    // Guards against a missing or empty file, which would pass the comparison without testing
    // anything.
    ASSERT_GT(text.size(), 1000);
    ExpectReadsAsTheReference(text);
}

TEST(IniFile, LookupsAreCaseInsensitiveAndFirstKeyWins)
{
    const IniFile ini = IniFile::FromText(
        "; comment\r\n[Sect]\r\n Key = value one \r\nkey=second\r\nQuoted=\"  spaced  \"\r\nEmpty=\r\n"
        "=novalue\r\n[other]\r\nKey=other\r\n[SECT]\r\nLate=late\r\n");
    // Blanks around key and value are trimmed, and of " Key " and "key" the first line wins.
    EXPECT_EQ(ini.ReadString("sect", "KEY", "d"), "value one");
    EXPECT_EQ(ini.ReadString("Other", "key", "d"), "other");
    EXPECT_EQ(ini.ReadString("Sect", "Quoted", "d"), "  spaced  ");
    EXPECT_EQ(ini.ReadString("Sect", "Empty", "d"), "");
    // Late lies in the second block, headed [SECT], and is found under Sect.
    EXPECT_EQ(ini.ReadString("Sect", "Late", "d"), "late") << "a repeated section continues the first";
    EXPECT_EQ(ini.ReadString("Sect", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("none", "Key", "d"), "d");
    EXPECT_TRUE(ini.HasSection("OTHER"));
    // "=novalue" holds no key, so no empty key exists.
    EXPECT_FALSE(ini.HasKey("Sect", ""));
}

TEST(IniFile, Integers)
{
    struct Row {
        const char* text;
        int value;
    } rows[] = {{"12", 12}, {"-3", -3}, {"+4", 4}, {" 7 ", 7}, {"0x1F", 31}, {"$ff", 255},
                {"abc", 99}, {"", 99}, {"1.5", 99}, {"99999999999", 99}};
    // Hexadecimal is taken with a 0x or $ prefix; non-numbers, a fraction and a number beyond
    // int's range give the default.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const IniFile ini = IniFile::FromText(QByteArray("[s]\nk=") + r.text + "\n");
        EXPECT_EQ(ini.ReadInteger("s", "k", 99), r.value);
    }
    const IniFile ini = IniFile::FromText("[s]\nt=2\nf=0\nn=no\n");
    EXPECT_TRUE(ini.ReadBool("s", "t", false));
    EXPECT_FALSE(ini.ReadBool("s", "f", true));
    // A value that is not a number does not read as false: with a default of true, "no" reads as
    // true.
    EXPECT_TRUE(ini.ReadBool("s", "n", true));
}

TEST(IniFile, WritingKeepsForeignLinesAndPlacesNewKeysInTheirSection)
{
    IniFile ini = IniFile::FromText("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    // Writing through other case updates x=1 in place and keeps its spelling x, as the expected
    // text shows.
    ini.WriteInteger("a", "X", 5);
    ini.WriteString("A", "z", "new");
    ini.WriteBool("C", "w", true);
    // z goes after x inside [A], above the blank line, and the new [C] is set off by a blank line
    // after y=2.
    EXPECT_EQ(ini.ToText(), QByteArray("; keep me\r\n[A]\r\nx=5\r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=1\r\n"));
    EXPECT_EQ(ini.ReadString("A", "Z", ""), "new") << "lookups see keys inserted after a read";
}

// What is written reads back as it was: blanks at either end and a value in quotes survive the
// reader's trimming, and a line break cannot start a line of its own (a key or a section).
TEST(IniFile, WrittenValuesReadBackAndStayOnTheirLine)
{
    const struct {
        const char* name;
        QString written;
        QString readBack;
    } rows[] = {
        {"plain", "C:/icons/a.ico", "C:/icons/a.ico"},
        {"leading blank", " a.ico", " a.ico"},
        {"trailing blanks", "a.ico  ", "a.ico  "},
        {"tab at the end", "a\t", "a\t"},
        {"quoted", "\"a\"", "\"a\""},
        {"one quote", "\"a", "\"a"},
        {"only blanks", "   ", "   "},
        {"empty", "", ""},
        {"line breaks", "a\n[Evil]\r\nk=v\rz", "a [Evil] k=v z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IniFile ini = IniFile::FromText("[s]\nk=old\n");
        ini.WriteString("s", "k", row.written);
        ini.WriteString("t", "n", row.written);
        // Each line break in a value becomes one space, a CR LF pair included, so a value can
        // never start a header or key line of its own.
        EXPECT_EQ(ini.ReadString("s", "k", "?"), row.readBack);
        const IniFile again = IniFile::FromText(ini.ToText());
        EXPECT_EQ(again.ReadString("s", "k", "?"), row.readBack);
        EXPECT_EQ(again.ReadString("t", "n", "?"), row.readBack);
        EXPECT_FALSE(again.HasSection("Evil"));
        EXPECT_FALSE(again.HasKey("s", "k=v"));
        // Five lines: [s], k, the blank before [t], [t] and n; a value that added a line would
        // raise the count.
        EXPECT_EQ(ini.ToText().count('\n'), 5);
    }
}

TEST(IniFile, TextEncodings)
{
    EXPECT_EQ(IniFile::FromText("\xEF\xBB\xBF[s]\nk=\xC3\xA9\n").ReadString("s", "k", ""), QString::fromUtf8("\xC3\xA9"));
    // A lone 0xE9 is invalid UTF-8, so the whole text falls back to Windows-1252 and must read as
    // the same character as the UTF-8 line above.
    EXPECT_EQ(IniFile::FromText("[s]\nk=\xE9\n").ReadString("s", "k", ""), QString::fromUtf8("\xC3\xA9"))
        << "not UTF-8: Windows-1252";
}

// A text is held once, with a few bytes of table per line: parsing one, or reading it from a
// file, costs a small multiple of its size.
TEST(IniFile, ALargeTextCostsASmallMultipleOfItsSize)
{
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "the heap is measured in sanitizer builds";
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        const char* section;
        const char* key;
        const char* value;
    } rows[] = {
        {"language file", glimt::test::LanguageLikeText(2 << 20), "FRMWINDOW70", "control3.hint",
         "Ein l\xC3\xA4ngerer Hinweis zu diesem Element"},
        {"settings file", glimt::test::SettingsLikeText(2 << 20), "plugin700", "OPTION5", "value 14005"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        glimt::test::HeapPeak heap;
        heap.Start();
        {
            // The IniFile lives only in this block, so the peak covers parsing and one lookup; the
            // text was allocated before Start and is not counted.
            const IniFile ini = IniFile::FromText(row.text);
            EXPECT_EQ(ini.ReadString(row.section, row.key, ""), QString::fromUtf8(row.value));
        }
        EXPECT_LT(heap.Peak(), std::size_t(row.text.size()));

        const QString path = dir.filePath("large.ini");
        ASSERT_TRUE(glimt::test::WriteBytes(path, row.text));
        heap.Start();
        {
            const IniFile ini(path);
            EXPECT_EQ(ini.ReadString(row.section, row.key, ""), QString::fromUtf8(row.value));
        }
        EXPECT_LT(heap.Peak(), 2 * std::size_t(row.text.size())) << "the file's bytes and the table";
    }
}

// A file that exists but cannot be read whole reads as empty and is never written back: its
// content stays byte for byte as it was.
TEST(IniFile, FileThatCannotBeReadWholeIsNeverWrittenBack)
{
    QTemporaryDir dir;
    const QByteArray text = "[s]\nk=v\n[foreign]\nkeep=me\n";
    QByteArray oversized = text;
    // One byte over kMaxFileBytes, padded with ';' so the start still parses as before.
    oversized.append(QByteArray(int(IniFile::kMaxFileBytes) + 1 - int(text.size()), ';'));
    ASSERT_TRUE(glimt::test::WriteBytes(dir.filePath("oversized.ini"), oversized));
    ASSERT_TRUE(glimt::test::WriteBytes(dir.filePath("unreadable.ini"), text));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("unreadable.ini"), QFileDevice::WriteOwner));
    // If the write-only file still opens for reading, permissions are not enforced for this user
    // and that row is skipped.
    const bool rightsCount = !QFile(dir.filePath("unreadable.ini")).open(QIODevice::ReadOnly);
    ASSERT_TRUE(glimt::test::MakeFifo(dir.filePath("fifo.ini")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));

    struct Row {
        const char* name;
        const QByteArray* content; // null: no regular file
    } rows[] = {{"oversized.ini", &oversized}, {"unreadable.ini", &text}, {"fifo.ini", nullptr}, {"folder.ini", nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (std::string(r.name) == "unreadable.ini" && !rightsCount)
            continue; // running with rights that ignore file permissions
        const QString path = dir.filePath(r.name);
        IniFile ini(path);
        EXPECT_FALSE(ini.ReadWhole());
        EXPECT_EQ(ini.OversizedBytes(), r.content == &oversized ? oversized.size() : 0) << "only a file too large tells its size";
        EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
        ini.WriteString("s", "k", "changed");
        // After a failed read, UpdateFile must throw instead of replacing the file with only what
        // was written since.
        EXPECT_THROW(ini.UpdateFile(), glimt::FileError);
        // Rights are restored so the content can be compared and the temporary directory removed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (r.content)
            EXPECT_TRUE(glimt::test::ReadBytes(path) == *r.content);
        else
            EXPECT_FALSE(QFileInfo(path).isFile());
    }

    // The largest file that is read, and one of a megabyte with foreign sections: read whole,
    // and written back with everything they hold.
    QByteArray largest = oversized.left(IniFile::kMaxFileBytes);
    // A file of exactly kMaxFileBytes is still read whole.
    ASSERT_TRUE(glimt::test::WriteBytes(dir.filePath("largest.ini"), largest));
    EXPECT_EQ(IniFile(dir.filePath("largest.ini")).ReadString("s", "k", "d"), "v");
    QByteArray megabyte = text;
    // Foreign sections past a megabyte, appended after the original text, must survive a
    // write-back untouched.
    for (int i = 0; megabyte.size() < (1 << 20) + 100000; ++i)
        megabyte.append("[section" + QByteArray::number(i) + "]\nkey=some value of a foreign program\n");
    const QString config = dir.filePath("config.cfg");
    ASSERT_TRUE(glimt::test::WriteBytes(config, megabyte));
    IniFile big(config);
    EXPECT_TRUE(big.ReadWhole());
    big.WriteString("s", "k", "new");
    big.UpdateFile();
    EXPECT_EQ(IniFile(config).ReadString("foreign", "keep", ""), "me");
    EXPECT_EQ(IniFile(config).ReadString("section9999", "key", ""), "some value of a foreign program");
}

TEST(IniFile, MissingFileReadsEmptyAndUpdateCreatesIt)
{
    QTemporaryDir dir;
    // Neither the file nor its folders exist: reads give defaults, and UpdateFile must create the
    // whole path.
    IniFile ini(dir.filePath("sub/dir/x.ini"));
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    ini.WriteString("s", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(IniFile(dir.filePath("sub/dir/x.ini")).ReadString("S", "K", ""), "v");
}

TEST(IniFile, DeletingKeysAndSectionsKeepsTheRest)
{
    IniFile ini = IniFile::FromText("; head\r\n[A]\r\nk=1\r\nK=2\r\nj=3\r\n[B]\r\n; b's note\r\nx=1\r\n[a]\r\nk=4\r\n[C]\r\ny=2\r\n");
    // Deleting through other case removes k=1, K=2 and the k=4 of the repeated [a] block, while
    // both headers stay.
    ini.DeleteKey("a", "K");
    EXPECT_FALSE(ini.HasKey("A", "k")) << "every line of the key goes, in repeated sections too";
    EXPECT_EQ(ini.ReadString("A", "j", "d"), "3");
    // The header and every line under it go, the comment included, as the expected text shows.
    ini.DeleteSection("b");
    EXPECT_FALSE(ini.HasSection("B"));
    EXPECT_EQ(ini.ToText(), QByteArray("; head\r\n[A]\r\nj=3\r\n[a]\r\n[C]\r\ny=2\r\n"));
    // Only the line ending of ToText changes; z=3 goes at the end of [C].
    ini.SetUnixLineBreaks(true);
    ini.WriteString("C", "z", "3");
    EXPECT_EQ(ini.ToText(), QByteArray("; head\n[A]\nj=3\n[a]\n[C]\ny=2\nz=3\n"));
}

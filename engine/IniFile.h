#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace glimt {

// An INI file with the semantics of Windows private-profile files: "[Section]" headers and
// "Key=Value" lines, section and key names compared case-insensitively, blanks around names
// and values ignored, a value in matching double quotes unquoted. Of a key repeated in its
// section (or in a repeated header of it) the first line counts. Writing a key replaces it in
// place or appends it to its section; every other line of the file (foreign keys and
// sections, comments) is kept as it was. Text is read as UTF-8, or as Windows-1252 when the
// file is not valid UTF-8; it is written as UTF-8.
//
// The text is held once, as the UTF-8 bytes it was read as: lines are ranges of it, found
// again by a hash table of their case-folded section and key, so that a file costs little more
// than its size (language files run to megabytes).
class IniFile {
public:
    // The largest file that is read: settings, language and desktop files are kilobytes, some
    // a megabyte; no real one comes near this.
    static constexpr qint64 kMaxFileBytes = qint64(16) << 20;

    IniFile();
    // Loads `path`. A missing file gives an empty INI that UpdateFile creates. A file that
    // exists but cannot be read whole (no right to read it, not a regular file, larger than
    // kMaxFileBytes) reads as empty too, but is never written back: ReadWhole() is false and
    // UpdateFile refuses, so what the file holds is not lost.
    explicit IniFile(const QString& path);
    // A text of 1 GiB or more reads as empty.
    static IniFile FromText(const QByteArray& bytes);

    const QString& Path() const { return m_path; }
    // False when the file exists but could not be read whole.
    bool ReadWhole() const { return m_readWhole; }
    // The size in bytes of a file left unread because it is larger than kMaxFileBytes; else 0.
    qint64 OversizedBytes() const { return m_oversizedBytes; }
    // Lines are written ending in CR LF; files of the Linux desktop take LF alone.
    void SetUnixLineBreaks(bool lf) { m_unixLineBreaks = lf; }

    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal with an optional sign, or hexadecimal with "0x" or "$"; anything else gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any integer other than 0 is true; a value that is no integer gives `def`.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // The value reads back as written, on its one line: blanks at either end are kept (in
    // quotes), and each line break becomes a blank.
    void WriteString(const QString& section, const QString& key, const QString& value);
    // The text after "key=" that reads back as the one-line `value`: a value with blanks at
    // either end, or one that begins and ends with a quote, is put in quotes, since reading
    // trims blanks and takes one pair of quotes off.
    static QString StoredText(const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Removes every line of that key; the section stays, even when empty.
    void DeleteKey(const QString& section, const QString& key);
    // Removes the section's headers and every line below them (its keys and comments).
    void DeleteSection(const QString& section);

    QByteArray ToText() const;
    // Writes the file to Path() through a temporary and rename; creates the folder when it
    // is missing. Throws glimt::FileError on failure, leaving the old file as it was, and
    // without touching it when it could not be read whole.
    void UpdateFile() const;

    // Parses an integer the way ReadInteger does; false when `text` is none.
    static bool ParseInteger(const QString& text, int& value);

private:
    // A range of UTF-8 bytes: of the text as read, or of the text that writes added. A line
    // is one Span and its section's id, 12 bytes whatever its length.
    struct Span {
        std::uint32_t begin : 31 = 0;
        std::uint32_t added : 1 = 0;
        std::uint32_t length : 30 = 0;
        std::uint32_t kind : 2 = 0; // lines: header, key, blank or other
    };
    struct Line {
        Span text;                 // without its line break
        std::int32_t section = 0;  // the id of the section it belongs to (0: "", before any header)
    };

    void Parse(const QByteArray& bytes);
    QByteArrayView View(Span s) const;
    // Adds text for a line that a write made; a key line is preceded by its key's length.
    Span Append(QByteArrayView utf8, qsizetype keyLength = -1);
    static std::uint32_t KindOf(const Line& l) { return l.text.kind; }
    QByteArrayView KeyOf(const Line& l) const;
    QByteArrayView ValueOf(const Line& l) const;

    // Section ids: by case-folded name; -1 when no line belongs to a section of that name.
    std::int32_t FindSection(QStringView name) const;
    template <class Points>
    std::int32_t FindSectionIn(Points name) const;
    std::int32_t AddSection(Span name);
    void PlaceSection(std::size_t id);

    int FindKey(const QString& section, const QString& key) const;
    void BuildKeyIndex() const;
    // Records key line `pos`, unless an earlier line of the same key holds its place.
    void IndexKeyLine(std::uint32_t pos) const;
    // A line was inserted at `pos`: the lines from there on moved down by one.
    void IndexInsertedLine(std::uint32_t pos);
    int FindSectionEnd(std::int32_t section) const;

    QString m_path;
    QByteArray m_text;   // the text as read, as UTF-8 (a byte order mark belongs to no line)
    QByteArray m_added;  // the lines that writes made, each key line after its key's length
    std::vector<Line> m_lines;
    std::vector<Span> m_sectionNames;            // by id
    std::vector<std::uint32_t> m_sectionSlots;   // open addressing: 1 + id, 0 empty
    // Open addressing over case-folded (section id, key): 1 + the position of the first line
    // holding it, 0 empty. Built with the text; rebuilt at the next lookup after lines are
    // removed.
    mutable std::vector<std::uint32_t> m_keySlots;
    mutable std::uint32_t m_keyCount = 0;
    mutable bool m_indexValid = false;
    bool m_unixLineBreaks = false;
    bool m_readWhole = true;
    qint64 m_oversizedBytes = 0;
};

} // namespace glimt

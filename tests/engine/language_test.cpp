/*
 * Exercises the translator and its helpers: the built-in English message table, lookups in a
 * sectioned language file, refusal of files above the size limit, placeholder filling, key and
 * file-name forms, discovery of language files, a scan of the sources for message keys, and where
 * the program folder lies. Most tests use their own TLanguage, but the placeholder and discovery
 * tests go through the single translator `Lang()` that `Msg`, `MsgS` and `MsgII` read.
 * `ScopedLanguageFile` resets that translator, so a later test starts with no language chosen.
 */
#include "engine/language.h"

#include "engine/Prompts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// CRLF line ends throughout. The German `msgBigImg` puts `%i2` before `%i1` and repeats `%i1`.
// `msgUntitled` has an empty value, and the `.Caption` entry is present but must never be
// returned.
const QByteArray kLanguageFile =
    "[MSG]\r\n"
    "msgSave=Speichern: %s1 ?\r\n"
    "msgBigImg=Zu gross (%i2 x %i1) %i1\r\n"
    "msgUntitled=\r\n"
    "[frmMain]\r\n"
    "frmMain.Caption=Hauptfenster\r\n"
    "btnOK.Hint=Bestaetigen\r\n"
    "cmbStyle.Item0=Voll\r\n"
    ".Caption=never read\r\n"
    "[Menu]\r\n"
    "1-0.Menu=&Datei\r\n";

// Restores the single translator to "no language" when a test ends.
class ScopedLanguageFile {
public:
    // Points the shared translator at `path`. The destructor's empty name sends every lookup back
    // to its default text.
    explicit ScopedLanguageFile(const QString& path) { Lang().SetFileName(path); }
    ~ScopedLanguageFile() { Lang().SetFileName(QString()); }
};

} // namespace

TEST(TLanguage, WithoutFileEveryMessageIsItsEnglishText)
{
    std::size_t count = 0;
    const glimt::MessageText* table = glimt::MessageTable(count);
    // The table's size is pinned, so adding or removing a message means changing this count.
    ASSERT_EQ(count, 103u);
    QSet<QString> keys;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].key);
        EXPECT_FALSE(keys.contains(table[i].key)) << "key listed twice";
        keys.insert(table[i].key);
        // With no file chosen, `GetMessage` returns the default it is given, here the table's own
        // English.
        EXPECT_EQ(Lang().GetMessage(table[i].key, table[i].english), QString::fromUtf8(table[i].english));
        EXPECT_STREQ(glimt::EnglishMessage(table[i].key), table[i].english);
    }
    EXPECT_STREQ(glimt::EnglishMessage("msgSave"), "Save changes to %s1 ?");
    EXPECT_STREQ(glimt::EnglishMessage("msgTrauColAlpha"), "True Color+Alpha");
    // An unknown key gives null. The source scan below relies on this to report keys missing from
    // the table.
    EXPECT_EQ(glimt::EnglishMessage("msgNoSuchKey"), nullptr);
}

TEST(TLanguage, LookupsInALanguageFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Deutsch.lng");
    ASSERT_TRUE(glimt::test::WriteBytes(path, kLanguageFile));
    TLanguage lang;
    // Before any `SetFileName`, every lookup returns its default.
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Main") << "no file chosen yet";
    lang.SetFileName(path);
    EXPECT_EQ(lang.FileName(), path);

    struct Row {
        const char* name;
        const char* section;
        const char* key;
        const char* expected;
    } rows[] = {
        {"form caption", "frmMain", "frmMain.Caption", "Hauptfenster"},
        {"hint", "FRMMAIN", "btnok.hint", "Bestaetigen"},
        {"item", "frmMain", "cmbStyle.Item0", "Voll"},
        {"missing key", "frmMain", "cmbStyle.Item1", "default"},
        {"missing section", "frmOther", "frmMain.Caption", "default"},
        {"menu", "Menu", "1-0.Menu", "&Datei"},
        {"component without a name", "frmMain", ".Caption", "default"},
        {"empty section", "", "frmMain.Caption", "default"},
        {"empty value blanks the text", "MSG", "msgUntitled", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Section and key match in any case ("FRMMAIN", "btnok.hint"). An empty value returns ""
        // rather than the default, while an empty section or a key with nothing before its dot
        // reads as missing.
        EXPECT_EQ(lang.ReadString(r.section, r.key, "default"), QString::fromLatin1(r.expected));
    }
    // The file's [MSG] section has no `msgDeleteLast`, so the default comes back.
    EXPECT_EQ(lang.GetMessage("msgDeleteLast", "Cannot delete last image!"), "Cannot delete last image!");
}

TEST(TLanguage, FileIsParsedOnceWhenChosen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.lng");
    ASSERT_TRUE(glimt::test::WriteBytes(path, kLanguageFile));
    TLanguage lang;
    lang.SetFileName(path);
    // The file is deleted before the lookup, yet the German caption is still found. The file's
    // contents are taken when it is chosen, not at each lookup.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Hauptfenster");

    lang.SetFileName(dir.filePath("missing.lng"));
    // Choosing a file that does not exist replaces the earlier language, and lookups fall back to
    // defaults.
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Main");
}

// A language file too large to be read is told once when it is chosen, by name and size, and
// refused: the language in use stays, its file and its texts, also when none was chosen yet.
TEST(TLanguage, AFileTooLargeToBeReadIsToldAndRefused)
{
    struct RecordingPrompts : glimt::SilentPrompts {
        QStringList warnings;
        void Message(glimt::TMsgKind kind, const QString& text) override
        {
            // Anything reported other than a warning fails the test.
            EXPECT_EQ(kind, glimt::TMsgKind::Warning);
            warnings << text;
        }
    } prompts;
    const glimt::ScopedPrompts install(&prompts);
    QTemporaryDir dir;
    const QString big = dir.filePath("Gross.lng");
    ASSERT_TRUE(glimt::test::WriteBytes(big, kLanguageFile));
    // Only the file's size counts here: it is one byte over `kMaxFileBytes`, while the text inside
    // is still valid.
    ASSERT_TRUE(QFile::resize(big, glimt::IniFile::kMaxFileBytes + 1));
    const QString small = dir.filePath("Klein.lng");
    ASSERT_TRUE(glimt::test::WriteBytes(small, kLanguageFile));

    TLanguage lang;
    EXPECT_FALSE(lang.SetFileName(big)) << "refused with no language chosen";
    EXPECT_EQ(lang.FileName(), QString());
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Main");
    ASSERT_EQ(prompts.warnings.size(), 1);
    // The size is shown rounded to whole megabytes, beside the limit of 16 MB.
    EXPECT_EQ(prompts.warnings.front(), "The file " + big + " is too large to be read: it holds 17 MB, and at most 16 MB are "
                                        "read. It is ignored and left as it is.");

    EXPECT_TRUE(lang.SetFileName(small));
    EXPECT_EQ(prompts.warnings.size(), 1);
    EXPECT_FALSE(lang.SetFileName(big));
    // A refusal does not disturb the language already chosen, and each refused choice warns again.
    ASSERT_EQ(prompts.warnings.size(), 2) << "told again for each choice";
    EXPECT_EQ(lang.FileName(), small);
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Hauptfenster");
    EXPECT_EQ(lang.GetMessage("msgSave", "Save changes to %s1 ?"), "Speichern: %s1 ?");
    EXPECT_EQ(prompts.warnings.size(), 2) << "lookups tell nothing more";
    // A missing file is chosen all the same, and reads as no file.
    EXPECT_TRUE(lang.SetFileName(dir.filePath("missing.lng")));
    EXPECT_EQ(lang.ReadString("frmMain", "frmMain.Caption", "Main"), "Main");
    EXPECT_EQ(prompts.warnings.size(), 2);

    // The nearest whole megabytes, and always more than the limit.
    const struct {
        qint64 bytes;
        const char* shown;
    } sizes[] = {{glimt::IniFile::kMaxFileBytes + 1, "17 MB"}, {(qint64(17) << 20) + 1000, "17 MB"}, {qint64(35) << 19, "18 MB"}};
    for (const auto& size : sizes)
        EXPECT_TRUE(glimt::TooLargeToReadText("f", size.bytes).contains(QString(" holds ") + size.shown)) << size.shown;
}

TEST(TLanguage, PlaceholdersAreFilledOnceAtTheirFirstPlace)
{
    EXPECT_EQ(glimt::MsgS("msgSave", "Save changes to %s1 ?", "a.ico"), "Save changes to a.ico ?");
    EXPECT_EQ(glimt::MsgII("msgBigImg", "Image ignored: Too big (%i1x%i2)", 300, 20), "Image ignored: Too big (300x20)");
    // Only the first `%s1` is filled. The inserted "%i1" is not scanned again, and `%S1` does not
    // match because placeholders are case-sensitive.
    EXPECT_EQ(glimt::MsgS("msgX", "%s1 and %s1 and %S1", "%i1"), "%i1 and %s1 and %S1") << "inserted text is plain";

    QTemporaryDir dir;
    const QString path = dir.filePath("Deutsch.lng");
    ASSERT_TRUE(glimt::test::WriteBytes(path, kLanguageFile));
    ScopedLanguageFile chosen(path);
    EXPECT_EQ(glimt::MsgS("msgSave", "Save changes to %s1 ?", "a.ico"), "Speichern: a.ico ?");
    // Each placeholder is filled at its first place in the German text: `%i2` takes 20 and the
    // first `%i1` takes 300. The second `%i1` is left as it is.
    EXPECT_EQ(glimt::MsgII("msgBigImg", "Image ignored: Too big (%i1x%i2)", 300, 20), "Zu gross (20 x 300) %i1");
    // An empty translation yields an empty message, not the English default.
    EXPECT_EQ(glimt::Msg("msgUntitled", "Untitled"), "");
}

TEST(TLanguage, KeyForms)
{
    EXPECT_EQ(glimt::CaptionKey("btnOK"), "btnOK.Caption");
    EXPECT_EQ(glimt::HintKey("btnOK"), "btnOK.Hint");
    EXPECT_EQ(glimt::ItemKey("cmbStyle", 10), "cmbStyle.Item10");
    EXPECT_EQ(glimt::MenuKey(3, 1), "3-1.Menu");
    // An empty component name still forms ".Caption", which `ReadString` then never finds.
    EXPECT_EQ(glimt::CaptionKey(""), ".Caption");
    EXPECT_EQ(glimt::LanguageFileName("/opt/glimt", "Deutsch"), "/opt/glimt/Languages/Deutsch.lng");
}

// A language file's extension counts in any case: "German.LNG" is the language "German" and
// is the file it loads. Only regular files are offered.
TEST(TLanguage, LanguageFilesWhateverTheCaseOfTheirExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Languages"));
    const QString folder = dir.filePath("Languages");
    ASSERT_TRUE(glimt::test::WriteBytes(folder + "/German.LNG", kLanguageFile));
    ASSERT_TRUE(glimt::test::WriteBytes(folder + "/English.lng", "[MSG]\n"));
    ASSERT_TRUE(glimt::test::WriteBytes(folder + "/notes.txt", "x"));
    // A file named only ".lng" has no language name and is not offered.
    ASSERT_TRUE(glimt::test::WriteBytes(folder + "/.lng", "x"));
    // A FIFO is not a regular file, so it is left out of the list.
    ASSERT_TRUE(glimt::test::MakeFifo(folder + "/Pipe.lng"));
    QStringList names = glimt::LanguageNames(dir.path());
    names.sort();
    EXPECT_EQ(names, (QStringList{"English", "German"}));
    // The path returned uses the existing file's own extension case, here ".LNG".
    EXPECT_EQ(glimt::LanguageFileName(dir.path(), "German"), folder + "/German.LNG");
    EXPECT_EQ(glimt::LanguageFileName(dir.path(), "English"), folder + "/English.lng");
    // Only the extension matches in any case. "german" does not find "German.LNG" and gets the
    // plain ".lng" path.
    EXPECT_EQ(glimt::LanguageFileName(dir.path(), "german"), folder + "/german.lng") << "the name itself keeps its case";
    ScopedLanguageFile chosen(glimt::LanguageFileName(dir.path(), "German"));
    EXPECT_EQ(glimt::Msg("msgUntitled", "Untitled"), "");
    // A FIFO chosen as a language file reads as no file, at once.
    Lang().SetFileName(folder + "/Pipe.lng");
    EXPECT_EQ(glimt::Msg("msgUntitled", "Untitled"), "Untitled");
}

// Every message the program shows is in the table, with the same English text at the call.
TEST(TLanguage, EveryMessageKeyInTheSourcesIsInTheTable)
{
    // The source tree is taken to lie two folders above the fixtures folder.
    const QString root = glimt::test::FixturesDir() + "/../..";
    const QRegularExpression anyKey(QStringLiteral("\"(msg[A-Za-z0-9]+)\""));
    // Matches a message key followed by a comma and a second string literal, taking escaped
    // characters inside it. The second capture is the literal's text as written in the source.
    const QRegularExpression call(QStringLiteral("\"(msg[A-Za-z0-9]+)\"\\s*,\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    int files = 0;
    int keysSeen = 0;
    for (const char* folder : {"engine", "editor", "shell"}) {
        QDirIterator it(root + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The file ending in language.cpp is left out of the scan.
            if (path.endsWith("/language.cpp"))
                continue;
            ++files;
            const QString text = QString::fromUtf8(glimt::test::ReadBytes(path));
            for (auto m = anyKey.globalMatch(text); m.hasNext();) {
                const QString key = m.next().captured(1);
                ++keysSeen;
                // `toLatin1` loses nothing, because the pattern admits only ASCII letters and
                // digits in a key.
                EXPECT_NE(glimt::EnglishMessage(key.toLatin1().constData()), nullptr)
                    << key.toStdString() << " in " << path.toStdString();
            }
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const char* english = glimt::EnglishMessage(match.captured(1).toLatin1().constData());
                // Keys missing from the table were already reported above, so only known keys have
                // their English compared.
                if (english) {
                    EXPECT_EQ(match.captured(2), QString::fromUtf8(english))
                        << match.captured(1).toStdString() << " in " << path.toStdString();
                }
            }
        }
    }
    // Without these counts, a wrong root would scan nothing and the test would pass silently.
    EXPECT_GT(files, 10);
    EXPECT_GT(keysSeen, 0);
}

// The program's folder holds "Languages" and "Help"; a program installed in <prefix>/bin finds
// them in <prefix>/share/glimt.
TEST(TLanguage, ProgramFolderOfABuiltAndOfAnInstalledProgram)
{
    struct Row {
        const char* name;
        QStringList folders; // made below a temporary root
        const char* exe;     // the program's folder, below the root
        const char* expected;
    } rows[] = {
        {"built: Languages next to the program", {"build/shell/Languages"}, "build/shell", "build/shell"},
        {"installed", {"usr/bin", "usr/share/glimt/Languages"}, "usr/bin", "usr/share/glimt"},
        {"installed without languages", {"usr/bin", "usr/share/glimt/Help"}, "usr/bin", "usr/share/glimt"},
        {"both: the program's own wins", {"usr/bin/Languages", "usr/share/glimt/Languages"}, "usr/bin", "usr/bin"},
        {"neither", {"usr/bin"}, "usr/bin", "usr/bin"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a fresh root, so folders made for one row cannot sway another.
        QTemporaryDir root;
        for (const QString& f : r.folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(f));
        // When a "Languages" folder is next to the program, that folder wins. Otherwise a
        // <prefix>/bin program takes <prefix>/share/glimt, even with only "Help" there, and with
        // neither it keeps its own folder.
        EXPECT_EQ(glimt::ProgramFolder(root.filePath(r.exe)), root.filePath(r.expected));
    }
}

/*
 * Checks how file names travel between the bytes on disk and QString. FileNameFromBytes keeps
 * bytes that are not valid UTF-8, so that FileNameBytes gives them back unchanged; HasStrayBytes
 * tells such names apart, and DisplayFileName shows them with U+FFFD. The same names are then
 * followed through AbsoluteFileName, LocalFileNameOfUrl, the file checks, reading and atomic
 * writing. The last test pins down the exact text OpenRefusal gives for each reason a path cannot
 * be opened, where an empty text means the file can be opened.
 */
#include "engine/FileNames.h"

#include "engine/Errors.h"
#include "engine/SafeFile.h"
#include "engine/TypeCheck.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

// Names of every kind of byte sequence: each comes back byte for byte, and only the invalid
// ones are marked as holding stray bytes.
TEST(FileNames, EveryNameComesBackByteForByte)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool stray;
    } rows[] = {
        {"ascii", "/tmp/a.ico", false},
        {"two-byte letters", "/tmp/gr\xC3\xB6n/\xC3\xA9t\xC3\xA9.ico", false},
        {"three-byte sign", "\xE2\x82\xAC.ico", false},
        {"four-byte sign", "\xF0\x9F\x98\x80.ico", false},
        {"latin-1 byte", "caf\xE9.ico", true},
        {"two stray bytes", "a\xFF\xFE" "b.ico", true},
        {"cut sequence", "\xE2\x82", true},
        {"cut at the end", "x\xF0\x9F\x98", true},
        {"stray continuation byte", "\x80x", true},
        {"overlong slash", "\xC0\xAF", true},
        {"encoded surrogate", "\xED\xA0\x80", true},
        {"past the last code point", "\xF4\x90\x80\x80", true},
        {"leading byte without room", "\xF5\x80\x80\x80", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = glimt::FileNameFromBytes(r.bytes);
        // The round trip must be exact for every row, valid or not.
        EXPECT_EQ(glimt::FileNameBytes(name), r.bytes);
        EXPECT_EQ(glimt::HasStrayBytes(name), r.stray);
        if (!r.stray) {
            // Valid names are the very text Qt makes of them.
            EXPECT_EQ(name, QString::fromUtf8(r.bytes));
            // For valid names the bytes also equal Qt's own encoding, and DisplayFileName changes
            // nothing.
            EXPECT_EQ(glimt::FileNameBytes(name), QFile::encodeName(name));
            EXPECT_EQ(glimt::DisplayFileName(name), name);
        } else {
            const QString shown = glimt::DisplayFileName(name);
            EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
            // The shown name has no stray bytes of its own, so it is plain text.
            EXPECT_FALSE(glimt::HasStrayBytes(shown));
        }
    }
    // Stray bytes show as U+FFFD one for one; a valid pair of surrogates is never one.
    EXPECT_EQ(glimt::DisplayFileName(glimt::FileNameFromBytes("a\xFF\xFE" "b")), QStringLiteral("a\uFFFD\uFFFDb"));
    const QString pairThenStray = glimt::FileNameFromBytes("\xF0\x9F\x98\x80\xFF");
    // The four-byte sign becomes two UTF-16 units, a surrogate pair, and the stray FF adds one: 3
    // in all.
    EXPECT_EQ(pairThenStray.size(), 3);
    // Only the stray unit becomes U+FFFD (EF BF BD in UTF-8); the pair stays the sign.
    EXPECT_EQ(glimt::DisplayFileName(pairThenStray), QString::fromUtf8("\xF0\x9F\x98\x80\xEF\xBF\xBD"));
    // A half pair that came from elsewhere has no byte of its own: written as U+FFFD, as Qt does.
    EXPECT_EQ(glimt::FileNameBytes(QStringLiteral("a") + QChar(0xD800)), QByteArray("a\xEF\xBF\xBD"));
}

TEST(FileNames, RelativeNamesAreJoinedToTheCurrentFolderAsItsBytesSay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder whose name holds Latin-1 bytes, so the current folder itself is not valid UTF-8.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QString previous = QDir::currentPath();
    ASSERT_EQ(::chdir(folder.constData()), 0);
    // "sub" does not exist, so "sub/../a.ico" can shrink to a.ico only by working on the name, not
    // on the disk.
    const QString joined = glimt::AbsoluteFileName(QStringLiteral("sub/../a.ico"));
    const QString already = glimt::AbsoluteFileName(glimt::FileNameFromBytes("/x/./y/\xFF.ico"));
    // The previous folder is restored before any check; both names are already computed.
    QDir::setCurrent(previous);

    EXPECT_EQ(glimt::FileNameBytes(joined), folder + "/a.ico");
    // An absolute name is only cleaned: "./" goes and the stray byte stays.
    EXPECT_EQ(glimt::FileNameBytes(already), QByteArray("/x/y/\xFF.ico"));
    // An empty name gives an empty result rather than the current folder.
    EXPECT_TRUE(glimt::AbsoluteFileName(QString()).isEmpty());
}

TEST(FileNames, DroppedUrlsKeepTheBytesOfTheName)
{
    struct Row {
        const char* url;
        QByteArray bytes;
    } rows[] = {
        {"file:///tmp/a%FF%FEb.ico", "/tmp/a\xFF\xFE" "b.ico"},
        {"file:///tmp/caf%E9.ico", "/tmp/caf\xE9.ico"},
        {"file:///tmp/%C3%A9t%C3%A9%20x.ico", "/tmp/\xC3\xA9t\xC3\xA9 x.ico"},
        {"file:///tmp/100%25.ico", "/tmp/100%.ico"},
        {"file://server/share/a.ico", "//server/share/a.ico"},
        {"https://example.org/a.ico", ""},
        {"file:", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        // The percent escapes are decoded to raw bytes, so %FF reaches the name as the byte FF and
        // %25 as a single "%".
        const QUrl url = QUrl::fromEncoded(r.url);
        // A host becomes a leading "//", and a URL that is not a file URL, or has no path, gives
        // an empty name.
        EXPECT_EQ(glimt::FileNameBytes(glimt::LocalFileNameOfUrl(url)), r.bytes);
        if (!glimt::HasStrayBytes(glimt::LocalFileNameOfUrl(url))) {
            // Where the name is valid UTF-8, the result agrees with Qt's toLocalFile.
            EXPECT_EQ(glimt::LocalFileNameOfUrl(url), url.toLocalFile());
        }
    }
}

// The reading and writing roads reach a file whose name is not valid UTF-8 under that very
// name: nothing is written under a name changed on the way.
TEST(FileNames, NamesThatAreNotUtf8AreReadAndWrittenUnderTheirOwnName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/ic\xF4ne\xFF.ico";
    // Six bytes that DetectImageFileType is expected to take for an icon.
    ASSERT_TRUE(glimt::test::WriteBytes(glimt::FileNameFromBytes(bytes), QByteArray("\0\0\1\0\1\0", 6)));
    const QString name = glimt::FileNameFromBytes(bytes);

    EXPECT_TRUE(glimt::IsRegularFile(name));
    EXPECT_EQ(DetectImageFileType(name), iftIco);
    EXPECT_EQ(glimt::ReadWholeFile(name), QByteArray("\0\0\1\0\1\0", 6));
    // An empty refusal shows that the name reaches the file.
    EXPECT_TRUE(glimt::OpenRefusal(name).isEmpty());

    glimt::WriteFileAtomically(name, "new");
    EXPECT_EQ(glimt::ReadWholeFile(name), QByteArray("new"));
    // The folder must hold exactly one entry, under the original bytes: no temporary file is left
    // behind and no copy exists under a changed name.
    EXPECT_EQ(glimt::test::EntryNames(dir.path()), QList<QByteArray>{bytes.mid(bytes.lastIndexOf('/') + 1)})
        << "no file under a changed name";
    // A reason names the file as people read it.
    try {
        // A regular file cannot hold a folder, so this write must throw a FileError.
        glimt::WriteFileAtomically(name + QStringLiteral("/below"), "x");
        ADD_FAILURE() << "written below a file";
    } catch (const glimt::FileError& e) {
        // The message shows the name as DisplayFileName gives it, with the stray byte as U+FFFD.
        EXPECT_TRUE(e.Text().contains(glimt::DisplayFileName(name))) << e.Text().toStdString();
    }
}

TEST(FileNames, ARefusalNamesTheRealCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    const QString regular = d.absoluteFilePath(QStringLiteral("a.ico"));
    ASSERT_TRUE(glimt::test::WriteBytes(regular, "x"));
    const QString folder = d.absoluteFilePath(QStringLiteral("x.ico"));
    ASSERT_TRUE(d.mkdir(QStringLiteral("x.ico")));
    const QString fifo = d.absoluteFilePath(QStringLiteral("pipe.ico"));
    ASSERT_TRUE(glimt::test::MakeFifo(fifo));
    const QString missing = d.absoluteFilePath(QStringLiteral("gone.ico"));
    const QString underFile = regular + QStringLiteral("/b.ico");
    // 300 characters plus ".ico" in one component, longer than the system allows for a single
    // name.
    const QString longName = d.absoluteFilePath(QString(300, QLatin1Char('n')) + QStringLiteral(".ico"));
    QString longPath = dir.path();
    // Adds "/folder" until the path is longer than PATH_MAX, so the path as a whole is over the
    // limit though each name in it is short.
    while (longPath.size() <= PATH_MAX)
        longPath += QStringLiteral("/folder");
    longPath += QStringLiteral("/x.ico");
    // A name whose stray byte a decoding turned into U+FFFD, and one that never existed.
    const QByteArray strayBytes = QFile::encodeName(dir.path()) + "/b\xE9.ico";
    ASSERT_TRUE(glimt::test::WriteBytes(glimt::FileNameFromBytes(strayBytes), "x"));
    // decodeName turns the stray E9 into U+FFFD, so this path names no file, although the file it
    // came from exists.
    const QString lost = QFile::decodeName(strayBytes);
    // This name also holds U+FFFD, but no file ever had it, so it must get the plain "does not
    // exist" text, unlike lost.
    const QString neverThere = d.absoluteFilePath(QStringLiteral("c\uFFFD.ico"));

    // Each row pairs a path with its exact refusal. A path below a regular file is reported as
    // missing, and /dev/null as a device.
    struct Row {
        const char* name;
        QString path;
        QString refusal;
    } rows[] = {
        {"regular file", regular, QString()},
        {"missing", missing, QStringLiteral("The file %1 does not exist!").arg(missing)},
        {"below a file", underFile, QStringLiteral("The file %1 does not exist!").arg(underFile)},
        {"folder named like an icon", folder, QStringLiteral("%1 is a folder, not a file.").arg(folder)},
        {"fifo", fifo, QStringLiteral("%1 is not a regular file (it is a device, a pipe or a socket) and cannot be opened.").arg(fifo)},
        {"device", QStringLiteral("/dev/null"),
         QStringLiteral("/dev/null is not a regular file (it is a device, a pipe or a socket) and cannot be opened.")},
        {"name over the limit", longName,
         QStringLiteral("The file %1 cannot be opened: its name is longer than the system allows.").arg(longName)},
        {"path over the limit", longPath,
         QStringLiteral("The file %1 cannot be opened: its name is longer than the system allows.").arg(longPath)},
        {"name that lost its bytes", lost,
         QStringLiteral("The file %1 cannot be opened this way: its name is not valid UTF-8, and the way it came here "
                        "changed the name. Give it on the command line or drop it on the window.").arg(lost)},
        {"name with U+FFFD that never existed", neverThere, QStringLiteral("The file %1 does not exist!").arg(neverThere)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(glimt::OpenRefusal(r.path), r.refusal);
    }
    // The stray byte of a name is shown as U+FFFD.
    const QString strayMissing = glimt::FileNameFromBytes(QFile::encodeName(dir.path()) + "/gone\xFF.ico");
    // The refusal shows the absolute name with the stray byte as U+FFFD.
    EXPECT_EQ(glimt::OpenRefusal(strayMissing), QStringLiteral("The file %1 does not exist!").arg(d.absoluteFilePath(QStringLiteral("gone\uFFFD.ico"))));
}

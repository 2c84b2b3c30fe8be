#include "engine/SafeFile.h"
#include "engine/Errors.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using glimt::test::ReadBytes;
using glimt::test::WriteBytes;

QT_BEGIN_NAMESPACE
// Failures show the texts, not their code units.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file name of exactly `bytes` bytes in the file system's encoding, ending ".ico".
QString NameOfBytes(int bytes, const QString& letter = QStringLiteral("n"))
{
    QString name;
    while (QFile::encodeName(name + letter).size() + 4 <= bytes)
        name += letter;
    while (QFile::encodeName(name).size() + 4 < bytes)
        name += QLatin1Char('n');
    return name + QStringLiteral(".ico");
}

// The names in the folder, hidden ones included: a temporary left behind shows here.
QStringList Entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

mode_t Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Both ways of writing: the unnamed file that the usual file systems offer, and the named
// temporary that the others get.
struct Way {
    const char* name;
    void (*write)(const QString&, const QByteArray&);
};

class SafeFileWrite : public ::testing::TestWithParam<Way> {
protected:
    void Write(const QString& path, const QByteArray& bytes) const { GetParam().write(path, bytes); }
    QTemporaryDir m_dir;
};

TEST_P(SafeFileWrite, ReplacesAndCreatesEveryNameTheFileSystemAccepts)
{
    // 249 to 255 bytes: no room for a suffix on the name. The last one is made of two-byte
    // letters, as a name in another script would be.
    const QStringList names = {QStringLiteral("a.ico"), NameOfBytes(249), NameOfBytes(255),
                               NameOfBytes(255, QString(QChar(0xE9)))};
    for (const QString& name : names) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString path = m_dir.filePath(name);
        ASSERT_TRUE(WriteBytes(path, "old content that is longer than the new"));
        Write(path, "new");
        EXPECT_EQ(ReadBytes(path), QByteArray("new"));
        EXPECT_EQ(Entries(m_dir), QStringList{name});

        ASSERT_TRUE(QFile::remove(path));
        Write(path, "made");
        EXPECT_EQ(ReadBytes(path), QByteArray("made"));
        EXPECT_EQ(Entries(m_dir), QStringList{name});
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_P(SafeFileWrite, AFailedWriteKeepsTheOldFileByteForByteAndSaysWhy)
{
    const QString old = m_dir.filePath(NameOfBytes(255));
    const QByteArray before("old content");
    ASSERT_TRUE(WriteBytes(old, before));
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ico"));
    const QByteArray big(4096, 'x');
    for (const QString& path : {old, fresh}) {
        SCOPED_TRACE(QFileInfo(path).fileName().left(20).toStdString());
        try {
            const glimt::test::WriteLimit full(1024);
            Write(path, big);
            ADD_FAILURE() << "the write succeeded";
        } catch (const glimt::FileError& e) {
            EXPECT_EQ(e.Reason(), Reason(EFBIG));
            EXPECT_TRUE(e.Text().contains(path)) << e.Text().toStdString();
            EXPECT_TRUE(e.Text().endsWith(Reason(EFBIG))) << e.Text().toStdString();
            EXPECT_EQ(e.Path(), path);
        }
        EXPECT_EQ(ReadBytes(old), before);
        EXPECT_EQ(Entries(m_dir), QStringList{QFileInfo(old).fileName()}) << "nothing new, nothing left behind";
    }
}

TEST_P(SafeFileWrite, WritesThroughASymbolicLinkAndKeepsTheFilesPermissions)
{
    const QString real = m_dir.filePath(QStringLiteral("real.ico"));
    const QString link = m_dir.filePath(QStringLiteral("link.ico"));
    ASSERT_TRUE(WriteBytes(real, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("real.ico"), link));

    Write(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(real), QByteArray("through the link"));
    EXPECT_EQ(Mode(real), mode_t(0604));

    // A new file gets the rights that the umask leaves.
    const mode_t mask = ::umask(027);
    Write(m_dir.filePath(QStringLiteral("new.ico")), "new");
    ::umask(mask);
    EXPECT_EQ(Mode(m_dir.filePath(QStringLiteral("new.ico"))), mode_t(0640));
}

INSTANTIATE_TEST_SUITE_P(Ways, SafeFileWrite,
                         ::testing::Values(Way{"Unnamed", &glimt::WriteFileAtomically},
                                           Way{"Named", &glimt::WriteFileThroughNamedTemporary}),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be written is refused with its cause, and the folder is left as it was.
TEST(WriteFileAtomically, NamesTheCauseOfWhatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ico")));
    ASSERT_TRUE(glimt::test::MakeFifo(dir.filePath(QStringLiteral("fifo.ico"))));
    const QStringList before = Entries(dir);
    const struct {
        const char* name;
        QString path;
        QString reason;
    } rows[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/x.ico")), Reason(ENOENT)},
        {"name of 256 bytes", dir.filePath(NameOfBytes(256)), Reason(ENAMETOOLONG)},
        {"a folder", dir.filePath(QStringLiteral("folder.ico")), Reason(EISDIR)},
        {"a FIFO", dir.filePath(QStringLiteral("fifo.ico")), QStringLiteral("not a regular file")},
        {"a name ending in a slash", dir.filePath(QStringLiteral("folder.ico/")), Reason(EISDIR)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            glimt::WriteFileAtomically(row.path, "bytes");
            ADD_FAILURE() << "the write succeeded";
        } catch (const glimt::FileError& e) {
            EXPECT_EQ(e.Reason(), row.reason);
            EXPECT_TRUE(e.Text().endsWith(row.reason)) << e.Text().toStdString();
        }
        EXPECT_EQ(Entries(dir), before);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.ico"))).isDir());
    EXPECT_FALSE(glimt::IsRegularFile(dir.filePath(QStringLiteral("fifo.ico")))) << "the FIFO is still one";
}

// ---- reading by offset -------------------------------------------------------------------

// A file of three windows and a bit, each byte telling its offset.
QByteArray Counting(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Views anywhere in the file give its bytes, a view inside the bytes read last reads nothing
// more, and ranges outside the file are refused without reading.
TEST(FileSource, ViewsGiveTheFilesBytesAndReadOnlyWhatTheyCover)
{
    constexpr auto window = qsizetype(glimt::FileSource::Window);
    const QByteArray content = Counting(3 * window + 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counting.bin"));
    ASSERT_TRUE(WriteBytes(path, content));
    glimt::FileSource source(path);
    ASSERT_EQ(source.Size(), std::uint64_t(content.size()));
    const auto size = std::uint64_t(content.size());
    const struct {
        const char* name;
        std::uint64_t offset, n;
        bool ok;
        std::uint64_t readAfter; // BytesRead() after the view
    } rows[] = {
        {"the first bytes read a window", 0, 6, true, std::uint64_t(window)},
        {"inside that window", 100, 400, true, std::uint64_t(window)},
        {"up to the window's end", 10, std::uint64_t(window) - 10, true, std::uint64_t(window)},
        {"across the window's end", std::uint64_t(window) - 8, 16, true, 2 * std::uint64_t(window)},
        {"back inside the window just read", std::uint64_t(window), 8, true, 2 * std::uint64_t(window)},
        {"larger than a window", 3, 2 * std::uint64_t(window), true, 4 * std::uint64_t(window)},
        {"the last bytes: the window stops at the end", size - 10, 10, true, 4 * std::uint64_t(window) + 10},
        {"one byte past the end", size - 10, 11, false, 4 * std::uint64_t(window) + 10},
        {"an offset past the end", size + 1, 0, false, 4 * std::uint64_t(window) + 10},
        {"a length that would wrap", 16, ~std::uint64_t(0) - 8, false, 4 * std::uint64_t(window) + 10},
        {"nothing at the very end", size, 0, true, 4 * std::uint64_t(window) + 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint8_t* view = source.View(row.offset, row.n);
        EXPECT_EQ(view != nullptr, row.ok);
        if (view && row.n > 0) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(view), qsizetype(row.n)),
                      content.mid(qsizetype(row.offset), qsizetype(row.n)));
        }
        EXPECT_EQ(source.BytesRead(), row.readAfter);
    }
}

// A copy of a range larger than a window is read into the copy alone: the window read before
// stays, and nothing is read twice.
TEST(FileSource, ALargeCopyIsReadOnceAndLeavesTheWindow)
{
    constexpr auto window = qsizetype(glimt::FileSource::Window);
    const QByteArray content = Counting(3 * window);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counting.bin"));
    ASSERT_TRUE(WriteBytes(path, content));
    glimt::FileSource source(path);
    ASSERT_NE(source.View(0, 8), nullptr);
    QByteArray copy;
    ASSERT_TRUE(source.Copy(100, std::uint64_t(2 * window), copy));
    EXPECT_EQ(copy, content.mid(100, 2 * window));
    EXPECT_EQ(source.BytesRead(), std::uint64_t(3 * window));
    ASSERT_TRUE(source.Copy(50, 500, copy)) << "inside the window: no read";
    EXPECT_EQ(copy, content.mid(50, 500));
    EXPECT_EQ(source.BytesRead(), std::uint64_t(3 * window));
    EXPECT_FALSE(source.Copy(std::uint64_t(window), std::uint64_t(2 * window) + 1, copy));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(source.BytesRead(), std::uint64_t(3 * window));
}

// A file that becomes shorter after it was opened gives no view of what it lost; one that
// cannot be opened is refused as a read would refuse it.
TEST(FileSource, AFileCutShortOrMissingIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shrinks.bin"));
    ASSERT_TRUE(WriteBytes(path, Counting(qsizetype(glimt::FileSource::Window) * 2)));
    glimt::FileSource source(path);
    ASSERT_TRUE(QFile::resize(path, 1000));
    EXPECT_NE(source.View(0, 1000), nullptr);
    EXPECT_EQ(source.View(500, 1000), nullptr);
    EXPECT_EQ(source.View(std::uint64_t(glimt::FileSource::Window) + 5, 10), nullptr);
    QByteArray copy;
    EXPECT_FALSE(source.Copy(500, 2 * glimt::FileSource::Window - 500, copy));
    EXPECT_TRUE(copy.isEmpty());

    EXPECT_THROW(glimt::FileSource(dir.filePath(QStringLiteral("none.bin"))), glimt::FileError);
    ASSERT_TRUE(glimt::test::MakeFifo(dir.filePath(QStringLiteral("fifo.bin"))));
    EXPECT_THROW(glimt::FileSource(dir.filePath(QStringLiteral("fifo.bin"))), glimt::FileError);
}

} // namespace

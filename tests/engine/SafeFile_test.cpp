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

} // namespace

#include "engine/SafeFile.h"
#include "engine/Errors.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using glimt::test::ReadBytes;
using glimt::test::WriteBytes;
using glimt::test::WriteSteps;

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

void PrintTo(const Way& way, std::ostream* os)
{
    *os << way.name;
}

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

// ---- what a file keeps of itself ---------------------------------------------------------

struct stat Stat(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

bool Link(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The value of the extended attribute `name`, or "(none)".
QByteArray Attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), std::size_t(value.size()));
    return n < 0 ? QByteArray("(none)") : value.left(qsizetype(n));
}

// An access ACL as the system stores it: rw for the owner, r for user 4711, r for the group
// and as the mask, nothing for others (so the mode reads 0640).
QByteArray AccessAcl()
{
    QByteArray acl;
    const auto put = [&acl](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4); // version
    const struct {
        quint16 tag, perm;
        quint32 id;
    } entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4711}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

// Runs `body` in a child process; its exit status, or -1 when it ended otherwise.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

constexpr uid_t kNobody = 65534;

// Runs `body` where permissions apply: when the tests run as root, whom they do not stop, in
// a child process as the user and group 65534; else here. What `body` returns comes back.
QStringList Unprivileged(const std::function<QStringList()>& body)
{
    if (::geteuid() != 0)
        return body();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {QStringLiteral("no pipe")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const QByteArray out = body().join(QLatin1Char('\n')).toUtf8();
        const bool sent = ::write(pipe[1], out.constData(), std::size_t(out.size())) == ssize_t(out.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(pipe[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, qsizetype(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    return QString::fromUtf8(out).split(QLatin1Char('\n'));
}

// The text of the failure of `write`, or "written".
QString Outcome(const std::function<void()>& write)
{
    try {
        write();
    } catch (const glimt::FileError& e) {
        return e.Text();
    }
    return QStringLiteral("written");
}

// Saving through any of a file's names (a second hard link, a symbolic link) changes the one
// file that all of them name, which keeps its inode, its links and its permissions.
TEST_P(SafeFileWrite, SavingThroughAnyNameChangesTheOneFileThatEveryNameShows)
{
    const QString a = m_dir.filePath(QStringLiteral("a.ico"));
    const QString b = m_dir.filePath(QStringLiteral("b.ico"));
    const QString link = m_dir.filePath(QStringLiteral("link.ico"));
    ASSERT_TRUE(WriteBytes(a, "the old picture, longer than the new ones"));
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
    ASSERT_TRUE(Link(a, b));
    ASSERT_TRUE(QFile::link(QStringLiteral("a.ico"), link));
    const ino_t inode = Stat(a).st_ino;

    for (const QString& name : {a, b, link, a}) {
        SCOPED_TRACE(QFileInfo(name).fileName().toStdString());
        const QByteArray content = "saved as " + QFile::encodeName(name);
        Write(name, content);
        EXPECT_EQ(ReadBytes(a), content);
        EXPECT_EQ(ReadBytes(b), content);
        EXPECT_EQ(Stat(a).st_ino, inode);
        EXPECT_EQ(Stat(a).st_nlink, nlink_t(2));
        EXPECT_EQ(Stat(a).st_mode & 07777, mode_t(0640));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(Entries(m_dir), QStringList({"a.ico", "b.ico", "link.ico"})) << "no backup left";
    }
}

// A write of a linked file that fails anywhere is undone: both names show the old content.
TEST_P(SafeFileWrite, AFailedWriteOfALinkedFileLeavesTheOldContentUnderBothNames)
{
    const QString a = m_dir.filePath(QStringLiteral("a.ico"));
    const QString b = m_dir.filePath(QStringLiteral("b.ico"));
    const QByteArray old(100, 'o');
    ASSERT_TRUE(WriteBytes(a, old));
    ASSERT_TRUE(Link(a, b));
    const struct {
        const char* name;
        glimt::WriteStep step;
        int error; // with which the step fails; 0 for none
        QByteArray bytes;
    } rows[] = {
        // The limit lets the backup through and stops the overwrite after 1024 bytes.
        {"disk full while overwriting", glimt::WriteStep::Overwritten, 0, QByteArray(4096, 'n')},
        // Shorter content: the file holds new bytes and an old tail when the flush fails.
        {"the overwritten file cannot be flushed", glimt::WriteStep::Overwritten, EIO, QByteArray(10, 'n')},
        {"the backup cannot be made safe", glimt::WriteStep::BackupWritten, ENOSPC, QByteArray(10, 'n')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const WriteSteps steps{{row.step, row.error}};
        const glimt::test::WriteLimit full(1024);
        const QString told = Outcome([&] { Write(b, row.bytes); });
        EXPECT_TRUE(told.startsWith(QStringLiteral("Cannot write file \"") + b)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(Reason(row.error ? row.error : EFBIG))) << told.toStdString();
        EXPECT_EQ(ReadBytes(a), old);
        EXPECT_EQ(ReadBytes(b), old);
        EXPECT_EQ(Stat(a).st_nlink, nlink_t(2));
        EXPECT_EQ(Entries(m_dir), QStringList({"a.ico", "b.ico"}));
    }
}

// When the old content cannot be put back either, the backup stays and the message says where
// the old content is; the next save puts things right and removes it.
TEST(WriteFileAtomically, AnOverwriteThatCannotBeUndoneKeepsItsBackupAndSaysWhere)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ico"));
    ASSERT_TRUE(WriteBytes(a, "the old content"));
    ASSERT_TRUE(Link(a, dir.filePath(QStringLiteral("b.ico"))));
    const QString backup = dir.filePath(QStringLiteral("a.ico.glimt-backup"));
    QString told;
    {
        const WriteSteps steps{{glimt::WriteStep::Overwritten, EIO}, {glimt::WriteStep::Restoring, EIO}};
        told = Outcome([&] { glimt::WriteFileAtomically(a, "new"); });
    }
    EXPECT_TRUE(told.startsWith(QStringLiteral("Cannot write file \"%1\": %2.").arg(a, Reason(EIO)))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(backup))) << told.toStdString();
    EXPECT_EQ(ReadBytes(backup), QByteArray("the old content"));

    glimt::WriteFileAtomically(a, "next");
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("b.ico"))), QByteArray("next"));
    EXPECT_EQ(Entries(dir), QStringList({"a.ico", "b.ico"}));

    // A backup name that holds something the program did not leave is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.ico.glimt-backup")));
    told = Outcome([&] { glimt::WriteFileAtomically(a, "more"); });
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" is in the way").arg(backup))) << told.toStdString();
    EXPECT_EQ(ReadBytes(a), QByteArray("next"));
}

// A program killed at any step of a save leaves the old or the new content under the file's
// names; where the file is half overwritten, the backup beside it holds the whole old content.
// The next save writes the file whole and removes what the killed one left.
TEST(WriteFileAtomically, AKillAtAnyStepLeavesTheOldContentFindableAndTheNextSaveTidiesUp)
{
    const QByteArray old = "old content, longer than the new";
    const QByteArray fresh = "new content";
    const QByteArray mixed = fresh + old.mid(fresh.size());
    const struct {
        const char* name;
        glimt::WriteStep step;
        bool linked;
        QByteArray after;  // what the file holds after the kill
        QByteArray backup; // what the backup holds, empty for none
    } rows[] = {
        {"new content complete, unnamed", glimt::WriteStep::ContentWritten, false, old, {}},
        {"new content in place", glimt::WriteStep::Replaced, false, fresh, {}},
        {"linked: backup written", glimt::WriteStep::BackupWritten, true, old, old},
        {"linked: half overwritten", glimt::WriteStep::Overwritten, true, mixed, old},
        {"linked: overwritten and flushed", glimt::WriteStep::OverwriteSynced, true, fresh, old},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.ico"));
        const QString b = dir.filePath(QStringLiteral("b.ico"));
        ASSERT_TRUE(WriteBytes(a, old));
        QStringList names{QStringLiteral("a.ico")};
        if (row.linked) {
            ASSERT_TRUE(Link(a, b));
            names << QStringLiteral("b.ico");
        }
        const int status = InChild([&] {
            const WriteSteps steps{{row.step, WriteSteps::Crash}};
            try {
                glimt::WriteFileAtomically(a, fresh);
            } catch (...) {
            }
            return 1; // the step never came
        });
        ASSERT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(a), row.after);
        QStringList left = names;
        if (!row.backup.isEmpty()) {
            left << QStringLiteral("a.ico.glimt-backup");
            EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("a.ico.glimt-backup"))), row.backup);
            EXPECT_EQ(ReadBytes(b), row.after);
        }
        left.sort();
        EXPECT_EQ(Entries(dir), left);

        glimt::WriteFileAtomically(a, "saved again");
        EXPECT_EQ(ReadBytes(a), QByteArray("saved again"));
        if (row.linked) {
            EXPECT_EQ(ReadBytes(b), QByteArray("saved again"));
        }
        EXPECT_EQ(Entries(dir), names);
    }
}

// The new file takes the old one's extended attributes, ACL, mode, group and (where the
// process may give it) owner before it takes its place.
TEST_P(SafeFileWrite, KeepsExtendedAttributesTheAclTheModeTheGroupAndTheOwner)
{
    const QString path = m_dir.filePath(QStringLiteral("kept.ico"));
    ASSERT_TRUE(WriteBytes(path, "old"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 02640), 0);
    const bool xattrs = ::setxattr(name.constData(), "user.glimt.note", "kept", 4, 0) == 0;
    const bool acl = ::setxattr(name.constData(), "system.posix_acl_access", AccessAcl().constData(),
                                std::size_t(AccessAcl().size()), 0)
                     == 0;
    // A group the user may give: any as root, else a second group of the user's.
    gid_t group = ::getegid();
    uid_t owner = ::geteuid();
    if (owner == 0) {
        group = 4242;
        owner = 4343;
    } else {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid())
                group = groups[i];
    }
    ASSERT_EQ(::chown(name.constData(), owner, group), 0);
    const struct stat before = Stat(path);

    Write(path, "new");
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    const struct stat after = Stat(path);
    EXPECT_NE(after.st_ino, before.st_ino) << "a file of one name is replaced";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    if (xattrs)
        EXPECT_EQ(Attribute(path, "user.glimt.note"), QByteArray("kept"));
    else
        std::cout << "[ SKIPPED  ] user extended attributes: not supported here\n";
    if (acl)
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), AccessAcl());
    else
        std::cout << "[ SKIPPED  ] ACLs: not supported here\n";
    EXPECT_EQ(Entries(m_dir), QStringList{QStringLiteral("kept.ico")});
}

// Whoever may not give the new file the old one's group gives its members no more than
// others had: they are not who the old group's rights were for.
TEST(WriteFileAtomically, AGroupThatCannotBeKeptGetsNoMoreThanOthersHad)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of a group that is not the user's: run as root";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("theirs")));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    const QString path = folder + QStringLiteral("/shared.ico");
    ASSERT_TRUE(WriteBytes(path, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4343, 4242), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 02676), 0);

    const QStringList told = Unprivileged([&] { return QStringList{Outcome([&] { glimt::WriteFileAtomically(path, "new"); })}; });
    EXPECT_EQ(told, QStringList{QStringLiteral("written")});
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    const struct stat st = Stat(path);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0666)) << "group as others, no set-group-id";
}

// Once the new content has taken the file's place, a folder that cannot be flushed is told as
// what it is: the file is written, only its safety on the disk is not confirmed.
TEST_P(SafeFileWrite, AFolderThatCannotBeFlushedAfterTheReplaceIsToldAsWrittenNotAsFailed)
{
    const QString path = m_dir.filePath(QStringLiteral("a.ico"));
    ASSERT_TRUE(WriteBytes(path, "old"));
    const WriteSteps steps{{glimt::WriteStep::Replaced, EIO}};
    try {
        Write(path, "new");
        ADD_FAILURE() << "nothing told";
    } catch (const glimt::FileNotFlushed& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("The file \"%1\" was written, but the system could not confirm that it is "
                                           "safely on the disk: %2")
                                .arg(path, Reason(EIO)));
        EXPECT_EQ(e.Reason(), Reason(EIO));
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    EXPECT_EQ(Entries(m_dir), QStringList{QStringLiteral("a.ico")});
}

// In a folder the user may not write, a file that exists cannot be written, and a new one
// cannot be created; nothing changes.
TEST_P(SafeFileWrite, AReadOnlyFolderRefusesWithTheWordsOfWhatWasAsked)
{
    const QString single = m_dir.filePath(QStringLiteral("single.ico"));
    const QString linked = m_dir.filePath(QStringLiteral("linked.ico"));
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ico"));
    ASSERT_TRUE(WriteBytes(single, "old"));
    ASSERT_TRUE(WriteBytes(linked, "old"));
    ASSERT_TRUE(Link(linked, m_dir.filePath(QStringLiteral("other.ico"))));
    for (const QString& file : {single, linked})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const QByteArray folder = QFile::encodeName(m_dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const QStringList before = Entries(m_dir);

    const auto write = GetParam().write;
    const QStringList told = Unprivileged([&] {
        QStringList texts;
        for (const QString& path : {single, linked, fresh})
            texts << Outcome([&] { write(path, "new"); });
        return texts;
    });
    ::chmod(folder.constData(), 0700);
    const QString denied = Reason(EACCES);
    EXPECT_EQ(told, QStringList({QStringLiteral("Cannot write file \"%1\": %2").arg(single, denied),
                                 QStringLiteral("Cannot write file \"%1\": %2").arg(linked, denied),
                                 QStringLiteral("Cannot create file \"%1\": %2").arg(fresh, denied)}));
    EXPECT_EQ(Entries(m_dir), before);
    EXPECT_EQ(ReadBytes(single), QByteArray("old"));
    EXPECT_EQ(ReadBytes(linked), QByteArray("old"));
}

// The backup's name tells whose it is, and fits the folder whatever the length of the name.
TEST(BackupFileName, NamesTheFileAndFitsTheFolder)
{
    EXPECT_EQ(glimt::BackupFileName("a.ico"), QByteArray("a.ico.glimt-backup"));
    const QByteArray fits(255 - 13, 'n');
    EXPECT_EQ(glimt::BackupFileName(fits), fits + ".glimt-backup");

    // Long names that differ only at their end keep their backups apart; a name of two-byte
    // letters is cut between letters.
    const QByteArray e = QString(QChar(0xE9)).toUtf8();
    const QByteArray longNames[] = {QByteArray(250, 'n') + "1.ico", QByteArray(250, 'n') + "2.ico", e.repeated(125)};
    QList<QByteArray> backups;
    for (const QByteArray& name : longNames) {
        const QByteArray backup = glimt::BackupFileName(name);
        SCOPED_TRACE(backup.toStdString());
        EXPECT_LE(backup.size(), 255);
        EXPECT_TRUE(backup.endsWith(".glimt-backup"));
        EXPECT_TRUE(backup.startsWith(name.left(200)));
        EXPECT_EQ(QString::fromUtf8(backup).toUtf8(), backup) << "valid UTF-8";
        backups << backup;
    }
    EXPECT_NE(backups[0], backups[1]);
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

#include "engine/SafeFile.h"
#include "engine/Errors.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SafeFileHelpers.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace glimt::test;

QT_BEGIN_NAMESPACE
// Failures show the texts, not their code units.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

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
    return glimt::test::Entries(dir.path());
}

QStringList Entries(const QString& folder)
{
    return glimt::test::Entries(folder);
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

// An access ACL of a file of mode 0640: rw for the owner, r for user 4711, r for the group and
// as the mask, nothing for others.
QByteArray AccessAcl()
{
    return AclBytes({{AclUserObj, 6}, {AclUser, 4, 4711}, {AclGroupObj, 4}, {AclMask, 4}, {AclOther, 0}});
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
    ASSERT_TRUE(HardLink(a, b));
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
    ASSERT_TRUE(HardLink(a, b));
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
// the old content is. The next save writes the file whole and leaves that backup alone: it
// holds what the damaged file lost.
TEST(WriteFileAtomically, AnOverwriteThatCannotBeUndoneKeepsItsBackupAndSaysWhere)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ico"));
    ASSERT_TRUE(WriteBytes(a, "the old content"));
    ASSERT_TRUE(HardLink(a, dir.filePath(QStringLiteral("b.ico"))));
    const QString backup = dir.filePath(QStringLiteral("a.ico.glimt-backup"));
    QString told;
    {
        const WriteSteps steps{{glimt::WriteStep::Overwritten, EIO}, {glimt::WriteStep::Restoring, EIO}};
        told = Outcome([&] { glimt::WriteFileAtomically(a, "new"); });
    }
    EXPECT_TRUE(told.startsWith(QStringLiteral("Cannot write file \"%1\": %2.").arg(a, Reason(EIO)))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(backup))) << told.toStdString();
    EXPECT_EQ(ReadBytes(backup), QByteArray("the old content"));
    EXPECT_EQ(glimt::UnfinishedSaveBackups(a), QStringList{backup});

    glimt::WriteFileAtomically(a, "next");
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("b.ico"))), QByteArray("next"));
    EXPECT_EQ(ReadBytes(backup), QByteArray("the old content"));
    EXPECT_EQ(Entries(dir), QStringList({"a.ico", "a.ico.glimt-backup", "b.ico"}));
    EXPECT_EQ(glimt::UnfinishedSaveBackups(a), QStringList{backup});

    // A backup name that holds something the program did not leave is neither replaced nor
    // reported: the save takes the next name. Where every name is taken, it does not write.
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.ico.glimt-backup")));
    EXPECT_EQ(Outcome([&] { glimt::WriteFileAtomically(a, "more"); }), QStringLiteral("written"));
    EXPECT_EQ(ReadBytes(a), QByteArray("more"));
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_EQ(Entries(dir), QStringList({"a.ico", "a.ico.glimt-backup", "b.ico"}));
    EXPECT_TRUE(glimt::UnfinishedSaveBackups(a).isEmpty());
    for (int i = 1; i < glimt::BackupNames; ++i)
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8(glimt::BackupFileName("a.ico", 255, i))));
    told = Outcome([&] { glimt::WriteFileAtomically(a, "most"); });
    EXPECT_EQ(told, QStringLiteral("Cannot write file \"%1\": all 10 names for its backup, such as \"%2\", are taken: %3")
                        .arg(a, backup, Reason(EEXIST)));
    EXPECT_EQ(ReadBytes(a), QByteArray("more"));
}

// A program killed at any step of a save, on either way, leaves the old or the new content
// under the file's names; where the file may be torn, the backup beside it holds the whole old
// content and is reported. The next save writes the file whole, removes the temporaries and a
// backup equal to the file, and keeps a backup that differs from it.
TEST(WriteFileAtomically, AKillAtAnyStepLeavesTheOldContentFindableAndTheNextSaveTidiesUp)
{
    const QByteArray old = "old content, longer than the new";
    const QByteArray fresh = "new content";
    const QByteArray mixed = fresh + old.mid(fresh.size());
    const auto unnamed = &glimt::WriteFileAtomically;
    const auto named = &glimt::WriteFileThroughNamedTemporary;
    using glimt::WriteStep;
    const struct {
        const char* name;
        void (*write)(const QString&, const QByteArray&);
        WriteStep step;
        bool linked;
        QByteArray after;     // what the file holds after the kill
        QByteArray temporary; // what a temporary left holds, empty for none
        QByteArray backup;    // what the backup holds, empty for none
        bool reported;        // the backup is reported as one of a save that did not finish
    } rows[] = {
        {"unnamed: new content complete", unnamed, WriteStep::ContentWritten, false, old, {}, {}, false},
        {"unnamed: new content under a temporary name", unnamed, WriteStep::Linked, false, old, fresh, {}, false},
        {"unnamed: new content in place", unnamed, WriteStep::Replaced, false, fresh, {}, {}, false},
        {"named: new content complete", named, WriteStep::ContentWritten, false, old, fresh, {}, false},
        {"named: new content in place", named, WriteStep::Replaced, false, fresh, {}, {}, false},
        {"linked: backup written", unnamed, WriteStep::BackupWritten, true, old, {}, old, false},
        {"linked: half overwritten", unnamed, WriteStep::Overwritten, true, mixed, {}, old, true},
        {"linked: overwritten and flushed", unnamed, WriteStep::OverwriteSynced, true, fresh, {}, old, true},
        {"linked, named: half overwritten", named, WriteStep::Overwritten, true, mixed, {}, old, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.ico"));
        const QString b = dir.filePath(QStringLiteral("b.ico"));
        const QString backup = dir.filePath(QStringLiteral("a.ico.glimt-backup"));
        ASSERT_TRUE(WriteBytes(a, old));
        QStringList names{QStringLiteral("a.ico")};
        if (row.linked) {
            ASSERT_TRUE(HardLink(a, b));
            names << QStringLiteral("b.ico");
        }
        const int status = InChild([&] {
            const WriteSteps steps{{row.step, WriteSteps::Crash}};
            try {
                row.write(a, fresh);
            } catch (...) {
            }
            return 1; // the step never came
        });
        ASSERT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(a), row.after);
        if (row.linked) {
            EXPECT_EQ(ReadBytes(b), row.after);
        }
        QStringList left = names;
        const QStringList temporaries = Entries(dir).filter(QRegularExpression(QStringLiteral("^\\.glimt-[a-z0-9]{8}\\.tmp$")));
        if (!row.temporary.isEmpty()) {
            ASSERT_EQ(temporaries.size(), 1);
            EXPECT_EQ(ReadBytes(dir.filePath(temporaries[0])), row.temporary);
            left << temporaries;
        }
        if (!row.backup.isEmpty()) {
            left << QStringLiteral("a.ico.glimt-backup");
            EXPECT_EQ(ReadBytes(backup), row.backup);
        }
        left.sort();
        EXPECT_EQ(Entries(dir), left);
        const QStringList reported = row.reported ? QStringList{backup} : QStringList{};
        EXPECT_EQ(glimt::UnfinishedSaveBackups(a), reported);

        row.write(a, "saved again");
        EXPECT_EQ(ReadBytes(a), QByteArray("saved again"));
        if (row.linked) {
            EXPECT_EQ(ReadBytes(b), QByteArray("saved again"));
        }
        if (row.reported) {
            names << QStringLiteral("a.ico.glimt-backup");
            EXPECT_EQ(ReadBytes(backup), row.backup);
        }
        names.sort();
        EXPECT_EQ(Entries(dir), names);
        EXPECT_EQ(glimt::UnfinishedSaveBackups(a), reported);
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

// A save gives the file exactly the ACL it had, whatever default ACL its folder hands to new
// files: none where it had none (as a file moved into a shared folder has), its own where it
// had one. A new file takes the folder's default, as any new file there does.
TEST_P(SafeFileWrite, TheAclIsTheFilesOwnWhateverTheFolderHandsToNewFiles)
{
    const QString folder = m_dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    // What "setfacl -d -m u:4711:rw" makes of a folder of mode 0700.
    const QByteArray folderDefault = AclBytes({{AclUserObj, 7}, {AclUser, 6, 4711}, {AclGroupObj, 0}, {AclMask, 6}, {AclOther, 0}});
    if (!SetAttribute(folder, "system.posix_acl_default", folderDefault))
        GTEST_SKIP() << "the file system refuses ACLs: " << std::strerror(errno);

    const struct {
        const char* name;
        QByteArray acl; // empty for none
        mode_t mode;
    } rows[] = {
        {"no ACL of its own", {}, 0640},
        {"an ACL of its own", AccessAcl(), 0640},
        {"an ACL with a named group",
         AclBytes({{AclUserObj, 6}, {AclUser, 6, 4712}, {AclGroupObj, 4}, {AclGroup, 4, 4242}, {AclMask, 6}, {AclOther, 4}}),
         0664},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QStringLiteral("/x.ico");
        ASSERT_TRUE(WriteBytes(path, "old"));
        const QByteArray name = QFile::encodeName(path);
        ASSERT_NE(Attribute(path, "system.posix_acl_access"), QByteArray("(none)")) << "the folder's default was taken";
        ASSERT_EQ(::removexattr(name.constData(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chmod(name.constData(), row.mode), 0);
        if (!row.acl.isEmpty()) {
            ASSERT_TRUE(SetAttribute(path, "system.posix_acl_access", row.acl));
        }
        ASSERT_EQ(Stat(path).st_mode & 07777, row.mode);

        Write(path, "new");
        EXPECT_EQ(ReadBytes(path), QByteArray("new"));
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), row.acl.isEmpty() ? QByteArray("(none)") : row.acl);
        EXPECT_EQ(Stat(path).st_mode & 07777, row.mode);
        EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("x.ico")});
        ASSERT_TRUE(QFile::remove(path));
    }

    const QString fresh = folder + QStringLiteral("/new.ico");
    Write(fresh, "new");
    EXPECT_TRUE(Attribute(fresh, "system.posix_acl_access").contains(AclBytes({{AclUser, 6, 4711}}).mid(4)));
}

// A user who saves a file that a new file of theirs could not stand in for (another user's
// file in a folder they may write, or their own file of a group they are not in) writes it in
// place: it keeps its owner, its group and its mode, and does not become theirs.
TEST_P(SafeFileWrite, AFileWhoseOwnerOrGroupCannotBeGivenIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs files of other users and groups: run as root";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString folder = m_dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("theirs")));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } rows[] = {
        {"another user's file", 1, 1, 0666},
        {"one's own file of a group one is not in", kNobody, 4242, 0664},
    };
    const auto write = GetParam().write;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QStringLiteral("/shared.ico");
        ASSERT_TRUE(WriteBytes(path, "the old content, longer than the new"));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.mode), 0);
        const ino_t inode = Stat(path).st_ino;

        const QStringList told = Unprivileged([&] { return QStringList{Outcome([&] { write(path, "new"); })}; });
        EXPECT_EQ(told, QStringList{QStringLiteral("written")});
        EXPECT_EQ(ReadBytes(path), QByteArray("new"));
        const struct stat st = Stat(path);
        EXPECT_EQ(st.st_uid, row.owner);
        EXPECT_EQ(st.st_gid, row.group);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("shared.ico")}) << "no backup left";
        ASSERT_TRUE(QFile::remove(path));
    }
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
    ASSERT_TRUE(HardLink(linked, m_dir.filePath(QStringLiteral("other.ico"))));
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
    // The further names that saves take while earlier backups lie there.
    EXPECT_EQ(glimt::BackupFileName("a.ico", 255, 1), QByteArray("a.ico.glimt-backup-2"));
    EXPECT_EQ(glimt::BackupFileName("a.ico", 255, glimt::BackupNames - 1), QByteArray("a.ico.glimt-backup-10"));

    // Long names that differ only at their end keep their backups apart, and so do the further
    // names of one file; a name of two-byte letters is cut between letters.
    const QByteArray e = QString(QChar(0xE9)).toUtf8();
    const QByteArray longNames[] = {QByteArray(250, 'n') + "1.ico", QByteArray(250, 'n') + "2.ico", e.repeated(125), fits};
    QList<QByteArray> backups;
    for (const QByteArray& name : longNames) {
        for (const int index : {0, 1, glimt::BackupNames - 1}) {
            const QByteArray backup = glimt::BackupFileName(name, 255, index);
            SCOPED_TRACE(backup.toStdString());
            EXPECT_LE(backup.size(), 255);
            EXPECT_TRUE(backup.endsWith(index == 0 ? QByteArray(".glimt-backup") : ".glimt-backup-" + QByteArray::number(index + 1)));
            EXPECT_TRUE(backup.startsWith(name.left(200)));
            EXPECT_EQ(QString::fromUtf8(backup).toUtf8(), backup) << "valid UTF-8";
            EXPECT_FALSE(backups.contains(backup));
            backups << backup;
        }
    }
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

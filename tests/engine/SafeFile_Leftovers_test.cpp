// What saves cut short leave beside a file, and what later saves and opens do with it: the
// temporaries go, the backups that hold what the file lost stay and are reported.
#include "engine/SafeFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SafeFileHelpers.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimt::test;
using glimt::WriteStep;

namespace {

QStringList Temporaries(const QString& folder)
{
    return Entries(folder).filter(QRegularExpression(QStringLiteral("^\\.glimt-[a-z0-9]{8}\\.tmp$")));
}

// Saves killed while their new content had a temporary name leave it behind; the next save
// in the folder, of any file, removes it. What only looks like such a temporary (another
// name, a folder, a link, a file with a second name) is not the program's and stays.
TEST(SafeFileLeftovers, ASaveRemovesWhatKilledSavesLeftInItsFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString a = dir.filePath(QStringLiteral("a.ico"));
    ASSERT_TRUE(WriteBytes(a, "old"));
    const QByteArray big(64 * 1024, 'n');
    const struct {
        void (*write)(const QString&, const QByteArray&);
        WriteStep step;
    } kills[] = {
        {&glimt::WriteFileThroughNamedTemporary, WriteStep::ContentWritten},
        {&glimt::WriteFileThroughNamedTemporary, WriteStep::ContentWritten},
        {&glimt::WriteFileThroughNamedTemporary, WriteStep::ContentWritten},
        {&glimt::WriteFileAtomically, WriteStep::Linked},
    };
    // Each killed save has first removed what the one before it left.
    for (const auto& kill : kills) {
        ASSERT_EQ(InChild([&] {
                      const WriteSteps steps{{kill.step, WriteSteps::Crash}};
                      kill.write(a, big);
                      return 1;
                  }),
                  0);
        const QStringList now = Temporaries(folder);
        ASSERT_EQ(now.size(), 1);
        EXPECT_EQ(ReadBytes(dir.filePath(now[0])), big);
    }
    for (const QString& name : {QStringLiteral(".glimt-0123abcd.tmp"), QStringLiteral(".glimt-zzzzzzzz.tmp")})
        ASSERT_TRUE(WriteBytes(dir.filePath(name), "left by a save killed long ago"));
    ASSERT_EQ(Temporaries(folder).size(), 3);

    const QStringList others = {QStringLiteral(".glimt-abcdefgh"), QStringLiteral("x.glimt-abcdefgh.tmp"),
                                QStringLiteral(".glimt-aaaaaaaa.tmp"), QStringLiteral(".glimt-bbbbbbbb.tmp"),
                                QStringLiteral(".glimt-cccccccc.tmp"), QStringLiteral("second.name")};
    ASSERT_TRUE(WriteBytes(dir.filePath(others[0]), "a file of the user's"));
    ASSERT_TRUE(WriteBytes(dir.filePath(others[1]), "a file of the user's"));
    ASSERT_TRUE(QDir(folder).mkdir(others[2]));
    ASSERT_TRUE(QFile::link(QStringLiteral("a.ico"), dir.filePath(others[3])));
    ASSERT_TRUE(WriteBytes(dir.filePath(others[4]), "two names"));
    ASSERT_TRUE(HardLink(dir.filePath(others[4]), dir.filePath(others[5])));

    glimt::WriteFileAtomically(dir.filePath(QStringLiteral("c.ico")), "another file");
    QStringList expected = others + QStringList{QStringLiteral("a.ico"), QStringLiteral("c.ico")};
    expected.sort();
    EXPECT_EQ(Entries(folder), expected);
    EXPECT_EQ(ReadBytes(a), QByteArray("old"));
    EXPECT_EQ(ReadBytes(dir.filePath(others[0])), QByteArray("a file of the user's"));
}

// A save in progress holds its temporary and its backup: a save of another file beside it
// leaves them alone, an open does not report the backup, and the held save finishes.
TEST(SafeFileLeftovers, WhatARunningSaveHoldsStays)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString a = dir.filePath(QStringLiteral("a.ico"));
    const QString b = dir.filePath(QStringLiteral("b.ico"));
    const QString c = dir.filePath(QStringLiteral("c.ico"));
    ASSERT_TRUE(WriteBytes(a, "old content of a"));
    ASSERT_TRUE(WriteBytes(b, "old content of b"));
    ASSERT_TRUE(HardLink(b, dir.filePath(QStringLiteral("b2.ico"))));

    HeldWrite temporary(WriteStep::ContentWritten, [&] { glimt::WriteFileThroughNamedTemporary(a, "new a"); });
    ASSERT_TRUE(temporary.Held());
    HeldWrite inPlace(WriteStep::Overwritten, [&] { glimt::WriteFileAtomically(b, "new b"); });
    ASSERT_TRUE(inPlace.Held());
    const QStringList held = Entries(folder);
    ASSERT_EQ(Temporaries(folder).size(), 1);
    ASSERT_TRUE(held.contains(QStringLiteral("b.ico.glimt-backup")));

    for (const auto write : {&glimt::WriteFileAtomically, &glimt::WriteFileThroughNamedTemporary})
        write(c, "c");
    EXPECT_EQ(Entries(folder), QStringList(held) << QStringLiteral("c.ico"));
    EXPECT_TRUE(glimt::UnfinishedSaveBackups(b).isEmpty()) << "a save in progress, not one that did not finish";

    EXPECT_TRUE(temporary.Finish());
    EXPECT_TRUE(inPlace.Finish());
    EXPECT_EQ(ReadBytes(a), QByteArray("new a"));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("b2.ico"))), QByteArray("new b"));
    EXPECT_EQ(Entries(folder), QStringList({"a.ico", "b.ico", "b2.ico", "c.ico"}));
}

// A save of a file whose earlier save did not finish keeps that save's backup, which holds
// what the file may have lost, and makes its own under the next name; killed in turn, it
// leaves both, and both are reported. A backup equal to the file is not reported, and a save
// removes it.
TEST(SafeFileLeftovers, ABackupThatDiffersFromTheFileIsNeverReplacedOrRemoved)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ico"));
    const QString backup = dir.filePath(QStringLiteral("a.ico.glimt-backup"));
    const QString second = dir.filePath(QStringLiteral("a.ico.glimt-backup-2"));
    const QByteArray old = "the first content, the longest of all";
    ASSERT_TRUE(WriteBytes(a, old));
    ASSERT_TRUE(HardLink(a, dir.filePath(QStringLiteral("b.ico"))));
    const auto killedSave = [&](const QByteArray& bytes) {
        return InChild([&] {
            const WriteSteps steps{{WriteStep::Overwritten, WriteSteps::Crash}};
            glimt::WriteFileAtomically(a, bytes);
            return 1;
        });
    };

    ASSERT_EQ(killedSave("second"), 0);
    const QByteArray torn = ReadBytes(a);
    EXPECT_EQ(torn, "second" + old.mid(6));
    ASSERT_EQ(killedSave("third"), 0);
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_EQ(ReadBytes(second), torn);
    EXPECT_EQ(glimt::UnfinishedSaveBackups(a), QStringList({backup, second}));

    glimt::WriteFileAtomically(a, "fourth");
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("b.ico"))), QByteArray("fourth"));
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_EQ(ReadBytes(second), torn);
    EXPECT_EQ(Entries(dir.path()), QStringList({"a.ico", "a.ico.glimt-backup", "a.ico.glimt-backup-2", "b.ico"}));

    // The user removes them; a backup that holds what the file holds (a save killed before it
    // touched the file) says nothing, and goes with the next save, on either road.
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QFile::remove(second));
    const QString single = dir.filePath(QStringLiteral("single.ico"));
    ASSERT_TRUE(WriteBytes(single, "single"));
    for (const QString& file : {a, single}) {
        SCOPED_TRACE(file.toStdString());
        const QString equal = file + QStringLiteral(".glimt-backup");
        ASSERT_TRUE(WriteBytes(equal, ReadBytes(file)));
        EXPECT_TRUE(glimt::UnfinishedSaveBackups(file).isEmpty());
        glimt::WriteFileAtomically(file, "saved");
        EXPECT_FALSE(QFile::exists(equal));
    }
    EXPECT_EQ(Entries(dir.path()), QStringList({"a.ico", "b.ico", "single.ico"}));
}

} // namespace

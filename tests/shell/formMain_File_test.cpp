// Opening and saving a file beside which an earlier save, killed midway, left its backup.
#include "engine/FileNames.h"
#include "engine/MyIcoIO.h"
#include "engine/SafeFile.h"
#include "tests/shell/CommandFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SafeFileHelpers.h"
#include "tests/support/WriteLimit.h"

#include <QTemporaryDir>

using glimt::TAnswer;
using glimt::WriteStep;
using Kind = glimt::test::FakeDialogs::Kind;
using namespace glimt::test;

namespace {

QByteArray IconBytes(int width, int height, std::uint8_t red)
{
    TmyIcon icon;
    TmyImagePal& image = icon.AddImage(height, width, 32);
    image.Fill(TmyPixel::CreateRGBA(red, 20, 30, 255));
    return TmyIcoIO(false).SaveToBytes(icon, false);
}

QString AskedOnOpen(const QString& backup)
{
    return QStringLiteral("An earlier save of this file did not finish, so the file may be damaged. Its content from "
                          "before that save is kept in %1. Open that copy?")
        .arg(backup);
}

QString ToldOnSave(const QString& backup)
{
    return QStringLiteral("The file is saved. An earlier save of it did not finish: its content from before that save "
                          "is still kept in %1, until you remove that file.")
        .arg(backup);
}

using UnfinishedSave = CommandTest;

// A save of a file with a second name, killed at each step of its overwrite: where the file
// may be torn, opening it asks whether to open the backup too, Yes opens it in a window of its
// own, and a save of the file says where the backup still lies and leaves it as it was. A
// backup equal to the file (killed before the file was touched) is not mentioned, and the
// save removes it.
TEST_F(UnfinishedSave, OpeningOffersTheBackupAndSavingSaysWhereItStays)
{
    const QByteArray old = IconBytes(32, 32, 200);
    const QByteArray fresh = IconBytes(16, 16, 10);
    const struct {
        const char* name;
        WriteStep step;
        bool told;
    } rows[] = {
        {"killed with the backup written", WriteStep::BackupWritten, false},
        {"killed halfway through the overwrite", WriteStep::Overwritten, true},
        {"killed with the overwrite on the disk", WriteStep::OverwriteSynced, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString a = glimt::AbsoluteFileName(dir.filePath(QStringLiteral("a.ico")));
        const QString backup = a + QStringLiteral(".glimt-backup");
        ASSERT_TRUE(WriteBytes(a, old));
        ASSERT_TRUE(HardLink(a, dir.filePath(QStringLiteral("b.ico"))));
        ASSERT_EQ(InChild([&] {
                      const WriteSteps steps{{row.step, WriteSteps::Crash}};
                      glimt::WriteFileAtomically(a, fresh);
                      return 1;
                  }),
                  0);
        ASSERT_TRUE(QFile::exists(backup));

        m_dialogs.Log.clear();
        m_dialogs.Answers = {TAnswer::Yes};
        EXPECT_TRUE(m_main->OpenDocumentFile(a));
        if (row.told) {
            EXPECT_EQ(m_dialogs.Texts(Kind::YesNo), QStringList{AskedOnOpen(backup)});
            ASSERT_EQ(m_main->DeskCount(), 2);
            EXPECT_EQ(m_main->Desk(2)->FilePath(), backup);
            EXPECT_EQ(m_main->Desk(2)->Icon->Image(0).Width(), 32) << "the old content";
        } else {
            EXPECT_EQ(m_dialogs.BoxCount(), 0);
            EXPECT_EQ(m_main->DeskCount(), 1);
            m_dialogs.Answers.clear();
        }

        // Saving the file itself.
        TfrmDesk* desk = m_main->Desk(1);
        ASSERT_EQ(desk->FilePath(), a);
        desk->ActivateDocument();
        ASSERT_EQ(m_main->ActiveDesk(), desk);
        desk->Saved = false;
        m_dialogs.Log.clear();
        Trigger("actnSave");
        EXPECT_TRUE(desk->Saved);
        EXPECT_EQ(m_dialogs.Texts(Kind::Warning), row.told ? QStringList{ToldOnSave(backup)} : QStringList{});
        EXPECT_EQ(m_dialogs.Count(Kind::Error), 0);
        EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("b.ico"))), ReadBytes(a));
        QStringList left{QStringLiteral("a.ico"), QStringLiteral("b.ico")};
        if (row.told) {
            EXPECT_EQ(ReadBytes(backup), old);
            left.insert(1, QStringLiteral("a.ico.glimt-backup"));
        }
        EXPECT_EQ(Entries(dir.path()), left);

        for (int slot = 1; slot <= m_main->DeskCount(); ++slot)
            m_main->Desk(slot)->Saved = true;
        Trigger("actCloseAll");
        ASSERT_EQ(m_main->DeskCount(), 0);
        EXPECT_EQ(m_dialogs.Unexpected, 0);
    }
}

// A file torn so badly that it cannot be read still tells of its backup; No leaves it alone.
TEST_F(UnfinishedSave, AnUnreadableFileStillTellsOfItsBackup)
{
    QTemporaryDir dir;
    const QString a = glimt::AbsoluteFileName(dir.filePath(QStringLiteral("a.ico")));
    const QString backup = a + QStringLiteral(".glimt-backup");
    ASSERT_TRUE(WriteBytes(a, IconBytes(16, 16, 1).left(10)));
    ASSERT_TRUE(WriteBytes(backup, IconBytes(16, 16, 2)));

    m_dialogs.Answers = {TAnswer::No};
    EXPECT_FALSE(m_main->OpenDocumentFile(a));
    EXPECT_EQ(m_dialogs.Texts(Kind::YesNo), QStringList{AskedOnOpen(backup)});
    EXPECT_EQ(m_main->DeskCount(), 0);
    EXPECT_EQ(Entries(dir.path()), QStringList({"a.ico", "a.ico.glimt-backup"}));
    EXPECT_EQ(m_dialogs.Unexpected, 0);
}

} // namespace

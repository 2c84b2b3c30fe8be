/*
 * Exercises the options dialog: the checker sample drawing, the grid colour presets, loading the
 * global settings into the controls and writing them back on OK, which changes ask for a full
 * document redraw, and the desktop association files, including how failed or unconfirmed writes
 * are reported. Each fixture test gets a fresh dialog whose desktop data and config folders point
 * into a temporary folder. It also gets default global settings and a record of every ApplyLook
 * flag. Tests call FormShow before touching controls, because it loads the settings into them.
 * Combo changes are simulated by setting the index and then calling the dialog's change handler
 * directly.
 */
#include "shell/formOptions.h"

#include "engine/Settings.h"
#include "shell/registryeditor.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WriteLimit.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// Unpacks a TColor whose red is in the low byte, then green, then blue; for example, 0x1E140A
// gives (10, 20, 30).
QColor Rgb(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of Rgb: Color(10, 20, 30) = 10 | 20<<8 | 30<<16 = 0x1E140A.
TColor Color(int r, int g, int b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// The dialog with the desktop's folders in a temporary folder and a record of the look
// refreshes it asks for.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The application object must exist before any widget is built. The XDG folders are set before
    // the dialog is constructed, so association reads and writes land in the temporary folder. The
    // settings are reset so values from an earlier test cannot leak in.
    void SetUp() override
    {
        glimt::test::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).absoluteFilePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).absoluteFilePath(QStringLiteral("config")).toLocal8Bit());
        Options() = TOptions();
        m_dlg = std::make_unique<TfrmOptions>();
        m_dlg->ProgramPath = QStringLiteral("/opt/glimt/glimt");
        // Each OK that applies the look appends its redraw flag, so tests can check both the
        // number of calls and whether a full redraw was asked for.
        m_dlg->ApplyLook = [this](bool redrawAll) { m_applied.push_back(redrawAll); };
    }
    void TearDown() override
    {
        // The dialog is destroyed while the temporary folders are still the configured ones; only
        // then are the previous environment and default settings restored.
        m_dlg.reset();
        qputenv("XDG_DATA_HOME", m_data);
        qputenv("XDG_CONFIG_HOME", m_config);
        Options() = TOptions();
    }
    // The handler may move the index away from the requested row, so callers read currentIndex
    // afterwards rather than assuming `row`.
    void ChooseGridRow(int row)
    {
        m_dlg->cmbGrid->setCurrentIndex(row);
        m_dlg->cmbGridChange();
    }

    // Captured when the fixture is constructed, before SetUp overwrites the variables, so TearDown
    // can put the previous values back.
    QByteArray m_data = qgetenv("XDG_DATA_HOME");
    QByteArray m_config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir m_dir;
    std::unique_ptr<TfrmOptions> m_dlg;
    std::vector<bool> m_applied;
};

} // namespace

// A cell takes c2 when (x/cell + y/cell) is even. With cell 16, pixel (47, 47) gives 2+2=4, which
// is even, so it is c2. With cell 8 it gives 5+5=10, also c2.
TEST(DrawCheckerSample, TheTopLeftCellTakesTheSecondColour)
{
    QImage picture(48, 48, QImage::Format_RGB32);
    const TColor c1 = Color(255, 255, 255);
    const TColor c2 = Color(10, 20, 30);
    for (int cell : {4, 8, 16}) {
        SCOPED_TRACE(cell);
        glimt::DrawCheckerSample(picture, cell, c1, c2);
        EXPECT_EQ(picture.pixelColor(0, 0), Rgb(c2));
        EXPECT_EQ(picture.pixelColor(cell - 1, cell - 1), Rgb(c2));
        EXPECT_EQ(picture.pixelColor(cell, 0), Rgb(c1));
        EXPECT_EQ(picture.pixelColor(0, cell), Rgb(c1));
        EXPECT_EQ(picture.pixelColor(cell, cell), Rgb(c2));
        // Uses the same parity rule, checked at the far corner for each cell size.
        EXPECT_EQ(picture.pixelColor(47, 47), Rgb((47 / cell + 47 / cell) % 2 == 0 ? c2 : c1));
    }
}

// When the chosen row differs from the selected row, the chosen row is blank and the selection
// moves on to the next row: 6 becomes 7 and 1 becomes 2. A preset fills both colour boxes,
// disables them, and repaints the sample with colour2 in its top-left cell.
TEST_F(OptionsDialogTest, GridPresetsSetTheCustomColoursAndSkipTheBlankRows)
{
    m_dlg->FormShow();
    struct Row {
        int chosen, selected;
        TColor color2, color1;
    } rows[] = {
        {6, 7, Color(255, 206, 206), Color(255, 255, 255)},
        {1, 2, Color(239, 239, 239), Color(255, 255, 255)},
        {5, 5, Color(33, 33, 33), Color(82, 82, 82)},
        {11, 11, Color(231, 206, 255), Color(255, 255, 255)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chosen);
        ChooseGridRow(r.chosen);
        EXPECT_EQ(m_dlg->cmbGrid->currentIndex(), r.selected);
        EXPECT_EQ(m_dlg->cbColor2->Selected(), r.color2);
        EXPECT_EQ(m_dlg->cbColor1->Selected(), r.color1);
        EXPECT_FALSE(m_dlg->cbColor1->isEnabled());
        EXPECT_EQ(m_dlg->SamplePicture.pixelColor(0, 0), Rgb(r.color2));
    }
    // "Custom" enables the colour boxes and leaves their colours.
    ChooseGridRow(0);
    EXPECT_TRUE(m_dlg->cbColor1->isEnabled());
    EXPECT_TRUE(m_dlg->cbColor2->isEnabled());
    EXPECT_EQ(m_dlg->cbColor2->Selected(), Color(231, 206, 255));
}

// From these assertions, BKSize 8 maps to size row 1 and row 2 maps to 16. PaletteAction 2 maps to
// rbPalPrompt, ClipboardAction 0 to rbResize, rbNotChange to PaletteAction 1, and rbCrop to
// ClipboardAction 1.
TEST_F(OptionsDialogTest, ShowsTheSettingsAndOkWritesThemBack)
{
    TOptions& o = Options();
    o.BKSize = 8;
    o.SelectedIndex = 0;
    o.Color1 = Color(1, 2, 3);
    o.Color2 = Color(4, 5, 6);
    o.GridStyle = 1;
    o.GridColor = Color(0, 0, 128);
    o.PrevColor = Color(9, 9, 9);
    o.PaletteAction = 2;
    o.ClipboardAction = 0;
    o.SmoothEdges = true;
    o.Compress = false;
    m_dlg->FormShow();
    EXPECT_EQ(m_dlg->Actions->currentIndex(), 0);
    EXPECT_EQ(m_dlg->cmbSize->currentIndex(), 1);
    EXPECT_EQ(m_dlg->cbColor1->Selected(), Color(1, 2, 3));
    // The stored colour Color(0, 0, 128) is shown by its name in the grid colour box.
    EXPECT_EQ(m_dlg->cbGridColor->currentText(), QStringLiteral("Navy"));
    EXPECT_TRUE(m_dlg->rbPalPrompt->isChecked());
    EXPECT_TRUE(m_dlg->rbResize->isChecked());
    EXPECT_TRUE(m_dlg->cbSmooth->isChecked());
    EXPECT_FALSE(m_dlg->cbCompress->isChecked());
    // With 8-pixel cells, x=8 is the second cell of the top row, so it carries Color1.
    EXPECT_EQ(m_dlg->SamplePicture.pixelColor(8, 0), Rgb(Color(1, 2, 3)));

    m_dlg->cmbSize->setCurrentIndex(2);
    m_dlg->cmbSizeChange();
    m_dlg->rbNotChange->setChecked(true);
    m_dlg->rbCrop->setChecked(true);
    m_dlg->cbCompress->setChecked(true);
    m_dlg->cbSmooth->setChecked(false);
    m_dlg->cbPreviewColor->SetSelected(Color(0, 255, 0));
    m_dlg->btnOK->click();
    EXPECT_EQ(o.BKSize, 16);
    EXPECT_EQ(o.PaletteAction, 1);
    EXPECT_EQ(o.ClipboardAction, 1);
    EXPECT_TRUE(o.Compress);
    EXPECT_FALSE(o.SmoothEdges);
    EXPECT_EQ(o.PrevColor, Color(0, 255, 0));
    EXPECT_EQ(o.GridStyle, 1);
    // Only one ApplyLook call is expected, and it asks for a redraw because the cell size changed.
    EXPECT_EQ(m_applied, std::vector<bool>{true});
}

// Each case restores default settings and reshows the dialog, so it starts from the same state.
// Every OK calls ApplyLook exactly once. The flag is true only when the cell size, grid style,
// grid colour or checker colours actually change. The preview colour alone, or choosing Custom
// without changing the colours, gives false.
TEST_F(OptionsDialogTest, OnlyTheCheckerboardAndGridRedrawTheDocuments)
{
    struct Case {
        const char* name;
        std::function<void(TfrmOptions&)> change;
        bool redraw;
    } cases[] = {
        {"nothing", [](TfrmOptions&) {}, false},
        {"preview colour", [](TfrmOptions& d) { d.cbPreviewColor->SetSelected(0x123456); }, false},
        {"custom row keeping the colours", [](TfrmOptions& d) { d.cmbGrid->setCurrentIndex(0); d.cmbGridChange(); }, false},
        {"cell size", [](TfrmOptions& d) { d.cmbSize->setCurrentIndex(1); d.cmbSizeChange(); }, true},
        {"grid style", [](TfrmOptions& d) { d.cmbStyle->setCurrentIndex(0); }, true},
        {"grid colour", [](TfrmOptions& d) { d.cbGridColor->SetSelected(0x0000FF); }, true},
        {"preset colours", [](TfrmOptions& d) { d.cmbGrid->setCurrentIndex(5); d.cmbGridChange(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options() = TOptions();
        m_applied.clear();
        m_dlg->FormShow();
        c.change(*m_dlg);
        m_dlg->btnOK->click();
        EXPECT_EQ(m_applied, std::vector<bool>{c.redraw});
    }
}

TEST_F(OptionsDialogTest, CancelWritesNothingAndEnterOnAnyControlIsOk)
{
    // Cancel leaves SmoothEdges at its default and never calls ApplyLook. Reshowing the dialog
    // then reloads the unticked value from the settings.
    m_dlg->FormShow();
    m_dlg->cbSmooth->setChecked(true);
    m_dlg->btnCancel->click();
    EXPECT_FALSE(Options().SmoothEdges);
    EXPECT_TRUE(m_applied.empty());

    m_dlg->FormShow();
    EXPECT_FALSE(m_dlg->cbSmooth->isChecked());
    m_dlg->cbSmooth->setChecked(true);
    // Return pressed on a combo box acts like OK: the setting is stored and the look is applied
    // once.
    QTest::keyClick(m_dlg->cmbStyle, Qt::Key_Return);
    EXPECT_TRUE(Options().SmoothEdges);
    EXPECT_EQ(m_applied.size(), 1u);
}

// The association page says what its boxes do on this system; the component names stay, for
// the language files.
TEST_F(OptionsDialogTest, TheAssociationPageSpeaksOfThisDesktop)
{
    EXPECT_EQ(m_dlg->cbAssoc->objectName(), QStringLiteral("cbAssoc"));
    EXPECT_EQ(m_dlg->cbContext->objectName(), QStringLiteral("cbContext"));
    // The label is matched in full, so any change to its wording must be reflected here.
    EXPECT_EQ(m_dlg->cbContext->text(), QStringLiteral("Offer Glimt in the file manager's Open With menu for every file"));
    EXPECT_FALSE(m_dlg->cbContext->text().contains(QStringLiteral("Windows")));
}

// Desktop files that cannot be written (a full disk) are told once, in one box with the
// system's reasons; nothing half written stays, and the settings still apply.
TEST_F(OptionsDialogTest, OkTellsTheWritesThatFailedInOneBox)
{
    // While `install` lives, message boxes go to the fake, which records their kind and text
    // instead of showing them.
    glimt::test::FakeDialogs dialogs;
    glimt::ScopedUserDialogs install(&dialogs);
    const QDir dir(m_dir.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("config")));
    // A user defaults list already exists. After the failed OK it must be byte-for-byte unchanged.
    const QString defaults = dir.absoluteFilePath(QStringLiteral("config/mimeapps.list"));
    const QByteArray list = "[Default Applications]\nimage/png=viewer.desktop\n";
    ASSERT_TRUE(glimt::test::WriteBytes(defaults, list));
    m_dlg->FormShow();
    ASSERT_TRUE(m_dlg->cbAssoc->isEnabled());
    m_dlg->cbAssoc->setChecked(true);
    m_dlg->cbContext->setChecked(true);
    m_dlg->cbSmooth->setChecked(true);
    {
        // The write limit lasts only for this block, so the second OK below writes normally.
        glimt::test::WriteLimit full(16);
        m_dlg->btnOK->click();
    }

    ASSERT_EQ(dialogs.BoxCount(), 1);
    const QString told = dialogs.Texts(glimt::test::FakeDialogs::Kind::Error).value(0);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The file associations could not be changed:\n"))) << told.toStdString();
    // Both desktop files fail, so the system's reason appears twice in one error box, with each
    // file named.
    EXPECT_EQ(told.count(QStringLiteral("File too large")), 2) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("glimt-icon.desktop"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("glimt-open.desktop"))) << told.toStdString();
    EXPECT_EQ(glimt::test::ReadBytes(defaults), list);
    // The applications folder has no entries, so no partly written desktop file remains.
    EXPECT_TRUE(glimt::test::EntryNames(dir.absoluteFilePath(QStringLiteral("data/applications"))).isEmpty());
    // The failed association writes do not stop the other settings from being stored and applied.
    EXPECT_TRUE(Options().SmoothEdges);
    EXPECT_EQ(m_applied.size(), 1u);

    // With room again, nothing fails and nothing is told.
    m_dlg->FormShow();
    m_dlg->cbAssoc->setChecked(true);
    m_dlg->cbContext->setChecked(true);
    m_dlg->btnOK->click();
    // The box count stays at one, so the successful attempt reports nothing.
    EXPECT_EQ(dialogs.BoxCount(), 1);
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_TRUE(glimt::IsContextMenuSet(m_dlg->ProgramPath));
}

// Files written whose folder could not be flushed are written: the changes are made, and a
// warning, not the failure box, tells what the system could not confirm.
TEST_F(OptionsDialogTest, OkMakesChangesWhoseFilesAreNotConfirmedOnTheDiskAndWarns)
{
    glimt::test::FakeDialogs dialogs;
    glimt::ScopedUserDialogs install(&dialogs);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("config")));
    m_dlg->FormShow();
    ASSERT_TRUE(m_dlg->cbAssoc->isEnabled());
    m_dlg->cbAssoc->setChecked(true);
    m_dlg->cbContext->setChecked(true);
    {
        // For this block only, the Replaced write step reports EIO. The files exist, but their
        // folder flush cannot be confirmed.
        const glimt::test::WriteSteps unflushed{{glimt::WriteStep::Replaced, EIO}};
        m_dlg->btnOK->click();
    }
    EXPECT_EQ(dialogs.Count(glimt::test::FakeDialogs::Kind::Error), 0);
    const QStringList warnings = dialogs.Texts(glimt::test::FakeDialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // One warning box names both unconfirmed files, and the changes are still made.
    EXPECT_EQ(warnings.front().count(QStringLiteral("was written, but the system could not confirm")), 2)
        << warnings.front().toStdString();
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_TRUE(glimt::IsContextMenuSet(m_dlg->ProgramPath));
}

TEST_F(OptionsDialogTest, OkSetsTheAssociationAndTheOpenWithEntryAsTicked)
{
    m_dlg->FormShow();
    // The temporary folders start empty, so both boxes load unticked.
    EXPECT_TRUE(m_dlg->cbAssoc->isEnabled());
    EXPECT_FALSE(m_dlg->cbAssoc->isChecked());
    EXPECT_FALSE(m_dlg->cbContext->isChecked());
    m_dlg->cbAssoc->setChecked(true);
    m_dlg->cbContext->setChecked(true);
    m_dlg->btnOK->click();
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_TRUE(glimt::IsContextMenuSet(m_dlg->ProgramPath));

    // The program moved: the entry shows unticked, and OK with the box ticked writes it again.
    m_dlg->ProgramPath = QStringLiteral("/usr/local/bin/glimt");
    // The Open With entry is checked against the program path, so it loads unticked for the new
    // path while the association still loads ticked. Unticking the association and pressing OK
    // removes it.
    m_dlg->FormShow();
    EXPECT_TRUE(m_dlg->cbAssoc->isChecked());
    EXPECT_FALSE(m_dlg->cbContext->isChecked());
    m_dlg->cbContext->setChecked(true);
    m_dlg->cbAssoc->setChecked(false);
    m_dlg->btnOK->click();
    EXPECT_TRUE(glimt::IsContextMenuSet(QStringLiteral("/usr/local/bin/glimt")));
    EXPECT_FALSE(glimt::IsIcoAssociated());
}

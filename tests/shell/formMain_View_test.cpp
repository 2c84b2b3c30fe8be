/*
 * Checks the View menu, the Languages menu, Help and the About box of the main window. ViewTest
 * points the program folder at a temporary directory and swaps OpenUrl for a recorder before the
 * window is shown, so that language and help files are written there with Write and opened URLs
 * can be inspected without launching anything. The tests cover toggles that carry the settings and
 * every open document with them, language switching with its refusal of oversized files, help
 * lookup with an English fallback, and the About box's memory and system texts, two of which go
 * through free functions tested directly.
 */
#include "shell/formMain.h"

#include "editor/formTools.h"
#include "engine/IniFile.h"
#include "engine/language.h"
#include "shell/About.h"
#include "tests/shell/ShownMainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ViewTest : public glimt::test::ShownMainWindow {
protected:
    // The program folder and the URL recorder are set in this hook, so every lookup of Languages
    // and Help below goes to the temporary directory.
    void BeforeShow() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_main->SetProgramFolder(m_dir.path());
        m_main->OpenUrl = [this](const QUrl& url) { m_opened.append(url); };
    }

    // The name is relative to the temporary folder, and its parent folders are created first; the
    // file is closed when f goes out of scope.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QDir(m_dir.path()).mkpath(QFileInfo(name).path());
        QFile f(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QAction* Action(const char* name) const { return m_main->Action(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
};

} // namespace

TEST_F(ViewTest, HidingTheMainToolbarGrowsTheWorkAreaAndTheGluedWindowsFollow)
{
    QAction* toolbar = Action("acttoolbar");
    ASSERT_TRUE(toolbar->isChecked());
    EXPECT_TRUE(m_main->Menu(QStringLiteral("View"))->actions().contains(toolbar));
    const QRect before = Panel();
    // The frame is dragged onto the work area's top edge so that it is glued there, and the test
    // checks that it then follows the edge when the panel moves.
    DragFrameTo(QPoint(300, before.y() + 4));
    ASSERT_EQ(m_frame->y(), before.y());

    toolbar->trigger();
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_TRUE(m_main->findChild<QToolBar*>(QStringLiteral("ActionToolBar1"))->isHidden());
    EXPECT_FALSE(Options().ToolbarVisible);
    const QRect after = Panel();
    EXPECT_LT(after.y(), before.y());
    EXPECT_EQ(m_frame->y(), after.y());
    // Once the toolbar is hidden, the work area's Bottom field equals the new top of the panel.
    EXPECT_EQ(m_main->WorkArea.Bottom, after.y());

    QAction* status = Action("actnStatusbar");
    // Hiding the status bar as well gives the panel more height than it had with the toolbar
    // hidden alone.
    status->trigger();
    EXPECT_TRUE(m_main->statusBar()->isHidden());
    EXPECT_FALSE(Options().StatusbarVisible);
    EXPECT_GT(Panel().height(), after.height());
}

TEST_F(ViewTest, GridSideBarAndLocalToolbarReachEveryDocumentAndTheSettings)
{
    TmyImagePal image(4, 3, 32);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    // The expectations are relative to the grid's starting setting, so the test holds whatever the
    // defaults are.
    const bool grid = Options().GridVisible;
    Action("actnGrid")->trigger();
    EXPECT_EQ(Options().GridVisible, !grid);
    EXPECT_EQ(Action("actnGrid")->isChecked(), !grid);
    EXPECT_EQ(Action("actnGrid")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    // Both open desks take the new grid state, not only the active one.
    for (int slot = 1; slot <= 2; ++slot)
        EXPECT_EQ(m_main->Desk(slot)->GridVisible, !grid) << slot;

    const bool side = Options().SidebarVisible;
    Action("actSideBar")->trigger();
    EXPECT_EQ(Options().SidebarVisible, !side);
    EXPECT_EQ(Action("actSideBar")->isChecked(), !side);

    ASSERT_TRUE(Action("actnWindowToolbar")->isChecked());
    Action("actnWindowToolbar")->trigger();
    EXPECT_FALSE(Options().LocalToolbarVisible);
    // The window toolbar command hides CoolBar1 on every open desk.
    for (int slot = 1; slot <= 2; ++slot)
        EXPECT_TRUE(m_main->Desk(slot)->CoolBar1->isHidden()) << slot;
}

TEST_F(ViewTest, TheLanguageMenuListsTheFilesAndSwitchesEveryWindow)
{
    Write(QStringLiteral("Languages/A.lng"),
          "[frmMain]\nactnOpen.Caption=Open A\n[frmTools]\nbtnPencil.Hint=Pencil A\n"
          "[frmAbout]\nlblMem.Caption=Memory A\n[MSG]\nmsgUntitled=Untitled A\n");
    Write(QStringLiteral("Languages/B.lng"),
          "[frmMain]\nactnOpen.Caption=Open B\n[frmTools]\nbtnPencil.Hint=Pencil B\n"
          "[frmAbout]\nlblMem.Caption=Memory B\n[MSG]\nmsgUntitled=Untitled B\n");
    // A file without the .lng extension is ignored, so only two items are listed; their order is
    // not fixed, which is why the captions are sorted and a and b are found by their text.
    Write(QStringLiteral("Languages/notes.txt"), "not a language");
    Options().Language = QStringLiteral("B");
    m_main->BuildLanguageMenu();

    const QList<QAction*> items = m_main->LanguageActions();
    ASSERT_EQ(items.size(), 2);
    QStringList captions;
    for (QAction* a : items)
        captions.append(a->text());
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(m_main->Menu(QStringLiteral("Languages"))->actions(), items);
    QAction* a = items[0]->text() == QLatin1String("A") ? items[0] : items[1];
    QAction* b = a == items[0] ? items[1] : items[0];
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    // Building the menu loads the ticked language into the main window's actions, the tool
    // buttons' hints (index 7 carries btnPencil's hint) and the About box.
    EXPECT_EQ(Action("actnOpen")->text(), QStringLiteral("Open B"));
    EXPECT_EQ(m_main->Tools()->ToolButtons[7]->toolTip(), QStringLiteral("Pencil B"));
    EXPECT_EQ(m_main->About()->lblMem->text(), QStringLiteral("Memory B"));

    TmyImagePal image(4, 3, 32);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    // The title of an untitled document comes from msgUntitled and is translated again on a
    // switch, keeping its number.
    EXPECT_EQ(m_main->ActiveDesk()->windowTitle(), QStringLiteral("Untitled B - 1"));
    a->trigger();
    EXPECT_EQ(Options().Language, QStringLiteral("A"));
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(Action("actnOpen")->text(), QStringLiteral("Open A"));
    EXPECT_EQ(m_main->ActiveDesk()->windowTitle(), QStringLiteral("Untitled A - 1"));

    // Building the menu again does not double it.
    m_main->BuildLanguageMenu();
    EXPECT_EQ(m_main->LanguageActions().size(), 2);
    Lang().SetFileName(QString()); // later tests see the English defaults again
}

// A language file too large to be read is refused, which is told: chosen from the menu, the
// tick, the texts and the setting stay on the language in use; named by the setting at start,
// the program runs in English and the setting becomes English, so that the next start is
// told nothing. A language without its file is still the user's choice, and stays set.
TEST_F(ViewTest, ALanguageFileTooLargeToBeReadIsRefusedAndTheLanguageInUseStays)
{
    Write(QStringLiteral("Languages/B.lng"), "[frmMain]\nactnOpen.Caption=Open B\n[MSG]\nmsgUntitled=Untitled B\n");
    Write(QStringLiteral("Languages/Big.lng"), "[frmMain]\nactnOpen.Caption=Open Big\n");
    // The file is padded to one byte over IniFile::kMaxFileBytes, the smallest size that must be
    // refused.
    ASSERT_TRUE(QFile::resize(QDir(m_dir.path()).filePath(QStringLiteral("Languages/Big.lng")),
                              glimt::IniFile::kMaxFileBytes + 1));
    // Both lambdas match on the item's data, the language name, rather than on its caption.
    const auto ticked = [this] {
        QStringList names;
        for (QAction* a : m_main->LanguageActions())
            if (a->isChecked())
                names.append(a->data().toString());
        return names;
    };
    const auto item = [this](const QString& name) {
        for (QAction* a : m_main->LanguageActions())
            if (a->data().toString() == name)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    Options().Language = QStringLiteral("B");
    m_main->BuildLanguageMenu();
    ASSERT_EQ(ticked(), QStringList{QStringLiteral("B")});
    TmyImagePal image(4, 3, 32);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));

    // Choosing the oversized file gives exactly one warning, and the tick, the setting, the action
    // texts, the document title and Msg all stay on B.
    item(QStringLiteral("Big"))->trigger();
    EXPECT_EQ(m_dialogs.Count(glimt::test::FakeDialogs::Kind::Warning), 1);
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(Options().Language, QStringLiteral("B"));
    EXPECT_EQ(Action("actnOpen")->text(), QStringLiteral("Open B"));
    EXPECT_EQ(m_main->ActiveDesk()->windowTitle(), QStringLiteral("Untitled B - 1"));
    EXPECT_EQ(glimt::Msg("msgUntitled", "Untitled"), QStringLiteral("Untitled B")) << "messages too";

    struct Row {
        const char* name;
        bool englishFile;
        const char* configured;
        const char* expectedSetting;
        QStringList expectedTicks;
        int warnings;
    };
    // A refused file at start moves the setting to English, which is ticked and loaded only when
    // English.lng exists; a missing file warns nothing and the setting stays as configured, with
    // nothing ticked.
    const Row rows[] = {
        {"refused, with an English file", true, "Big", "English", {QStringLiteral("English")}, 1},
        {"refused, without one", false, "Big", "English", {}, 1},
        {"no file of that name", false, "Klingon", "Klingon", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString english = QDir(m_dir.path()).filePath(QStringLiteral("Languages/English.lng"));
        if (row.englishFile)
            Write(QStringLiteral("Languages/English.lng"), "[frmMain]\nactnOpen.Caption=Open English\n");
        else
            QFile::remove(english);
        Lang().SetFileName(QString()); // as at start-up: no language loaded yet
        m_dialogs.Log.clear();
        Options().Language = QString::fromLatin1(row.configured);
        m_main->BuildLanguageMenu();
        EXPECT_EQ(m_dialogs.Count(glimt::test::FakeDialogs::Kind::Warning), row.warnings);
        EXPECT_EQ(Options().Language, QString::fromLatin1(row.expectedSetting));
        EXPECT_EQ(ticked(), row.expectedTicks);
        // When English.lng exists its path is the loaded file name; otherwise no file is loaded
        // and the name is empty.
        EXPECT_EQ(Lang().FileName(), row.englishFile ? english : QString());
        // The next start is told nothing.
        m_dialogs.Log.clear();
        // Built again from the setting the first build left behind, as at the next start, so no
        // box of any kind may appear.
        m_main->BuildLanguageMenu();
        EXPECT_EQ(m_dialogs.BoxCount(), 0);
    }
    Lang().SetFileName(QString()); // later tests see the English defaults again
}

TEST_F(ViewTest, HelpOpensTheLanguagesHelpFileOrTheEnglishOne)
{
    Options().Language = QStringLiteral("B");
    QAction* help = Action("actHelp");
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    // With no Help/B.chm, the English help path is opened even though that file does not exist
    // either; once B.chm is written, it is chosen instead.
    help->trigger();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(QDir(m_dir.path()).filePath(QStringLiteral("Help/english.chm"))));

    Write(QStringLiteral("Help/B.chm"), "help");
    help->trigger();
    ASSERT_EQ(m_opened.size(), 2);
    EXPECT_EQ(m_opened[1], QUrl::fromLocalFile(QDir(m_dir.path()).filePath(QStringLiteral("Help/B.chm"))));
}

TEST(TfrmAbout, MemoryIsShownInKilobytesGroupedByTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Bytes are shown in whole kilobytes with the locale's grouping: 2<<30 bytes divided by 1024
    // is 2,097,152, and 64<<40 bytes gives 68,719,476,736; 1023 bytes, under one kilobyte, gives "
    // KB" with no digits.
    EXPECT_EQ(glimt::MemorySizeText(std::uint64_t(2) << 30, english), QStringLiteral("2,097,152 KB"));
    EXPECT_EQ(glimt::MemorySizeText(1023, english), QStringLiteral(" KB"));
    EXPECT_EQ(glimt::MemorySizeText(std::uint64_t(64) << 40, english), QStringLiteral("68,719,476,736 KB"));
}

TEST(TfrmAbout, TheSystemLineComesFromOsReleaseAndTheKernel)
{
    struct Row {
        const char* name;
        const char* osRelease;
        const char* expected;
    };
    // PRETTY_NAME is preferred and its double quotes are removed; otherwise NAME and VERSION are
    // joined, with VERSION's single quotes removed; when neither gives a name, as with empty
    // input, only the kernel name and release remain, and any name is followed by them in
    // brackets.
    const Row rows[] = {
        {"pretty name, quoted", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)"},
        {"name and version", "NAME=Alpine\nVERSION='3.19'\n", "Alpine 3.19 (Linux 6.1.0)"},
        {"nothing usable", "garbage\n=\nPRETTY_NAME\n", "Linux 6.1.0"},
        {"empty", "", "Linux 6.1.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(glimt::OsVersionText(QString::fromUtf8(row.osRelease), QStringLiteral("Linux"), QStringLiteral("6.1.0")),
                  QString::fromUtf8(row.expected));
    }
    // Read from the machine running the test, so only non-emptiness is checked.
    EXPECT_FALSE(glimt::RunningOsVersion().isEmpty());
}

TEST_F(ViewTest, TheAboutBoxSetsItsFixedTextsAgainWhenShown)
{
    TfrmAbout* about = m_main->About();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->objectName(), QStringLiteral("frmAbout"));
    // Overwritten as a language file would; FormShow puts the version text back, and FormActivate
    // fills the size, system and memory labels, the memory caption in its English default.
    about->lblVersion->setText(QStringLiteral("from a language file"));
    about->FormShow();
    EXPECT_TRUE(about->lblVersion->text().startsWith(QStringLiteral("Glimt")));
    about->FormActivate();
    EXPECT_TRUE(about->lblSize->text().endsWith(QStringLiteral(" KB")));
    EXPECT_FALSE(about->lblOS->text().isEmpty());
    EXPECT_EQ(about->lblMem->text(), QStringLiteral("Memory Available to Windows:"));
}

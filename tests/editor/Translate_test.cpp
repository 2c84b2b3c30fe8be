/*
 * Tests translating a form from a language file. Each named object reads keys of the form
 * "objectName.Caption", ".Hint" or ".ItemN" from the section named after its form, and a form
 * nested inside switches to its own section. The fixture writes one German file to a temporary
 * directory and points a TLanguage at it before each test. Menu titles come from the [Menu]
 * section under keys built from a depth-first count of the menu lists. Objects marked as holding
 * run-time text are skipped; their children are still translated.
 */
#include "editor/Translate.h"
#include "tests/support/FileBytes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

template <class T>
T* Make(QObject* parent, const char* name)
{
    // qobject_cast yields nullptr for a parent that is not a widget, which would leave the widget
    // top-level. Every call here passes a widget.
    T* w = new T(qobject_cast<QWidget*>(parent));
    // Keys are built from this object name, so lblAfterSub is looked up as "lblAfter".
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A small form with one widget of each translated kind, and some that are never translated.
struct TestForm {
    QWidget form;
    QLabel* lblName;
    QPushButton* btnOK;
    QPushButton* unnamed;
    QCheckBox* chkGrid;
    QComboBox* cmbStyle;
    QGroupBox* grpBox;
    QTabWidget* tabs;
    QWidget* tabGeneral;
    QSlider* trkZoom;
    QAction* actnOpen;
    QAction* actnSave;
    QWidget* frmSub;
    QLabel* lblSub;
    QLabel* lblAfterSub;

    TestForm()
    {
        form.setObjectName("frmTest");
        form.setWindowTitle("Test");
        form.setToolTip("form hint");
        lblName = Make<QLabel>(&form, "lblName");
        lblName->setText("Name");
        btnOK = Make<QPushButton>(&form, "btnOK");
        btnOK->setText("OK");
        btnOK->setToolTip("Accept");
        // An empty object name. The file's ".Caption=never" key checks that such objects are
        // skipped rather than matched to a key with an empty name.
        unnamed = Make<QPushButton>(&form, "");
        unnamed->setText("Unnamed");
        chkGrid = Make<QCheckBox>(&form, "chkGrid");
        chkGrid->setText("Grid");
        cmbStyle = Make<QComboBox>(&form, "cmbStyle");
        cmbStyle->addItems({"Solid", "Dashed", "Dots"});
        cmbStyle->setCurrentIndex(2);
        grpBox = Make<QGroupBox>(&form, "grpBox");
        grpBox->setTitle("Box");
        tabs = Make<QTabWidget>(&form, "tabs");
        // Created without a parent. addTab reparents it into the tab widget, so the form still
        // owns it.
        tabGeneral = new QWidget;
        tabGeneral->setObjectName("tabGeneral");
        tabs->addTab(tabGeneral, "General");
        trkZoom = Make<QSlider>(&form, "trkZoom");
        trkZoom->setToolTip("Zoom");
        // No tool tip is set, so the action's tool tip is derived from its text.
        actnOpen = new QAction("&Open...", &form);
        actnOpen->setObjectName("actnOpen");
        actnSave = new QAction("&Save", &form);
        actnSave->setObjectName("actnSave");
        actnSave->setToolTip("Save the icon");
        // A nested form. lblSub reads the [frmSub] section, and lblAfter, created after it under
        // the outer form, reads that section too.
        frmSub = Make<QWidget>(&form, "frmSub");
        frmSub->setWindowTitle("Sub");
        lblSub = Make<QLabel>(frmSub, "lblSub");
        lblSub->setText("Sub label");
        lblAfterSub = Make<QLabel>(&form, "lblAfter");
        lblAfterSub->setText("After");
    }
};

// Each line with "never" must not be applied. "lblSub.Caption=wrong section" sits in [frmTest] to
// show that a nested form's children do not read the outer section.
const QByteArray kGerman =
    "[frmTest]\n"
    "frmTest.Caption=Probe\n"
    "frmTest.Hint=Formhinweis\n"
    "lblName.Caption=Name:\n"
    "btnOK.Caption=Gut\n"
    "btnOK.Hint=Annehmen\n"
    ".Caption=never\n"
    "chkGrid.Caption=\n"
    "cmbStyle.Item0=Voll\n"
    "cmbStyle.Item2=Punkte\n"
    "grpBox.Caption=Kasten\n"
    "tabGeneral.Caption=Allgemein\n"
    "trkZoom.Hint=Vergroesserung\n"
    "actnOpen.Caption=&Oeffnen...\n"
    "actnOpen.Hint=never, the action has no tool tip of its own\n"
    "actnSave.Hint=Speichern\n"
    "lblSub.Caption=wrong section\n"
    "[frmSub]\n"
    "frmSub.Caption=Unterfenster\n"
    "lblSub.Caption=Unterbeschriftung\n"
    "lblAfter.Caption=Danach\n"
    "[frmCanvas]\n"
    "frmTest.Caption=never, the form's own title stays\n"
    "btnOK.Caption=Leinwand\n"
    "[Menu]\n"
    "1-0.Menu=&Datei\n"
    "2-0.Menu=&Zuletzt\n"
    "3-1.Menu=&Bearbeiten\n"
    "4-0.Menu=never, item 0 of list 4 has no sub-menu\n"
    "4-2.Menu=Werkzeugleiste\n";

class Translate : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.filePath("Deutsch.lng");
        ASSERT_TRUE(glimt::test::WriteBytes(path, kGerman));
        // Every test starts from this file; a test may point lang at another file afterwards.
        lang.SetFileName(path);
    }
    // Declared before lang, so lang is destroyed first and the directory is removed after it.
    QTemporaryDir dir;
    TLanguage lang;
};

} // namespace

TEST_F(Translate, WholeFormByObjectName)
{
    TestForm t;
    glimt::TranslateForm(&t.form, lang);
    EXPECT_EQ(t.form.windowTitle(), "Probe");
    EXPECT_EQ(t.form.toolTip(), "Formhinweis");
    EXPECT_EQ(t.lblName->text(), "Name:");
    EXPECT_EQ(t.btnOK->text(), "Gut");
    EXPECT_EQ(t.btnOK->toolTip(), "Annehmen");
    EXPECT_EQ(t.unnamed->text(), "Unnamed") << "objects without a name are never translated";
    // "chkGrid.Caption=" exists with an empty value, which differs from a missing key.
    EXPECT_EQ(t.chkGrid->text(), "") << "an empty value blanks the caption";
    EXPECT_EQ(t.cmbStyle->itemText(0), "Voll");
    EXPECT_EQ(t.cmbStyle->itemText(1), "Dashed") << "a missing key keeps the text";
    EXPECT_EQ(t.cmbStyle->itemText(2), "Punkte");
    // Replacing item texts leaves the selection on item 2.
    EXPECT_EQ(t.cmbStyle->currentIndex(), 2);
    EXPECT_EQ(t.grpBox->title(), "Kasten");
    EXPECT_EQ(t.tabs->tabText(0), "Allgemein");
    EXPECT_EQ(t.trkZoom->toolTip(), "Vergroesserung");
    EXPECT_EQ(t.actnOpen->text(), "&Oeffnen...");
    // "actnOpen.Hint" is ignored because the action had no tool tip of its own.
    EXPECT_EQ(t.actnOpen->toolTip(), QAction("&Oeffnen...").toolTip()) << "the tool tip follows the text";
    EXPECT_EQ(t.actnSave->toolTip(), "Speichern");
    // There is no "actnSave.Caption" key, so only the hint changes.
    EXPECT_EQ(t.actnSave->text(), "&Save");
    // A form below the form reads its own section, and so do the siblings met after it.
    EXPECT_EQ(t.frmSub->windowTitle(), "Unterfenster");
    EXPECT_EQ(t.lblSub->text(), "Unterbeschriftung");
    EXPECT_EQ(t.lblAfterSub->text(), "Danach");
}

TEST_F(Translate, FormUnderAGivenSectionKeepsItsTitle)
{
    TestForm t;
    // The section is given explicitly, so "frmCanvas" applies to all the objects. Its
    // "frmTest.Caption" key still does not retitle the form.
    glimt::TranslateForm(QStringLiteral("frmCanvas"), &t.form, lang);
    EXPECT_EQ(t.form.windowTitle(), "Test");
    EXPECT_EQ(t.btnOK->text(), "Leinwand");
    EXPECT_EQ(t.lblName->text(), "Name") << "not in frmCanvas";
}

TEST_F(Translate, WithoutLanguageFileNothingChanges)
{
    TestForm t;
    // No file name was ever set, so every lookup finds nothing.
    TLanguage none;
    glimt::TranslateForm(&t.form, none);
    EXPECT_EQ(t.form.windowTitle(), "Test");
    EXPECT_EQ(t.btnOK->text(), "OK");
    EXPECT_EQ(t.cmbStyle->itemText(2), "Dots");
}

// Two top items with sub-menus, the first holding an item with a sub-menu of its own, then a
// tool bar-like list: the lists are numbered 1 (top), 2 (File), 3 (Recent), 4 (Edit), 5 (Tools),
// 6 (the second bar), 7 (its drop-down).
TEST_F(Translate, MenuListsAreNumberedDepthFirst)
{
    QWidget form;
    form.setObjectName("frmMain");
    auto* bar = new QMenuBar(&form);
    QMenu* file = bar->addMenu("&File");
    QMenu* recent = file->addMenu("&Recent");
    recent->addAction("one");
    QMenu* edit = bar->addMenu("&Edit");
    edit->addAction("Undo");
    edit->addSeparator();
    QMenu* tools = edit->addMenu("Tools");
    auto* toolbar = new QWidget(&form);
    toolbar->addAction(new QAction("plain", toolbar));
    QMenu* dropDown = new QMenu("Drop", toolbar);
    toolbar->addAction(dropDown->menuAction());

    auto* manager = new glimt::TActionManager(&form);
    manager->setObjectName("ActionManager1");
    manager->AddActionBar(bar);
    manager->AddActionBar(toolbar);
    // Both registered bars are numbered in the order they were added: the menu bar's lists 1 to 5,
    // then the plain widget's lists 6 and 7. The keys match a first number equal to how many lists
    // were numbered when the item is met. File is met with 1 (1-0), Recent with 2 (2-0), Edit
    // after the lists of File and Recent with 3 (3-1), and Tools after Edit's list with 4 (4-2).
    glimt::TranslateForm(&form, lang);

    EXPECT_EQ(file->title(), "&Datei");
    EXPECT_EQ(recent->title(), "&Zuletzt");
    EXPECT_EQ(edit->title(), "&Bearbeiten");
    EXPECT_EQ(tools->title(), "Werkzeugleiste") << "separators count as items: Tools is item 2 of list 4";
    // The drop-down is met with 6 lists numbered, so its key would be 6-1, which the file lacks.
    EXPECT_EQ(dropDown->title(), "Drop") << "3-1 and 6-1 differ: the second bar's drop-down has no key";
    EXPECT_EQ(lang.MenuCounter, 7);

    // The count restarts with every translation.
    glimt::TranslateActionBars({bar}, lang);
    EXPECT_EQ(lang.MenuCounter, 5);
}

// Texts that the program writes at run time are never looked up: a language file that holds
// keys for them (as a file made from a window in use would) does not overwrite them.
TEST_F(Translate, TextsWrittenAtRunTimeAreNeverLookedUp)
{
    TestForm t;
    t.form.setProperty(glimt::kRunTimeText, true);
    t.btnOK->setProperty(glimt::kRunTimeText, true);
    t.actnSave->setProperty(glimt::kRunTimeText, true);
    // Only the combo box's items are marked, so its hint is still looked up.
    t.cmbStyle->setProperty(glimt::kRunTimeItems, true);
    t.cmbStyle->setToolTip("Style");
    const QString path = dir.filePath("Keys.lng");
    // A second [frmTest] section is appended to the same file, and the key in it is expected to be
    // found.
    ASSERT_TRUE(glimt::test::WriteBytes(path, kGerman + "[frmTest]\ncmbStyle.Hint=Stil\n"));
    lang.SetFileName(path);

    QStringList asked;
    // Records every key asked for, so the test can prove that marked texts are never even looked
    // up, not just left unchanged.
    lang.SetLookupObserver([&asked](const QString&, const QString& key, const QString&) { asked.append(key); });
    glimt::TranslateForm(&t.form, lang);
    for (const char* key : {"frmTest.Caption", "frmTest.Hint", "btnOK.Caption", "btnOK.Hint", "actnSave.Hint",
                            "cmbStyle.Item0", "cmbStyle.Item2"})
        EXPECT_FALSE(asked.contains(QLatin1String(key))) << key;
    EXPECT_EQ(t.form.windowTitle(), "Test");
    EXPECT_EQ(t.form.toolTip(), "form hint");
    EXPECT_EQ(t.btnOK->text(), "OK");
    EXPECT_EQ(t.btnOK->toolTip(), "Accept");
    EXPECT_EQ(t.actnSave->toolTip(), "Save the icon");
    EXPECT_EQ(t.cmbStyle->itemText(0), "Solid");
    // The hint comes from the appended section.
    EXPECT_EQ(t.cmbStyle->toolTip(), "Stil") << "the hint of a list of run-time items is designed";
    // What lies below a marked object is translated as usual.
    EXPECT_EQ(t.lblName->text(), "Name:");
    // The form itself is marked, yet its label was both looked up and translated.
    EXPECT_TRUE(asked.contains("lblName.Caption"));
}

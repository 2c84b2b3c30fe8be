// The keyboard in every dialog of the program: a dialog opens with the focus on its first
// control, so that keys typed at once reach it; Tab and Shift+Tab visit only controls the user
// sees and can use, in the order of the layout, OK and Cancel last; a choice is one stop,
// entered on its checked button. Also run at a scale of 2, where the screen (400 x 300) is
// smaller than most dialogs: a control that Tab reaches is scrolled into view.
#include "editor/TextEntry.h"
#include "editor/advancedtrackbar.h"
#include "editor/formBrightness.h"
#include "editor/formChangepal.h"
#include "editor/formColorBalance.h"
#include "editor/formDimension.h"
#include "editor/formFadeout.h"
#include "editor/formFilter.h"
#include "editor/formFrames.h"
#include "editor/formHue.h"
#include "editor/formImageToIco.h"
#include "editor/formNew.h"
#include "editor/formOpacity.h"
#include "editor/formProperties.h"
#include "editor/formRotate.h"
#include "editor/formTools.h"
#include "editor/formimagebig.h"
#include "editor/formshadow.h"
#include "shell/About.h"
#include "shell/formBatch.h"
#include "shell/formExtract.h"
#include "shell/formMain.h"
#include "shell/formOptions.h"
#include "tests/shell/DialogView.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using glimt::test::InView;
using glimt::test::ScrollingViewport;
using glimt::test::WaitFor;

// A widget by its component name; the parts of a control made of parts by the control's name
// and the part ("TrackBar1.bar", "Actions.tabs"); anything else by its class.
QString NameOf(const QWidget* w)
{
    // Focus can be on no widget at all; a placeholder keeps the failure messages printable.
    if (!w)
        return QStringLiteral("(none)");
    const QWidget* parent = w->parentWidget();
    // The tab bar test comes before the name test, so a tab bar is always reported as its parent's
    // name plus ".tabs" (as in "Actions.tabs"), even if it has a name of its own.
    if (qobject_cast<const QTabBar*>(w) && parent)
        return parent->objectName() + QStringLiteral(".tabs");
    if (!w->objectName().isEmpty())
        return w->objectName();
    // Only unnamed children of a TAdvancedTrackBar get here: the slider becomes ".bar" and any
    // other part ".edit", giving names like "TrackBar1.bar".
    if (qobject_cast<const TAdvancedTrackBar*>(parent))
        return parent->objectName() + (qobject_cast<const QSlider*>(w) ? QStringLiteral(".bar") : QStringLiteral(".edit"));
    // An unnamed widget prints as its class in angle brackets, for example "<QLineEdit>". Such a
    // name never matches an entry of a row's cycle, so an unexpected stop fails visibly.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
}

// Whether the user sees `w`: it is shown, and wholly in view, or, when it is larger than the
// scrolling part that holds it, filling that part's view.
::testing::AssertionResult Seen(const QWidget* w)
{
    if (!w->isVisible())
        return ::testing::AssertionFailure() << NameOf(w).toStdString() << " is hidden";
    // InView clips the widget by every parent up to its window, so a control scrolled partly out
    // of its viewport shows less than its size.
    const QRect seen = InView(w);
    const QWidget* viewport = ScrollingViewport(w);
    QSize whole = w->size();
    // A control larger than its viewport only has to fill the view. For example, a 500 x 40
    // control in a 300 x 200 viewport must show 300 x 40.
    if (viewport)
        whole = whole.boundedTo(InView(viewport).size());
    if (seen.width() < whole.width() || seen.height() < whole.height())
        return ::testing::AssertionFailure() << NameOf(w).toStdString() << " shows " << seen.width() << " x "
                                             << seen.height() << " of " << whole.width() << " x " << whole.height();
    return ::testing::AssertionSuccess();
}

// Builds a QStringList from literals, so expected cycles can be written as brace lists and joined
// with +.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

class DialogFocus : public glimt::test::MainWindowFixture {
protected:
    void TearDown() override
    {
        // Every dialog opened by a row is hidden before the fixture's teardown, so none stays
        // shown while the main window is destroyed.
        for (QDialog* d : m_shown)
            d->hide();
        glimt::test::MainWindowFixture::TearDown();
    }

    // Shows `dialog` as the user gets it and waits until it is the active window and has given
    // the focus to one of its controls.
    ::testing::AssertionResult Open(QDialog* dialog)
    {
        // The dialog is recorded before it is shown, so TearDown hides it even when the wait below
        // fails.
        m_shown.push_back(dialog);
        dialog->show();
        dialog->activateWindow();
        // Both conditions must hold together: the dialog is active, and the focus widget belongs
        // to it. Focus left on a control of the main window does not count.
        const bool active = WaitFor([dialog] {
            const QWidget* f = QApplication::focusWidget();
            return dialog->isActiveWindow() && f && f->window() == dialog;
        });
        if (!active)
            return ::testing::AssertionFailure() << "the dialog is not active with a control focused; the focus is on "
                                                 << NameOf(QApplication::focusWidget()).toStdString();
        return ::testing::AssertionSuccess();
    }

    // Hides `dialog`; the main window is active again.
    void Close(QDialog* dialog)
    {
        dialog->hide();
        // Each row starts from the main window being active again, as when the user opens the next
        // dialog from it.
        m_main->activateWindow();
        EXPECT_TRUE(WaitFor([this] { return m_main->isActiveWindow(); }));
    }

    // Presses `key` on the focused control, then lets the scrolling follow.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever holds the focus now, as a typed key would. ServeQueued then
        // runs queued work, such as scrolling the new stop into view, before the caller inspects
        // it.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        glimt::test::ServeQueued();
    }

    // The stops of the whole Tab cycle from the focused control, back to it, each checked to be
    // seen and to take input; `backwards` walks with Shift+Tab.
    QStringList Walk(int steps, bool backwards)
    {
        // The caller passes the cycle's length as steps, so a correct walk ends on the control it
        // started from. That starting control is the last name recorded.
        QStringList visited;
        for (int i = 0; i < steps; ++i) {
            Press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            const QWidget* f = QApplication::focusWidget();
            visited << NameOf(f);
            // When no widget has the focus, the walk stops early. "(none)" is recorded, so the
            // joined list shows where the focus was lost.
            if (!f)
                break;
            EXPECT_TRUE(Seen(f));
            EXPECT_TRUE(f->isEnabled()) << NameOf(f).toStdString();
            // A widget without TabFocus in its policy should never be reached by Tab; if it is,
            // the focus was moved to it by other means.
            EXPECT_TRUE(f->focusPolicy() & Qt::TabFocus) << NameOf(f).toStdString() << " is reached by Tab though no stop of it";
        }
        return visited;
    }

    std::vector<QDialog*> m_shown;
};

// Rotates a cycle so that index first leads. For example, {"rb48", "btnOK", "btnCancel"} with
// first 1 gives {"btnOK", "btnCancel", "rb48"}.
QStringList Rotated(const QStringList& cycle, qsizetype first)
{
    return cycle.mid(first) + cycle.mid(0, first);
}

std::string Joined(const QStringList& names)
{
    return names.join(QStringLiteral(", ")).toStdString();
}

// Takes its argument by value and returns a reversed copy, so the caller's list is left unchanged.
QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

TEST_F(DialogFocus, EveryDialogOpensOnItsFirstControlAndTabsThroughItsLayout)
{
    // The properties row shows the active document, so a document must be open before any dialog
    // is.
    ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(16, 16, 32)));
    TfrmMain* main = m_main.get();
    glimt::test::TempFiles files;
    const QByteArray icon = glimt::test::DibImage(16, 16, 4, 1);
    glimt::test::ExeBuilder builder;
    builder.AddIcon(1, icon).AddGroup(1, glimt::test::GroupResource({glimt::test::EntryFor(icon, 1)}));
    // A PE32 executable with one icon in one group is written to a temporary file. The extract row
    // and the second batch row use its path.
    const QString exe = files.Write(QStringLiteral("tool.exe"), builder.Build(glimt::test::ExeBuilder::Format::Pe32));

    const QStringList trackBar = Names({"TrackBar1.bar", "TrackBar1.edit"});
    const QStringList twoBars = Names({"TrackBar1.bar", "TrackBar1.edit", "TrackBar2.bar", "TrackBar2.edit"});
    const QStringList threeBars = twoBars + Names({"TrackBar3.bar", "TrackBar3.edit"});
    const QStringList okCancel = Names({"btnOK", "btnCancel"});
    QStringList filter;
    // The custom filter's cycle is its 27 weight boxes Edit1 to Edit27, then the sample, reset and
    // test controls, then OK and Cancel.
    for (int i = 1; i <= 27; ++i)
        filter << QStringLiteral("Edit%1").arg(i);
    filter << Names({"cmbSample", "btnReset", "btnTest"}) << okCancel;
    // The two dialogs hold the same format check boxes in opposite orders, and each cycle follows
    // its own layout.
    const QStringList iconFormats = Names({"cbXP256", "cbXP48", "cbXP32", "cbXP24", "cbXP16", "cb256256", "cb25648",
                                           "cb25632", "cb25624", "cb25616", "cb16256", "cb1648", "cb1632", "cb1624",
                                           "cb1616"});
    const QStringList batchFormats = Names({"cbXP16", "cbXP24", "cbXP32", "cbXP48", "cbXP256", "cb25616", "cb25624",
                                            "cb25632", "cb25648", "cb256256", "cb1616", "cb1624", "cb1632", "cb1648",
                                            "cb16256"});

    // These dialogs are fetched once and shared by several rows, so a row sees the state the
    // previous row left. For instance, the "second answer kept" row expects the cycle to start on
    // rbNotChange after clicking it.
    TfrmNewImage* newImage = main->NewImageDialog();
    TfrmDimension* dimension = main->DimensionDialog();
    TfrmProperties* properties = main->PropertiesDialog();
    TfrmExtract* extract = main->ExtractDialog();
    TfrmChangePal* changePal = main->ChangePalDialog();
    TfrmBatch* batch = main->BatchDialog();
    // Created once because two rows share it: the second row clicks btnVert and expects the walk
    // to start there.
    auto* fadeout = new TfrmFadeout(main);
    const struct {
        const char* name;
        QDialog* dialog;
        std::function<void()> prepare;
        // The Tab cycle from the control that has the focus at opening; the tab bar of a
        // dialog of pages is the first stop in its layout, though the focus opens on the
        // first control of the page.
        QStringList cycle;
        // The button drawn as the one Enter presses.
        const char* enter = "btnOK";
        // The index in cycle of the control that holds the focus on opening. The preferences row
        // uses 1: its tab bar comes first in the cycle, but the focus opens on cmbSize.
        qsizetype opensAt = 0;
    } rows[] = {
        {"new image with its source", newImage, [newImage] { newImage->ShowSourceGroup(true); },
         Names({"rb32Bit", "rb48", "cbFromImage", "Thumbnails"}) + okCancel},
        {"new image of a new document", newImage, [newImage] { newImage->ShowSourceGroup(false); },
         Names({"rb32Bit", "rb48"}) + okCancel},
        {"new image of a custom size", newImage,
         [newImage] {
             newImage->ShowSourceGroup(false);
             newImage->rb8Bit->click();
             newImage->rbCustom->click();
         },
         Names({"rb8Bit", "rbCustom", "edtWidth", "edtHeight", "cbSquare"}) + okCancel},
        {"dimension", dimension, {}, Names({"rb48"}) + okCancel},
        {"properties", properties, [properties, main] { properties->ShowFor(main->ActiveDesk()); }, Names({"btnOK"})},
        {"change palette", changePal, {}, Names({"rbChange", "cbDefault", "btnOK"})},
        {"change palette, second answer kept", changePal, [changePal] { changePal->rbNotChange->click(); },
         Names({"rbNotChange", "cbDefault", "btnOK"})},
        {"image too big", main->ImageBigDialog(), {}, Names({"rbResize", "cbDefault", "Button1"}), "Button1"},
        {"brightness", new TfrmBrightness(main), {}, twoBars + okCancel},
        {"colour balance", new TfrmColorBalance(main), {}, threeBars + okCancel},
        {"hue", new TfrmHue(main), {}, threeBars + okCancel},
        {"opacity", new TfrmOpacity(main), {}, trackBar + okCancel},
        {"fade-out", fadeout, {}, Names({"btnHoriz"}) + twoBars + okCancel},
        {"fade-out, vertical chosen", fadeout, [fadeout] { fadeout->btnVert->click(); },
         Names({"btnVert"}) + twoBars + okCancel},
        {"shadow", new TfrmShadow(main), {},
         Names({"btnBottomRight", "TrackBar4.bar", "TrackBar4.edit"}) + threeBars + okCancel},
        {"custom filter", main->CustomFilterDialog(), {}, filter},
        {"free rotation", main->RotateDialog(), {}, Names({"rbLeft", "Edit1"}) + okCancel},
        {"icon from image", main->ImageToIcoDialog(), {}, iconFormats + okCancel},
        {"text", main->Tools()->TextDialog(), {},
         Names({"edtText", "cmbfont", "cmbSize", "btnBold", "btnItalic", "btnUnderLine", "btnStrike"}) + okCancel},
        {"GIF frames", glimt::FramesDialog(), {}, Names({"Thumbnails", "cbOverimpose"}) + okCancel},
        {"preferences", main->OptionsDialog(), {},
         Names({"Actions.tabs", "cmbSize", "cmbGrid", "cmbStyle", "cbGridColor", "cbPreviewColor"}) + okCancel,
         "btnOK", 1},
        {"batch without files, OK off", batch, {},
         Names({"rbIconImage", "lbFiles", "btnAdd", "btnRemove", "btnClear"}) + batchFormats +
             Names({"edtDir", "btnBrowse", "btnCancel"})},
        {"batch of icons to pictures", batch,
         [batch, exe] {
             batch->rbImageIcon->click();
             batch->lbFiles->addItem(exe);
             batch->UpdateFileCount();
         },
         Names({"rbImageIcon", "lbFiles", "btnAdd", "btnRemove", "btnClear", "edtDir", "btnBrowse", "cmbOutput"}) +
             okCancel},
        {"extract", extract, [extract, exe] { extract->FileName = exe; },
         Names({"Thumbnails", "btnExtract", "btnCancel"}), "btnExtract"},
        {"extract of a file without icons", extract, [extract] { extract->FileName.clear(); },
         Names({"Thumbnails", "btnCancel"}), "btnExtract"},
        {"about", main->About(), {}, Names({"btnOK"})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.dialog, nullptr);
        if (row.prepare)
            row.prepare();
        ASSERT_TRUE(Open(row.dialog));
        const QWidget* first = QApplication::focusWidget();
        // The control focused on opening must be the cycle's opensAt entry.
        EXPECT_EQ(NameOf(first).toStdString(), row.cycle.at(row.opensAt).toStdString());
        EXPECT_TRUE(Seen(first));
        QStringList drawnDefault;
        // Every push button drawn as default is collected, so a dialog with no default button or
        // with two fails the comparison. "batch without files" still expects btnOK here, though
        // btnOK is disabled and so missing from its cycle.
        for (const QPushButton* b : row.dialog->findChildren<QPushButton*>())
            if (b->isDefault())
                drawnDefault << NameOf(b);
        EXPECT_EQ(Joined(drawnDefault), row.enter);
        // Starting from the entry after opensAt, the forward walk ends on the opening control. For
        // {"rb48", "btnOK", "btnCancel"} it expects btnOK, btnCancel, rb48.
        const QStringList forwards = Rotated(row.cycle, row.opensAt + 1);
        EXPECT_EQ(Joined(Walk(int(row.cycle.size()), false)), Joined(forwards));
        // The backward walk starts where the forward walk ended, on the opening control. For the
        // same cycle it expects btnCancel, btnOK, rb48.
        EXPECT_EQ(Joined(Walk(int(row.cycle.size()), true)), Joined(Reversed(Rotated(row.cycle, row.opensAt))));
        Close(row.dialog);
    }
}

// What a user types at once, without a click or a Tab first, reaches the first control; Enter
// still presses the default button and Escape cancels.
TEST_F(DialogFocus, KeysTypedAtOnceReachTheFirstControl)
{
    // A document is opened for the same reason as in the Tab test: the dialogs below are fetched
    // from a main window with an active document.
    ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(16, 16, 32)));
    TfrmMain* main = m_main.get();
    // Dialogs obtained from the main window are reused across rows. The "text again" row depends
    // on the line the first text row left in edtText.
    TfrmText* text = main->Tools()->TextDialog();
    TfrmNewImage* newImage = main->NewImageDialog();
    TfrmDimension* dimension = main->DimensionDialog();
    TfrmOptions* options = main->OptionsDialog();
    TfrmChangePal* changePal = main->ChangePalDialog();
    TfrmRotate* rotate = main->RotateDialog();
    TfrmFilter* filter = main->CustomFilterDialog();
    auto* fadeout = new TfrmFadeout(main);
    auto* shadow = new TfrmShadow(main);
    auto* brightness = new TfrmBrightness(main);
    // type sends keys straight after opening, with no click or Tab first. done then checks that
    // those keys changed the first control and the dialog's result.
    const struct {
        const char* name;
        QDialog* dialog;
        std::function<void()> type;
        std::function<bool()> done;
    } rows[] = {
        {"text: a line, then Enter", text,
         [] {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello"));
             Press(Qt::Key_Return);
         },
         [text] { return text->edtText->text() == QLatin1String("Hello") && text->Accepted && !text->isVisible(); }},
        {"text again: the kept line is replaced", text,
         [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("World")); },
         [text] { return text->edtText->text() == QLatin1String("World"); }},
        {"new image: Down, Down", newImage,
         [] {
             Press(Qt::Key_Down);
             Press(Qt::Key_Down);
         },
         [newImage] { return newImage->rb8Bit->isChecked() && newImage->NewDepth == 8; }},
        {"new image: Escape", newImage, [] { Press(Qt::Key_Escape); }, [newImage] { return !newImage->isVisible(); }},
        {"dimension: Down", dimension, [] { Press(Qt::Key_Down); },
         [dimension] { return dimension->rb256->isChecked() && dimension->NewWidth == 256; }},
        {"preferences: Down", options, [] { Press(Qt::Key_Down); },
         [options] { return options->cmbSize->currentIndex() == 1; }},
        {"change palette: Down", changePal, [] { Press(Qt::Key_Down); },
         [changePal] { return changePal->rbNotChange->isChecked() && changePal->Choice == 1; }},
        {"free rotation: Right", rotate, [] { Press(Qt::Key_Right); },
         [rotate] { return rotate->rbRight->isChecked(); }},
        {"custom filter: a weight", filter, [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-2")); },
         [filter] { return filter->Edits[0]->text() == QLatin1String("-2"); }},
        {"fade-out: Right", fadeout, [] { Press(Qt::Key_Right); },
         [fadeout] { return fadeout->btnVert->isChecked() && fadeout->FillDirection == 0; }},
        {"shadow: Right", shadow, [] { Press(Qt::Key_Right); },
         [shadow] { return shadow->btnBottomLeft->isChecked() && shadow->ShadowStyle == 0; }},
        {"brightness: Right, then Enter", brightness,
         [] {
             Press(Qt::Key_Right);
             Press(Qt::Key_Return);
         },
         [brightness] { return brightness->TrackBar1->Position() == 1 && !brightness->isVisible(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open(row.dialog));
        // For the "text again" row, typing "World" must replace the kept "Hello" rather than add
        // to it.
        row.type();
        // The outcome is checked once, straight after typing, without waiting. Press already
        // serves queued work after each key.
        EXPECT_TRUE(row.done());
        // Close hides the dialog again even when Enter or Escape already hid it, and waits for the
        // main window to be active before the next row.
        Close(row.dialog);
    }
}

} // namespace

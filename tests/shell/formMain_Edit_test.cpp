/*
 * Tests the main window's edit commands through the CommandTest fixture. The commands covered are
 * undo and redo, copy, cut, delete and paste, the floating selection's size, stacking and nudging,
 * flips and turns, option switches, tool shortcuts, and which keys reach the one-key commands.
 * Each test opens documents with Document, floats a selection on one with Float, fires actions by
 * object name with Trigger and reads their state with Enabled or Action. It then checks pixels,
 * undo counts, status text and widget geometry. The ClipboardCommands fixture hands a
 * ScriptedClipboard to the fixture, so each test decides when, and whether, the clipboard owner
 * answers. m_dialogs records every message box, so tests can demand none or one given warning.
 */
#include "tests/shell/CommandFixture.h"

#include "engine/Clipboard.h"
#include "engine/MyIcoIO.h"
#include "editor/TextEntry.h"
#include "shell/formExplorer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/ScriptedClipboard.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QUrl>
#include <QToolButton>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QTest>

using glimt::test::CommandTest;
using glimt::test::Numbered;
using glimt::test::WaitFor;
using Kind = glimt::test::FakeDialogs::Kind;

namespace {

using EditCommands = CommandTest;

TEST_F(EditCommands, UndoRestoresTheImageBeforeAChangeAndRedoBringsTheChangeBack)
{
    // The undo below expects a 32-bit 3x2 image back, so this document starts at that depth.
    TfrmDesk* desk = Document({Numbered(3, 2)});
    // An alpha of 200 is something a 24-bit image cannot hold, so the depth change visibly turns
    // it into 255 and the undo must bring 200 back; the copy in before is taken after this edit.
    desk->CurrentImage()->Pixel(2, 1).A = 200;
    const TmyImagePal before = *desk->CurrentImage();
    EXPECT_FALSE(Enabled("actnUndo"));
    EXPECT_FALSE(Enabled("actnRedo"));

    // The conversion records exactly one undo step, which is what enables actnUndo.
    m_main->ChangeColorDepth(24);
    EXPECT_EQ(desk->CurrentImage()->BitDepth, 24);
    EXPECT_EQ(desk->CurrentImage()->Pixel(2, 1).A, 255);
    EXPECT_EQ(desk->Undo->Count(), 1);
    EXPECT_TRUE(Enabled("actnUndo"));
    // Marking the document saved lets the undo prove that stepping back marks it modified again.
    desk->Saved = true;

    Trigger("actnUndo");
    const TmyImagePal& undone = *desk->CurrentImage();
    EXPECT_EQ(undone.BitDepth, 32);
    EXPECT_EQ(undone.Width(), 3);
    EXPECT_EQ(undone.Height(), 2);
    // SamePixels against the copy taken before the change shows that undo restored the pixel data,
    // not only the size and depth.
    EXPECT_TRUE(undone.SamePixels(before));
    EXPECT_FALSE(desk->Saved);
    EXPECT_FALSE(Enabled("actnUndo"));
    EXPECT_TRUE(Enabled("actnRedo"));
    // The present image was stored before stepping back, so that Redo can return to it.
    EXPECT_EQ(desk->Undo->Count(), 2);

    // Redo returns the 24-bit image, and with nothing further ahead actnRedo goes disabled.
    Trigger("actnRedo");
    EXPECT_EQ(desk->CurrentImage()->BitDepth, 24);
    EXPECT_EQ(desk->CurrentImage()->Pixel(2, 1).A, 255);
    EXPECT_FALSE(Enabled("actnRedo"));

    // A new change after an undo cuts the redo branch.
    Trigger("actnUndo");
    // The depth change made after stepping back must leave Redo disabled, while Undo stays enabled
    // for the new step.
    m_main->ChangeColorDepth(8);
    EXPECT_FALSE(Enabled("actnRedo"));
    EXPECT_TRUE(Enabled("actnUndo"));
    // None of the undo, redo or depth steps raised a message box.
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

TEST_F(EditCommands, UndoOfADepthChangePutsTheImagesBackIntoEditingOrder)
{
    // Two images of different depths, so the undo can show that both depths and the current index
    // come back as they were.
    TfrmDesk* desk = Document({Numbered(16, 16, 32), Numbered(16, 16, 4)});
    // After this change image 1 is the 1-bit one and the current index is 1; the assertions pin
    // that state so the undo's effect on both is unambiguous.
    m_main->ChangeColorDepth(1);
    ASSERT_EQ(desk->Icon->Image(1).BitDepth, 1);
    ASSERT_EQ(desk->Icon->Current, 1);
    Trigger("actnUndo");
    EXPECT_EQ(desk->Icon->Image(0).BitDepth, 32);
    EXPECT_EQ(desk->Icon->Image(1).BitDepth, 4);
    EXPECT_EQ(desk->Icon->Current, 0);
    // The image combo box must follow the restored current index, not only the icon's own Current
    // field.
    EXPECT_EQ(desk->cmbImages->currentIndex(), 0);
}

TEST_F(EditCommands, CopyCutAndDeleteFollowTheSelectionOfTheActiveDocument)
{
    // Without a floating selection none of the three selection commands is enabled.
    TfrmDesk* first = Document({Numbered(3, 2)});
    for (const char* name : {"actnCopy", "actnCut", "actnDel"})
        EXPECT_FALSE(Enabled(name)) << name;

    TmyImagePal lifted = Numbered(2, 1);
    // Half alpha on one pixel lets the copy show that our own copy keeps transparency.
    lifted.Pixel(1, 0).A = 128;
    Float(lifted, first->Tag);
    for (const char* name : {"actnCopy", "actnCut", "actnDel"})
        EXPECT_TRUE(Enabled(name)) << name;

    // Clearing first means the 2x1 image read back afterwards can only have come from actnCopy.
    QApplication::clipboard()->clear();
    Trigger("actnCopy");
    // Copy leaves the selection floating.
    EXPECT_FALSE(Selection().IsEmpty());
    const QImage onClipboard = QApplication::clipboard()->image();
    ASSERT_EQ(onClipboard.size(), QSize(2, 1));
    // ClipManager's OwnCopy keeps the selection pixels, alpha included, beside the system
    // clipboard image.
    EXPECT_TRUE(Tools().ClipManager().OwnCopy.SamePixels(lifted));
    // Paste is enabled only after the clipboard change is noticed, which need not happen at once,
    // so the test polls.
    EXPECT_TRUE(WaitFor([&] { return Enabled("actnPaste"); }));

    // A second document: the selection is not its own.
    Document({Numbered(4, 4)});
    for (const char* name : {"actnCopy", "actnCut", "actnDel"})
        EXPECT_FALSE(Enabled(name)) << name;
    // Activating the first document alone is not enough: updateActions re-evaluates the enabled
    // states for it.
    first->ActivateDocument();
    m_main->updateActions();
    EXPECT_TRUE(Enabled("actnCut"));

    // Cut empties the selection and hides its widget, but the 2x1 picture stays on the clipboard.
    Trigger("actnCut");
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(first->ImgSel->isHidden());
    EXPECT_FALSE(Enabled("actnCopy"));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(2, 1));

    // The selection is floated again so that actnDel has something to remove.
    Float(lifted, first->Tag);
    Trigger("actnDel");
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(first->ImgSel->isHidden());
    EXPECT_FALSE(Enabled("actnDel"));
    // Neither command touches the image or its history.
    EXPECT_TRUE(first->CurrentImage()->SamePixels(Numbered(3, 2)));
    // The undo count of zero shows that removing a floating selection is not recorded as an image
    // change.
    EXPECT_EQ(first->Undo->Count(), 0);
}

TEST_F(EditCommands, PasteFloatsOurOwnCopyWithItsAlphaAtTheTopLeftWithTheSelectionTool)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    TmyImagePal copied = Numbered(2, 1);
    copied.Pixel(0, 0).A = 60;
    // Alpha 60 on cell (0, 0) must survive the round trip through copy and paste.
    Float(copied, desk->Tag);
    Trigger("actnCopy");
    // Delete empties the selection, so anything floating after the paste must have come from the
    // clipboard.
    Trigger("actnDel");
    // The pencil is chosen first so that the paste's switch to the selection tool can be seen.
    Tools().PressToolButton(glimt::toolPencil);
    ASSERT_TRUE(WaitFor([&] { return Enabled("actnPaste"); }));

    Trigger("actnPaste");
    const tmyselection& s = Selection();
    // The pasted selection appears asynchronously, so the test polls until it is filled.
    ASSERT_TRUE(WaitFor([&] { return !s.IsEmpty(); }));
    EXPECT_EQ(s.DocumentSlot, desk->Tag);
    // A pasted selection floats in front of the image.
    EXPECT_TRUE(s.InFront);
    EXPECT_EQ(s.Image.BitDepth, 32);
    EXPECT_EQ(s.Image.Width(), 2);
    EXPECT_EQ(s.Image.Height(), 1);
    EXPECT_EQ(s.Image.Pixel(0, 0).A, 60);
    EXPECT_TRUE(s.Image.SamePixels(copied));
    // OriginalImage equals the pasted pixels, so a later Original Size returns to exactly them.
    EXPECT_TRUE(s.OriginalImage.SamePixels(copied));
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolSelection);
    // ToolButtons is indexed by tool number minus one, so index 0 is the selection tool's button.
    EXPECT_TRUE(Tools().ToolButtons[0]->isChecked());
    EXPECT_FALSE(desk->ImgSel->isHidden());
    // The selection widget sits at the canvas origin, and its size is the image size times Zoom,
    // here 2*Zoom by 1*Zoom.
    EXPECT_EQ(desk->ImgSel->pos(), desk->Image1->pos());
    EXPECT_EQ(desk->ImgSel->size(), QSize(2 * desk->Zoom, desk->Zoom));
    EXPECT_TRUE(Enabled("actnCopy"));
    // Pasting floats; only the drop changes the image.
    EXPECT_EQ(desk->Undo->Count(), 0);
    // The undo count of zero and the unchanged pixels show that the paste itself did not touch the
    // image.
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(3, 2)));
}

TEST_F(EditCommands, PasteFollowsWhatTheClipboardHolds)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    QApplication::clipboard()->setText(QStringLiteral("words"));
    // Setting text and then clearing leaves a clipboard with no picture: Paste turns disabled, and
    // triggering it floats nothing.
    QApplication::clipboard()->clear();
    Trigger("actnPaste");
    EXPECT_FALSE(Enabled("actnPaste"));
    EXPECT_TRUE(Selection().IsEmpty());

    // A picture of another program comes in opaque.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 255));
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(WaitFor([&] { return Enabled("actnPaste"); }));
    Trigger("actnPaste");
    ASSERT_TRUE(WaitFor([&] { return !Selection().IsEmpty(); }));
    // Each channel of the foreign picture comes through unchanged into the floated selection.
    EXPECT_EQ(Selection().Image.Pixel(1, 1), TmyPixel::CreateRGBA(200, 100, 50, 255));
    EXPECT_EQ(Selection().DocumentSlot, desk->Tag);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

TEST_F(EditCommands, FitToScreenAndOriginalSizeResizeTheFloatingSelection)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    // Both resizing commands need a floating selection to be enabled.
    EXPECT_FALSE(Enabled("actFitToScreen"));
    EXPECT_FALSE(Enabled("actOriginalSize"));
    Float(Numbered(2, 1), desk->Tag);
    // Moving the selection one zoomed cell right and down lets Fit to Screen show that it also
    // moves it back to the origin.
    desk->ImgSel->move(desk->Image1->pos() + QPoint(desk->Zoom, desk->Zoom));
    // The move does not refresh the actions by itself, so updateActions is called before reading
    // them.
    m_main->updateActions();
    EXPECT_TRUE(Enabled("actFitToScreen"));
    EXPECT_TRUE(Enabled("actOriginalSize"));

    Trigger("actFitToScreen");
    // Fit stretches the 2x1 selection to the 3x2 document and places it at the canvas origin.
    EXPECT_EQ(Selection().Image.Width(), 3);
    EXPECT_EQ(Selection().Image.Height(), 2);
    EXPECT_EQ(desk->ImgSel->pos(), desk->Image1->pos());
    EXPECT_EQ(desk->ImgSel->size(), QSize(3 * desk->Zoom, 2 * desk->Zoom));

    Trigger("actOriginalSize");
    EXPECT_EQ(Selection().Image.Width(), 2);
    EXPECT_EQ(Selection().Image.Height(), 1);
    // Original Size returns the selection to its first pixels, not to a rescale of the stretched
    // ones.
    EXPECT_TRUE(Selection().Image.SamePixels(Numbered(2, 1)));
    EXPECT_EQ(desk->ImgSel->size(), QSize(2 * desk->Zoom, desk->Zoom));
}

TEST_F(EditCommands, BringToFrontAndSendToBackToggleWhereTheSelectionLies)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    Float(Numbered(2, 1), desk->Tag);
    // updateActions refreshes the actions so that they reflect the freshly floated selection.
    m_main->updateActions();
    // A floated selection starts in front, so only Send to Back is offered.
    EXPECT_FALSE(Enabled("actBringToFront"));
    EXPECT_TRUE(Enabled("actSendToBack"));
    // Each command flips InFront and swaps which of the two actions is enabled.
    Trigger("actSendToBack");
    EXPECT_FALSE(Selection().InFront);
    EXPECT_TRUE(Enabled("actBringToFront"));
    EXPECT_FALSE(Enabled("actSendToBack"));
    Trigger("actBringToFront");
    EXPECT_TRUE(Selection().InFront);
}

TEST_F(EditCommands, SwitchesFlipTheirSettingAndShowIt)
{
    // Each row names an action, the TOptions bool it flips, and a key that must be among its
    // shortcuts.
    struct Row {
        const char* action;
        // A pointer to member, read through Options().*field, lets one loop cover several fields.
        bool TOptions::* field;
        Qt::Key key;
    };
    const Row rows[] = {
        {"actFilterOnAlpha", &TOptions::FilterOnAlpha, Qt::Key_A},
        {"actSmooth", &TOptions::SmoothEdges, Qt::Key_Slash},
        {"actTransSel", &TOptions::TransparentSelection, Qt::Key_Backslash},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // The starting value is read, not assumed, and the second trigger restores it, so later
        // tests see the options unchanged.
        const bool before = Options().*row.field;
        Trigger(row.action);
        EXPECT_EQ(Options().*row.field, !before);
        // The action's checked state must mirror the option after every trigger.
        EXPECT_EQ(Action(row.action)->isChecked(), !before);
        EXPECT_TRUE(Action(row.action)->shortcuts().contains(QKeySequence(row.key)));
        Trigger(row.action);
        EXPECT_EQ(Options().*row.field, before);
        EXPECT_EQ(Action(row.action)->isChecked(), before);
    }
}

TEST_F(EditCommands, ToolActionsPressTheirToolButtonByLetterInEitherCase)
{
    // Each row pairs a tool action with its key and the tool number that CurrentTool reports.
    const struct {
        const char* action;
        Qt::Key key;
        std::uint8_t tool;
    } rows[] = {
        {"actselect", Qt::Key_S, 1},  {"actcrop", Qt::Key_C, 2},   {"acttext", Qt::Key_T, 3},
        {"acterase", Qt::Key_E, 4},   {"actfill", Qt::Key_F, 5},   {"actspray", Qt::Key_R, 6},
        {"actbrush", Qt::Key_B, 7},   {"actpen", Qt::Key_P, 8},    {"actline", Qt::Key_L, 9},
        {"actrect", Qt::Key_X, 10},   {"actround", Qt::Key_Y, 11}, {"actell", Qt::Key_Z, 12},
        {"actpick", Qt::Key_I, 13},   {"actzoom", Qt::Key_M, 14},  {"actopac", Qt::Key_O, 15},
        {"actgrad", Qt::Key_G, 16},   {"actbright", Qt::Key_BracketLeft, 17},
        {"actblur", Qt::Key_BracketRight, 18},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        // Tool 8 is pressed first, or tool 7 for the row whose tool is 8, so the trigger always
        // has to change the tool.
        Tools().PressToolButton(row.tool == 8 ? 7 : 8);
        Trigger(row.action);
        EXPECT_EQ(Tools().CurrentTool(), row.tool);
        // ToolButtons is indexed by tool number minus one: tool 5 is ToolButtons[4].
        EXPECT_TRUE(Tools().ToolButtons[std::size_t(row.tool - 1)]->isChecked());
        const QList<QKeySequence> keys = Action(row.action)->shortcuts();
        EXPECT_TRUE(keys.contains(QKeySequence(row.key)));
        // Letter keys are bound with and without Shift so either case works; the bracket keys are
        // bound only plain.
        if (row.key >= Qt::Key_A && row.key <= Qt::Key_Z) {
            EXPECT_TRUE(keys.contains(QKeySequence(Qt::SHIFT | row.key)));
        }
    }
}

TEST_F(EditCommands, ALetterKeyDoesNotChangeTheToolInMidStroke)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    Tools().PressToolButton(glimt::toolPencil);
    // The mouse down begins a pencil stroke at cell (1, 1); it stays open until the matching mouse
    // up.
    desk->Image1MouseDown(desk->Image1, glimt::TMouseButton::Left, glimt::ssLeft, 1, 1);
    // While a stroke is open the tool actions are disabled, so neither the key nor Trigger can
    // change the tool.
    EXPECT_FALSE(Enabled("actbrush"));
    QTest::keyClick(m_main.get(), Qt::Key_B);
    Trigger("actbrush");
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolPencil);
    // Ending the stroke re-enables the tool actions, after which the same B key picks the brush.
    desk->Image1MouseUp(desk->Image1, glimt::TMouseButton::Left, glimt::ssLeft, 1, 1);
    EXPECT_TRUE(Enabled("actbrush"));
    QTest::keyClick(m_main.get(), Qt::Key_B);
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolBrush);
    // The pencil's stroke took its undo step; the key took none.
    EXPECT_EQ(desk->Undo->Count(), 1);
}

TEST_F(EditCommands, SelectAllDragsTheSelectionToolOverTheWholeCanvas)
{
    // Select All needs a document.
    EXPECT_FALSE(Enabled("actSelectAll"));
    TfrmDesk* desk = Document({Numbered(3, 2)});
    EXPECT_TRUE(Enabled("actSelectAll"));
    // The brush is chosen first so the switch to the selection tool shows that Select All made it.
    Tools().PressToolButton(glimt::toolBrush);
    Trigger("actSelectAll");
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolSelection);
    // The synthetic drag ended: no stroke is left open and the tools are usable again.
    EXPECT_FALSE(desk->InStroke);
    // StrokeButton is checked as the drag leaves it when it ends.
    EXPECT_EQ(desk->StrokeButton, 2);
    EXPECT_TRUE(Enabled("actbrush"));
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

} // namespace

namespace {

TEST_F(EditCommands, TheSelectionKeepsItsWindowWhenOtherWindowsClose)
{
    // Three documents take slots 1 to 3 in the order they are opened, the selection being floated
    // on the third.
    TfrmDesk* first = Document({Numbered(3, 2)});
    Document({Numbered(4, 4)});
    TfrmDesk* third = Document({Numbered(5, 5)});
    Float(Numbered(2, 1), third->Tag);
    // Closing the window deletes it later, so sendPostedEvents runs the deferred deletion before
    // the counts are read.
    first->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_main->DeskCount(), 2);
    // The documents after the closed one move down a slot, here third from 3 to 2, and the
    // selection's DocumentSlot moves with it.
    EXPECT_EQ(third->Tag, 2);
    EXPECT_EQ(Selection().DocumentSlot, 2);
    EXPECT_EQ(m_main->ActiveDesk(), third);
    EXPECT_TRUE(Enabled("actnCopy"));

    // Closing the window that owns the selection leaves DocumentSlot 0, and with it Copy is
    // disabled.
    third->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_main->DeskCount(), 1);
    EXPECT_EQ(Selection().DocumentSlot, 0);
    EXPECT_FALSE(Enabled("actnCopy"));
}

TEST_F(EditCommands, DigitKeysChooseTheBrushSizeWhileTheToolShowsSizes)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    Tools().PressToolButton(glimt::toolBrush);
    // The canvas gets the focus and the main window is made active, so the key clicks reach
    // Image1; the assert confirms it.
    desk->Image1->setFocus();
    QApplication::setActiveWindow(m_main.get());
    ASSERT_EQ(QApplication::focusWidget(), desk->Image1);
    // The brush shows sizes, so the digit key 3 sets BrushSize to 3.
    QTest::keyClick(desk->Image1, Qt::Key_3);
    EXPECT_EQ(Tools().Engine.BrushSize, 3);
    // The Pencil shows no sizes: the key leaves the size alone.
    Tools().PressToolButton(glimt::toolPencil);
    QTest::keyClick(desk->Image1, Qt::Key_5);
    // The size stays 3 after the pencil key press.
    EXPECT_EQ(Tools().Engine.BrushSize, 3);
}

} // namespace

namespace {

TEST_F(EditCommands, TheMenusAndTheToolBarHoldTheCommandsByName)
{
    // Each row names a menu title and the actions that menu must hold, looked up by object name.
    const struct {
        const char* menu;
        std::initializer_list<const char*> actions;
    } rows[] = {
        {"Edit", {"actnUndo", "actnRedo", "actnDel", "actnCut", "actnCopy", "actnPaste", "actSelectAll", "actFitToScreen",
                  "actOriginalSize", "actBringToFront", "actSendToBack"}},
        {"Data Type", {"actn32bit", "actn24bit", "actn8bit", "actn4bit", "actn1bit"}},
        {"Rotate/Flip", {"actRotateFree"}},
        {"Image", {"actnDim"}},
        {"Icon", {"actnnewimage", "actndelimage", "actnnext", "actnPrev", "actnImagetoIco"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.menu);
        // Menu looks menus up by title; a missing menu fails the row instead of crashing on null.
        QMenu* menu = m_main->Menu(QString::fromLatin1(row.menu));
        ASSERT_NE(menu, nullptr);
        for (const char* name : row.actions)
            EXPECT_TRUE(menu->actions().contains(Action(name))) << name;
    }
    // The tool bar is found by its object name, and it must carry the clipboard, history and
    // option-switch actions.
    const QToolBar* bar = m_main->findChild<QToolBar*>(QStringLiteral("ActionToolBar1"));
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"actnCut", "actnCopy", "actnPaste", "actnUndo", "actnRedo", "actFilterOnAlpha", "actSmooth", "actTransSel"})
        EXPECT_TRUE(bar->actions().contains(Action(name))) << name;
}

} // namespace

namespace {

TEST_F(EditCommands, NudgingMovesTheSelectionOfTheActiveDocumentOneCell)
{
    TfrmDesk* first = Document({Numbered(3, 2)});
    // With no selection there is nothing to move, and NudgeSelection reports false.
    EXPECT_FALSE(m_main->NudgeSelection(1, 0));
    Float(Numbered(2, 1), first->Tag);
    const QPoint start = first->ImgSel->pos();
    const int z = first->Zoom;
    const struct {
        int dx, dy;
        QPoint moved;
    } rows[] = {{1, 0, {z, 0}}, {0, 1, {z, z}}, {-1, 0, {0, z}}, {0, -1, {0, 0}}};
    for (const auto& row : rows) {
        // dx*10+dy gives a distinct trace label per row: 10, 1, -10, -1.
        SCOPED_TRACE(row.dx * 10 + row.dy);
        EXPECT_TRUE(m_main->NudgeSelection(row.dx, row.dy));
        EXPECT_EQ(first->ImgSel->pos() - start, row.moved);
        // A nudge moves the widget directly and leaves no drag in progress.
        EXPECT_FALSE(first->SelDragging);
    }
    // Moving the selection changes neither the image nor its history.
    EXPECT_TRUE(first->CurrentImage()->SamePixels(Numbered(3, 2)));
    EXPECT_EQ(first->Undo->Count(), 0);

    // A selection on another window is not the active document's to move.
    TfrmDesk* second = Document({Numbered(4, 4)});
    // Opening the second document makes it active while the selection stays with the first, so the
    // nudge is refused and neither widget moves.
    const QPoint other = second->ImgSel->pos();
    EXPECT_FALSE(m_main->NudgeSelection(1, 0));
    EXPECT_EQ(second->ImgSel->pos(), other);
}

} // namespace

namespace {

TEST_F(EditCommands, TheArrowsMoveASelectionOfTheActiveDocumentElseShiftItsImage)
{
    TfrmDesk* first = Document({Numbered(3, 2)});
    Float(Numbered(2, 1), first->Tag);
    const QPoint start = first->ImgSel->pos();
    const int z = first->Zoom;
    const struct {
        const char* action;
        QPoint moved;
    } rows[] = {{"actnRight", {z, 0}}, {"actnDown", {z, z}}, {"actnLeft", {0, z}}, {"actnUp", {0, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        Trigger(row.action);
        EXPECT_EQ(first->ImgSel->pos() - start, row.moved);
        // Moving leaves the selection owned by the same document.
        EXPECT_EQ(Selection().DocumentSlot, first->Tag);
    }
    EXPECT_TRUE(first->CurrentImage()->SamePixels(Numbered(3, 2)));
    EXPECT_TRUE(Selection().Image.SamePixels(Numbered(2, 1)));
    EXPECT_EQ(first->Undo->Count(), 0);

    // The tool window's nudge buttons take the same road ("btnRight" is the one that moves left).
    Tools().findChild<QToolButton*>(QStringLiteral("btnLeft"))->click();
    EXPECT_EQ(first->ImgSel->pos() - start, QPoint(z, 0));

    // With the selection on another window the active document's image shifts, with an undo step.
    TfrmDesk* second = Document({Numbered(3, 2)});
    Trigger("actnLeft");
    // Shifting left by one cell moves old cell (1, 1) to (0, 1), and the vacated right column,
    // here x = 2, becomes fully transparent.
    EXPECT_EQ(second->CurrentImage()->Pixel(0, 1), Numbered(3, 2).Pixel(1, 1));
    EXPECT_EQ(second->CurrentImage()->Pixel(2, 0).A, 0);
    EXPECT_EQ(second->Undo->Count(), 1);
    // The first document's selection keeps both its place and its pixels.
    EXPECT_EQ(first->ImgSel->pos() - start, QPoint(z, 0));
    EXPECT_TRUE(Selection().Image.SamePixels(Numbered(2, 1)));
}

TEST_F(EditCommands, FlipsAndTurnsReachTheSelectionOfTheActiveDocumentElseTheImage)
{
    const TmyImagePal picture = Numbered(3, 2);
    const struct {
        const char* action;
        int width, height;
        // For a 3x2 picture: a horizontal flip sends (0,0) to (2,0), a vertical one to (0,1), a
        // half turn to (2,1); the quarter turns give 2x3 with (0,0) at (0,2) or (1,0).
        QPoint from; // the cell of the result that the picture's cell (0, 0) went to
    } rows[] = {
        {"actnFlipHoriz", 3, 2, {2, 0}}, {"actnFlipVert", 3, 2, {0, 1}}, {"actnRotate", 3, 2, {2, 1}},
        {"actnRotateLeft", 2, 3, {0, 2}}, {"actnRotateRight", 2, 3, {1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        TfrmDesk* desk = Document({Numbered(4, 4)});
        // The 3x2 picture floats on a 4x4 document, so the turn must act on the selection and
        // leave the 4x4 image alone.
        Float(picture, desk->Tag);
        Trigger(row.action);
        const TmyImagePal& turned = Selection().Image;
        ASSERT_EQ(turned.Width(), row.width);
        ASSERT_EQ(turned.Height(), row.height);
        EXPECT_EQ(turned.Pixel(row.from.x(), row.from.y()), picture.Pixel(0, 0));
        // OriginalImage takes the turned pixels too, so Original Size afterwards keeps the turn.
        EXPECT_TRUE(Selection().OriginalImage.SamePixels(turned));
        EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(4, 4)));
        EXPECT_EQ(desk->Undo->Count(), 0);

        // Without a selection on it, the document's own image turns, with an undo step.
        TfrmDesk* plain = Document({picture});
        Trigger(row.action);
        ASSERT_EQ(plain->CurrentImage()->Width(), row.width);
        EXPECT_EQ(plain->CurrentImage()->Pixel(row.from.x(), row.from.y()), picture.Pixel(0, 0));
        EXPECT_EQ(plain->Undo->Count(), 1);
        // Every open document is marked saved before actCloseAll, so each row starts with freshly
        // opened documents.
        for (int slot = 1; slot <= m_main->DeskCount(); ++slot)
            m_main->Desk(slot)->Saved = true;
        Trigger("actCloseAll");
    }
}

TEST_F(EditCommands, EveryCommandExistsOnce)
{
    QHash<QString, int> names;
    // Only named actions are counted; each name must turn up exactly once among the window's
    // QAction children.
    for (QAction* a : m_main->findChildren<QAction*>()) {
        if (a->objectName().isEmpty())
            continue;
        EXPECT_EQ(++names[a->objectName()], 1) << a->objectName().toStdString();
    }
    // The four arrow actions must exist, as a missing one would not show up among the duplicates
    // counted above.
    for (const char* arrow : {"actnLeft", "actnRight", "actnUp", "actnDown"})
        EXPECT_EQ(names.value(QString::fromLatin1(arrow)), 1) << arrow;
}

} // namespace

namespace {

using glimt::test::ScriptedClipboard;

class ClipboardCommands : public CommandTest {
protected:
    // Pointing m_startClipboard at the member in the constructor makes the window start with the
    // scripted clipboard, so its first format question is seen.
    ClipboardCommands() { m_startClipboard = &m_clipboard; }

    // Text of the status bar's first panel, the one that SetStatusText(0, ...) writes.
    QString Status() const { return m_main->StatusPanel()->text(); }

    ScriptedClipboard m_clipboard;
};

// An opaque 2x2 picture with one half-transparent pixel at (1, 0), so paste tests can check that
// alpha survives PNG.
QImage TwoByTwo()
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 255));
    picture.setPixel(1, 0, qRgba(1, 2, 3, 128));
    return picture;
}

// An owner that never answers: the window is made and shown, Paste waits disabled, and every
// command runs, at start-up and after a change of the clipboard alike.
TEST_F(ClipboardCommands, AClipboardThatNeverAnswersHoldsUpNothing)
{
    // Start-up asked the clipboard for its formats once; the answer is withheld and the window is
    // shown anyway.
    EXPECT_EQ(m_clipboard.FormatQuestions, 1);
    EXPECT_TRUE(m_main->isVisible());
    TfrmDesk* desk = Document({Numbered(3, 2)});
    EXPECT_FALSE(Enabled("actnPaste"));
    Trigger("actnInvert");
    EXPECT_EQ(desk->Undo->Count(), 1);

    // std::exchange takes the pending format callback out and leaves the list empty, so the one
    // kept in stale can be answered later by hand.
    const auto stale = std::exchange(m_clipboard.PendingFormats, {});
    ASSERT_EQ(stale.size(), 1);
    // A clipboard change asks again; the count of open questions shows the earlier one was given
    // up.
    emit QApplication::clipboard()->dataChanged();
    EXPECT_EQ(m_clipboard.FormatQuestions, 2);
    // The question replaced is given up rather than left waiting for the owner.
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1);
    EXPECT_FALSE(Enabled("actnPaste"));
    Trigger("actnFlipHoriz");
    EXPECT_EQ(desk->Undo->Count(), 2);
    // The answer to the question before the change no longer counts.
    stale.front()({QStringLiteral("image/png")});
    EXPECT_FALSE(Enabled("actnPaste"));

    // A current answer offering a picture enables Paste and closes the question.
    m_clipboard.AnswerFormats({QStringLiteral("TARGETS"), QStringLiteral("image/png")});
    EXPECT_TRUE(Enabled("actnPaste"));
    EXPECT_EQ(m_clipboard.OpenQuestions(), 0);
    // A second paste while the owner keeps the first waiting replaces it.
    Trigger("actnPaste");
    // Both pastes issue a read, but only the second stays open, because it replaces the first.
    Trigger("actnPaste");
    EXPECT_EQ(m_clipboard.Reads.size(), 2);
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

TEST_F(ClipboardCommands, NoOrdinaryCommandAsksTheClipboard)
{
    // An empty list of formats leaves Paste disabled, and no later command should need to ask
    // again.
    m_clipboard.AnswerFormats({});
    Document({Numbered(3, 2)});
    Document({Numbered(4, 3)});
    for (const char* command : {"actnInvert", "actnUndo", "actnRedo", "actnFlipHoriz", "actnLeft", "actn24bit",
                                "actSelectAll", "actDropSelection", "actnGrid", "actSideBar", "actTile", "actCascade",
                                "actpen", "actnRotateLeft", "actnPaste", "actClose"}) {
        SCOPED_TRACE(command);
        Trigger(command);
        // FormatQuestions stays at its start-up count of 1 and nothing is read, whatever the
        // command, actnPaste included.
        EXPECT_EQ(m_clipboard.FormatQuestions, 1);
        EXPECT_TRUE(m_clipboard.Reads.isEmpty());
    }
    EXPECT_FALSE(Enabled("actnPaste"));
}

// Paste reads the best format offered; the selection floats once the picture is there, and
// the status bar shows its rectangle.
TEST_F(ClipboardCommands, PasteFloatsThePictureOnceItArrives)
{
    TfrmDesk* desk = Document({Numbered(4, 3)});
    // A 1x1 opaque selection floats before the paste, so the test can show where it goes once the
    // picture arrives.
    TmyImagePal lifted(1, 1, 32);
    lifted.Pixel(0, 0) = TmyPixel::CreateRGBA(9, 9, 9, 255);
    Float(lifted, desk->Tag);
    // A leftover status text that the paste must replace.
    m_main->SetStatusText(0, QStringLiteral("(160,155)-(241,216) W:81 H:61"));
    m_clipboard.AnswerFormats({QStringLiteral("text/plain"), QStringLiteral("text/uri-list"), QStringLiteral("image/png")});
    ASSERT_TRUE(Enabled("actnPaste"));
    Trigger("actnPaste");
    // Of the three formats offered, only the picture format is read.
    EXPECT_EQ(m_clipboard.Reads, QStringList{QStringLiteral("image/png")});
    // Until the picture is there, nothing has changed.
    EXPECT_TRUE(Selection().Image.SamePixels(lifted));
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(4, 3)));

    // The data arrives as PNG bytes encoded by Qt from TwoByTwo.
    m_clipboard.AnswerData(glimt::test::QtPngBytes(TwoByTwo()));
    ASSERT_FALSE(Selection().IsEmpty());
    EXPECT_EQ(Selection().DocumentSlot, desk->Tag);
    // Cell (1, 0) keeps its half alpha through the PNG round trip.
    EXPECT_EQ(Selection().Image.Pixel(1, 0), TmyPixel::CreateRGBA(1, 2, 3, 128));
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolSelection);
    EXPECT_FALSE(desk->ImgSel->isHidden());
    // The new status text reads (0,0)-(2,2) W:2 H:2 for the 2x2 picture placed at the canvas
    // origin.
    EXPECT_EQ(Status(), QStringLiteral("(0,0)-(2,2) W:2 H:2"));
    // The selection that floated before went into the image.
    EXPECT_EQ(desk->CurrentImage()->Pixel(0, 0), lifted.Pixel(0, 0));
    // The earlier selection dropped into the image is the single undo step; the floating paste
    // adds none.
    EXPECT_EQ(desk->Undo->Count(), 1);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

// A picture that cannot be read is reported, and the document stays as it was.
TEST_F(ClipboardCommands, APictureThatCannotBeReadIsReported)
{
    glimt::test::TempFiles files;
    // A named pipe in the temporary folder, listed as a file to read.
    const QString fifo = files.Path(QStringLiteral("pipe.png"));
    ASSERT_TRUE(glimt::test::MakeFifo(fifo));
    // Builds a text/uri-list entry: the file URL, encoded, ending in CRLF.
    auto list = [](const QString& path) { return QUrl::fromLocalFile(path).toEncoded() + "\r\n"; };
    const QByteArray png = glimt::test::QtPngBytes(TwoByTwo());
    // The first 16 bytes are kept and 8 bytes spliced in after them, so the rest of the PNG
    // follows from byte 24 unchanged.
    QByteArray huge = png.left(16);
    huge += QByteArray("\x00\x00\x75\x30\x00\x00\x75\x30", 8); // 30000 x 30000, the CRC left wrong
    huge += png.mid(24);
    const struct {
        const char* name;
        const char* format;
        std::optional<QByteArray> bytes;
    } rows[] = {
        {"the owner gives nothing", "image/png", std::nullopt},
        {"truncated PNG", "image/png", png.left(png.size() - 20)},
        {"PNG claiming 30000 x 30000", "image/png", huge},
        {"garbage bitmap", "image/bmp", QByteArray("BM", 2) + QByteArray(70, '\x7f')},
        {"a list naming a FIFO", "text/uri-list", list(fifo)},
        {"a list naming /dev/zero", "text/uri-list", list(QStringLiteral("/dev/zero"))},
        {"a list naming a missing file", "text/uri-list", list(files.Path(QStringLiteral("gone.png")))},
    };
    TfrmDesk* desk = Document({Numbered(3, 2)});
    Float(Numbered(2, 1), desk->Tag);
    // Every row must end with the same single warning and leave the selection, image, history and
    // saved flag as they were.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_dialogs.Log.clear();
        // Each row begins with a clipboard change, so a fresh format question is answered and the
        // previous row's state does not carry over.
        emit QApplication::clipboard()->dataChanged();
        m_clipboard.AnswerFormats({QString::fromLatin1(row.format)});
        Trigger("actnPaste");
        // The bytes in the row, or no bytes at all when the row's value is empty, answer the
        // outstanding read.
        m_clipboard.AnswerData(row.bytes);
        EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList{QStringLiteral("The picture on the clipboard could not be read!")});
        // The selection still floats where it was.
        EXPECT_TRUE(Selection().Image.SamePixels(Numbered(2, 1)));
        EXPECT_EQ(Selection().DocumentSlot, desk->Tag);
        EXPECT_FALSE(desk->ImgSel->isHidden());
        EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(3, 2)));
        EXPECT_EQ(desk->Undo->Count(), 0);
        EXPECT_TRUE(desk->Saved);
    }
}

// The user went on to another document while the clipboard was read: the paste has lost its
// place and is given up without a word.
TEST_F(ClipboardCommands, APasteForADocumentNoLongerActiveIsGivenUp)
{
    TfrmDesk* first = Document({Numbered(3, 2)});
    m_clipboard.AnswerFormats({QStringLiteral("image/png")});
    // Paste is triggered for the first document, but its data is held back.
    Trigger("actnPaste");
    // Opening a second document changes the active one before the picture arrives.
    TfrmDesk* second = Document({Numbered(4, 4)});
    m_clipboard.AnswerData(glimt::test::QtPngBytes(TwoByTwo()));
    // The late picture floats on neither document, and no box reports it.
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_TRUE(first->ImgSel->isHidden());
    EXPECT_TRUE(second->ImgSel->isHidden());
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

// The read-out belongs to the image now current: another image, another document, a new one.
TEST_F(ClipboardCommands, TheStatusBarShowsWhatBelongsToTheImageNowCurrent)
{
    TfrmDesk* first = Document({Numbered(3, 2), Numbered(5, 4)});
    // The first document holds two images, so switching images can be tested on it below.
    Float(Numbered(2, 1), first->Tag);
    // The selection's rectangle at the origin, 2x1, is what the status shows for it.
    first->ShowSelectionStatus();
    const QString selection = Status();
    ASSERT_EQ(selection, QStringLiteral("(0,0)-(2,1) W:2 H:1"));

    TfrmDesk* second = Document({Numbered(4, 4)});
    // A new document starts with an empty status.
    EXPECT_EQ(Status(), QString()) << "a new document";
    first->ActivateDocument();
    EXPECT_EQ(Status(), selection) << "back to the document with the selection";
    // A stale text is written while the first document is active, to show that activating the
    // second clears it.
    m_main->SetStatusText(0, QStringLiteral("(160,155)-(241,216) W:81 H:61"));
    second->ActivateDocument();
    EXPECT_EQ(Status(), QString()) << "another document";

    const struct {
        const char* name;
        std::function<void()> step;
    } rows[] = {
        {"next image", [&] { Trigger("actnnext"); }},
        {"previous image", [&] { Trigger("actnPrev"); }},
        {"the image list", [&] {
             first->cmbImages->setCurrentIndex(1);
             // setCurrentIndex alone does not emit activated, which Qt emits only for user
             // choices, so the signal is emitted by hand as a user pick would.
             emit first->cmbImages->activated(1);
         }},
    };
    first->ActivateDocument();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The stale text is written again before each step, so an empty status afterwards can only
        // come from that step.
        m_main->SetStatusText(0, QStringLiteral("(160,155)-(241,216) W:81 H:61"));
        row.step();
        EXPECT_EQ(Status(), QString());
    }
}

// Keys typed into a text box, or into the explorer, are that control's: no one-key command
// (tool, switch, brush size, zoom, the selection's size and stacking) sees them.
TEST_F(ClipboardCommands, KeysTypedIntoAControlStayThere)
{
    TfrmDesk* desk = Document({Numbered(6, 5)});
    // A set zoom index gives a starting zoom that the minus key changes at the end.
    desk->cmbZoom->setCurrentIndex(4);
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    TfrmExplorer* explorer = m_main->ExplorerWindow();
    ASSERT_TRUE(explorer->isVisible());
    TfrmText* text = Tools().TextDialog();
    text->edtText->clear();

    // A snapshot of everything a one-key command could change; typing into a control must leave it
    // equal.
    auto state = [&] {
        const TOptions& o = Options();
        return QStringList{QString::number(Tools().CurrentTool()), QString::number(desk->Zoom),
                           QString::number(Tools().Engine.BrushSize), QString::number(o.FilterOnAlpha),
                           QString::number(o.SmoothEdges), QString::number(o.TransparentSelection),
                           QString::number(Selection().IsEmpty()), QString::number(Selection().InFront),
                           QString::number(Selection().Image.Width())};
    };
    // Each control is given the focus in its window, the window made active (the platform
    // activates a newly shown window from the event loop: that settles first).
    auto focusIn = [](QWidget* control) {
        QWidget* window = control->window();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::setActiveWindow(window);
        control->setFocus();
        return control;
    };
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } rows[] = {
        {"the explorer's folder tree", [&] { return focusIn(explorer->stTree); }},
        {"the text dialog's edit", [&] { return focusIn(text->edtText); }},
        {"a combo box", [&] {
             text->hide();
             return focusIn(desk->cmbImages);
         }},
    };
    // Letters, signs, a digit and editing keys: each of these is also a one-key command on the
    // canvas.
    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_Minus, Qt::Key_Plus, Qt::Key_3, Qt::Key_Slash,
                            Qt::Key_Backslash, Qt::Key_BracketLeft, Qt::Key_End, Qt::Key_Insert, Qt::Key_Home,
                            Qt::Key_Backspace, Qt::Key_Delete};
    auto typeIntoEach = [&] {
        const QStringList before = state();
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            QWidget* control = row.open();
            // The assert proves the focus really reached the control before any key is sent.
            ASSERT_EQ(QApplication::focusWidget(), control);
            for (Qt::Key key : keys)
                QTest::keyClick(QApplication::focusWidget(), key);
            // Keys that made the tree load another folder left the focus there.
            EXPECT_EQ(QApplication::focusWidget(), control);
            EXPECT_EQ(state(), before);
        }
    };
    {
        SCOPED_TRACE("the brush, its sizes showing");
        Tools().PressToolButton(glimt::toolBrush);
        // Size key 2 sets a known brush size that the digit key 3 typed into a control must not
        // change.
        Tools().PressSizeKey(2);
        typeIntoEach();
    }
    // The text box took the characters: Home, then Delete removed the first.
    EXPECT_EQ(text->edtText->text(), QStringLiteral("b-+3/\\["));
    {
        SCOPED_TRACE("a floating selection");
        // The second pass repeats the keys with a selection floating, so End, Home and the bracket
        // keys have a selection they could act on.
        Float(Numbered(2, 1), desk->Tag);
        typeIntoEach();
        // Escape in a control of the main window is that control's too: it leaves the
        // canvas's selection floating.
        for (QWidget* control : {static_cast<QWidget*>(explorer->stTree), static_cast<QWidget*>(desk->cmbImages)}) {
            SCOPED_TRACE(control->objectName().toStdString());
            QTest::keyClick(focusIn(control), Qt::Key_Escape);
            EXPECT_FALSE(Selection().IsEmpty());
        }
    }

    // The same keys on the document window are its commands.
    QApplication::setActiveWindow(m_main.get());
    desk->Image1->setFocus();
    QTest::keyClick(desk->Image1, Qt::Key_Minus);
    EXPECT_EQ(desk->Zoom, 4);
    QTest::keyClick(desk->Image1, Qt::Key_End);
    EXPECT_FALSE(Selection().InFront);
    QTest::keyClick(desk->Image1, Qt::Key_B);
    EXPECT_EQ(Tools().CurrentTool(), glimt::toolBrush);
    QTest::keyClick(desk->Image1, Qt::Key_3);
    EXPECT_EQ(Tools().Engine.BrushSize, 3);
}

// A document that opens or becomes active again holds the keyboard focus in its own parts, not
// in a box of its tool bar: the one-key commands work at once, without a click on the canvas.
TEST_F(ClipboardCommands, AnOpenedDocumentTakesTheOneKeyCommandsAtOnce)
{
    glimt::test::TempFiles files;
    // The first icon file holds two images, so a digit key that reached the image list would
    // change the current image.
    const QString a = files.Write(QStringLiteral("a.ico"),
                                  glimt::test::IconFileOf(1, {glimt::test::DibImage(16, 16, 32), glimt::test::DibImage(24, 24, 8)}));
    const QString b = files.Write(QStringLiteral("b.ico"), glimt::test::IconFileOf(1, {glimt::test::DibImage(32, 32, 32)}));
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    // The two files open as documents 1 and 2; ServeQueued then runs the queued work before the
    // focus is read.
    ASSERT_TRUE(m_main->OpenFileList({a, b}));
    ASSERT_TRUE(glimt::test::ServeQueued());
    TfrmDesk* first = m_main->Desk(1);
    TfrmDesk* second = m_main->Desk(2);
    // The second document is checked first, then the first, so reactivating an existing document
    // is covered too.
    for (TfrmDesk* desk : {second, first}) {
        SCOPED_TRACE(desk->Tag);
        desk->ActivateDocument();
        ASSERT_TRUE(glimt::test::ServeQueued());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The focus must lie inside this document and must not be a combo box, where the keys
        // would be typed instead.
        EXPECT_TRUE(desk->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_EQ(qobject_cast<QComboBox*>(focus), nullptr) << focus->objectName().toStdString();
        const int zoom = desk->Zoom;
        const int image = desk->Icon->Current;
        QTest::keyClick(focus, Qt::Key_Minus);
        EXPECT_LT(desk->Zoom, zoom);
        QTest::keyClick(focus, Qt::Key_2);
        // The digit 2 must not change the current image, as it would if the image list had the
        // focus.
        EXPECT_EQ(desk->Icon->Current, image) << "the key went to the list of images";
        QTest::keyClick(focus, Qt::Key_B);
        EXPECT_EQ(Tools().CurrentTool(), glimt::toolBrush);
        // The pencil is pressed back, so the next document's B key must change the tool again.
        Tools().PressToolButton(glimt::toolPencil);
    }
    // The side bar hidden with the keyboard in it: the canvas takes the keys.
    ASSERT_TRUE(first->pnlSideBar->isAncestorOf(QApplication::focusWidget()));
    m_main->Action(QStringLiteral("actSideBar"))->trigger();
    ASSERT_FALSE(first->pnlSideBar->isVisible());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(focus), nullptr) << focus->objectName().toStdString();
    const int zoom = first->Zoom;
    // The minus key, sent wherever the focus went after hiding, still lowers the zoom.
    QTest::keyClick(focus, Qt::Key_Minus);
    EXPECT_LT(first->Zoom, zoom);
}


} // namespace

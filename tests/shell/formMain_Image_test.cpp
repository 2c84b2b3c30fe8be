/*
 * Checks the main window's per-image commands: bit-depth conversion, the Dimension and Free Rotate
 * dialogs, and the palette question that several edits raise. The dialogs are driven through their
 * controls and btnOKClick, not their modal loops. Each test then compares the current image, any
 * floating selection, the undo stack, the Saved flag and the canvas size. A conversion or resize
 * that would give the icon a second image with the same size and depth is refused with kNotUnique,
 * and the document is left as it was.
 */
#include "tests/shell/CommandFixture.h"

#include "editor/advancedtrackbar.h"
#include "editor/formBrightness.h"
#include "editor/formDimension.h"
#include "editor/formFadeout.h"
#include "editor/formRotate.h"
#include "engine/myadjustments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using glimt::test::CommandTest;
using glimt::test::Numbered;
using Kind = glimt::test::FakeDialogs::Kind;

namespace {

using ImageCommands = CommandTest;

// This warning text is compared exactly against the texts of the message boxes shown.
const char* const kNotUnique = "There is already an image with this format in the icon!";

TEST_F(ImageCommands, DataTypeActionsConvertTheCurrentImageWithAnUndoStep)
{
    const struct {
        const char* action;
        int depth;
    } rows[] = {{"actn24bit", 24}, {"actn8bit", 8}, {"actn4bit", 4}, {"actn1bit", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        TfrmDesk* desk = Document({Numbered(3, 2)});
        Trigger(row.action);
        const TmyImagePal& image = *desk->CurrentImage();
        EXPECT_EQ(image.BitDepth, row.depth);
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(image.Height(), 2);
        // Only depths below 24 carry a palette.
        EXPECT_EQ(image.Palette.has_value(), row.depth < 24);
        EXPECT_EQ(desk->Undo->Count(), 1);
        EXPECT_TRUE(desk->Undo->Snapshot(1)->SamePixels(Numbered(3, 2)));
        EXPECT_FALSE(desk->Saved);
        EXPECT_TRUE(Enabled("actnUndo"));
    }
    // None of the conversions asks a question or warns.
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

TEST_F(ImageCommands, ConvertingToAFormatTheIconHoldsIsRefused)
{
    // Image 0 is 32-bit and the icon already holds an 8-bit 3x2 image. Converting to 32 (its own
    // format) and converting to 8 are therefore both refused.
    TfrmDesk* desk = Document({Numbered(3, 2, 32), Numbered(3, 2, 8)});
    Trigger("actn32bit");
    Trigger("actn8bit");
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList({kNotUnique, kNotUnique}));
    EXPECT_EQ(desk->CurrentImage()->BitDepth, 32);
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_TRUE(desk->Saved);
    EXPECT_FALSE(Enabled("actnUndo"));
}

TEST_F(ImageCommands, AConvertedImageMovesToItsPlaceInEditingOrder)
{
    TfrmDesk* desk = Document({Numbered(16, 16, 32), Numbered(16, 16, 4)});
    // Converted to 1 bit, the 32-bit image sorts after the 4-bit one. Current and the list follow
    // it to index 1, and the list text there starts with its size.
    Trigger("actn1bit");
    ASSERT_EQ(desk->Icon->Count(), 2);
    EXPECT_EQ(desk->Icon->Image(0).BitDepth, 4);
    EXPECT_EQ(desk->Icon->Image(1).BitDepth, 1);
    EXPECT_EQ(desk->Icon->Current, 1);
    EXPECT_EQ(desk->cmbImages->currentIndex(), 1);
    EXPECT_TRUE(desk->cmbImages->itemText(1).startsWith(QStringLiteral("16x16")));
    EXPECT_EQ(desk->Undo->Count(), 1);
}

// The Dimension dialog, driven through its controls without its modal loop.
TEST_F(ImageCommands, DimensionEditsStayWithinOneTo256AndFollowEachOtherWhenSquare)
{
    TfrmDimension* d = m_main->DimensionDialog();
    // The size edits stay disabled until Custom is chosen.
    EXPECT_FALSE(d->edtWidth->isEnabled());
    d->rbCustom->click();
    EXPECT_TRUE(d->edtWidth->isEnabled());
    EXPECT_TRUE(d->cbSquare->isEnabled());
    // Set values are clamped into range: 300 shows as 256 and 0 shows as 1.
    d->edtWidth->setText(QStringLiteral("300"));
    EXPECT_EQ(d->edtWidth->text(), QStringLiteral("256"));
    d->edtWidth->setText(QStringLiteral("0"));
    EXPECT_EQ(d->edtWidth->text(), QStringLiteral("1"));
    d->edtHeight->clear();
    // Typing "6-4" drops the minus sign and leaves 64. Square is on at this point, so the width
    // follows to 64.
    QTest::keyClicks(d->edtHeight, QStringLiteral("6-4"));
    EXPECT_EQ(d->edtHeight->text(), QStringLiteral("64"));
    EXPECT_EQ(d->edtWidth->text(), QStringLiteral("64"));
    EXPECT_EQ(d->NewWidth, 64);
    EXPECT_EQ(d->NewHeight, 64);
    // With Square off, a width of 5 leaves the height at 64.
    d->cbSquare->setChecked(false);
    d->edtWidth->setText(QStringLiteral("5"));
    EXPECT_EQ(d->NewWidth, 5);
    EXPECT_EQ(d->NewHeight, 64);
    // A preset sets both sides to 16 and disables the edits again.
    d->rb16->click();
    EXPECT_EQ(d->NewWidth, 16);
    EXPECT_EQ(d->NewHeight, 16);
    EXPECT_FALSE(d->edtWidth->isEnabled());
}

TEST_F(ImageCommands, DimensionResizesTheCurrentImageWithAnUndoStep)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    TfrmDimension* d = m_main->DimensionDialog();
    d->rbCustom->click();
    d->cbSquare->setChecked(false);
    // 6x4 doubles each side of the 3x2 image.
    d->edtWidth->setText(QStringLiteral("6"));
    d->edtHeight->setText(QStringLiteral("4"));
    EXPECT_TRUE(d->btnOKClick());
    const TmyImagePal& image = *desk->CurrentImage();
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 4);
    // Doubling each side repeats every cell twice.
    EXPECT_EQ(image.Pixel(5, 3), Numbered(3, 2).Pixel(2, 1));
    // Each target pixel comes from half its coordinates: (5,3) gives (2,1) and (2,1) gives (1,0).
    EXPECT_EQ(image.Pixel(2, 1), Numbered(3, 2).Pixel(1, 0));
    EXPECT_EQ(desk->Image1->size(), QSize(6 * desk->Zoom, 4 * desk->Zoom));
    EXPECT_EQ(desk->Undo->Count(), 1);
    EXPECT_FALSE(desk->Saved);
    EXPECT_TRUE(Enabled("actnUndo"));
}

TEST_F(ImageCommands, DimensionEnterAppliesAndEscapeCancels)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    TfrmDimension* d = m_main->DimensionDialog();
    // With the 24 preset chosen, Escape hides the dialog with no change, while Return accepts it
    // and resizes to 24x24 with one undo step.
    d->rb24->click();
    d->show();
    QTest::keyClick(d->rb24, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(desk->CurrentImage()->Width(), 3);

    d->show();
    QTest::keyClick(d->rb24, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(desk->CurrentImage()->Width(), 24);
    EXPECT_EQ(desk->CurrentImage()->Height(), 24);
    EXPECT_EQ(desk->Undo->Count(), 1);
}

TEST_F(ImageCommands, DimensionToAFormatTheIconHoldsIsRefusedAndTheDialogStaysOpen)
{
    TfrmDesk* desk = Document({Numbered(48, 48), Numbered(32, 32)});
    TfrmDimension* d = m_main->DimensionDialog();
    // The icon already holds a 32x32 image, so resizing the current 48x48 image to 32 is refused,
    // the dialog stays visible, and nothing changes.
    d->rb32->click();
    d->show();
    d->btnOK->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList({kNotUnique}));
    EXPECT_EQ(desk->CurrentImage()->Width(), 48);
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_TRUE(desk->Saved);
}

TEST_F(ImageCommands, DimensionResizesOnlyTheSelectionOfTheActiveDocument)
{
    TfrmDesk* first = Document({Numbered(3, 2)});
    // With a selection floating over the active document, the resize goes to the selection's
    // image. The document keeps its pixels, has no undo step and stays saved.
    Float(Numbered(2, 1), first->Tag);
    TfrmDimension* d = m_main->DimensionDialog();
    d->rb16->click();
    EXPECT_TRUE(d->btnOKClick());
    EXPECT_EQ(Selection().Image.Width(), 16);
    EXPECT_EQ(Selection().Image.Height(), 16);
    EXPECT_EQ(first->CurrentImage()->Width(), 3);
    EXPECT_EQ(first->Undo->Count(), 0);
    EXPECT_TRUE(first->Saved);

    // A selection floating on another window does not take the active document's command.
    Float(Numbered(2, 1), first->Tag);
    TfrmDesk* second = Document({Numbered(5, 3)});
    // The second desk is active while the selection floats on the first, so the 5x3 image becomes
    // 16x16 with an undo step and the selection stays 2 wide.
    EXPECT_TRUE(d->btnOKClick());
    EXPECT_EQ(second->CurrentImage()->Width(), 16);
    EXPECT_EQ(second->CurrentImage()->Height(), 16);
    EXPECT_EQ(second->Undo->Count(), 1);
    EXPECT_EQ(Selection().Image.Width(), 2);
}

TEST_F(ImageCommands, DimensionOnAPalettedImageFitsItBackToAPalette)
{
    // Under PaletteAction 2 the resize of an 8-bit image asks the palette question exactly once,
    // and answer 0 leaves the image 8-bit with a palette.
    Options().PaletteAction = 2;
    m_prompts.PaletteChoice = 0;
    TfrmDesk* desk = Document({Numbered(3, 2, 8)});
    TfrmDimension* d = m_main->DimensionDialog();
    d->rb16->click();
    EXPECT_TRUE(d->btnOKClick());
    EXPECT_EQ(m_prompts.PaletteQuestions, 1);
    EXPECT_EQ(desk->CurrentImage()->BitDepth, 8);
    ASSERT_TRUE(desk->CurrentImage()->Palette.has_value());
}

// Every road that may ask whether a paletted image's palette changes asks before the document
// changes: while the question waits, the image and its canvas are as they stood.
TEST_F(ImageCommands, WhileThePaletteQuestionWaitsTheImageAndItsCanvasStandUnchanged)
{
    const struct {
        const char* name;
        std::function<void()> run;
    } roads[] = {
        {"Dimension",
         [this] {
             TfrmDimension* d = m_main->DimensionDialog();
             d->rb16->click();
             EXPECT_TRUE(d->btnOKClick());
         }},
        {"Free Rotate",
         [this] {
             TfrmRotate* r = m_main->RotateDialog();
             r->Edit1->setText(QStringLiteral("30"));
             // The preview is built on show after the angle is set, and only then is OK pressed.
             r->FormShow();
             EXPECT_TRUE(r->btnOKClick());
         }},
        {"a filter effect", [this] { Trigger("actBlurNormal"); }},
        {"a quarter turn", [this] { Trigger("actnRotateLeft"); }},
        {"a colour effect's own palette step", [this] { Trigger("actnInvert"); }},
        {"Brightness/Contrast",
         [this] {
             TfrmBrightness dialog(m_main.get());
             dialog.show();
             // Position 40 makes sure Brightness/Contrast actually changes pixels, as the check
             // after the question requires.
             dialog.TrackBar1->SetPosition(40);
             dialog.btnOK->click();
         }},
        {"Fadeout",
         [this] {
             TfrmFadeout dialog(m_main.get());
             dialog.show();
             dialog.btnOK->click();
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // The option and the counter are reset for each road, so each road's question is counted
        // on its own.
        Options().PaletteAction = 2;
        m_prompts.PaletteQuestions = 0;
        TfrmDesk* desk = Document({Numbered(12, 10, 8)});
        // Copies taken before the road runs; WhileAsked compares against them at the moment the
        // question is put.
        const TmyImagePal before = *desk->CurrentImage();
        const QImage canvas = desk->Image1->Bitmap.copy();
        bool imageStood = false, canvasStood = false;
        m_prompts.WhileAsked = [&] {
            imageStood = desk->CurrentImage()->SamePixels(before);
            canvasStood = desk->Image1->Bitmap == canvas;
        };
        road.run();
        // Cleared because the callback captures desk, before and canvas by reference, and these go
        // out of scope with this iteration.
        m_prompts.WhileAsked = nullptr;
        EXPECT_EQ(m_prompts.PaletteQuestions, 1);
        EXPECT_TRUE(imageStood);
        EXPECT_TRUE(canvasStood);
        // Answered, the change is made with its undo step and shown.
        EXPECT_FALSE(desk->CurrentImage()->SamePixels(before));
        EXPECT_EQ(desk->Undo->Count(), 1);
        EXPECT_TRUE(desk->Undo->Snapshot(1)->SamePixels(before));
        const TmyImagePal& after = *desk->CurrentImage();
        // The canvas matches the new image size times Zoom, which covers roads that change the
        // size.
        EXPECT_EQ(desk->Image1->size(), QSize(after.Width(), after.Height()) * desk->Zoom);
    }
}

// The Free Rotate dialog without its modal loop.
TEST_F(ImageCommands, RotateAngleEntryStaysWithin0To359)
{
    TfrmRotate* r = m_main->RotateDialog();
    const struct {
        const char* typed;
        const char* shown;
    } rows[] = {{"45", "45"}, {"400", "359"}, {"12345", "359"}, {"360", "359"}, {"a7", "7"}, {"0", "0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        r->Edit1->clear();
        QTest::keyClicks(r->Edit1, QString::fromLatin1(row.typed));
        EXPECT_EQ(r->Edit1->text(), QString::fromLatin1(row.shown));
    }
    // After the last row leaves "0", Down stays at 0, Up gives 1, and Up at 359 stays at 359.
    r->SpinButton1DownClick();
    EXPECT_EQ(r->Edit1->text(), QStringLiteral("0"));
    r->SpinButton1UpClick();
    EXPECT_EQ(r->Edit1->text(), QStringLiteral("1"));
    r->Edit1->setText(QStringLiteral("359"));
    r->SpinButton1UpClick();
    EXPECT_EQ(r->Edit1->text(), QStringLiteral("359"));
}

TEST_F(ImageCommands, RotatePreviewsOnACopyAndOkTurnsTheImageWithAnUndoStep)
{
    TfrmDesk* desk = Document({Numbered(4, 2)});
    TfrmRotate* r = m_main->RotateDialog();
    r->rbRight->setChecked(true);
    r->Edit1->setText(QStringLiteral("90"));
    r->FormShow();
    // The pin centre is mapped into the 4x2 image, and the expected result is rotated about that
    // same point with the same helper.
    const QPoint c = r->CenterDrag->CenterToImage(4, 2);
    TmyImagePal expected = Numbered(4, 2);
    TmyAdjustments::RotateImage(expected, c.x(), c.y(), 90);
    EXPECT_TRUE(r->WorkImage.SamePixels(expected));
    // The preview works on WorkImage; the document image is untouched until OK.
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(4, 2)));

    // To the left the angle turns the other way.
    r->rbLeft->click();
    TmyImagePal left = Numbered(4, 2);
    // Choosing Left negates the angle, so -90 is expected, and this differs from the right-turn
    // result.
    TmyAdjustments::RotateImage(left, c.x(), c.y(), -90);
    EXPECT_TRUE(r->WorkImage.SamePixels(left));
    EXPECT_FALSE(left.SamePixels(expected));

    EXPECT_TRUE(r->btnOKClick());
    // OK applies the left-turn preview and pushes the original as the undo snapshot.
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(left));
    EXPECT_EQ(desk->Undo->Count(), 1);
    EXPECT_TRUE(desk->Undo->Snapshot(1)->SamePixels(Numbered(4, 2)));
    EXPECT_FALSE(desk->Saved);
}

TEST_F(ImageCommands, RotateTurnsTheSelectionOfTheActiveDocumentWithoutUndo)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    // A 4x2 selection floats over a 3x2 document: both the selection's Image and its OriginalImage
    // are turned, with no undo step on the document.
    Float(Numbered(4, 2), desk->Tag);
    TfrmRotate* r = m_main->RotateDialog();
    r->rbRight->setChecked(true);
    r->Edit1->setText(QStringLiteral("180"));
    r->FormShow();
    EXPECT_TRUE(r->btnOKClick());
    const QPoint c = r->CenterDrag->CenterToImage(4, 2);
    TmyImagePal expected = Numbered(4, 2);
    TmyAdjustments::RotateImage(expected, c.x(), c.y(), 180);
    EXPECT_TRUE(Selection().Image.SamePixels(expected));
    EXPECT_TRUE(Selection().OriginalImage.SamePixels(expected));
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(3, 2)));
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_TRUE(desk->Saved);
}

TEST_F(ImageCommands, RotateWithAnEmptyAngleTurnsNothing)
{
    TfrmDesk* desk = Document({Numbered(3, 2)});
    TfrmRotate* r = m_main->RotateDialog();
    r->Edit1->clear();
    // An empty angle makes OK fail with one error message, and the image and its history are
    // unchanged.
    EXPECT_FALSE(r->btnOKClick());
    EXPECT_EQ(m_dialogs.Count(Kind::Error), 1);
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(Numbered(3, 2)));
}

TEST_F(ImageCommands, RotatePinCentreScalesToTheImageAndThePinStaysOnThePad)
{
    QWidget pad;
    pad.resize(150, 74);
    QWidget pin(&pad);
    // The 13x13 pin at (68,30) has its centre at (74,36) on the 150x74 pad. For 32x32 that gives
    // 74*32/150 and 36*32/74, both rounded down to 15; for 3x2 it gives 74*3/150 → 1 and 36*2/74 →
    // 0.
    pin.setGeometry(68, 30, 13, 13);
    TMove move(&pin);
    move.Bounds = {0, 0, 150, 74};
    EXPECT_EQ(move.CenterToImage(32, 32), QPoint(15, 15));
    EXPECT_EQ(move.CenterToImage(3, 2), QPoint(1, 0));

    // Dragged 100 pixels up, the pin stops with its centre on the top edge.
    move.BeginDrag(QPoint(500, 500));
    move.DragTo(QPoint(500, 400));
    // Unbounded, the pin would move to y = -70; it stops at -6, where its centre (-6 + 6) meets
    // the top edge.
    EXPECT_EQ(pin.pos(), QPoint(68, -6));
    // It follows again only once the cursor is back where the pin stopped.
    move.DragTo(QPoint(500, 430));
    // The pin stopped after 36 pixels of travel, that is, with the cursor at y 464. At 430 the
    // cursor is still above that point, so the pin does not move.
    EXPECT_EQ(pin.pos(), QPoint(68, -6));
    move.DragTo(QPoint(500, 465));
    // At 465, one pixel below the stop point, the pin moves down by one to -5.
    EXPECT_EQ(pin.pos(), QPoint(68, -5));
    move.DragTo(QPoint(700, 465));
    // Moving 200 pixels right would put the pin at x 268, but it stops at 144, with its centre on
    // the right edge at 150.
    EXPECT_EQ(pin.pos(), QPoint(144, -5));
    move.EndDrag();
    // After EndDrag, further moves are ignored.
    move.DragTo(QPoint(0, 0));
    EXPECT_EQ(pin.pos(), QPoint(144, -5));
}

TEST_F(ImageCommands, RotatePadClicksMoveAndResetThePin)
{
    TfrmRotate* r = m_main->RotateDialog();
    r->pbCenterMouseDown(Qt::LeftButton, QPoint(20, 10), QPoint(0, 0));
    // A left press on the pad at (20,10) centres the 13-pixel pin there, (20-6, 10-6) = (14,4),
    // and starts a drag.
    EXPECT_EQ(r->spCenter->pos(), QPoint(14, 4));
    EXPECT_TRUE(r->CenterDrag->Dragging);
    r->spCenterMouseUp(Qt::LeftButton);
    EXPECT_FALSE(r->CenterDrag->Dragging);
    r->spCenterMouseDown(Qt::RightButton, QPoint(0, 0));
    // A right press on the pin returns it to the middle of the pad.
    EXPECT_EQ(r->spCenter->pos(), QPoint(150 / 2 - 6, 74 / 2 - 6));

    // The same through the mouse on the real pad and pin.
    QTest::mouseClick(r->pbCenter, Qt::LeftButton, {}, QPoint(30, 20));
    // A full click at (30,20) places the pin at (24,14), and the release ends the drag.
    EXPECT_EQ(r->spCenter->pos(), QPoint(24, 14));
    EXPECT_FALSE(r->CenterDrag->Dragging);
    QTest::mouseClick(r->spCenter, Qt::RightButton, {}, QPoint(6, 6));
    EXPECT_EQ(r->spCenter->pos(), QPoint(150 / 2 - 6, 74 / 2 - 6));
}

} // namespace

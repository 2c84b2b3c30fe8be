/*
 * Drives the main window's image commands and checks the document state each one leaves: deleting
 * an image, stepping between images, the thumbnail side bar, and building a new icon from an
 * image. Each test opens documents with Document, fires actions by name through Trigger, and
 * scripts message-box answers through m_dialogs. It then reads the desk's icon, image list, canvas
 * size, undo history and Saved flag. The side-bar tests first serve queued events so the tiles
 * have a layout before anything scrolls or clicks them.
 */
#include "tests/shell/CommandFixture.h"
#include "tests/support/WaitFor.h"

#include "editor/formImageToIco.h"
#include "editor/formNew.h"
#include "editor/thumbnail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using glimt::TAnswer;
using glimt::test::CommandTest;
using glimt::test::Numbered;
using Kind = glimt::test::FakeDialogs::Kind;

namespace {

using IconCommands = CommandTest;

TEST_F(IconCommands, DeleteImageRefusesTheLastImageAndAsksBeforeDeletingAnother)
{
    // A one-image document: the delete is refused with a warning and no question, so the image
    // count and the Saved flag stay as they were.
    TfrmDesk* single = Document({Numbered(3, 2)});
    Trigger("actndelimage");
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList({"Cannot delete last image!"}));
    EXPECT_EQ(single->Icon->Count(), 1);
    EXPECT_TRUE(single->Saved);

    TfrmDesk* desk = Document({Numbered(5, 4), Numbered(3, 2), Numbered(2, 3)});
    // Making the middle image current and pushing an undo step lets the later checks show that a
    // delete empties the history.
    desk->Icon->Current = 1;
    desk->Undo->Push(*desk->CurrentImage());
    // Enabled states are refreshed after the push, so the later false for actnUndo comes from the
    // delete and not from a stale state.
    m_main->updateActions();
    // With No to the confirmation, the icon keeps its three images and stays saved.
    m_dialogs.Answers = {TAnswer::No};
    Trigger("actndelimage");
    EXPECT_EQ(m_dialogs.Texts(Kind::YesNo), QStringList({"Delete the current image? (This can not be undone!)"}));
    EXPECT_EQ(desk->Icon->Count(), 3);
    EXPECT_TRUE(desk->Saved);

    m_dialogs.Answers = {TAnswer::Yes};
    Trigger("actndelimage");
    // With Yes, the 3x2 image at index 1 goes and the 5x4 and 2x3 images keep their order. Index 0
    // becomes current, so the canvas is 5 by 4 times Zoom, Prev is disabled and Next is enabled.
    ASSERT_EQ(desk->Icon->Count(), 2);
    EXPECT_EQ(desk->Icon->Current, 0);
    EXPECT_TRUE(desk->Icon->Image(0).SamePixels(Numbered(5, 4)));
    EXPECT_TRUE(desk->Icon->Image(1).SamePixels(Numbered(2, 3)));
    EXPECT_EQ(desk->Image1->size(), QSize(5 * desk->Zoom, 4 * desk->Zoom));
    EXPECT_EQ(desk->cmbImages->count(), 2);
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_FALSE(Enabled("actnUndo"));
    EXPECT_FALSE(desk->Saved);
    EXPECT_FALSE(Enabled("actnPrev"));
    EXPECT_TRUE(Enabled("actnnext"));
}

TEST_F(IconCommands, NextAndPreviousStepThroughTheImagesAndClearTheHistory)
{
    TfrmDesk* desk = Document({Numbered(5, 4), Numbered(3, 2), Numbered(2, 3)});
    EXPECT_FALSE(Enabled("actnPrev"));
    EXPECT_TRUE(Enabled("actnnext"));
    // An undo step pushed on image 0 shows that moving to another image clears the history.
    desk->Undo->Push(*desk->CurrentImage());
    m_main->updateActions();

    Trigger("actnnext");
    EXPECT_EQ(desk->Icon->Current, 1);
    // The canvas follows the new current image: 3x2 scaled by Zoom.
    EXPECT_EQ(desk->Image1->size(), QSize(3 * desk->Zoom, 2 * desk->Zoom));
    EXPECT_EQ(desk->cmbImages->currentIndex(), 1);
    EXPECT_EQ(desk->Undo->Count(), 0);
    EXPECT_FALSE(Enabled("actnUndo"));
    EXPECT_TRUE(Enabled("actnPrev"));

    Trigger("actnnext");
    EXPECT_EQ(desk->Icon->Current, 2);
    EXPECT_FALSE(Enabled("actnnext"));
    // Next on the last image (index 2) changes nothing and leaves Current at 2.
    Trigger("actnnext");
    EXPECT_EQ(desk->Icon->Current, 2);

    Trigger("actnPrev");
    Trigger("actnPrev");
    EXPECT_EQ(desk->Icon->Current, 0);
    EXPECT_EQ(desk->Image1->size(), QSize(5 * desk->Zoom, 4 * desk->Zoom));
    EXPECT_FALSE(Enabled("actnPrev"));
    // Stepping between images changes no pixels, so the document stays saved.
    EXPECT_TRUE(desk->Saved);
}

// Whether the side bar shows tile `i` whole.
bool TileSeen(TfrmDesk* desk, int i)
{
    // A tile counts as seen only when its whole item rectangle lies inside the viewport's
    // rectangle, so a tile that is partly scrolled off fails.
    return desk->Thumbnails->viewport()->rect().contains(desk->Thumbnails->ItemRect(i));
}

class SideBarCommands : public CommandTest {
protected:
    // A document of twelve 32-bit images, widths 40 down to 29: more tiles than the side bar
    // shows at once.
    TfrmDesk* TwelveImages()
    {
        // The widths fall by one from 40, so a later check can tell which images survive from
        // their widths alone (40 - i at index i).
        TfrmDesk* desk = Document({Numbered(40, 3), Numbered(39, 3), Numbered(38, 3), Numbered(37, 3), Numbered(36, 3),
                                   Numbered(35, 3), Numbered(34, 3), Numbered(33, 3), Numbered(32, 3), Numbered(31, 3),
                                   Numbered(30, 3), Numbered(29, 3)});
        EXPECT_TRUE(glimt::test::ServeQueued()); // the side bar lays out its tiles
        return desk;
    }
};

// The user scrolls the side bar far from the current image and right-clicks a tile there: that
// image becomes current before the menu opens, and the menu's Delete Image removes it and
// keeps the image that was current before.
TEST_F(SideBarCommands, MenuDeletesTheImageRightClickedFarFromTheCurrentOne)
{
    TfrmDesk* desk = TwelveImages();
    QScrollBar* bar = desk->Thumbnails->verticalScrollBar();
    // A positive scroll maximum proves the twelve tiles overflow the view, so scrolling has an
    // effect to test.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(desk->Icon->Current, 0);
    bar->setValue(bar->maximum());
    // Scrolled to the bottom, tile 0 is out of view and tile 11 is wholly in view, far from the
    // current image 0.
    ASSERT_FALSE(TileSeen(desk, 0));
    ASSERT_TRUE(TileSeen(desk, 11));

    QWidget* tiles = desk->Thumbnails->viewport();
    // A point 20 pixels inside the top-left corner of tile 11 lands on that tile.
    const QPoint at = desk->Thumbnails->ItemRect(11).topLeft() + QPoint(20, 20);
    QTest::mousePress(tiles, Qt::RightButton, {}, at);
    // The press alone makes image 11 current, with its 29x3 canvas, while the menu opens only on
    // release.
    EXPECT_EQ(desk->Icon->Current, 11);
    EXPECT_EQ(desk->cmbImages->currentIndex(), 11);
    EXPECT_EQ(desk->Image1->size(), QSize(29 * desk->Zoom, 3 * desk->Zoom));
    EXPECT_FALSE(desk->pmImages->isVisible());
    QTest::mouseRelease(tiles, Qt::RightButton, {}, at);
    EXPECT_TRUE(desk->pmImages->isVisible());
    QAction* deleteImage = desk->pmImages->findChild<QAction*>(QStringLiteral("DeleteImage1"));
    ASSERT_NE(deleteImage, nullptr);
    // The menu is hidden and its action triggered directly, so no menu loop runs during the test.
    desk->pmImages->hide();
    m_dialogs.Answers = {TAnswer::Yes};
    deleteImage->trigger();
    EXPECT_EQ(m_dialogs.Texts(Kind::YesNo), QStringList({"Delete the current image? (This can not be undone!)"}));
    ASSERT_EQ(desk->Icon->Count(), 11);
    // Widths 40 down to 30 remain, so only the 29-wide image at index 11 was removed.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(desk->Icon->Image(i).Width(), 40 - i);
}

// Whatever makes another image current scrolls the side bar to its tile: the image list, Next
// and Previous, New Image and an undo that moves the image.
TEST_F(SideBarCommands, TheCurrentImagesTileComesIntoView)
{
    TfrmDesk* desk = TwelveImages();
    QScrollBar* bar = desk->Thumbnails->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Serves queued events before looking, then requires the current tile to be whole in view; the
    // road names the route in a failure.
    const auto expectSeen = [&](const char* road) {
        SCOPED_TRACE(road);
        EXPECT_TRUE(glimt::test::ServeQueued());
        EXPECT_TRUE(TileSeen(desk, desk->Icon->Current)) << "current " << desk->Icon->Current;
    };

    desk->cmbImages->setCurrentIndex(11);
    emit desk->cmbImages->activated(11);
    ASSERT_EQ(desk->Icon->Current, 11);
    expectSeen("image list");

    // Choosing image 1 through the list scrolls the bar back up, so the bar is sent to the bottom
    // again before Prev must bring tile 0 into view on its own.
    bar->setValue(bar->maximum());
    desk->cmbImages->setCurrentIndex(1);
    emit desk->cmbImages->activated(1);
    bar->setValue(bar->maximum());
    Trigger("actnPrev");
    ASSERT_EQ(desk->Icon->Current, 0);
    expectSeen("previous");

    // Starting at index 10 with the bar at the top, Next to 11 must scroll down.
    desk->cmbImages->setCurrentIndex(10);
    emit desk->cmbImages->activated(10);
    bar->setValue(0);
    Trigger("actnnext");
    ASSERT_EQ(desk->Icon->Current, 11);
    expectSeen("next");

    // A 32-bit image of width 1 comes last; the list was scrolled to the top.
    bar->setValue(0);
    // Trigger does not return until the New Image dialog closes, so this zero-delay timer, queued
    // first, fills in 1x1 at 32 bits and clicks OK while Trigger waits.
    QTimer::singleShot(0, m_main.get(), [this] {
        TfrmNewImage* dialog = m_main->NewImageDialog();
        dialog->NewWidth = 1;
        dialog->NewHeight = 1;
        dialog->NewDepth = 32;
        dialog->btnOK->click();
    });
    Trigger("actnnewimage");
    ASSERT_EQ(desk->Icon->Count(), 13);
    // The new 1x1 32-bit image sorts after the twelve others, at index 12 of 13.
    ASSERT_EQ(desk->Icon->Current, 12);
    expectSeen("new image");

    // The first image made 8-bit moves behind the 32-bit ones; its undo brings it back first.
    desk->cmbImages->setCurrentIndex(0);
    emit desk->cmbImages->activated(0);
    // Made 8-bit, image 0 moves behind all the 32-bit images and becomes index 12.
    Trigger("actn8bit");
    ASSERT_EQ(desk->Icon->Current, 12);
    ASSERT_EQ(desk->CurrentImage()->BitDepth, 8);
    expectSeen("depth change");
    // With the bar at the bottom, the undo returns the image to index 0 at 32 bits, so the bar
    // must scroll to the top.
    bar->setValue(bar->maximum());
    Trigger("actnUndo");
    ASSERT_EQ(desk->Icon->Current, 0);
    ASSERT_EQ(desk->CurrentImage()->BitDepth, 32);
    expectSeen("undo");
}

TEST_F(IconCommands, IconFromImageMakesOneImagePerTickedFormatInTableOrder)
{
    TfrmDesk* source = Document({Numbered(64, 64)});
    TfrmImageToIco* d = m_main->ImageToIcoDialog();
    // The dialog's default ticks yield nine formats; OK succeeds and opens a new desk that becomes
    // active.
    EXPECT_TRUE(d->btnOKClick());
    ASSERT_EQ(m_main->DeskCount(), 2);
    TfrmDesk* made = m_main->ActiveDesk();
    ASSERT_NE(made, source);
    const struct {
        int size;
        int bits;
    } expected[] = {{256, 32}, {48, 32}, {32, 32}, {16, 32}, {48, 8}, {32, 8}, {16, 8}, {32, 4}, {16, 4}};
    ASSERT_EQ(made->Icon->Count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TmyImagePal& im = made->Icon->Image(i);
        EXPECT_EQ(im.Width(), expected[i].size);
        EXPECT_EQ(im.Height(), expected[i].size);
        EXPECT_EQ(im.BitDepth, expected[i].bits);
        EXPECT_EQ(im.Palette.has_value(), expected[i].bits < 24);
    }
    EXPECT_EQ(made->Icon->Current, 0);
    EXPECT_FALSE(made->Saved);
    EXPECT_TRUE(made->parentWidget()->isVisible());
    // The first image, 256x256, sets the canvas size.
    EXPECT_EQ(made->Image1->size(), QSize(256 * made->Zoom, 256 * made->Zoom));
    EXPECT_EQ(made->cmbImages->count(), 9);
    // The source document is untouched.
    EXPECT_TRUE(source->Saved);
    ASSERT_EQ(source->Icon->Count(), 1);
    EXPECT_TRUE(source->CurrentImage()->SamePixels(Numbered(64, 64)));
}

TEST_F(IconCommands, IconFromANonSquareImageScalesEachSide)
{
    Document({Numbered(4, 2)});
    TfrmImageToIco* d = m_main->ImageToIcoDialog();
    for (QCheckBox* cb : d->CheckBoxes)
        cb->setChecked(false);
    d->CheckBoxes[4]->setChecked(true); // 16 x 16 at 32 bits
    EXPECT_TRUE(d->btnOKClick());
    const TmyImagePal& im = m_main->ActiveDesk()->Icon->Image(0);
    ASSERT_EQ(im.Width(), 16);
    // Each source cell becomes 4 x 8 cells.
    EXPECT_EQ(im.Pixel(15, 15), Numbered(4, 2).Pixel(3, 1));
    // Rows 7 and 8 straddle a source row boundary: 7/8 is 0 and 8/8 is 1, while column 4/4 is 1,
    // so (4,7) comes from (1,0) and (4,8) from (1,1). Likewise (15,15) gives 15/4 = 3 and 15/8 =
    // 1.
    EXPECT_EQ(im.Pixel(4, 7), Numbered(4, 2).Pixel(1, 0));
    EXPECT_EQ(im.Pixel(4, 8), Numbered(4, 2).Pixel(1, 1));
}

TEST_F(IconCommands, IconFromImageWithoutTicksWarnsAndMakesNothing)
{
    Document({Numbered(3, 2)});
    TfrmImageToIco* d = m_main->ImageToIcoDialog();
    for (QCheckBox* cb : d->CheckBoxes)
        cb->setChecked(false);
    // With no tick, OK fails with one warning and no new desk is opened.
    EXPECT_FALSE(d->btnOKClick());
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList({"The icon must contain at least one image format!"}));
    EXPECT_EQ(m_main->DeskCount(), 1);
    // The ticks stay as they were left for the next use.
    EXPECT_FALSE(m_main->ImageToIcoDialog()->CheckBoxes[0]->isChecked());
}

TEST_F(IconCommands, IconFromImageWithTwentyWindowsOpenAddsNothingAnywhere)
{
    // Fills every desk slot, so OK still returns true but only warns. No desk is added, and the
    // active document keeps its single image.
    for (int i = 0; i < TfrmMain::MaxDesks; ++i)
        Document({Numbered(3, 2)});
    EXPECT_TRUE(m_main->ImageToIcoDialog()->btnOKClick());
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList({"Too many open windows!"}));
    EXPECT_EQ(m_main->DeskCount(), TfrmMain::MaxDesks);
    EXPECT_EQ(m_main->ActiveDesk()->Icon->Count(), 1);
}

} // namespace

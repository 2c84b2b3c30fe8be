/*
 * Tests the document window: its caption, the stroke protocol that turns canvas mouse events into
 * tool events and undo snapshots, cancelling by Escape and by lost releases, the thumbnail side
 * bar's width, image list texts, zoom limits, grid drawing, the close question, status read-outs,
 * language files, Shift replays by the timer and the side bar menu. ScopedEditor gathers
 * everything the desk sends to the tools and the host (Events, Status, Actions, Released,
 * Refused), so each test drives the window through Qt test input or by direct calls and then reads
 * those records back. Load, IconOf and CellCentre build the documents and the pixel positions that
 * the tests use.
 */
#include "editor/formDesk.h"

#include "editor/EditorHost.h"
#include "editor/KeyState.h"
#include "editor/UserDialogs.h"
#include "editor/thumbnail.h"
#include "engine/PaletteLibrary.h"
#include "engine/language.h"
#include "tests/editor/DeskFakes.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using glimt::test::FakeDialogs;
using glimt::test::FakeTools;
using glimt::test::ScopedEditor;
using glimt::test::ServeQueued;

namespace {

// A shown document window holding `icon`, at `zoom`, the first image current.
void Load(TfrmDesk& desk, const TmyIcon& icon, int zoom)
{
    *desk.Icon = icon;
    // Every test then runs in a 600x400 window.
    glimt::test::ShowDocument(desk, zoom, QSize(600, 400));
}

TmyIcon IconOf(std::initializer_list<std::array<int, 3>> formats) // width, height, depth
{
    TmyIcon icon;
    for (const auto& f : formats)
        icon.AddImage(f[1], f[0], f[2]);
    return icon;
}

QPoint CellCentre(int x, int y, int zoom)
{
    // Aims at the middle of a cell, away from its border: cell (1, 2) at zoom 3 gives (4, 7). At
    // zoom 1, zoom / 2 is 0, so the point is the cell itself.
    return QPoint(x * zoom + zoom / 2, y * zoom + zoom / 2);
}

} // namespace

TEST(TfrmDesk, CaptionFollowsPathOrUntitledNumber)
{
    TfrmDesk desk;
    desk.SetUntitled(3);
    EXPECT_EQ(desk.windowTitle(), QStringLiteral("Untitled - 3"));
    // Setting a path replaces the untitled title and resets the untitled number to 0.
    desk.SetFilePath(QStringLiteral("/tmp/a.ico"));
    EXPECT_EQ(desk.windowTitle(), QStringLiteral("/tmp/a.ico"));
    EXPECT_EQ(desk.CaptionFileName(), QStringLiteral("a.ico"));
    EXPECT_EQ(desk.UntitledNumber(), 0);
}

TEST(TfrmDesk, StrokeSendsPressMovesReleaseInCanvasPixelsWithOneSnapshot)
{
    // Zoom 1 checks plain pixels; zooms 3 and 10 check that the events still come in canvas pixels
    // that divide back to the clicked cell.
    for (int zoom : {1, 3, 10}) {
        SCOPED_TRACE(zoom);
        ScopedEditor editor;
        TfrmDesk desk;
        editor.tools.Desk = &desk;
        Load(desk, IconOf({{16, 8, 32}}), zoom);
        QWidget* canvas = desk.Image1;

        QTest::mousePress(canvas, Qt::LeftButton, {}, CellCentre(1, 2, zoom));
        QTest::mouseMove(canvas, CellCentre(4, 3, zoom));
        QTest::mouseMove(canvas, CellCentre(15, 7, zoom));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, CellCentre(15, 7, zoom));

        const auto& ev = editor.tools.Events;
        ASSERT_EQ(ev.size(), 4u);
        // Press is 2, each move is 1, release is 0, one event for each mouse step.
        const std::uint8_t codes[] = {2, 1, 1, 0};
        const QPoint cells[] = {{1, 2}, {4, 3}, {15, 7}, {15, 7}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ev[i].code, codes[i]) << i;
            EXPECT_EQ(ev[i].button, 0) << i;
            EXPECT_EQ(QPoint(ev[i].x / zoom, ev[i].y / zoom), cells[i]) << i;
            // The stroke's backup exists during every event, the release included.
            EXPECT_TRUE(ev[i].hadBackup) << i;
        }
        // The whole stroke pushes one undo snapshot and marks the document unsaved.
        EXPECT_EQ(desk.Undo->Position, 1);
        EXPECT_FALSE(desk.Saved);
        EXPECT_FALSE(desk.InStroke);
        EXPECT_EQ(desk.StrokeBackup, nullptr);
        // After a release the stroke button is 2, the value that a release without a button also
        // carries.
        EXPECT_EQ(desk.StrokeButton, 2);

        // A right click is a stroke of its own: button 1 and a second snapshot.
        QTest::mousePress(canvas, Qt::RightButton, {}, CellCentre(0, 0, zoom));
        QTest::mouseRelease(canvas, Qt::RightButton, {}, CellCentre(0, 0, zoom));
        EXPECT_EQ(desk.Undo->Position, 2);
        EXPECT_EQ(ev.back().button, 1);
    }
}

TEST(TfrmDesk, ToolsThatChangeNoPixelsPushNoSnapshot)
{
    // These tool numbers still get press and release events, but the desk pushes no snapshot for
    // them and leaves the document saved.
    for (std::uint8_t tool : {1, 3, 13, 14}) {
        SCOPED_TRACE(int(tool));
        ScopedEditor editor;
        editor.tools.Tool = tool;
        TfrmDesk desk;
        Load(desk, IconOf({{4, 4, 32}}), 10);
        // (5, 5) at zoom 10 is cell (0, 0) of the 4x4 image.
        QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(desk.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(desk.Undo->Position, 0);
        EXPECT_TRUE(desk.Saved);
        EXPECT_EQ(editor.tools.Events.size(), 2u);
    }
}

TEST(TfrmDesk, EscapeCancelsTheStrokeAndTheReleaseAddsNothing)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{8, 8, 32}}), 5);
    QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(12, 12));
    QTest::keyPress(desk.Image1, Qt::Key_Escape);
    // The Escape key is only polled on a timer tick, so the test calls the tick by hand while the
    // stroke is running.
    desk.Timer1Timer();
    QTest::keyRelease(desk.Image1, Qt::Key_Escape);
    QTest::mouseRelease(desk.Image1, Qt::LeftButton, {}, QPoint(12, 12));

    const auto& ev = editor.tools.Events;
    ASSERT_EQ(ev.size(), 2u);
    // A cancel is code 3 at (0, 0), and the later release adds no event.
    EXPECT_EQ(ev[1].code, 3);
    EXPECT_EQ(ev[1].x, 0);
    EXPECT_EQ(ev[1].y, 0);
    EXPECT_FALSE(desk.InStroke);
    // The timer stops once no stroke is running.
    EXPECT_FALSE(desk.Timer1->isActive());
}

TEST(TfrmDesk, ATapOfEscapeQuickerThanATickStillCancelsTheStroke)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{8, 8, 32}}), 5);
    QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(12, 12));
    // The key is both down and up before the tick, so the tick can see the tap only if the key
    // press itself was recorded.
    QTest::keyClick(desk.Image1, Qt::Key_Escape); // down and up between two ticks
    desk.Timer1Timer();
    QTest::mouseRelease(desk.Image1, Qt::LeftButton, {}, QPoint(12, 12));
    const auto& ev = editor.tools.Events;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].code, 3);
    // The tick uses the tap up, so a second tick would not cancel again.
    EXPECT_FALSE(IsEscDown()) << "a tap is reported once";
}

TEST(TfrmDesk, MiddleButtonAndLostReleasesEndTheStroke)
{
    ScopedEditor editor;
    TfrmDesk desk;
    // Receives the releases that happen outside the window.
    glimt::test::Elsewhere outside;
    Load(desk, IconOf({{8, 8, 32}}), 4);
    // Middle button: no snapshot and no press event; the first move ends the pending stroke
    // with a release that carries no button.
    QTest::mousePress(desk.Image1, Qt::MiddleButton, {}, QPoint(4, 4));
    EXPECT_TRUE(desk.InStroke);
    EXPECT_NE(desk.StrokeBackup, nullptr);
    EXPECT_TRUE(editor.tools.Events.empty());
    // A move with no button held (state 0) ends the pending middle-button stroke.
    desk.Image1MouseMove(desk.Image1, 0, 5, 5);
    EXPECT_FALSE(desk.InStroke);
    ASSERT_EQ(editor.tools.Events.size(), 1u);
    EXPECT_EQ(editor.tools.Events[0].button, 2);
    EXPECT_EQ(editor.tools.Events[0].code, 0);
    // A middle stroke sends no press, pushes no snapshot and leaves the document saved.
    EXPECT_EQ(desk.Undo->Position, 0);
    EXPECT_TRUE(desk.Saved);
    // Releases the middle button for Qt's own button state before the next part.
    QTest::mouseRelease(&outside, Qt::MiddleButton);
    editor.tools.Events.clear();

    // A left release that happened outside the window: the next move without a button ends it.
    QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(4, 4));
    // A right press while the left stroke runs adds no event; the final count of two is press and
    // release.
    QTest::mousePress(desk.Image1, Qt::RightButton, {}, QPoint(4, 4)); // ignored during a stroke
    QTest::mouseRelease(&outside, Qt::RightButton);
    QTest::mouseRelease(&outside, Qt::LeftButton);
    // The move carries no button, so the lost left release is ended here, at the move's (9, 9).
    desk.Image1MouseMove(desk.Image1, 0, 9, 9);
    ASSERT_EQ(editor.tools.Events.size(), 2u);
    EXPECT_EQ(editor.tools.Events[1].code, 0);
    EXPECT_EQ(editor.tools.Events[1].x, 9);
    EXPECT_FALSE(desk.InStroke);
    // Unlike the middle stroke, the left stroke pushes a snapshot.
    EXPECT_EQ(desk.Undo->Position, 1);
}

TEST(TfrmDesk, TheSideBarWidensForItsScrollBarAndItsCaptionsWhenTheyCome)
{
    ScopedEditor editor;
    TfrmDesk desk;
    // Two images: every tile is seen, no scroll bar; each caption reads whole.
    Load(desk, IconOf({{256, 256, 24}, {16, 16, 1}}), 1);
    // Tile layout and the side bar's width settle through queued events, so they are served before
    // checking.
    ASSERT_TRUE(ServeQueued());
    QScrollBar* bar = desk.Thumbnails->verticalScrollBar();
    const int tile = desk.Thumbnails->TileWidth();
    const QFontMetrics fm = desk.Thumbnails->fontMetrics();
    // A tile is at least 75 pixels wide and wide enough for the longest caption here, so none is
    // cut.
    EXPECT_GE(tile, 75);
    EXPECT_GE(tile, fm.horizontalAdvance(QStringLiteral("256x256 - True")));
    EXPECT_FALSE(bar->isVisible());
    // Without a scroll bar the side bar is the tile width plus 13.
    EXPECT_EQ(desk.pnlSideBar->width(), tile + 13);

    // Twelve images in a short window: the scroll bar comes, and the side bar makes room for
    // it beside the tiles, without any other call.
    desk.resize(600, 250);
    *desk.Icon = IconOf({{256, 256, 24}, {48, 48, 32}, {48, 48, 8}, {32, 32, 32}, {32, 32, 8}, {32, 32, 4},
                         {24, 24, 32}, {24, 24, 8}, {16, 16, 32}, {16, 16, 8}, {16, 16, 4}, {16, 16, 1}});
    desk.Icon->Current = 0;
    // Rebuilds the image list and the tiles for the new icon.
    desk.FillImageCombo(true);
    ASSERT_TRUE(ServeQueued());
    ASSERT_TRUE(bar->isVisible());
    // The side bar's width grows by exactly the bar's width.
    EXPECT_EQ(desk.pnlSideBar->width(), desk.Thumbnails->TileWidth() + 13 + bar->width());
    const int barLeft = bar->mapTo(desk.pnlSideBar, QPoint(0, 0)).x();
    for (int i = 0; i < desk.Thumbnails->Count(); ++i) {
        const QRect box = desk.Thumbnails->ItemRect(i);
        // Each tile's right edge, mapped into the side bar, must not pass the bar's left edge.
        EXPECT_LE(desk.Thumbnails->viewport()->mapTo(desk.pnlSideBar, QPoint(box.left() + box.width(), 0)).x(), barLeft)
            << "the tiles lie beside the bar";
    }

    // Back to two images: the bar goes and the side bar narrows again.
    *desk.Icon = IconOf({{32, 32, 32}, {16, 16, 4}});
    desk.Icon->Current = 0;
    // With two images again, the bar must go away and the side bar must narrow back.
    desk.FillImageCombo(true);
    ASSERT_TRUE(ServeQueued());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(desk.pnlSideBar->width(), desk.Thumbnails->TileWidth() + 13);
}

// A tile's caption reads whole after its image changes format: the side bar follows the new
// caption's width.
TEST(TfrmDesk, SideBarCaptionReadsWholeAfterTheImageChangesFormat)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{128, 128, 1}}), 1);
    ASSERT_TRUE(ServeQueued());
    TmyImagePal& image = *desk.CurrentImage();
    // The 1-bit image becomes 8-bit, so its caption changes from "- 2" to the longer "- 256".
    TPaletteLibrary::ConvertImageDepth(image, 8);
    // Showing the changed image must update its tile and the side bar's width.
    desk.ShowImage(image);
    ASSERT_TRUE(ServeQueued());
    const TThumbnailItem* tile = desk.Thumbnails->Items[0].get();
    ASSERT_EQ(tile->Caption, QStringLiteral("128x128 - 256"));
    // FitCaption returns the text unchanged only when it fits the tile, so equality means the
    // caption is not cut.
    EXPECT_EQ(desk.Thumbnails->FitCaption(tile->Caption), tile->Caption);
    const QRect box = desk.Thumbnails->ItemRect(0);
    // The tile's right edge in window coordinates must stay within the side bar's width.
    EXPECT_LE(desk.Thumbnails->viewport()->mapTo(&desk, QPoint(box.left() + box.width(), 0)).x(), desk.pnlSideBar->width());
}

TEST(TfrmDesk, ImageListAndSideBarListEveryImageAndSwitchingClearsHistory)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{48, 48, 32}, {16, 16, 8}, {32, 24, 1}}), 10);
    ASSERT_EQ(desk.cmbImages->count(), 3);
    // The image list spells out the depth, while the tile captions use only the colour count.
    EXPECT_EQ(desk.cmbImages->itemText(0), QStringLiteral("48x48 - True Color+Alpha"));
    EXPECT_EQ(desk.cmbImages->itemText(1), QStringLiteral("16x16 - 256 Colors"));
    EXPECT_EQ(desk.cmbImages->itemText(2), QStringLiteral("32x24 - 2 Colors"));
    ASSERT_EQ(desk.Thumbnails->Count(), 3);
    EXPECT_EQ(desk.Thumbnails->Items[2]->Caption, QStringLiteral("32x24 - 2"));
    // Loading selects the first tile.
    EXPECT_EQ(desk.Thumbnails->SelectedIndices, std::vector<int>{0});

    QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(desk.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    // One stroke before switching gives a history that the switch must clear.
    ASSERT_EQ(desk.Undo->Position, 1);

    // The third tile may lie below the visible area, so it is scrolled into view before the click.
    desk.Thumbnails->ScrollToItem(2);
    QTest::mouseClick(desk.Thumbnails->viewport(), Qt::LeftButton, {}, desk.Thumbnails->ItemRect(2).topLeft() + QPoint(20, 20));
    EXPECT_EQ(desk.Icon->Current, 2);
    EXPECT_EQ(desk.cmbImages->currentIndex(), 2);
    // Switching images resets the undo history to 0.
    EXPECT_EQ(desk.Undo->Position, 0);
    EXPECT_EQ(desk.Thumbnails->SelectedIndices, std::vector<int>{2});
    // Each image keeps its own zoom: 512 div 32 is above 10, so 10; the canvas follows it.
    EXPECT_EQ(desk.Image1->size(), QSize(320, 240));
}

TEST(TfrmDesk, ZoomButtonsStopAtTheLimits)
{
    ScopedEditor editor;
    TfrmDesk desk;
    // A 3x2 image at zoom 1 is already at the lowest zoom, so zoom out starts disabled.
    Load(desk, IconOf({{3, 2, 32}}), 1);
    EXPECT_FALSE(desk.btnZoomOut->isEnabled());
    EXPECT_EQ(desk.Image1->size(), QSize(3, 2));
    desk.btnZoomOut->click(); // disabled: nothing
    EXPECT_EQ(desk.Zoom, 1);
    // Index 8 is one step below the top, so one zoom-in reaches 10, the highest, and disables the
    // button.
    desk.cmbZoom->setCurrentIndex(8);
    QTest::mouseClick(desk.btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(desk.Zoom, 10);
    // The zoom is kept on the image as well as on the window.
    EXPECT_EQ(desk.CurrentImage()->Zoom, 10);
    EXPECT_EQ(desk.Image1->size(), QSize(30, 20));
    EXPECT_FALSE(desk.btnZoomIn->isEnabled());
    EXPECT_EQ(desk.cmbZoom->currentText(), QStringLiteral("1000%"));
}

TEST(TfrmDesk, TurningTheGridOffRedrawsTheWholeCanvas)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{4, 4, 24}}), 8);
    desk.SetGrid(true);
    // (1, 1) lies inside cell (0, 0) at zoom 8 and shows only the board.
    const QRgb board = desk.Image1->Bitmap.pixel(1, 1);
    // (8, 8) is the top-left corner of cell (1, 1), where the grid lines cross.
    EXPECT_NE(desk.Image1->Bitmap.pixel(8, 8), board); // a cell corner carries the grid
    desk.SetGrid(false);
    // With the grid off, that corner matches (9, 9) inside the same cell, which only a full redraw
    // achieves.
    EXPECT_EQ(desk.Image1->Bitmap.pixel(8, 8), desk.Image1->Bitmap.pixel(9, 9));
    EXPECT_FALSE(desk.btnGrid->isChecked());
}

TEST(TfrmDesk, CellsRedrawnWhilePaintingShowWhatTheWholeCanvasShows)
{
    ScopedEditor editor;
    for (int depth : {32, 24, 8}) {
        SCOPED_TRACE(depth);
        TfrmDesk desk;
        Load(desk, IconOf({{3, 2, depth}}), 4);
        desk.SetGrid(true);
        TmyImagePal& image = *desk.CurrentImage();
        // The pixels are opaque white, fully transparent, opaque blue, half-transparent (only at
        // depth 32) and transparent, so both the board and the colours are checked.
        image.Pixel(0, 0) = TmyPixel::CreateRGBA(255, 255, 255, 255);
        image.Pixel(1, 0) = TmyPixel::CreateRGBA(0, 0, 0, 0);
        image.Pixel(2, 0) = TmyPixel::CreateRGBA(40, 90, 250, 255);
        image.Pixel(0, 1) = TmyPixel::CreateRGBA(200, 100, 50, depth == 32 ? 128 : 255);
        image.Pixel(2, 1) = TmyPixel::CreateRGBA(0, 0, 0, 0);
        desk.ShowImage(image);
        const QImage whole = desk.Image1->Bitmap.copy();
        // Filling with a colour that no cell shows makes any cell DrawCells misses show up in the
        // comparison.
        desk.Image1->Bitmap.fill(0xFF123456);
        desk.DrawCells(image, QRect(0, 0, 3, 2));
        EXPECT_EQ(desk.Image1->Bitmap, whole);
        // At zoom 4, (2, 2) lies inside cell (0, 0) and (10, 2) inside cell (2, 0): their exact
        // colours must come through at each depth.
        EXPECT_EQ(whole.pixel(2, 2), qRgb(255, 255, 255));
        EXPECT_EQ(whole.pixel(10, 2), qRgb(40, 90, 250));
    }
}

TEST(TfrmDesk, CloseQuestionOfAnUnsavedDocument)
{
    using glimt::TAnswer;
    struct Row {
        const char* name;
        TAnswer answer;
        bool saveSucceeds;
        bool closes;
    } rows[] = {
        {"cancel keeps the window", TAnswer::Cancel, false, false},
        {"no closes and loses the changes", TAnswer::No, false, true},
        {"yes and a save that worked closes", TAnswer::Yes, true, true},
        {"yes and a cancelled or failed save keeps the window", TAnswer::Yes, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedEditor editor;
        FakeDialogs dialogs;
        // Routes the desk's question boxes to the fake, which answers from its queue and records
        // each text.
        glimt::ScopedUserDialogs installed(&dialogs);
        dialogs.Answers.push_back(row.answer);
        TfrmDesk desk;
        Load(desk, IconOf({{16, 16, 32}}), 4);
        desk.SetFilePath(QStringLiteral("/tmp/some/doc.ico"));
        desk.Saved = false;
        // Stands in for the save command: the document counts as saved only in the rows whose save
        // works.
        editor.host.OnAction = [&](const QString& name) {
            if (name == QLatin1String("actnSave") && row.saveSucceeds)
                desk.Saved = true;
        };
        EXPECT_EQ(desk.close(), row.closes);
        // The question names the file alone, without its folder.
        EXPECT_EQ(dialogs.Texts(FakeDialogs::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes to doc.ico ?")});
        // The host is told once of a closed window, and counts one refusal when the window stays
        // open.
        EXPECT_EQ(editor.host.Released.size(), row.closes ? 1u : 0u);
        EXPECT_EQ(editor.host.Refused, row.closes ? 0 : 1);
        // Closing frees the document; a refused close keeps it.
        EXPECT_EQ(desk.Icon != nullptr, !row.closes);
        EXPECT_EQ(desk.CurrentImage() != nullptr, !row.closes);
    }
}

TEST(TfrmDesk, SavedDocumentClosesWithoutAsking)
{
    ScopedEditor editor;
    FakeDialogs dialogs;
    glimt::ScopedUserDialogs installed(&dialogs);
    TfrmDesk desk;
    Load(desk, IconOf({{16, 16, 32}}), 4);
    EXPECT_TRUE(desk.close());
    // A saved document closes without showing any box.
    EXPECT_EQ(dialogs.BoxCount(), 0);
    EXPECT_EQ(editor.host.Released, std::vector<int>{1});
}

TEST(TfrmDesk, StatusReadoutOfARectangleAndAGreyPixel)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{16, 16, 32}}), 4);
    // With 10 as the last argument, the end corner (15, 15) reads as exclusive (16, 16), and the
    // size as 16 x 16.
    desk.ShowToolStatus(0, 0, 15, 15, 0, 10);
    EXPECT_EQ(editor.host.Status, QStringLiteral("(0,0)-(16,16) W:16 H:16"));
    desk.CurrentImage()->Pixel(2, 3) = TmyPixel::CreateRGBA(128, 128, 128, 200);
    // With 13 the read-out shows the pixel at (2, 3): grey 128 has no hue or saturation, its
    // brightness is 128/255, about 50, and its alpha is 200.
    desk.ShowToolStatus(0, 0, 2, 3, 2, 13);
    EXPECT_EQ(editor.host.Status, QStringLiteral("(2,3)  R:128 G:128 B:128   H:0 S:0 B:50   Opacity:200"));
    // With 14 the read-out is the zoom, 4 as 400%.
    desk.ShowToolStatus(0, 0, 2, 3, 2, 14);
    EXPECT_EQ(editor.host.Status, QStringLiteral("400%"));
}

namespace {

// A language file "Test.lng" of that content in `dir`; its path.
QString WriteLanguageFile(const QTemporaryDir& dir, const char* content)
{
    const QString path = dir.filePath(QStringLiteral("Test.lng"));
    QFile file(path);
    // A failed open fails the test but still returns the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

} // namespace

TEST(TfrmDesk, LanguageFileTranslatesHintsAndListTextsByComponentName)
{
    QTemporaryDir dir;
    // The [frmCanvas] section keys texts by component name and property; the [MSG] section
    // replaces shared message texts such as the depth names.
    const QString path = WriteLanguageFile(dir, "[frmCanvas]\r\nbtnGrid.Hint=Raster an/aus\r\ncmbImages.Hint=Bilder\r\n"
                                                "NewImage1.Caption=Neues Bild\r\n"
                                                "[MSG]\r\nmsgTrauColAlpha=Echtfarben+Alpha\r\n");
    // Loaded before the window is built, so its texts are applied while it is made.
    Lang().SetFileName(path);
    {
        ScopedEditor editor;
        TfrmDesk desk;
        Load(desk, IconOf({{48, 48, 32}}), 4);
        EXPECT_EQ(desk.btnGrid->toolTip(), QStringLiteral("Raster an/aus"));
        EXPECT_EQ(desk.cmbImages->toolTip(), QStringLiteral("Bilder"));
        // The file has no entry for this button, so its tooltip stays in English.
        EXPECT_EQ(desk.btnZoomIn->toolTip(), QStringLiteral("Zoom In"));
        EXPECT_EQ(desk.cmbImages->itemText(0), QStringLiteral("48x48 - Echtfarben+Alpha"));
        EXPECT_EQ(desk.pmImages->actions().value(0)->text(), QStringLiteral("Neues Bild"));
    }
    // Clears the language so that later tests see the English texts.
    Lang().SetFileName(QString());
}

TEST(TfrmDesk, StatusReadOutsTakeTheChannelLabelsOfTheLanguageFile)
{
    QTemporaryDir dir;
    const QString path = WriteLanguageFile(dir, "[MSG]\r\nmsgRed=Rt\r\nmsgGreen=Gr\r\nmsgBlue=Bl\r\nmsgHue=Ft\r\n"
                                                "msgSaturation=St\r\nmsgBrightness=Hl\r\nmsgOpacity=Deckkraft\r\n"
                                                "msgHeight=Ho\r\nmsgWidth=Br\r\n");
    {
        ScopedEditor editor;
        TfrmDesk desk;
        Load(desk, IconOf({{16, 8, 32}}), 4);
        // Pure red at alpha 128 reads H:0 S:100 B:100 and Opacity:128.
        desk.CurrentImage()->Pixel(3, 2) = TmyPixel::CreateRGBA(255, 0, 0, 128);
        // Takes a pixel read-out and a rectangle read-out one after the other.
        const auto readOuts = [&] {
            QStringList texts;
            desk.ShowToolStatus(0, 0, 3, 2, 2, 13);
            texts << editor.host.Status;
            desk.ShowToolStatus(0, 0, 15, 7, 0, 10);
            texts << editor.host.Status;
            return texts;
        };
        EXPECT_EQ(readOuts(), QStringList({QStringLiteral("(3,2)  R:255 G:0 B:0   H:0 S:100 B:100   Opacity:128"),
                                           QStringLiteral("(0,0)-(16,8) W:16 H:8")}));
        // A language loaded later reaches the next read-out; no window needs rebuilding.
        Lang().SetFileName(path);
        EXPECT_EQ(readOuts(),
                  QStringList({QStringLiteral("(3,2)  Rt:255 Gr:0 Bl:0   Ft:0 St:100 Hl:100   Deckkraft:128"),
                               QStringLiteral("(0,0)-(16,8) Br:16 Ho:8")}));
    }
    // Clears the language so that later tests see the English texts.
    Lang().SetFileName(QString());
}

TEST(TfrmDesk, HoldingShiftRedrawsTheConstrainedShapeUntilItIsLetGo)
{
    ScopedEditor editor;
    glimt::test::FakeKeys keys;
    // The timer asks these fake keys, not the last key event, whether Shift and Escape are down.
    glimt::ScopedKeyState installKeys(&keys);
    TfrmDesk desk;
    Load(desk, IconOf({{8, 8, 32}}), 5);
    QTest::mousePress(desk.Image1, Qt::LeftButton, {}, QPoint(7, 7));
    // The replays repeat this move's position (20, 30).
    desk.Image1MouseMove(desk.Image1, glimt::ssLeft, 20, 30);
    keys.Held = Qt::ShiftModifier;
    // Each tick while Shift is held replays the last move with Shift, giving two shifted events.
    desk.Timer1Timer();
    desk.Timer1Timer();
    // The key has gone up, though the last key event the program saw still carried Shift (on
    // X11 the modifiers of the last event stay until the next one): the timer goes by the
    // keyboard as it is.
    QTest::keyPress(desk.Image1, Qt::Key_Shift, Qt::ShiftModifier);
    keys.Held = {};
    // After the key goes up only the first tick replays, without Shift; the second adds nothing.
    desk.Timer1Timer();
    desk.Timer1Timer();
    QTest::keyRelease(desk.Image1, Qt::Key_Shift);
    QTest::mouseRelease(desk.Image1, Qt::LeftButton, {}, QPoint(20, 30));
    const auto& ev = editor.tools.Events;
    ASSERT_EQ(ev.size(), 6u); // press, move, two shifted replays, one unshifted, release
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(ev[i].code, 1);
        EXPECT_EQ(QPoint(ev[i].x, ev[i].y), QPoint(20, 30));
    }
    EXPECT_TRUE(ev[2].shift);
    EXPECT_TRUE(ev[3].shift);
    EXPECT_FALSE(ev[4].shift);
    EXPECT_EQ(ev[5].code, 0);
}

TEST(TfrmDesk, OnlyTheReleaseOfTheStrokesOwnButtonEndsIt)
{
    // Both the left and the right button are run as the stroke's own button.
    for (const Qt::MouseButton first : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(int(first));
        const Qt::MouseButton other = first == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
        ScopedEditor editor;
        glimt::test::FakeKeys keys;
        glimt::ScopedKeyState installKeys(&keys);
        TfrmDesk desk;
        Load(desk, IconOf({{8, 8, 32}}), 5);
        QTest::mousePress(desk.Image1, first, {}, QPoint(7, 7));
        QTest::mouseMove(desk.Image1, QPoint(30, 30));
        // A click of the other button changes nothing: the stroke runs on, the tool keys stay
        // locked and the timer keeps watching the keys.
        QTest::mousePress(desk.Image1, other, {}, QPoint(30, 30));
        QTest::mouseRelease(desk.Image1, other, {}, QPoint(30, 30));
        EXPECT_TRUE(desk.InStroke);
        EXPECT_NE(desk.StrokeBackup, nullptr);
        // The host's tool actions stay disabled for the whole stroke.
        EXPECT_FALSE(editor.host.ToolActionsEnabled);
        EXPECT_TRUE(desk.Timer1->isActive());
        ASSERT_EQ(editor.tools.Events.size(), 2u) << "press and move only";

        // Escape cancels the stroke; the release of its button adds nothing.
        keys.Escape = true;
        // Escape reported by the fake keys is only seen on the tick.
        desk.Timer1Timer();
        keys.Escape = false;
        QTest::mouseRelease(desk.Image1, first, {}, QPoint(30, 30));
        const auto& ev = editor.tools.Events;
        ASSERT_EQ(ev.size(), 3u);
        EXPECT_EQ(ev[2].code, 3);
        // The cancel carries the stroke's own button: 0 for left, 1 for right.
        EXPECT_EQ(ev[2].button, first == Qt::LeftButton ? 0 : 1);
        EXPECT_FALSE(desk.InStroke);
        // Ending the stroke enables the tool actions again and stops the timer.
        EXPECT_TRUE(editor.host.ToolActionsEnabled);
        EXPECT_FALSE(desk.Timer1->isActive());
    }
}

TEST(TfrmDesk, SideBarMenuInsertsAndDeletesImages)
{
    ScopedEditor editor;
    TfrmDesk desk;
    Load(desk, IconOf({{16, 16, 32}}), 4);
    // The side bar's context menu is the desk's pmImages.
    ASSERT_EQ(desk.Thumbnails->PopupMenu, desk.pmImages);
    const QList<QAction*> items = desk.pmImages->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("NewImage1"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("New Image"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("DeleteImage1"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Delete Image"));
    // Another document was active: the menu's command works on this one.
    editor.host.Slot = 2;
    items[0]->trigger();
    // Triggering the command first makes this desk, slot 1, active.
    EXPECT_EQ(editor.host.Slot, 1);
    items[1]->trigger();
    // The host gets the two commands in order, by their lower-case action names.
    EXPECT_EQ(editor.host.Actions, QStringList({QStringLiteral("actnnewimage"), QStringLiteral("actndelimage")}));
}

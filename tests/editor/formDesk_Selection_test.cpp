/*
 * Tests the floating selection layer of a shown 16x16 document at zoom 4. The fixture gives the
 * tools a 3x2 opaque red picture, sizes the layer to 12x8 pixels (3 and 2 cells times zoom 4) and
 * places it 8,4 pixels from the canvas, which is cell (2, 1). The tests then check its drawing and
 * handles, the status text, one-cell drags, zoom changes and handle resizes. cell() turns the
 * layer's pixel offset from Image1 back into whole cells, and every position check goes through
 * it.
 */
#include "editor/formDesk.h"

#include "tests/editor/DeskFakes.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

using glimt::TMouseButton;
using glimt::test::ScopedEditor;

namespace {

// A shown 16x16 document at zoom 4 whose floating selection (3 x 2 cells of opaque red) lies
// at cell (2, 1).
struct SelectionFixture {
    ScopedEditor editor;
    QWidget main;
    TfrmDesk desk;
    SelectionFixture()
    {
        editor.host.Main = &main;
        // A non-zero slot marks a selection as present; the first test clears it to 0 before
        // hiding the handles.
        editor.tools.SelectionSlot = 1;
        // The first argument is the height: two rows of three pixels give the W:3 H:2 that the
        // status test reads.
        editor.tools.SelectionPicture = TmyImagePal(2, 3, 32);
        editor.tools.SelectionPicture.Fill(TmyPixel::CreateRGBA(255, 0, 0, 255));
        desk.Icon->AddImage(16, 16, 32);
        glimt::test::ShowDocument(desk, 4, QSize(400, 300));
        desk.ShowSelectionHandles();
        // 3 x 4 = 12 and 2 x 4 = 8, so the layer covers exactly the picture's cells at zoom 4.
        desk.ImgSel->SetCanvasSize(12, 8);
        // An offset of (8, 4) at zoom 4 is cell (2, 1), the start that every test assumes.
        desk.ImgSel->move(desk.Image1->pos() + QPoint(8, 4));
        desk.RefreshSelection();
    }
    QPoint cell() const
    {
        // Integer division truncates, so an offset that falls inside a cell still counts as that
        // cell: (8, 4) / 4 gives (2, 1).
        const QPoint d = desk.ImgSel->pos() - desk.Image1->pos();
        return QPoint(d.x() / desk.Zoom, d.y() / desk.Zoom);
    }
};

} // namespace

TEST(TfrmDeskSelection, LayerShowsTheSelectionOverTheImageWithHandles)
{
    SelectionFixture f;
    ASSERT_TRUE(f.desk.ImgSel->isVisible());
    // Drawn over the checkerboard like the canvas: an opaque pixel shows its own colour.
    EXPECT_EQ(f.desk.ImgSel->Bitmap.pixel(5, 5), qRgb(255, 0, 0));
    // The dotted frame XORs the edge with white on every second pixel.
    EXPECT_EQ(f.desk.ImgSel->Bitmap.pixel(0, 0), qRgb(0, 255, 255));
    // The pixel beside the corner is skipped by the dotted pattern and keeps the picture's red,
    // while red XOR white at (0, 0) gives (0, 255, 255).
    EXPECT_EQ(f.desk.ImgSel->Bitmap.pixel(1, 0), qRgb(255, 0, 0));
    // Each handle sits 4 pixels up and left of its anchor: the bottom-right corner is (12, 8), and
    // the top handle's anchor is the middle of the top edge at x = 6.
    EXPECT_EQ(f.desk.rpBottomRight->pos(), f.desk.ImgSel->pos() + QPoint(12 - 4, 8 - 4));
    EXPECT_EQ(f.desk.rpTop->pos(), f.desk.ImgSel->pos() + QPoint(6 - 4, -4));

    f.desk.ShowSelectionStatus();
    // The end corner is exclusive: 2 + 3 = 5 and 1 + 2 = 3.
    EXPECT_EQ(f.editor.host.Status, QStringLiteral("(2,1)-(5,3) W:3 H:2"));

    f.editor.tools.SelectionSlot = 0;
    f.desk.HideSelectionHandles();
    EXPECT_FALSE(f.desk.ImgSel->isVisible());
    // Once hidden with no selection slot, the layer also shrinks to nothing.
    EXPECT_EQ(f.desk.ImgSel->size(), QSize(0, 0));
}

TEST(TfrmDeskSelection, ArrowKeyMovesStepOneCell)
{
    SelectionFixture f;
    const int z = f.desk.Zoom;
    struct Step {
        int dx, dy;
        QPoint cell;
    } steps[] = {{z, 0, {3, 1}}, {0, z, {3, 2}}, {-z, 0, {2, 2}}, {0, -z, {2, 1}}};
    for (const Step& s : steps) {
        // A drag is a press at the layer's origin, a move by (dx, dy) and a release; the move
        // alone carries the offset.
        f.desk.ImgSelMouseDown(&f.main, TMouseButton::Left, 0, 0, 0);
        f.desk.ImgSelMouseMove(&f.main, 0, s.dx, s.dy);
        f.desk.ImgSelMouseUp(&f.main, TMouseButton::Left, 0, 0, 0);
        EXPECT_EQ(f.cell(), s.cell);
    }
    EXPECT_FALSE(f.desk.SelDragging);
    // Moving the layer sends no action to the host.
    EXPECT_TRUE(f.editor.host.Actions.isEmpty());
}

TEST(TfrmDeskSelection, ZoomKeepsTheLayerOnItsCell)
{
    SelectionFixture f;
    // Index 9 is the 1000% entry; the signal is emitted by hand because setCurrentIndex alone does
    // not emit activated.
    f.desk.cmbZoom->setCurrentIndex(9);
    emit f.desk.cmbZoom->activated(9);
    EXPECT_EQ(f.desk.Zoom, 10);
    // At zoom 10 the layer must now sit 20,10 pixels from the canvas to stay on cell (2, 1).
    EXPECT_EQ(f.cell(), QPoint(2, 1));
}

TEST(TfrmDeskSelection, HandlesResizeWithinOneTo256CellsKeepingTheOppositeEdge)
{
    SelectionFixture f;
    const int z = f.desk.Zoom;
    // The right edge is the one that a left-handle drag must keep fixed.
    const int right = f.desk.ImgSel->x() + f.desk.ImgSel->width();

    f.desk.rpBottomRightMouseDown(f.desk.rpLeft);
    // Growing the 3-cell width by 2 cells gives 5 x 4 = 20 pixels.
    f.desk.SelectionResizeStep(f.desk.rpLeft, QPoint(-2 * z, 0)); // two cells wider to the left
    EXPECT_EQ(f.desk.ImgSel->width(), 5 * z);
    EXPECT_EQ(f.desk.ImgSel->x() + f.desk.ImgSel->width(), right);
    // Dragging 160 pixels to the right would give a negative width; it stops at one cell and still
    // keeps the right edge.
    f.desk.SelectionResizeStep(f.desk.rpLeft, QPoint(40 * z, 0)); // far past the right edge
    EXPECT_EQ(f.desk.ImgSel->width(), z);
    EXPECT_EQ(f.desk.ImgSel->x() + f.desk.ImgSel->width(), right);
    f.desk.rpBottomRightMouseUp(f.desk.rpLeft);
    // On release the tools get the new size in cells, width first.
    EXPECT_EQ(f.editor.tools.Resizes.back(), QSize(1, 2));

    f.desk.rpBottomRightMouseDown(f.desk.rpBottomRight);
    f.desk.SelectionResizeStep(f.desk.rpBottomRight, QPoint(0, 400 * z));
    // 400 cells are asked for; the layer stops at 257 x 4 - 1 = 1027 pixels, and 1027 / 4
    // truncates to 256 cells.
    EXPECT_EQ(f.desk.ImgSel->height(), 257 * z - 1); // the layer's limit; 256 whole cells
    EXPECT_EQ(f.desk.ImgSel->width(), z);
    f.desk.rpBottomRightMouseUp(f.desk.rpBottomRight);
    EXPECT_EQ(f.editor.tools.Resizes.back(), QSize(1, 256));
    EXPECT_FALSE(f.desk.SelResizing);
}

/*
 * Checks how the editor draws a zoomed image onto a screen canvas: whole renders, single-cell
 * redraws, the alpha mix of one channel over the checkerboard, and grid lines. Each test fills a
 * QImage with a marker colour, draws with RenderZoomedImage or a cell function, and reads the
 * screen pixels back. Images are built as TmyImagePal(height, width, depth), so (2, 3) is 3 wide
 * and 2 high. At zoom z, cell (x, y) covers the z × z screen pixels starting at (x × z, y × z).
 */
#include "editor/DeskRender.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

using namespace glimt;

namespace {

// Squares are 4 screen pixels wide. As the tests read it, a square whose column plus row (pixel /
// 4) is even shows 0xEBEBEB (235) and the others 0xFFFFFF, so (0, 0) and (4, 4) are 235 and (4, 0)
// is 255.
const Checkerboard kChecker{4, 0xFFFFFF, 0xEBEBEB};

// The fill 0xFF123456 is never the result of a render here, so a pixel still holding it was not
// drawn.
QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFF123456);
    return img;
}

// Only red is read because the mixing cases below are worked out for that channel.
int Red(const QImage& img, int x, int y)
{
    return qRed(img.pixel(x, y));
}

} // namespace

TEST(DeskRender, TransparentPixelsShowExactlyTheBoardAtEveryDepth)
{
    // A fresh image renders as the board alone at every depth, 8 bits included; the 12 × 8 canvas
    // at zoom 4 makes each cell exactly one square.
    for (int depth : {32, 24, 8}) {
        SCOPED_TRACE(depth);
        TmyImagePal image(2, 3, depth);
        QImage canvas = Canvas(3 * 4, 2 * 4);
        RenderZoomedImage(image, 4, kChecker, canvas);
        EXPECT_EQ(canvas.pixel(0, 0), qRgb(235, 235, 235));
        EXPECT_EQ(canvas.pixel(4, 0), qRgb(255, 255, 255));
        EXPECT_EQ(canvas.pixel(4, 4), qRgb(235, 235, 235));
    }
}

// Every way a cell reaches the screen shows the same screen pixels: the whole render, and the
// cell redraws of the strokes (blended at 32 bits, solid below), at zooms that put the
// checkerboard's edges inside the cells and on their borders.
TEST(DeskRender, CellRedrawsShowExactlyWhatTheWholeRenderShows)
{
    const Checkerboard board{4, 0xF0E0D0, 0x102030}; // distinct channels catch a swapped R and B
    // One cell of each kind in row order: opaque white, opaque green, fully transparent, half,
    // alpha 1 and alpha 254; cell i sits at (i % 3, i / 3).
    const TmyPixel cells[] = {
        TmyPixel::CreateRGBA(255, 255, 255, 255), TmyPixel::CreateRGBA(10, 200, 77, 255),
        TmyPixel::CreateRGBA(0, 0, 0, 0),         TmyPixel::CreateRGBA(200, 100, 50, 128),
        TmyPixel::CreateRGBA(255, 0, 255, 1),     TmyPixel::CreateRGBA(3, 250, 128, 254),
    };
    for (int depth : {32, 24}) {
        // Zoom 3 puts square edges, every 4 pixels, inside cells, zoom 4 puts them on cell
        // borders, zoom 10 puts several squares in one cell, and zoom 1 makes each cell one pixel.
        for (int zoom : {1, 3, 4, 10}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, zoom " << zoom);
            TmyImagePal image(2, 3, depth); // 3 wide, 2 high
            for (int i = 0; i < 6; ++i)
                image.Pixel(i % 3, i / 3) = cells[i];
            QImage whole = Canvas(3 * zoom, 2 * zoom);
            RenderZoomedImage(image, zoom, board, whole);
            QImage redrawn = Canvas(3 * zoom, 2 * zoom);
            for (int i = 0; i < 6; ++i) {
                // The redraw must follow the depth as the whole render does, so at 24 bits the
                // alpha-0 cell still shows the board in both.
                if (depth == 32)
                    DrawCellBlendedAt(redrawn, i % 3, i / 3, zoom, board, image.Pixel(i % 3, i / 3));
                else
                    DrawCellSolidAt(redrawn, i % 3, i / 3, zoom, board, image.Pixel(i % 3, i / 3));
            }
            EXPECT_EQ(redrawn, whole);

            // Opaque cells show their colour, transparent ones the board's own colours.
            EXPECT_EQ(whole.pixel(0, 0), qRgb(255, 255, 255));
            EXPECT_EQ(whole.pixel(zoom, 0), qRgb(10, 200, 77));
            // Cell (2, 0) is the transparent one; ToRgb32 turns the board's colour at that screen
            // pixel into a pixel value.
            EXPECT_EQ(whole.pixel(2 * zoom, 0), ToRgb32(board.ColorAt(2 * zoom, 0)));
        }
    }
}

TEST(DeskRender, PartialAlphaMixesOverTheBoardWithExactRounding)
{
    struct Row {
        const char* name;
        std::uint8_t top, bottom, alpha, want;
    } rows[] = {
        {"opaque keeps the colour", 255, 0, 255, 255},
        {"transparent keeps the board", 0, 235, 0, 235},
        {"half: 128 x 200 + 127 x 255 over 255 is 227.4", 200, 255, 128, 227},
        {"half: 128 x 200 + 127 x 235 over 255 is 217.4", 200, 235, 128, 217},
        {"rounds up past a half: 1 x 200 / 255 is 0.78", 200, 0, 1, 1},
        {"rounds down below a half: 128 x 100 / 255 is 50.2", 100, 0, 128, 50},
        {"254 of white over black is 254", 255, 0, 254, 254},
        {"128 of black over white is 127", 0, 255, 128, 127},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MixChannel(row.top, row.bottom, row.alpha), row.want);
    }
    // Against the real quotient for every alpha and a spread of channel values.
    for (int a = 0; a <= 255; ++a)
        for (int top : {0, 1, 77, 128, 254, 255})
            for (int bottom : {0, 1, 128, 235, 255}) {
                // The real-valued mix; being within 0.5 of it means rounding to nearest, over 256
                // × 6 × 5 = 7680 cases, and ASSERT stops at the first miss so one bad formula
                // reports once.
                const double exact = (a * top + (255 - a) * bottom) / 255.0;
                ASSERT_LE(std::abs(MixChannel(std::uint8_t(top), std::uint8_t(bottom), std::uint8_t(a)) - exact), 0.5)
                    << a << " " << top << " " << bottom;
            }
}

TEST(DeskRender, PixelsLandOnTheirCellsOfANonSquareImage)
{
    TmyImagePal image(2, 3, 32);
    image.Pixel(2, 1) = TmyPixel::CreateRGBA(10, 20, 30, 255);
    // Alpha 128 red over the board: 128 × 200 + 127 × 235 over 255 rounds to 217, and over 255 it
    // gives 227, as in the mixing table.
    image.Pixel(0, 1) = TmyPixel::CreateRGBA(200, 0, 0, 128);
    const int zoom = 3;
    QImage canvas = Canvas(9, 6);
    const QRect changed = RenderZoomedImage(image, zoom, kChecker, canvas);
    EXPECT_EQ(changed, QRect(0, 0, 9, 6));
    // Pixel (2, 1) is opaque, so its whole cell, x 6..8 and y 3..5, holds its colour exactly.
    for (int y = 3; y < 6; ++y)
        for (int x = 6; x < 9; ++x)
            EXPECT_EQ(canvas.pixel(x, y), qRgb(10, 20, 30)) << x << "," << y;
    // Half-transparent red over the board, mixed with rounding.
    EXPECT_EQ(Red(canvas, 0, 3), 217); // (0 div 4, 3 div 4) both even: over 235
    EXPECT_EQ(Red(canvas, 2, 5), 227); // row 5 lies in the second square row: over 255
    EXPECT_EQ(canvas.pixel(3, 0), qRgb(235, 235, 235)); // transparent cell (1, 0) on a Color2 square
}

TEST(DeskRender, CheckerSquaresKeepTheirScreenSizeAtEveryZoom)
{
    TmyImagePal image(1, 1, 24);
    // At zoom 10 the one cell fills the canvas, yet squares stay size pixels wide: size 4 gives
    // 235 at x 0..3, 255 at 4..7 and 235 at 8..9, and size 16 keeps all ten at 235.
    for (int size : {4, 8, 16}) {
        SCOPED_TRACE(size);
        QImage canvas = Canvas(10, 10);
        RenderZoomedImage(image, 10, {size, 0xFFFFFF, 0xEBEBEB}, canvas);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(Red(canvas, x, 0), (x / size) % 2 == 0 ? 235 : 255) << x;
    }
}

TEST(DeskRender, GridStylesAndZoomOne)
{
    // Style 0 is solid, 1 dashed, and 2 or any other value dots; zoom 1 draws nothing whatever the
    // style.
    struct Row {
        const char* name;
        int style;
        int zoom;
        std::vector<QPoint> on;
        std::vector<QPoint> off;
    } rows[] = {
        {"zoom 1 draws none", 0, 1, {}, {{0, 0}, {1, 1}}},
        {"solid lines on top and left cell edges", 0, 4, {{0, 0}, {4, 1}, {1, 4}, {4, 7}, {7, 4}}, {{1, 1}, {7, 7}}},
        {"dashed: every second pixel", 1, 4, {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {4, 6}}, {{1, 0}, {3, 4}, {4, 5}, {1, 1}}},
        {"dots: only cell corners", 2, 4, {{0, 0}, {4, 0}, {4, 4}}, {{1, 0}, {0, 1}, {2, 4}}},
        {"any other style is dots", 7, 4, {{4, 4}}, {{1, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage canvas = Canvas(8, 8);
        // The grid colour 0x0000FF reads back as qRgb(255, 0, 0), so its low byte is red; at zoom
        // 4 the cell corners on this 8 × 8 canvas are 0 and 4 on each axis.
        DrawGridLines(canvas, row.zoom, {0x0000FF, row.style});
        for (const QPoint& p : row.on)
            EXPECT_EQ(canvas.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
        for (const QPoint& p : row.off)
            EXPECT_NE(canvas.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    }
}

TEST(DeskRender, CellRedrawTouchesOnlyItsCellAndStartsDashesAtItsCorner)
{
    const int zoom = 3;
    QImage canvas = Canvas(9, 9);
    // Cell (1, 2) at zoom 3 covers x 3..5 and y 6..8, the rect returned, and the columns just left
    // and right of it keep the fill.
    const QRect r = DrawCellBlendedAt(canvas, 1, 2, zoom, kChecker, TmyPixel::CreateRGBA(255, 255, 255, 255));
    EXPECT_EQ(r, QRect(3, 6, 3, 3));
    EXPECT_EQ(canvas.pixel(3, 6), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 6), 0xFF123456u);
    EXPECT_EQ(canvas.pixel(6, 6), 0xFF123456u);

    // The solid draw ignores partial alpha: alpha 1 paints the full colour, and alpha 0 shows the
    // board, 235 at (0, 0).
    DrawCellSolidAt(canvas, 0, 0, zoom, kChecker, TmyPixel::CreateRGBA(9, 8, 7, 1));
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(9, 8, 7));
    DrawCellSolidAt(canvas, 0, 0, zoom, kChecker, TmyPixel::CreateRGBA(9, 8, 7, 0));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(235, 235, 235));

    QImage grid = Canvas(9, 9);
    // With the dashed style on cell (1, 1) alone, dashes count from the cell's corner (3, 3), so x
    // 3 and 5 are lit; counting from screen x 0, as the whole grid does at zoom 4, would light the
    // even x instead.
    DrawCellGridAt(grid, 1, 1, zoom, {0x0000FF, 1});
    EXPECT_EQ(grid.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(grid.pixel(5, 3), qRgb(255, 0, 0)); // the cell's own pattern: corner + 2
    EXPECT_NE(grid.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_NE(grid.pixel(6, 3), qRgb(255, 0, 0)); // outside the cell
}

/*
 * Draws the document canvas into RGB32 pictures: a whole zoomed image, single cells, and the pixel
 * grid. Every cell's two colours, one over each checker colour, come from the one rule in LookOf,
 * so a cell redrawn alone matches a full render. The checker square under a canvas pixel is chosen
 * by the xor of its column and row parities. The grid routines write only grid pixels and leave
 * the rest of each cell as it was drawn.
 */
#include "editor/DeskRender.h"

#include "engine/Settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glimt {

namespace {

QRgb Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (QRgb(r) << 16) | (QRgb(g) << 8) | QRgb(b);
}

// Takes the background channels from TColor with R in the low byte, then G, then B; the mixing
// rule itself is MixChannel's.
QRgb Mix(TColor background, const TmyPixel& p)
{
    return Rgb(MixChannel(p.R, std::uint8_t(background & 0xFF), p.A),
        MixChannel(p.G, std::uint8_t((background >> 8) & 0xFF), p.A),
        MixChannel(p.B, std::uint8_t((background >> 16) & 0xFF), p.A));
}

// What cell pixel p shows over the two checker colours: [0] over Color2, [1] over Color1.
struct CellLook {
    QRgb over[2];
};

// One rule for every way a cell is drawn, so that a cell redrawn alone shows exactly what a
// whole render shows: A = 0 is the bare board, A = 255 the pixel's own colour; any other alpha
// mixes the pixel over the board when `blend` (32 bits) and shows its colour otherwise.
CellLook LookOf(const TmyPixel& p, bool blend, const Checkerboard& checker)
{
    CellLook look;
    if (p.A == 0) {
        look.over[0] = ToRgb32(checker.Color2);
        look.over[1] = ToRgb32(checker.Color1);
    } else if (p.A == 255 || !blend) {
        look.over[0] = look.over[1] = Rgb(p.R, p.G, p.B);
    } else {
        look.over[0] = Mix(checker.Color2, p);
        look.over[1] = Mix(checker.Color1, p);
    }
    return look;
}

// A cell size below 1 is treated as 1, so the parity divisions below never divide by zero.
int CheckerSize(const Checkerboard& checker)
{
    return std::max(1, checker.CellSize);
}

// Fills canvas pixels [x0, x1) of row y with the cell's look.
void FillSpan(QRgb* row, int x0, int x1, int y, const CellLook& look, const Checkerboard& checker)
{
    const int c = CheckerSize(checker);
    // For example, with c = 8, row y = 3 has parity 0 and x = 10 has parity 1, so that pixel shows
    // over[1], the look over Color1.
    const int rowParity = (y / c) & 1;
    for (int x = x0; x < x1; ++x)
        row[x] = look.over[((x / c) & 1) ^ rowParity];
}

QRect CellRect(int x, int y, int zoom)
{
    return QRect(x * zoom, y * zoom, zoom, zoom);
}

QRect FillCell(QImage& target, int x, int y, int zoom, const Checkerboard& checker, const CellLook& look)
{
    for (int cy = y * zoom; cy < (y + 1) * zoom; ++cy)
        FillSpan(reinterpret_cast<QRgb*>(target.scanLine(cy)), x * zoom, (x + 1) * zoom, cy, look, checker);
    return CellRect(x, y, zoom);
}

} // namespace

TGridLook CurrentGrid()
{
    return {Options().GridColor, Options().GridStyle};
}

QRect RenderZoomedImage(const TmyImagePal& image, int zoom, const Checkerboard& checker, QImage& target)
{
    const int w = image.Width();
    const int h = image.Height();
    // The drawn area is clipped to the target, so a target smaller than zoom times the image is
    // filled only as far as it reaches.
    const int cw = std::min(target.width(), w * zoom);
    const int ch = std::min(target.height(), h * zoom);
    const int c = CheckerSize(checker);
    // The blend flag must match the one DrawCellBlendedAt and DrawCellSolidAt pass, or redrawn
    // cells would differ from rendered ones.
    const bool blend = image.BitDepth == 32;

    // Checker parity of every canvas column, computed once.
    std::vector<std::uint8_t> columnParity(std::size_t(std::max(cw, 0)));
    for (int x = 0; x < cw; ++x)
        columnParity[std::size_t(x)] = std::uint8_t((x / c) & 1);
    // The looks of one image row are computed once and reused by all zoom canvas rows of that row.
    std::vector<CellLook> looks(static_cast<std::size_t>(w));

    for (int iy = 0; iy * zoom < ch; ++iy) {
        const TmyPixel* src = image.Row(iy);
        for (int ix = 0; ix < w; ++ix)
            looks[std::size_t(ix)] = LookOf(src[ix], blend, checker);
        // The canvas rows of one cell row differ only by the checker's row parity: build a row
        // of each parity once and copy it to the others.
        const QRgb* built[2] = {nullptr, nullptr};
        const int yEnd = std::min(ch, (iy + 1) * zoom);
        for (int y = iy * zoom; y < yEnd; ++y) {
            // With zoom 16 and checker size 8, canvas rows 0..7 have parity 0 and rows 8..15 have
            // parity 1: rows 0 and 8 are built, rows 1..7 copy row 0 and rows 9..15 copy row 8.
            const int parity = (y / c) & 1;
            auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
            if (built[parity]) {
                std::memcpy(row, built[parity], std::size_t(cw) * sizeof(QRgb));
                continue;
            }
            int x = 0;
            for (int ix = 0; ix < w && x < cw; ++ix) {
                const CellLook& look = looks[std::size_t(ix)];
                const int xEnd = std::min(cw, x + zoom);
                // An opaque or solid cell looks the same over both checker colours, so it is
                // filled without reading the column parities.
                if (look.over[0] == look.over[1]) {
                    std::fill(row + x, row + xEnd, look.over[0]);
                } else {
                    for (; x < xEnd; ++x)
                        row[x] = look.over[columnParity[std::size_t(x)] ^ parity];
                }
                x = xEnd;
            }
            // The row stays valid as a copy source because later rows only write their own scan
            // lines.
            built[parity] = row;
        }
    }
    return QRect(0, 0, cw, ch);
}

QRect DrawGridLines(QImage& target, int zoom, const TGridLook& look)
{
    // Below zoom 2 a grid line would cover whole cells, so nothing is drawn and an empty rectangle
    // is returned.
    if (zoom < 2)
        return {};
    const QRgb color = ToRgb32(look.color);
    const int w = target.width();
    const int h = target.height();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        const bool gridRow = y % zoom == 0;
        switch (look.style) {
        case 0:
            // In solid style each grid row is filled whole, and other rows get a pixel at every
            // cell's left edge.
            if (gridRow) {
                std::fill(row, row + w, color);
            } else {
                for (int x = 0; x < w; x += zoom)
                    row[x] = color;
            }
            break;
        case 1:
            if (gridRow) {
                for (int x = 0; x < w; x += 2)
                    row[x] = color;
            } else if (y % 2 == 0) {
                for (int x = 0; x < w; x += zoom)
                    row[x] = color;
            }
            break;
        // In dotted style, which covers every other style value, only the cell corners on grid
        // rows are set.
        default:
            if (gridRow)
                for (int x = 0; x < w; x += zoom)
                    row[x] = color;
            break;
        }
    }
    return QRect(0, 0, w, h);
}

QRect DrawCellBlendedAt(QImage& target, int x, int y, int zoom, const Checkerboard& checker, const TmyPixel& p)
{
    // Blending is on here and off in DrawCellSolidAt, which mirrors the 32-bit test in
    // RenderZoomedImage.
    return FillCell(target, x, y, zoom, checker, LookOf(p, true, checker));
}

QRect DrawCellSolidAt(QImage& target, int x, int y, int zoom, const Checkerboard& checker, const TmyPixel& p)
{
    return FillCell(target, x, y, zoom, checker, LookOf(p, false, checker));
}

QRect DrawCellGridAt(QImage& target, int x, int y, int zoom, const TGridLook& look)
{
    if (zoom < 2)
        return {};
    const QRgb color = ToRgb32(look.color);
    const int x0 = x * zoom;
    const int y0 = y * zoom;
    auto put = [&](int px, int py) { reinterpret_cast<QRgb*>(target.scanLine(py))[px] = color; };
    switch (look.style) {
    // In solid style the cell's left and top edges are drawn, zoom pixels each.
    case 0:
        for (int i = 0; i < zoom; ++i) {
            put(x0, y0 + i);
            put(x0 + i, y0);
        }
        break;
    case 1:
        for (int i = 0; i < zoom; i += 2) {
            put(x0, y0 + i);
            put(x0 + i, y0);
        }
        break;
    default:
        // In dotted style only the cell's top-left corner is set.
        put(x0, y0);
        break;
    }
    return CellRect(x, y, zoom);
}

} // namespace glimt

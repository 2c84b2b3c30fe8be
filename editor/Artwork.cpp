/*
 * Draws every picture the editor shows without reading a file. Each small glyph routine paints
 * into a 16 x 16 logical square, and kGlyphs maps a kind name to one of them. ButtonGlyph wraps
 * the matching routine in a TGlyphEngine, which redraws it through DrawGlyph at each size it is
 * asked for. On every draw the engine reads the application palette to choose the ink, and for the
 * disabled mode it either fades the pixels itself under a dark palette or hands them to the style.
 * DialogBanner paints the dialog header in device pixels, while ContrastRatio and TileInk choose a
 * frame colour that stays readable on dark palettes.
 */
#include "editor/Artwork.h"

#include <QApplication>
#include <QIconEngine>
#include <QStyle>
#include <QStyleOption>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <numbers>

namespace glimt {

namespace {

// The ink of the outlines and marks under a light palette; under a dark one the glyphs take
// the palette's button text colour instead (GlyphInk).
const QColor kInk(40, 40, 48);
// Accent colours are fixed constants, so fills and marks in them look the same under every
// palette; only the outlines follow the ink passed in.
const QColor kBlue(52, 110, 210);
const QColor kRed(210, 60, 50);
// The side of one cell of the banner's picture, in logical pixels.
constexpr int kBannerCell = 5;

// Round joins and caps replace the pen's default bevelled joins and square caps, so the ends of
// short strokes and the corners of small shapes do not jut out as hard points at 16 pixels.
QPen InkPen(const QColor& ink, qreal width = 1.0)
{
    QPen pen(ink, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A long tool lying from the upper right to the lower left: the painter is turned so that the
// tool's axis runs along x, its working end at negative x.
void TurnDiagonal(QPainter& p)
{
    // The origin moves to the centre of the square and the axes turn 45 degrees anticlockwise on
    // screen, so +x points to the upper right. For example, the working-end point (-8.5, 0) lands
    // near (2, 14), at the lower left.
    p.translate(8, 8);
    p.rotate(-45);
}

// Along the turned axis the yellow body spans x -4 to 5 and the pink end spans 5 to 8. The wood
// cone narrows from -4 to the point at -8.5, and its last 1.7 units are filled with the ink as the
// lead.
void Pencil(QPainter& p, const QColor& ink)
{
    TurnDiagonal(p);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(245, 200, 60));
    p.drawRect(QRectF(-4, -2, 9, 4));
    p.setBrush(QColor(235, 130, 150));
    p.drawRect(QRectF(5, -2, 3, 4));
    p.setBrush(QColor(240, 215, 170));
    p.drawPolygon(QPolygonF({QPointF(-4, -2), QPointF(-8.5, 0), QPointF(-4, 2)}));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(-6.8, -0.8), QPointF(-8.5, 0), QPointF(-6.8, 0.8)}));
}

void Brush(QPainter& p, const QColor& ink)
{
    TurnDiagonal(p);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(160, 100, 50));
    p.drawRoundedRect(QRectF(0, -1.3, 8.5, 2.6), 1.2, 1.2);
    p.setBrush(QColor(190, 190, 200));
    p.drawRect(QRectF(-2.5, -1.8, 2.5, 3.6));
    // The bristle tuft is two mirrored curves from the ferrule's edge at x -2.5. They meet at
    // (-8.5, 0), the same working end as the pencil's point.
    QPainterPath tuft;
    tuft.moveTo(-2.5, -2);
    tuft.cubicTo(-6, -2.5, -7, -1, -8.5, 0);
    tuft.cubicTo(-7, 1, -6, 2.5, -2.5, 2);
    tuft.closeSubpath();
    p.setBrush(kBlue);
    p.drawPath(tuft);
}

void Eraser(QPainter& p, const QColor& ink)
{
    // This stroke is drawn before any transform, so it stays level along the bottom of the square
    // while the eraser above it is turned.
    p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 14.5), QPointF(6, 14.5));
    // The eraser is turned only 35 degrees, about its own centre, rather than through
    // TurnDiagonal.
    p.translate(8.5, 8);
    p.rotate(-35);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(240, 240, 245));
    p.drawRect(QRectF(-1, -3, 7, 6));
    p.setBrush(QColor(235, 120, 140));
    p.drawRect(QRectF(-6, -3, 5, 6));
}

// The drop is painted first, in untransformed coordinates, so the bucket drawn afterwards under
// its own turn can overlap it.
void Fill(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPainterPath drop;
    drop.moveTo(13.5, 8);
    drop.cubicTo(15.5, 11, 15.5, 14, 13.5, 14);
    drop.cubicTo(11.5, 14, 11.5, 11, 13.5, 8);
    p.drawPath(drop);
    p.translate(7, 9);
    p.rotate(-30);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(215, 220, 230));
    p.drawPolygon(QPolygonF({QPointF(-5, -3), QPointF(4, -3), QPointF(3, 5), QPointF(-4, 5)}));
    p.setBrush(kBlue);
    // The blue ellipse sits on the bucket's rim as the paint's surface. The open half-arc above it
    // is the handle; Qt arc angles are in sixteenths of a degree, so 0 to 180 * 16 covers the
    // upper half.
    p.drawEllipse(QRectF(-5, -4.2, 9, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-4, -8, 7, 8), 0, 180 * 16);
}

void Spray(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(2, 6.5, 6, 8.5), 1.5, 1.5);
    p.setBrush(kRed);
    p.drawRect(QRectF(3.5, 4, 3, 2.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    constexpr std::array<QPointF, 9> dots = {QPointF(9.5, 3.5), QPointF(11.5, 2), QPointF(12, 5), QPointF(14, 3.5),
                                             QPointF(10.5, 6.5), QPointF(13.5, 7), QPointF(14.5, 1),
                                             QPointF(11.5, 8.5), QPointF(15, 5.5)};
    for (const QPointF& d : dots)
        p.drawEllipse(d, 0.7, 0.7);
}

void Picker(QPainter& p, const QColor& ink)
{
    TurnDiagonal(p);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(QColor(225, 235, 245));
    p.drawPolygon(QPolygonF({QPointF(-8.5, 0), QPointF(-5, -1.2), QPointF(2, -1.2), QPointF(2, 1.2),
                             QPointF(-5, 1.2)}));
    p.setBrush(kBlue);
    p.drawRect(QRectF(-3, -1.2, 5, 2.4));
    p.setBrush(ink);
    p.drawRect(QRectF(2, -2.5, 1.5, 5));
    p.drawRoundedRect(QRectF(3.5, -1.8, 4.5, 3.6), 1.8, 1.8);
}

void Zoom(QPainter& p, const QColor& ink)
{
    // The handle is drawn before the lens, so the lens covers its inner end.
    p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.3, 14.3));
    // The gradient's centre (5, 5) lies up and left of the lens's centre (6.5, 6.5). This places
    // the white highlight off-centre.
    QRadialGradient glass(QPointF(5, 5), 6);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(170, 205, 240));
    p.setBrush(glass);
    p.setPen(InkPen(ink, 1.3));
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
}

void Line(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.6));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

void Rect(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.3));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
}

void RoundRect(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.3));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 3, 3);
}

void Ellipse(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.3));
    p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
}

// A framed rectangle shaded from `from` to white along the line `start` to `end`.
void Shaded(QPainter& p, const QColor& ink, const QRectF& r, const QColor& from, QPointF start, QPointF end)
{
    QLinearGradient g(start, end);
    g.setColorAt(0, from);
    g.setColorAt(1, Qt::white);
    p.setBrush(g);
    p.setPen(InkPen(ink, 0.8));
    p.drawRect(r);
}

void Gradient(QPainter& p, const QColor& ink)
{
    // The shading runs along x from 2 to 14, so the left edge is blue and the right edge is white.
    Shaded(p, ink, QRectF(1.5, 3.5, 13, 9), kBlue, QPointF(2, 0), QPointF(14, 0));
}

void Selection(QPainter& p, const QColor& ink)
{
    // The dash pattern is measured in pen widths; with width 1 it gives 2 units drawn and 2 units
    // skipped. Edges on half units centre the 1-unit stroke on one pixel column at 16 pixels.
    QPen pen(ink, 1.0, Qt::CustomDashLine);
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
}

void Crop(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.6));
    // Two crossed L shapes, each offset by 3 units from the other, stand for the crop marks.
    p.drawPolyline(QPolygonF({QPointF(4.5, 1.5), QPointF(4.5, 11.5), QPointF(14.5, 11.5)}));
    p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(11.5, 4.5), QPointF(11.5, 14.5)}));
}

void Text(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.8));
    p.drawPolyline(QPolygonF({QPointF(3, 14), QPointF(8, 2.5), QPointF(13, 14)}));
    p.drawLine(QPointF(5.2, 9.8), QPointF(10.8, 9.8));
}

void Checker(QPainter& p, const QRectF& r)
{
    // Only the rectangle's width sets the cell, so the board is 3 x 3 square cells. Cells where x
    // + y is even are white, which gives white corners and a white centre.
    const qreal cell = r.width() / 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p.fillRect(QRectF(r.left() + cell * x, r.top() + cell * y, cell, cell),
                       (x + y) % 2 ? QColor(200, 200, 200) : Qt::white);
}

void Opacity(QPainter& p, const QColor& ink)
{
    Checker(p, QRectF(2, 2, 12, 12));
    QLinearGradient g(QPointF(2, 0), QPointF(14, 0));
    // The fill's alpha falls from 255 on the left to 0 on the right, so the checker board shows
    // through more and more towards the right.
    g.setColorAt(0, QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 255));
    g.setColorAt(1, QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 0));
    p.fillRect(QRectF(2, 2, 12, 12), g);
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 12, 12));
}

void Brighten(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.0));
    for (int i = 0; i < 8; ++i) {
        // Eight rays, one every 45 degrees, each running from radius 5.2 to radius 7 around the
        // centre.
        const double a = i * std::numbers::pi / 4;
        p.drawLine(QPointF(8 + 5.2 * std::cos(a), 8 + 5.2 * std::sin(a)),
                   QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
    }
    p.setBrush(QColor(255, 215, 70));
    p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
    // The darkened half stays dark under any palette.
    p.setBrush(kInk);
    // The pie starts at -90 degrees (six o'clock) and sweeps 180 degrees anticlockwise through
    // three o'clock to twelve. It therefore darkens the sun's right half.
    p.drawPie(QRectF(4.2, 4.2, 7.6, 7.6), -90 * 16, 180 * 16);
}

void Blur(QPainter& p, const QColor& ink)
{
    // Four curves build a drop with its point at (8, 1.5) and its round bottom touching y 15.
    QPainterPath drop;
    drop.moveTo(8, 1.5);
    drop.cubicTo(12, 7, 13, 9, 13, 10.5);
    drop.cubicTo(13, 13.5, 10.5, 15, 8, 15);
    drop.cubicTo(5.5, 15, 3, 13.5, 3, 10.5);
    drop.cubicTo(3, 9, 4, 7, 8, 1.5);
    QLinearGradient g(QPointF(4, 4), QPointF(12, 14));
    g.setColorAt(0, QColor(200, 225, 250));
    g.setColorAt(1, kBlue);
    p.setBrush(g);
    p.setPen(InkPen(ink, 0.8));
    p.drawPath(drop);
}

// A shape and its mirror image across the centre line, for the flip commands.
void Flip(QPainter& p, const QColor& ink, bool vertical)
{
    // For the vertical flip the square is turned a quarter turn about its corner and moved back
    // into view, which maps (x, y) to (16 - y, x). The dashed axis from (8, 1) to (8, 15) becomes
    // the level line from (15, 8) to (1, 8), so the two shapes mirror top and bottom.
    if (vertical) {
        p.translate(16, 0);
        p.rotate(90);
    }
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(6.5, 3), QPointF(6.5, 13), QPointF(1.5, 13)}));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(9.5, 3), QPointF(9.5, 13), QPointF(14.5, 13)}));
    QPen axis(kRed, 1.0, Qt::CustomDashLine);
    axis.setDashPattern({1.5, 1.5});
    p.setPen(axis);
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
}

void Rotate(QPainter& p, const QColor& ink, bool clockwise)
{
    // The anticlockwise glyph is the clockwise one mirrored, through x mapped to 16 - x.
    if (!clockwise) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A negative span runs clockwise on screen. The arc starts at 200 degrees, just below nine
    // o'clock, and runs over the top and down the right side to six o'clock.
    p.drawArc(QRectF(3, 3, 10, 10), 200 * 16, -290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(10.5, 3.8), QPointF(15, 5.5), QPointF(13, 9.5)}));
}

// A solid arrow head pointing the way `turns` quarter turns clockwise from the right.
void Arrow(QPainter& p, const QColor& ink, int turns)
{
    // A positive rotation turns clockwise on screen because y points down. With turns 1 the tip
    // (5, 0) moves to (0, 5), so the head points down.
    p.translate(8, 8);
    p.rotate(90 * turns);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(5, 0), QPointF(-3, -5.5), QPointF(-3, 5.5)}));
}

void BrushSize(QPainter& p, const QColor& ink, int size)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The radius grows by 0.95 per step: size 1 gives 1.75 and size 7 gives 7.45, nearly filling
    // the 8-unit half side.
    const double r = 0.8 + 0.95 * size;
    p.drawEllipse(QPointF(8, 8), r, r);
}

void BrushShape(QPainter& p, const QColor& ink, int shape)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Shape 1 is a square and shape 2 is a disc. Every other value is a thick stroke: 3 rises to
    // the right, and any other value falls to the right.
    switch (shape) {
    case 1: p.drawRect(QRectF(3, 3, 10, 10)); break;
    case 2: p.drawEllipse(QRectF(3, 3, 10, 10)); break;
    default:
        p.setPen(InkPen(ink, 2.4));
        if (shape == 3)
            p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 3.5));
        else
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        break;
    }
}

void FillStyle(QPainter& p, const QColor& ink, int style)
{
    // Style 1 draws the outline with no fill, style 2 draws the outline over a light fill, and
    // style 3 draws a solid ink fill with no outline.
    p.setPen(style == 3 ? QPen(Qt::NoPen) : InkPen(ink, 1.6));
    p.setBrush(style == 1 ? QBrush(Qt::NoBrush) : QBrush(style == 2 ? QColor(170, 190, 220) : ink));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
}

void Direction(QPainter& p, const QColor& ink, bool vertical)
{
    // The shading always starts from the fixed dark kInk, whatever the palette. It runs to white
    // along x, or along y when vertical.
    Shaded(p, ink, QRectF(2.5, 2.5, 11, 11), kInk, QPointF(2, 2), vertical ? QPointF(2, 14) : QPointF(14, 2));
}

// The colour panel's buttons: the default pair (black over white), and the pair swapped.
void ResetColors(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 0.8));
    p.setBrush(Qt::white);
    // The white square is drawn first, so the dark square overlaps it at the upper left.
    p.drawRect(QRectF(6.5, 6.5, 8, 8));
    p.setBrush(kInk);
    p.drawRect(QRectF(1.5, 1.5, 8, 8));
}

void SwapColors(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.3));
    p.setBrush(Qt::NoBrush);
    // The arc's box extends past the square; its circle is centred at (12.5, 13.5) with radius 10.
    // The quarter from 90 to 180 degrees runs from (12.5, 3.5) to (2.5, 13.5), and an arrow head
    // is set at each end.
    p.drawArc(QRectF(2.5, 3.5, 20, 20), 90 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(11, 1), QPointF(15, 3.5), QPointF(11, 6.5)}));
    p.drawPolygon(QPolygonF({QPointF(0, 11), QPointF(2.5, 15), QPointF(5.5, 11)}));
}

// The tool bar's commands and switches.
void Undo(QPainter& p, bool redo)
{
    // The ink is not used, so undo and redo are always blue. Redo is undo mirrored through x
    // mapped to 16 - x.
    if (redo) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(4, 7);
    path.cubicTo(8, 3, 15, 5, 13, 12);
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(1, 4), QPointF(7.5, 3.5), QPointF(4, 10)}));
}

void Cut(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 1.3));
    // The two blades cross above two red finger rings.
    p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10));
    p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10));
    p.setPen(QPen(kRed, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
}

void Page(QPainter& p, const QColor& ink, const QRectF& r)
{
    p.setPen(InkPen(ink, 0.9));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 160, 180), 0.8));
    // Rule lines are drawn every 2.5 units, starting 3 units below the top and stopping short of
    // the bottom. For a page at top 1.5 with height 10, lines fall at y 4.5, 7 and 9.5.
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Copy(QPainter& p, const QColor& ink)
{
    // The second page is drawn later, so it lies on top of the first.
    Page(p, ink, QRectF(1.5, 1.5, 8, 10));
    Page(p, ink, QRectF(6.5, 4.5, 8, 10));
}

void Paste(QPainter& p, const QColor& ink)
{
    p.setPen(InkPen(ink, 0.9));
    p.setBrush(QColor(200, 160, 100));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    p.setBrush(QColor(190, 190, 200));
    p.drawRect(QRectF(4, 1, 5, 3));
    Page(p, ink, QRectF(6.5, 6.5, 8, 8.5));
}

// The ink is ignored; the soft blue disc fades to full transparency at its rim over the checker
// board.
void FilterOnAlpha(QPainter& p, const QColor&)
{
    Checker(p, QRectF(1, 1, 14, 14));
    QRadialGradient soft(QPointF(8, 8), 6.5);
    soft.setColorAt(0, QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 255));
    soft.setColorAt(1, QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
}

void Smooth(QPainter& p, const QColor& ink)
{
    // A wide stroke at alpha 70 lies under a sharp stroke in full ink, suggesting a softened edge.
    p.setPen(QPen(QColor(ink.red(), ink.green(), ink.blue(), 70), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
    p.setPen(InkPen(ink, 1.6));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
}

void TransparentSelection(QPainter& p, const QColor& ink)
{
    Checker(p, QRectF(2, 2, 12, 12));
    Selection(p, ink);
}

// Draws a glyph in the 16 x 16 square of the painter, its outlines and marks in `ink`.
using TDraw = void (*)(QPainter&, const QColor& ink);

// Pairs a kind name with the routine that draws it.
struct TGlyph {
    std::string_view kind;
    TDraw draw;
};

// The lambdas capture nothing, so each one converts to a plain TDraw function pointer, and the
// table can be constexpr. Kinds must not repeat, because ButtonGlyph takes the first match.
constexpr TGlyph kGlyphs[] = {
    {"pencil", Pencil},
    {"brush", Brush},
    {"eraser", Eraser},
    {"fill", Fill},
    {"spray", Spray},
    {"picker", Picker},
    {"zoom", Zoom},
    {"line", Line},
    {"rect", Rect},
    {"roundrect", RoundRect},
    {"ellipse", Ellipse},
    {"gradient", Gradient},
    {"selection", Selection},
    {"crop", Crop},
    {"text", Text},
    {"opacity", Opacity},
    {"brighten", Brighten},
    {"blur", Blur},
    {"flipvert", [](QPainter& p, const QColor& ink) { Flip(p, ink, true); }},
    {"fliphoriz", [](QPainter& p, const QColor& ink) { Flip(p, ink, false); }},
    {"rotateleft", [](QPainter& p, const QColor& ink) { Rotate(p, ink, false); }},
    {"rotateright", [](QPainter& p, const QColor& ink) { Rotate(p, ink, true); }},
    {"right", [](QPainter& p, const QColor& ink) { Arrow(p, ink, 0); }},
    {"down", [](QPainter& p, const QColor& ink) { Arrow(p, ink, 1); }},
    {"left", [](QPainter& p, const QColor& ink) { Arrow(p, ink, 2); }},
    {"up", [](QPainter& p, const QColor& ink) { Arrow(p, ink, 3); }},
    {"size1", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 1); }},
    {"size2", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 2); }},
    {"size3", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 3); }},
    {"size4", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 4); }},
    {"size5", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 5); }},
    {"size6", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 6); }},
    {"size7", [](QPainter& p, const QColor& ink) { BrushSize(p, ink, 7); }},
    {"square", [](QPainter& p, const QColor& ink) { BrushShape(p, ink, 1); }},
    {"round", [](QPainter& p, const QColor& ink) { BrushShape(p, ink, 2); }},
    {"slash", [](QPainter& p, const QColor& ink) { BrushShape(p, ink, 3); }},
    {"backslash", [](QPainter& p, const QColor& ink) { BrushShape(p, ink, 4); }},
    {"outline", [](QPainter& p, const QColor& ink) { FillStyle(p, ink, 1); }},
    {"outlinefill", [](QPainter& p, const QColor& ink) { FillStyle(p, ink, 2); }},
    {"filled", [](QPainter& p, const QColor& ink) { FillStyle(p, ink, 3); }},
    {"horizontal", [](QPainter& p, const QColor& ink) { Direction(p, ink, false); }},
    {"vertical", [](QPainter& p, const QColor& ink) { Direction(p, ink, true); }},
    {"undo", [](QPainter& p, const QColor&) { Undo(p, false); }},
    {"redo", [](QPainter& p, const QColor&) { Undo(p, true); }},
    {"cut", Cut},
    {"copy", Copy},
    {"paste", Paste},
    {"filteronalpha", FilterOnAlpha},
    {"smooth", Smooth},
    {"transsel", TransparentSelection},
    {"resetcolors", ResetColors},
    {"swapcolors", SwapColors},
};

// The glyph `side` device pixels square.
QPixmap DrawGlyph(TDraw draw, const QColor& ink, int side)
{
    // The pixmap is filled with transparency before any painting, so the pixels the glyph leaves
    // untouched show the ground.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by side / 16 maps the design square onto the pixmap. For example, side 24 scales by
    // 1.5, so the point (2.5, 3.5) lands at (3.75, 5.25).
    p.scale(side / 16.0, side / 16.0);
    // A glyph may leave the painter turned or scaled, but each call uses its own painter, so
    // nothing carries over to the next glyph.
    draw(p, ink);
    return pixmap;
}

// A dark colour scheme: light texts on dark buttons.
bool IsDark(const QPalette& palette)
{
    // A palette counts as dark when its button text is lighter than its buttons.
    return palette.color(QPalette::ButtonText).lightness() > palette.color(QPalette::Button).lightness();
}

// The ink of the glyphs under `palette`: the light look's own dark ink, or under a dark
// palette the button text colour, so that outlines and marks stand out from the dark ground.
QColor GlyphInk(const QPalette& palette)
{
    // The Active group's text colour is used even when drawing a disabled icon; the disabled look
    // is produced from it afterwards.
    return IsDark(palette) ? palette.color(QPalette::Active, QPalette::ButtonText) : kInk;
}

// The disabled look under a dark palette: every pixel greyed and taken halfway back to the
// ground, so that the glyph shows fainter than the enabled one. (The style's disabled look
// maps light marks on a dark ground to white, which would look the same as enabled.)
QPixmap Faded(const QPixmap& glyph, const QColor& ground)
{
    // Converting to ARGB32 makes every pixel a plain QRgb that can be rewritten through the scan
    // lines.
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each channel becomes the average of the pixel's grey and the ground's channel, and
            // the alpha is kept. For example, a grey of 200 on a ground channel of 50 gives 125.
            const int grey = qGray(line[x]);
            line[x] = qRgba((ground.red() + grey) / 2, (ground.green() + grey) / 2, (ground.blue() + grey) / 2,
                            qAlpha(line[x]));
        }
    }
    QPixmap faded = QPixmap::fromImage(image);
    // Converting back to a pixmap drops the ratio, so it is copied over to keep the glyph at its
    // logical size.
    faded.setDevicePixelRatio(glyph.devicePixelRatio());
    return faded;
}

// A glyph drawn afresh for every size and pixel density it is asked for, so that it is as
// sharp on a dense screen as on a plain one, and in the ink of the application's palette as it
// is at that moment.
class TGlyphEngine : public QIconEngine {
public:
    // The engine holds only the drawing routine, so clone only has to copy the pointer.
    explicit TGlyphEngine(TDraw draw) : m_draw(draw) {}

    QIconEngine* clone() const override { return new TGlyphEngine(m_draw); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Glyphs are square: a request of 24 x 16 is answered with 16 x 16.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    // Only the two design sizes are listed, although scaledPixmap draws any size.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels already; QIcon sets the pixmap's ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        // The palette is read on every call, so after a palette change the next paint uses the new
        // ink.
        const QPalette palette = QApplication::palette();
        // The smaller side sets the square, and it is kept at least 1. A zero or negative request
        // still yields a one-pixel pixmap.
        const QPixmap glyph = DrawGlyph(m_draw, GlyphInk(palette), std::max(1, std::min(size.width(), size.height())));
        if (mode != QIcon::Disabled)
            return glyph;
        if (IsDark(palette))
            return Faded(glyph, palette.color(QPalette::Disabled, QPalette::Window));
        QStyleOption option;
        option.palette = palette;
        // Under a light palette the style produces the disabled look from the drawn glyph.
        return QApplication::style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter with no device is treated as ratio 1. At ratio 2, a 16 x 16 rect asks for 32 x
        // 32 device pixels, and marking the pixmap with ratio 2 draws it back at 16 logical
        // pixels.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap glyph = scaledPixmap(rect.size() * dpr, mode, state, dpr);
        glyph.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), glyph);
    }

private:
    TDraw m_draw;
};

} // namespace

QIcon ButtonGlyph(std::string_view kind)
{
    // The table is searched in order and the first equal kind wins. The QIcon takes ownership of
    // the new engine.
    for (const TGlyph& g : kGlyphs) {
        if (g.kind == kind) {
            return QIcon(new TGlyphEngine(g.draw));
        }
    }
    return {};
}

QPixmap DialogBanner(QSize size, qreal dpr)
{
    // Width, height and ratio are each kept at least 1, so the image is never empty.
    const int width = std::max(1, size.width()), height = std::max(1, size.height());
    dpr = std::max(1.0, dpr);
    // Painted in device pixels; the sweep is drawn in logical ones through a scale.
    QImage picture(QSize(width, height) * dpr, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);

    // A soft blue sweep under the right end.
    QPainterPath sweep;
    // The sweep starts on the bottom edge 230 pixels from the right and curves up to the top 70
    // pixels from the right. It then fills to the right edge. On a banner narrower than 230
    // pixels, the start falls left of the image and is clipped.
    sweep.moveTo(width - 230, height);
    sweep.cubicTo(width - 160, height, width - 150, 0, width - 70, 0);
    sweep.lineTo(width, 0);
    sweep.lineTo(width, height);
    sweep.closeSubpath();
    QLinearGradient blue(QPointF(width - 230, 0), QPointF(width, 0));
    blue.setColorAt(0, QColor(236, 243, 252));
    blue.setColorAt(1, QColor(190, 212, 242));
    p.fillPath(sweep, blue);

    // An 8 x 8 cell picture of a gem, the kind of image the program edits, in whole device
    // pixels so that its cells stay sharp at any density.
    constexpr const char* rows[8] = {
        "..aaaa..", ".abbbba.", "abccccba", "bccddccb", ".bcddcb.", "..bccb..", "...bb...", "........",
    };
    const QColor colours[] = {QColor(120, 170, 235), QColor(60, 110, 210), QColor(40, 80, 180), QColor(230, 240, 255)};
    // The transform and antialiasing are dropped here, so each cell is a hard-edged rectangle on
    // whole device pixels.
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    // At ratio 1 a cell is 5 pixels with a 1-pixel gap, which gives 4-pixel squares. At ratio 1.5
    // the cell rounds to 8 and the gap to 2, which gives 6-pixel squares.
    const int cell = std::max(2, int(std::lround(kBannerCell * dpr)));
    const int gap = std::max(1, int(std::lround(dpr)));
    // The picture starts 56 logical pixels from the right edge; its 8 cells of 5 fill 40 of these
    // and leave 16 as a margin. It starts 6 logical pixels from the top.
    const int left = int(std::lround((width - 56) * dpr)), top = int(std::lround(6 * dpr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] != '.')
                p.fillRect(left + x * cell, top + y * cell, cell - gap, cell - gap, colours[rows[y][x] - 'a']);
    // The bottom line is gap device pixels tall, which is about one logical pixel at any ratio.
    p.fillRect(0, picture.height() - gap, picture.width(), gap, QColor(150, 175, 215));
    // Painting is ended before the image is converted, so every stroke is in the pixmap.
    p.end();
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

namespace {

double Luminance(const QColor& c)
{
    // Each channel is linearised from its gamma-encoded value and then weighted, with green
    // weighed most. White gives 1 and black gives 0.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter luminance goes on top, and 0.05 is added to both sides. White against black
    // gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TileInk(const QPalette& palette)
{
    const QColor mid = palette.color(QPalette::Mid);
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Under a light palette the grey of the frames is the caption's colour. A dark palette's
    // grey hardly differs from its ground, so there the ink moves towards the text colour
    // until it reads at 3:1.
    if (text.lightness() <= base.lightness())
        return mid;
    QColor ink = mid;
    // The ink moves towards the text colour in eighths and stops as soon as it reaches 3:1. If 3:1
    // is never reached, the eighth step leaves the ink equal to the text colour.
    for (int step = 1; step <= 8 && ContrastRatio(ink, base) < 3.0; ++step) {
        const double t = step / 8.0;
        ink = QColor::fromRgbF(float(mid.redF() + (text.redF() - mid.redF()) * t),
                               float(mid.greenF() + (text.greenF() - mid.greenF()) * t),
                               float(mid.blueF() + (text.blueF() - mid.blueF()) * t));
    }
    return ink;
}

} // namespace glimt

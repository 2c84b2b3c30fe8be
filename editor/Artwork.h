#pragma once
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <string_view>

namespace glimt {

// The pictures the program draws for itself (none is read from a file): the glyphs of the tool
// window's buttons and the dialogs' header banner.

// The glyph of a button by its kind: the tools ("pencil", "brush", "eraser", "fill", "spray",
// "picker", "zoom", "line", "rect", "roundrect", "ellipse", "gradient", "selection", "crop",
// "text", "opacity", "brighten", "blur"), the commands ("flipvert", "fliphoriz", "rotateleft",
// "rotateright", "left", "up", "down", "right") and the tool options ("size1" to "size7",
// "square", "round", "slash", "backslash", "outline", "outlinefill", "filled", "horizontal",
// "vertical"), the colour panel's "resetcolors" and "swapcolors", and the tool bar's "undo",
// "redo", "cut", "copy", "paste", "filteronalpha", "smooth" and "transsel". Drawn on a
// transparent ground for every size and pixel density asked of it (designed at 16 pixels), its
// outlines and marks in a dark ink, or in the button text colour while the application's
// palette is a dark one. An unknown kind gives a null icon.
QIcon ButtonGlyph(std::string_view kind);

// The header banner of the dialogs for a strip `size` logical pixels large on a screen of
// `dpr` device pixels per logical pixel (the pixmap carries that ratio): white where the
// header's texts stand, a decoration at its right end and a line along its bottom.
QPixmap DialogBanner(QSize size, qreal dpr);

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The colour of an unselected thumbnail tile's frame and caption under `palette`: its mid grey,
// or under a dark palette a lighter one that reads against the ground.
QColor TileInk(const QPalette& palette);

} // namespace glimt

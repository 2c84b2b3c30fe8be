/*
 * Keeps top-level windows on the screens that exist now. PlaceOnScreen picks the screen a saved
 * frame overlaps most, or lies nearest to, then shrinks and shifts the frame onto it.
 * FitWindowToScreen first resizes a shown window to the room WindowRoom leaves, then places its
 * new frame on that window's own screen.
 */
#include "editor/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace glimt {

namespace {

// How far apart two rectangles are (0 when they touch or overlap), squared.
qint64 GapSquared(const QRect& a, const QRect& b)
{
    // QRect::right() is left() + width() - 1, hence the extra 1: if a ends at column 9 and b
    // starts at 12, the gap is 12 - 9 - 1 = 2. Touching rectangles give 0.
    const qint64 dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const qint64 dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

qint64 Area(const QRect& r)
{
    // An empty intersection is an invalid rectangle and counts as no overlap.
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

QMargins MarginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QRect PlaceOnScreen(const QRect& saved, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return saved;
    // The screen it lies on most, else the nearest; on a tie the earlier one.
    const QRect* best = &screens.front();
    // Starting below 0 lets the first screen win when nothing overlaps. The strict comparisons
    // keep the earlier screen on a tie.
    qint64 bestArea = -1;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    // A saved rectangle with no size is measured as a 1 x 1 probe at its top-left.
    const QRect probe = saved.isValid() ? saved : QRect(saved.topLeft(), QSize(1, 1));
    for (const QRect& s : screens) {
        const qint64 area = Area(s.intersected(probe));
        const qint64 gap = GapSquared(s, probe);
        if (area > bestArea || (area == 0 && bestArea == 0 && gap < bestGap)) {
            best = &s;
            bestArea = area;
            bestGap = gap;
        }
    }
    const QRect& screen = *best;
    // The size never exceeds the screen, so the clamp bounds below never cross. Example: on a
    // screen 1920 wide at x 0, a frame saved at x 1800 with width 400 is moved to x 1520.
    const QSize size = saved.size().expandedTo(QSize(0, 0)).boundedTo(screen.size());
    const int x = std::clamp(saved.x(), screen.x(), screen.x() + screen.width() - size.width());
    const int y = std::clamp(saved.y(), screen.y(), screen.y() + screen.height() - size.height());
    return {QPoint(x, y), size};
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas.append(s->availableGeometry());
    return areas;
}

QMargins FrameMargins(const QWidget* window)
{
    if (window && window->isWindow()) {
        const QMargins own = MarginsOf(window);
        if (!own.isNull())
            return own;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        // Popups and tooltips are skipped, since they carry no window-manager frame.
        if (other == window || !other->isVisible() || other->windowType() == Qt::Popup
            || other->windowType() == Qt::ToolTip)
            continue;
        const QMargins margins = MarginsOf(other);
        if (!margins.isNull())
            return margins;
    }
    return {};
}

QSize WindowRoom(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = FrameMargins(window);
    return screen->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

void FitWindowToScreen(QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    // The window is resized before it is placed, so that PlaceOnScreen works on the frame as it is
    // after the resize.
    const QSize fitted = window->size().boundedTo(WindowRoom(window));
    if (fitted != window->size())
        window->resize(fitted);
    const QRect frame = window->frameGeometry();
    const QRect placed = PlaceOnScreen(frame, {screen->availableGeometry()});
    if (placed.topLeft() != frame.topLeft())
        window->move(placed.topLeft());
}

} // namespace glimt

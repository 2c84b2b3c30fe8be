#include "editor/dockmngr.h"

#include <QWidget>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Edges this close or closer (in pixels) snap together.
constexpr std::int32_t kSnapReach = 10;

bool Near(std::int32_t edge, std::int32_t other)
{
    return edge - kSnapReach < other && other < edge + kSnapReach;
}

} // namespace

void TDockRect::SetBounds(const QRect& r)
{
    Left = r.x();
    Top = r.y();
    Right = r.x() + r.width();
    Bottom = r.y() + r.height();
}

void TDockRect::SetMirroredBounds(const QRect& r)
{
    Left = r.x() + r.width();
    Top = r.y() + r.height();
    Right = r.x();
    Bottom = r.y();
}

void TDockMngr::RegisterWindow(std::uint8_t slot, TDockRect* rect)
{
    if (Valid(slot))
        m_slots[slot] = rect;
}

void TDockMngr::UnregisterWindow(std::uint8_t slot)
{
    if (Valid(slot))
        m_slots[slot] = nullptr;
}

TDockRect* TDockMngr::Window(std::uint8_t slot) const
{
    return Valid(slot) ? m_slots[slot] : nullptr;
}

void TDockMngr::SnapWindow(std::uint8_t slot)
{
    TDockRect* a = Window(slot);
    if (!a)
        return;
    a->TopTo = a->BottomTo = a->LeftTo = a->RightTo = nullptr;
    bool vertical = false;
    bool horizontal = false;
    for (std::uint8_t i = 1; i <= SlotCount && !(vertical && horizontal); ++i) {
        const TDockRect* o = m_slots[i];
        if (!o || i == slot)
            continue;
        const bool workArea = i == SlotWorkArea;
        const bool overlapX = workArea || (a->Left < o->Right && o->Left < a->Right);
        const bool overlapY = workArea || (a->Top < o->Bottom && o->Top < a->Bottom);
        if (!vertical && Near(a->Top, o->Bottom) && overlapX) {
            a->TopTo = &o->Bottom;
            vertical = true;
        }
        if (!horizontal && Near(a->Left, o->Right) && overlapY) {
            a->LeftTo = &o->Right;
            horizontal = true;
        }
        if (!vertical && Near(a->Bottom, o->Top) && overlapX) {
            a->BottomTo = &o->Top;
            vertical = true;
        }
        if (!horizontal && Near(a->Right, o->Left) && overlapY) {
            a->RightTo = &o->Left;
            horizontal = true;
        }
    }
}

QPoint TDockMngr::PlaceWindow(std::uint8_t slot, const QRect& bounds) const
{
    QPoint p = bounds.topLeft();
    const TDockRect* a = Window(slot);
    if (!a)
        return p;
    if (a->TopTo)
        p.setY(*a->TopTo);
    else if (a->BottomTo)
        p.setY(*a->BottomTo - bounds.height());
    if (a->LeftTo)
        p.setX(*a->LeftTo);
    else if (a->RightTo)
        p.setX(*a->RightTo - bounds.width());
    return p;
}

void TDockMngr::PlaceWindow(std::uint8_t slot, QWidget* form) const
{
    if (!form || !Window(slot))
        return;
    const QPoint p = PlaceWindow(slot, form->geometry());
    if (p != form->pos())
        form->move(p);
}

std::int32_t TDockMngr::DockedWidthLeft() const
{
    return DockedWidth(true);
}

std::int32_t TDockMngr::DockedWidthRight() const
{
    return DockedWidth(false);
}

std::int32_t TDockMngr::DockedWidth(bool left) const
{
    const TDockRect* work = m_slots[SlotWorkArea];
    if (!work)
        return 0;
    // The work area's left inner edge is its mirrored Right, its right inner edge its Left.
    const std::int32_t* edge = left ? &work->Right : &work->Left;
    std::int32_t sum = 0;
    for (int depth = 0; depth < 4; ++depth) {
        const TDockRect* widest = nullptr;
        for (std::uint8_t i = SlotPreview; i <= SlotCount; ++i) {
            const TDockRect* r = m_slots[i];
            if (!r || (left ? r->LeftTo : r->RightTo) != edge)
                continue;
            if (!widest || r->Right - r->Left > widest->Right - widest->Left)
                widest = r;
        }
        if (!widest)
            continue;
        sum += widest->Right - widest->Left;
        edge = left ? &widest->Right : &widest->Left;
    }
    return sum;
}

namespace glimt {

namespace {

// Two windows the docking manager would glue: facing edges within snapping reach, and at least
// one pixel of overlap on the other axis.
bool Docked(const QRect& a, const QRect& b)
{
    const int aLeft = a.x(), aTop = a.y(), aRight = a.x() + a.width(), aBottom = a.y() + a.height();
    const int bLeft = b.x(), bTop = b.y(), bRight = b.x() + b.width(), bBottom = b.y() + b.height();
    const bool overlapX = aLeft < bRight && bLeft < aRight;
    const bool overlapY = aTop < bBottom && bTop < aBottom;
    return (overlapX && (Near(aTop, bBottom) || Near(aBottom, bTop)))
        || (overlapY && (Near(aLeft, bRight) || Near(aRight, bLeft)));
}

// The shift along one axis that brings [from, from + length) into [low, high) by as little as
// it takes; a span longer than the room keeps its start at `low`.
int ShiftInto(int from, int length, int low, int high)
{
    if (from + length > high)
        return std::max(high - length, low) - from;
    return from < low ? low - from : 0;
}

// Whether `r` lies in `area` as far as it can: wholly along an axis where it fits, else from
// the area's left or top edge.
bool LiesIn(const QRect& r, const QRect& area)
{
    const bool x = r.width() <= area.width() ? r.left() >= area.left() && r.right() <= area.right()
                                             : r.left() == area.left();
    const bool y = r.height() <= area.height() ? r.top() >= area.top() && r.bottom() <= area.bottom()
                                               : r.top() == area.top();
    return x && y;
}

} // namespace

std::optional<QPoint> FreeSpot(const QRect& r, const QRect& area, const std::vector<QRect>& taken)
{
    std::vector<int> xs = {r.x(), area.x(), area.x() + area.width() - r.width()};
    std::vector<int> ys = {r.y(), area.y(), area.y() + area.height() - r.height()};
    for (const QRect& t : taken) {
        xs.insert(xs.end(), {t.x(), t.x() - r.width(), t.x() + t.width()});
        ys.insert(ys.end(), {t.y(), t.y() - r.height(), t.y() + t.height()});
    }
    std::optional<QPoint> best;
    qint64 bestDistance = 0;
    for (int x : xs) {
        for (int y : ys) {
            const QRect spot(QPoint(x, y), r.size());
            if (!LiesIn(spot, area)
                || std::any_of(taken.begin(), taken.end(), [&spot](const QRect& t) { return t.intersects(spot); }))
                continue;
            const qint64 dx = x - r.x(), dy = y - r.y();
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = QPoint(x, y);
                bestDistance = dx * dx + dy * dy;
            }
        }
    }
    return best;
}

std::vector<QRect> FitToolWindows(const QRect& area, const std::vector<TToolPlacement>& windows)
{
    std::vector<QRect> placed;
    placed.reserve(windows.size());
    for (const TToolPlacement& w : windows) {
        QRect r = w.Rect;
        if (w.Resizable)
            r.setSize(r.size().boundedTo(area.size()).expandedTo(w.Least));
        placed.push_back(r);
    }
    // The groups of windows docked to one another, as they lie.
    std::vector<std::size_t> group(placed.size());
    std::iota(group.begin(), group.end(), std::size_t(0));
    const auto root = [&group](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            if (windows[i].Shown && windows[j].Shown && Docked(placed[i], placed[j]))
                group[root(j)] = root(i);
    // Groups that lie in the area stay as they are. The others move in together by as little
    // as it takes; a window that then lies in the area and covers none of the windows already
    // in is in too, the others go one by one to the nearest place where they cover none of
    // them, failing one, as near as they can be.
    const auto shiftOf = [&area](const QRect& r) {
        return QPoint(ShiftInto(r.x(), r.width(), area.x(), area.x() + area.width()),
                      ShiftInto(r.y(), r.height(), area.y(), area.y() + area.height()));
    };
    std::vector<QRect> in;
    std::vector<std::size_t> moved;
    for (std::size_t g = 0; g < placed.size(); ++g) {
        if (root(g) != g)
            continue;
        QRect bounds;
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (root(i) == g)
                bounds |= placed[i];
        const QPoint shift = shiftOf(bounds);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (root(i) != g)
                continue;
            placed[i].translate(shift);
            if (!windows[i].Shown)
                continue;
            if (shift.isNull())
                in.push_back(placed[i]);
            else
                moved.push_back(i);
        }
    }
    std::vector<std::size_t> out;
    for (std::size_t i : moved) {
        const QRect& r = placed[i];
        if (area.contains(r) && std::none_of(in.begin(), in.end(), [&r](const QRect& t) { return t.intersects(r); }))
            in.push_back(r);
        else
            out.push_back(i);
    }
    for (std::size_t i : out) {
        QRect& r = placed[i];
        r.translate(shiftOf(r));
        if (const std::optional<QPoint> spot = FreeSpot(r, area, in))
            r.moveTopLeft(*spot);
        in.push_back(r);
    }
    return placed;
}

} // namespace glimt

#include "editor/dockmngr.h"

#include <QWidget>
#include <algorithm>
#include <array>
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
    Snap(a, slot, false, false);
}

void TDockMngr::SnapWindowKeepingGlues(std::uint8_t slot)
{
    TDockRect* a = Window(slot);
    if (!a)
        return;
    // Whether the glue `to` of the edge `edge` (of the top or bottom when `vertical`) still
    // holds: the edges meet, and the windows overlap on the other axis.
    const auto holds = [this, slot, a](const std::int32_t* to, std::int32_t edge, bool vertical) {
        const std::int32_t other = SlotHolding(to);
        if (!to || other == 0 || other == slot || *to != edge)
            return false;
        const TDockRect* o = m_slots[std::size_t(other)];
        return other == SlotWorkArea || (vertical ? a->Left < o->Right && o->Left < a->Right
                                                  : a->Top < o->Bottom && o->Top < a->Bottom);
    };
    const bool vertical = holds(a->TopTo, a->Top, true) || holds(a->BottomTo, a->Bottom, true);
    const bool horizontal = holds(a->LeftTo, a->Left, false) || holds(a->RightTo, a->Right, false);
    if (!vertical)
        a->TopTo = a->BottomTo = nullptr;
    if (!horizontal)
        a->LeftTo = a->RightTo = nullptr;
    Snap(a, slot, vertical, horizontal);
}

void TDockMngr::Snap(TDockRect* a, std::uint8_t slot, bool vertical, bool horizontal)
{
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

std::int32_t TDockMngr::SlotHolding(const std::int32_t* edge) const
{
    for (std::uint8_t i = 1; i <= SlotCount; ++i) {
        const TDockRect* r = m_slots[i];
        if (r && (edge == &r->Left || edge == &r->Top || edge == &r->Right || edge == &r->Bottom))
            return i;
    }
    return 0;
}

TDockedEdges TDockMngr::GluesOf(std::uint8_t slot) const
{
    const TDockRect* a = Window(slot);
    if (!a)
        return {0, 0, 0, 0};
    return {SlotHolding(a->TopTo), SlotHolding(a->BottomTo), SlotHolding(a->LeftTo), SlotHolding(a->RightTo)};
}

void TDockMngr::SetGlues(std::uint8_t slot, const TDockedEdges& glues)
{
    TDockRect* a = Window(slot);
    if (!a)
        return;
    const auto target = [this, slot](std::int32_t other) -> const TDockRect* {
        return other != slot && other >= 1 && other <= SlotCount ? m_slots[std::size_t(other)] : nullptr;
    };
    const TDockRect* top = target(glues.TopTo);
    const TDockRect* bottom = target(glues.BottomTo);
    const TDockRect* left = target(glues.LeftTo);
    const TDockRect* right = target(glues.RightTo);
    a->TopTo = top ? &top->Bottom : nullptr;
    a->BottomTo = bottom ? &bottom->Top : nullptr;
    a->LeftTo = left ? &left->Right : nullptr;
    a->RightTo = right ? &right->Left : nullptr;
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

std::vector<TToolPlacement> FitToolWindows(const QRect& area, const std::vector<TToolPlacement>& windows)
{
    std::vector<QRect> placed;
    placed.reserve(windows.size());
    for (const TToolPlacement& w : windows) {
        QRect r = w.Rect;
        if (w.Resizable)
            r.setSize(r.size().boundedTo(area.size()).expandedTo(w.Least));
        placed.push_back(r);
    }
    // The layout's docking: the area in the work area's slot and every window shown in its own,
    // glued as the layout says, else as the windows lie.
    TDockMngr dock;
    TDockRect areaRect;
    areaRect.SetMirroredBounds(area);
    dock.RegisterWindow(TDockMngr::SlotWorkArea, &areaRect);
    std::array<TDockRect, TDockMngr::SlotCount + 1> rects{};
    std::array<std::optional<std::size_t>, TDockMngr::SlotCount + 1> indexOf{};
    std::vector<std::uint8_t> slotOf(windows.size(), 0);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::size_t slot = windows[i].Slot ? windows[i].Slot : i + TDockMngr::SlotPreview;
        if (!windows[i].Shown || slot < TDockMngr::SlotPreview || slot > TDockMngr::SlotCount || indexOf[slot])
            continue;
        indexOf[slot] = i;
        slotOf[i] = std::uint8_t(slot);
        rects[slot].SetBounds(placed[i]);
        dock.RegisterWindow(std::uint8_t(slot), &rects[slot]);
    }
    const auto stored = [&windows](std::size_t i) {
        const TDockedEdges& d = windows[i].Docked;
        return d.TopTo >= 0 && d.BottomTo >= 0 && d.LeftTo >= 0 && d.RightTo >= 0;
    };
    for (std::uint8_t slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotCount; ++slot) {
        if (!indexOf[slot])
            continue;
        if (stored(*indexOf[slot]))
            dock.SetGlues(slot, windows[*indexOf[slot]].Docked);
        else
            dock.SnapWindow(slot);
    }
    // Each window follows its glues into this area, at its size of now.
    for (int pass = 0; pass < TDockMngr::PlacePasses; ++pass) {
        for (std::uint8_t slot : TDockMngr::PlaceOrder) {
            if (!indexOf[slot])
                continue;
            QRect& r = placed[*indexOf[slot]];
            r.moveTopLeft(dock.PlaceWindow(slot, r));
            rects[slot].SetBounds(r);
        }
    }
    // The groups of windows docked to one another.
    std::vector<std::size_t> group(placed.size());
    std::iota(group.begin(), group.end(), std::size_t(0));
    const auto root = [&group](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (std::uint8_t slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotCount; ++slot) {
        if (!indexOf[slot])
            continue;
        const TDockedEdges g = dock.GluesOf(slot);
        for (std::int32_t other : {g.TopTo, g.BottomTo, g.LeftTo, g.RightTo})
            if (other >= TDockMngr::SlotPreview && indexOf[std::size_t(other)])
                group[root(*indexOf[std::size_t(other)])] = root(*indexOf[slot]);
    }
    // Groups that lie in the area stay as they are. The others move in together by as little as
    // it takes; one that then covers a window already in goes, whole, to the nearest place where
    // it covers none of them, failing one, stays where it came in.
    const auto shiftOf = [&area](const QRect& r) {
        return QPoint(ShiftInto(r.x(), r.width(), area.x(), area.x() + area.width()),
                      ShiftInto(r.y(), r.height(), area.y(), area.y() + area.height()));
    };
    const auto membersOf = [&](std::size_t g) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (root(i) == g)
                members.push_back(i);
        return members;
    };
    const auto boundsOf = [&placed](const std::vector<std::size_t>& members) {
        QRect bounds;
        for (std::size_t i : members)
            bounds |= placed[i];
        return bounds;
    };
    std::vector<QRect> in;
    std::vector<std::size_t> moved;
    for (std::size_t g = 0; g < placed.size(); ++g) {
        if (root(g) != g)
            continue;
        const std::vector<std::size_t> members = membersOf(g);
        const QPoint shift = shiftOf(boundsOf(members));
        for (std::size_t i : members)
            placed[i].translate(shift);
        if (!windows[g].Shown)
            continue;
        if (shift.isNull()) {
            for (std::size_t i : members)
                in.push_back(placed[i]);
        } else {
            moved.push_back(g);
        }
    }
    for (std::size_t g : moved) {
        const std::vector<std::size_t> members = membersOf(g);
        const bool covers = std::any_of(members.begin(), members.end(), [&](std::size_t i) {
            return std::any_of(in.begin(), in.end(), [&](const QRect& t) { return t.intersects(placed[i]); });
        });
        if (covers) {
            const QRect bounds = boundsOf(members);
            if (const std::optional<QPoint> spot = FreeSpot(bounds, area, in))
                for (std::size_t i : members)
                    placed[i].translate(*spot - bounds.topLeft());
        }
        for (std::size_t i : members)
            in.push_back(placed[i]);
    }
    // Where the layout did not say, the windows are docked as they lie now, brought in (at the
    // edges of this area rather than of the one they were saved in).
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (slotOf[i])
            rects[slotOf[i]].SetBounds(placed[i]);
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (slotOf[i] && !stored(i))
            dock.SnapWindow(slotOf[i]);
    std::vector<TToolPlacement> fitted = windows;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        fitted[i].Rect = placed[i];
        fitted[i].Docked = dock.GluesOf(slotOf[i]);
    }
    return fitted;
}

namespace {

// Along one axis: the part of the area's span [areaLow, areaHigh) that a window spanning
// [low, high) and docked by its low (or else its high) end has from that end to the area's far
// side, where it reaches past that side; none otherwise.
std::optional<std::pair<int, int>> DockedSpan(int low, int high, bool byLow, bool byHigh, int areaLow, int areaHigh)
{
    if (high - low >= areaHigh - areaLow)
        return std::nullopt;
    if (byLow && high > areaHigh && low >= areaLow && low < areaHigh)
        return std::pair(low, areaHigh);
    if (!byLow && byHigh && low < areaLow && high > areaLow && high <= areaHigh)
        return std::pair(areaLow, high);
    return std::nullopt;
}

} // namespace

QRect DockedRoom(const QRect& area, const TDockRect& window)
{
    const auto vertical = DockedSpan(window.Top, window.Bottom, window.TopTo, window.BottomTo, area.y(),
                                     area.y() + area.height());
    const auto horizontal = DockedSpan(window.Left, window.Right, window.LeftTo, window.RightTo, area.x(),
                                       area.x() + area.width());
    if (!vertical && !horizontal)
        return {};
    QRect room = area;
    if (vertical)
        room.setCoords(room.left(), vertical->first, room.right(), vertical->second - 1);
    if (horizontal)
        room.setCoords(horizontal->first, room.top(), horizontal->second - 1, room.bottom());
    return room;
}

} // namespace glimt

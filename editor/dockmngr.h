#pragma once
#include "engine/Settings.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

// The rectangle of one docked window in the main window's coordinates (Right = Left + Width,
// Bottom = Top + Height), kept current by the window it describes, and the edges of other
// rectangles its own edges are glued to (null: free). A glue points at an edge field of the
// other record: TopTo at a Bottom, BottomTo at a Top, LeftTo at a Right, RightTo at a Left.
//
// The work area's record is stored mirrored (Left holds its right edge, Top its bottom edge,
// Right its left edge, Bottom its top edge), so that the same rules glue a tool window to the
// inside of the work area.
struct TDockRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    const std::int32_t* TopTo = nullptr;
    const std::int32_t* BottomTo = nullptr;
    const std::int32_t* LeftTo = nullptr;
    const std::int32_t* RightTo = nullptr;

    // The plain rectangle (Left, Top, Right, Bottom) of `r`; the glues are left as they are.
    void SetBounds(const QRect& r);
    // The mirrored rectangle of a work area `r`.
    void SetMirroredBounds(const QRect& r);
};

// Snaps the tool windows to one another and to the inner edges of the work area, keeps them
// glued when the work area changes, and tells how wide the windows docked along the work
// area's left and right inner edges are. It reads no window: it holds pointers to rectangles
// that their windows keep current (and that outlive their registration).
//
// Slots: 1 work area, 2 preview, 3 colour panel, 4 tool palette, 5 explorer. Other slot
// numbers are ignored by every operation.
class TDockMngr {
public:
    static constexpr std::uint8_t SlotWorkArea = 1;
    static constexpr std::uint8_t SlotPreview = 2;
    static constexpr std::uint8_t SlotColors = 3;
    static constexpr std::uint8_t SlotTools = 4;
    static constexpr std::uint8_t SlotExplorer = 5;
    static constexpr std::uint8_t SlotCount = 5;
    // The order in which windows follow their glues after the work area changed, and how many
    // times over, so that chains of glued windows settle.
    static constexpr std::uint8_t PlaceOrder[] = {SlotExplorer, SlotTools, SlotColors, SlotPreview};
    static constexpr int PlacePasses = 5;

    void RegisterWindow(std::uint8_t slot, TDockRect* rect);
    void UnregisterWindow(std::uint8_t slot);
    // The registered rectangle of `slot`, or null.
    TDockRect* Window(std::uint8_t slot) const;

    // Recomputes the four glues of `slot`: an edge within 9 pixels of a facing edge of another
    // registered rectangle glues to it, provided the two overlap by at least one pixel on the
    // other axis (the work area needs no overlap). At most one vertical and one horizontal
    // glue; the lowest slot that qualifies wins.
    void SnapWindow(std::uint8_t slot);
    // SnapWindow, except that a glue that still holds (its edge lies on the edge it is glued to,
    // and the two overlap on the other axis unless that is the work area's) is kept: only an
    // axis without one snaps anew. So a window stays docked where it is docked, also where it
    // has come within reach of another edge too.
    void SnapWindowKeepingGlues(std::uint8_t slot);
    // The slots of the registered rectangles that the glues of `slot` point into (0 for a free
    // edge, and for one glued to a rectangle registered no more); all 0 for an empty slot.
    TDockedEdges GluesOf(std::uint8_t slot) const;
    // Glues the edges of `slot` to the facing edges of the registered rectangles in the slots
    // `glues` names (1: the work area's inner edges). A slot that is empty, invalid or `slot`
    // itself leaves that edge free.
    void SetGlues(std::uint8_t slot, const TDockedEdges& glues);

    // Where a window of `bounds` in `slot` goes so that its glued edges follow their targets
    // (free edges leave it where it is). The rectangle itself is not changed.
    QPoint PlaceWindow(std::uint8_t slot, const QRect& bounds) const;
    // Moves `form` (a child of the main window) by PlaceWindow.
    void PlaceWindow(std::uint8_t slot, QWidget* form) const;

    // Total width of the chain of windows glued edge to edge from the work area's left (right)
    // inner edge inwards, the widest at each step, at most four deep.
    std::int32_t DockedWidthLeft() const;
    std::int32_t DockedWidthRight() const;
    std::int32_t DockedWidth() const { return DockedWidthLeft() + DockedWidthRight(); }

private:
    static bool Valid(std::uint8_t slot) { return slot >= 1 && slot <= SlotCount; }
    // The registered slot whose rectangle holds `edge`, or 0.
    std::int32_t SlotHolding(const std::int32_t* edge) const;
    std::int32_t DockedWidth(bool left) const;
    // The visit of SnapWindow, for the axes not glued yet.
    void Snap(TDockRect* a, std::uint8_t slot, bool vertical, bool horizontal);

    std::array<TDockRect*, SlotCount + 1> m_slots{}; // index 0 unused
};

namespace glimt {

// A tool window's place as a stored layout gives it, in the main window's client coordinates.
struct TToolPlacement {
    QRect Rect;
    // The least size the window can take; only a resizable window is made smaller.
    QSize Least;
    bool Resizable = false;
    // A hidden window is brought in on its own, and other windows may cover it.
    bool Shown = true;
    // Its docking slot (2 to 5); 0: the slot after the window before it, from 2.
    std::uint8_t Slot = 0;
    // What its edges were docked to; where the layout does not say (any edge -1), they are
    // glued as the docking manager would glue the windows where they lie.
    TDockedEdges Docked;
};

// Brings tool windows into `area` (the part of the main window where they may lie, also in its
// client coordinates), as they come back from a layout saved with another screen, screen size
// or scale, docked as they were.
// A resizable window larger than the area is made as small as the area (not below its least
// size). Each shown window follows its glues: one docked to an edge of the area lies at that
// edge of this area, one docked to another window beside that window, at the size it has now.
// Windows docked to one another then move in together by as little as it takes; those that lie
// in the area already stay where they are. A group larger than the area lies along its top or
// left edge, its windows still docked (the main window makes those that reach past the area
// shorter). A group moved in that covers a window that stayed goes, whole, to the nearest place
// where it covers none of the windows in (beside one, or against an edge of the area), failing
// one, stays where it came in.
// The placements in the order of `windows`: each window's rectangle in this area, and what its
// edges are docked to there (a hidden window's to nothing).
std::vector<TToolPlacement> FitToolWindows(const QRect& area, const std::vector<TToolPlacement>& windows);

// The part of `area` that a window docked by an edge has from that edge to the far side of the
// area, where the window (`window`: its rectangle at its own size, its docked edges where they
// are, and its glues) reaches past the area there: it is made shorter (or narrower) to end at
// the area's edge and stays docked. None (an empty rectangle) where it lies in the area, where
// it is not docked on that axis, where it is as large as the area anyway, or where its docked
// edge itself lies outside the area.
QRect DockedRoom(const QRect& area, const TDockRect& window);

// The place nearest to `r`'s own where it lies in `area` (along an axis where it is larger than
// the area, from its left or top edge) and covers none of `taken`: where it is, beside a taken
// window or against an edge of the area. None when there is no such place.
std::optional<QPoint> FreeSpot(const QRect& r, const QRect& area, const std::vector<QRect>& taken);

} // namespace glimt

#include "editor/dockmngr.h"

#include <gtest/gtest.h>

namespace {

TDockRect Rect(int left, int top, int width, int height)
{
    TDockRect r;
    r.SetBounds(QRect(left, top, width, height));
    return r;
}

// A tool window's place in a stored layout: at `r`, of fixed size unless `least` is given.
glimt::TToolPlacement Place(QRect r, QSize least = {}, bool shown = true)
{
    glimt::TToolPlacement p;
    p.Rect = r;
    p.Least = least;
    p.Resizable = least.isValid();
    p.Shown = shown;
    return p;
}

// The same with its docking slot and what its edges were docked to.
glimt::TToolPlacement Docked(QRect r, QSize least, std::uint8_t slot, TDockedEdges docked)
{
    glimt::TToolPlacement p = Place(r, least);
    p.Slot = slot;
    p.Docked = docked;
    return p;
}

// A manager with a 600 x 400 work area at (0, 50) in slot 1.
struct Dock {
    TDockMngr mngr;
    TDockRect work;
    Dock()
    {
        work.SetMirroredBounds(QRect(0, 50, 600, 400));
        mngr.RegisterWindow(TDockMngr::SlotWorkArea, &work);
    }
};

} // namespace

TEST(TDockRect, WorkAreaIsStoredMirrored)
{
    TDockRect r;
    r.SetMirroredBounds(QRect(10, 20, 300, 200));
    EXPECT_EQ(r.Left, 310);
    EXPECT_EQ(r.Top, 220);
    EXPECT_EQ(r.Right, 10);
    EXPECT_EQ(r.Bottom, 20);
}

TEST(TDockMngr, EdgesSnapWithinNinePixelsWhenTheWindowsOverlap)
{
    struct Row {
        const char* name;
        QRect moved;
        bool glued;
    };
    // The fixed window spans x 100..200, y 100..150 (bottom edge 150).
    const Row rows[] = {
        {"9 below, overlapping", QRect(150, 159, 40, 30), true},
        {"9 above (overlapping it)", QRect(150, 141, 40, 30), true},
        {"10 below", QRect(150, 160, 40, 30), false},
        {"corner only, no horizontal overlap", QRect(200, 155, 40, 30), false},
        {"one pixel of overlap", QRect(199, 155, 40, 30), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dock d;
        TDockRect fixed = Rect(100, 100, 100, 50);
        TDockRect moved;
        moved.SetBounds(row.moved);
        d.mngr.RegisterWindow(TDockMngr::SlotColors, &fixed);
        d.mngr.RegisterWindow(TDockMngr::SlotTools, &moved);
        d.mngr.SnapWindow(TDockMngr::SlotTools);
        EXPECT_EQ(moved.TopTo, row.glued ? &fixed.Bottom : nullptr);
        EXPECT_EQ(moved.LeftTo, nullptr);
        EXPECT_EQ(moved.RightTo, nullptr);
        EXPECT_EQ(moved.BottomTo, nullptr);
        const QPoint p = d.mngr.PlaceWindow(TDockMngr::SlotTools, row.moved);
        EXPECT_EQ(p, row.glued ? QPoint(row.moved.x(), 150) : row.moved.topLeft());
    }
}

TEST(TDockMngr, TheWorkAreaGluesItsInnerEdgesWithoutOverlapAndWinsOverOtherWindows)
{
    Dock d;
    // Near both the work area's top (50) and another window's bottom (52), overlapping that
    // window: the work area is visited first.
    TDockRect other = Rect(300, 2, 100, 50);
    TDockRect moved = Rect(305, 54, 60, 100);
    d.mngr.RegisterWindow(TDockMngr::SlotPreview, &other);
    d.mngr.RegisterWindow(TDockMngr::SlotTools, &moved);
    d.mngr.SnapWindow(TDockMngr::SlotTools);
    EXPECT_EQ(moved.TopTo, &d.work.Bottom);

    // Near the inner left edge anywhere vertically, and near the inner bottom and right edges.
    TDockRect left = Rect(7, 300, 60, 40);
    TDockRect corner = Rect(600 - 60 + 5, 450 - 40 - 3, 60, 40);
    d.mngr.RegisterWindow(TDockMngr::SlotColors, &left);
    d.mngr.RegisterWindow(TDockMngr::SlotExplorer, &corner);
    d.mngr.SnapWindow(TDockMngr::SlotColors);
    d.mngr.SnapWindow(TDockMngr::SlotExplorer);
    EXPECT_EQ(left.LeftTo, &d.work.Right);
    EXPECT_EQ(left.TopTo, nullptr);
    EXPECT_EQ(corner.RightTo, &d.work.Left);
    EXPECT_EQ(corner.BottomTo, &d.work.Top);
    EXPECT_EQ(d.mngr.PlaceWindow(TDockMngr::SlotExplorer, QRect(545, 407, 60, 40)), QPoint(540, 410));

    // The glued edges follow the work area when it changes.
    d.work.SetMirroredBounds(QRect(0, 50, 800, 500));
    EXPECT_EQ(d.mngr.PlaceWindow(TDockMngr::SlotExplorer, QRect(540, 410, 60, 40)), QPoint(740, 510));
    EXPECT_EQ(d.mngr.PlaceWindow(TDockMngr::SlotColors, QRect(7, 300, 60, 40)), QPoint(0, 300));
}

TEST(TDockMngr, SnappingResetsOldGluesAndEmptyOrInvalidSlotsDoNothing)
{
    Dock d;
    TDockRect moved = Rect(3, 55, 60, 100);
    d.mngr.RegisterWindow(TDockMngr::SlotTools, &moved);
    d.mngr.SnapWindow(TDockMngr::SlotTools);
    EXPECT_EQ(moved.LeftTo, &d.work.Right);
    EXPECT_EQ(moved.TopTo, &d.work.Bottom);
    moved = Rect(200, 200, 60, 100);
    d.mngr.SnapWindow(TDockMngr::SlotTools);
    EXPECT_EQ(moved.LeftTo, nullptr);
    EXPECT_EQ(moved.TopTo, nullptr);

    d.mngr.UnregisterWindow(TDockMngr::SlotTools);
    EXPECT_EQ(d.mngr.Window(TDockMngr::SlotTools), nullptr);
    d.mngr.SnapWindow(TDockMngr::SlotTools);
    EXPECT_EQ(d.mngr.PlaceWindow(TDockMngr::SlotTools, QRect(1, 2, 3, 4)), QPoint(1, 2));
    for (std::uint8_t bad : {std::uint8_t(0), std::uint8_t(6), std::uint8_t(255)}) {
        d.mngr.RegisterWindow(bad, &moved);
        EXPECT_EQ(d.mngr.Window(bad), nullptr);
        d.mngr.SnapWindow(bad);
        d.mngr.UnregisterWindow(bad);
    }
}

TEST(TDockMngr, DockedWidthsFollowTheWidestChainFromEachInnerEdge)
{
    Dock d;
    TDockRect a = Rect(0, 60, 60, 100);  // glued to the left edge, 60 wide
    TDockRect b = Rect(0, 200, 80, 100); // glued to the left edge, 80 wide
    TDockRect c = Rect(80, 200, 50, 80); // glued to b's right edge
    TDockRect r = Rect(570, 60, 30, 80); // glued to the right edge
    d.mngr.RegisterWindow(2, &a);
    d.mngr.RegisterWindow(3, &b);
    d.mngr.RegisterWindow(4, &c);
    d.mngr.RegisterWindow(5, &r);
    for (std::uint8_t s = 2; s <= 5; ++s)
        d.mngr.SnapWindow(s);
    ASSERT_EQ(c.LeftTo, &b.Right);
    EXPECT_EQ(d.mngr.DockedWidthLeft(), 130);
    EXPECT_EQ(d.mngr.DockedWidthRight(), 30);
    EXPECT_EQ(d.mngr.DockedWidth(), 160);

    // Without the work area there is nothing to measure from.
    TDockMngr empty;
    EXPECT_EQ(empty.DockedWidthLeft(), 0);
    EXPECT_EQ(empty.DockedWidth(), 0);
}

// Glues are named by the slots they point into, so that a layout can keep them.
TEST(TDockMngr, GluesByTheirSlotsComeBackAsTheSameGlues)
{
    Dock d;
    TDockRect preview = Rect(440, 50, 160, 100);
    TDockRect colors = Rect(480, 150, 120, 200);
    TDockRect tools = Rect(420, 150, 60, 250);
    d.mngr.RegisterWindow(TDockMngr::SlotPreview, &preview);
    d.mngr.RegisterWindow(TDockMngr::SlotColors, &colors);
    d.mngr.RegisterWindow(TDockMngr::SlotTools, &tools);
    for (std::uint8_t s = TDockMngr::SlotPreview; s <= TDockMngr::SlotTools; ++s)
        d.mngr.SnapWindow(s);
    EXPECT_EQ(d.mngr.GluesOf(TDockMngr::SlotPreview), (TDockedEdges{1, 0, 0, 1}));
    EXPECT_EQ(d.mngr.GluesOf(TDockMngr::SlotColors), (TDockedEdges{2, 0, 0, 1}));
    EXPECT_EQ(d.mngr.GluesOf(TDockMngr::SlotTools), (TDockedEdges{2, 0, 0, 3}));
    EXPECT_EQ(d.mngr.GluesOf(TDockMngr::SlotExplorer), (TDockedEdges{0, 0, 0, 0})) << "an empty slot";

    tools.TopTo = tools.RightTo = nullptr;
    d.mngr.SetGlues(TDockMngr::SlotTools, {2, 0, 0, 3});
    EXPECT_EQ(tools.TopTo, &preview.Bottom);
    EXPECT_EQ(tools.RightTo, &colors.Left);
    d.mngr.SetGlues(TDockMngr::SlotColors, {1, 1, 1, 1});
    EXPECT_EQ(colors.TopTo, &d.work.Bottom);
    EXPECT_EQ(colors.BottomTo, &d.work.Top);
    EXPECT_EQ(colors.LeftTo, &d.work.Right);
    EXPECT_EQ(colors.RightTo, &d.work.Left);
    // Its own slot, an empty one and numbers that are no slot leave the edge free.
    d.mngr.SetGlues(TDockMngr::SlotColors, {TDockMngr::SlotColors, TDockMngr::SlotExplorer, -1, 6});
    EXPECT_EQ(colors.TopTo, nullptr);
    EXPECT_EQ(colors.BottomTo, nullptr);
    EXPECT_EQ(colors.LeftTo, nullptr);
    EXPECT_EQ(colors.RightTo, nullptr);
    // A glue into a window that was unregistered since reads as free.
    d.mngr.UnregisterWindow(TDockMngr::SlotColors);
    EXPECT_EQ(d.mngr.GluesOf(TDockMngr::SlotTools), (TDockedEdges{2, 0, 0, 0}));
}

// Refreshing the docking keeps a glue that still holds, also where the window has come within
// reach of an edge that a fresh snap would take (the work area's, visited first); a glue that
// holds no more snaps anew, on its axis only.
TEST(TDockMngr, SnappingAgainKeepsTheGluesThatStillHold)
{
    Dock d; // the work area's bottom edge is at 450
    TDockRect preview = Rect(440, 50, 160, 100);
    TDockRect colors = Rect(480, 150, 120, 297); // its bottom 3 pixels above the work area's
    d.mngr.RegisterWindow(TDockMngr::SlotPreview, &preview);
    d.mngr.RegisterWindow(TDockMngr::SlotColors, &colors);
    d.mngr.SnapWindow(TDockMngr::SlotColors);
    ASSERT_EQ(colors.BottomTo, &d.work.Top) << "a fresh snap";
    ASSERT_EQ(colors.TopTo, nullptr);

    d.mngr.SetGlues(TDockMngr::SlotColors, {TDockMngr::SlotPreview, 0, 0, TDockMngr::SlotWorkArea});
    d.mngr.SnapWindowKeepingGlues(TDockMngr::SlotColors);
    EXPECT_EQ(colors.TopTo, &preview.Bottom);
    EXPECT_EQ(colors.BottomTo, nullptr);
    EXPECT_EQ(colors.RightTo, &d.work.Left);

    // The preview grew: its bottom edge is not where the colour panel's top is any more.
    preview = Rect(440, 50, 160, 120);
    d.mngr.SnapWindowKeepingGlues(TDockMngr::SlotColors);
    EXPECT_EQ(colors.TopTo, nullptr);
    EXPECT_EQ(colors.BottomTo, &d.work.Top);
    EXPECT_EQ(colors.RightTo, &d.work.Left);

    // Edges that meet without the windows overlapping hold nothing.
    preview = Rect(440, 50, 160, 100);
    colors = Rect(250, 150, 100, 100);
    d.mngr.SetGlues(TDockMngr::SlotColors, {TDockMngr::SlotPreview, 0, 0, 0});
    d.mngr.SnapWindowKeepingGlues(TDockMngr::SlotColors);
    EXPECT_EQ(colors.TopTo, nullptr);
}

// Tool windows as a layout saved elsewhere gives them, brought into a work area of this run.
TEST(FitToolWindows, WindowsComeBackDockedAsTheyWereAndInTheWorkArea)
{
    // The column a 1280-pixel window docks at its right edge: the preview above the tool palette
    // and the colour panel, side by side.
    const glimt::TToolPlacement preview = Place(QRect(1049, 56, 231, 170), QSize(100, 80));
    const glimt::TToolPlacement tools = Place(QRect(1049, 226, 60, 300));
    const glimt::TToolPlacement colors = Place(QRect(1109, 226, 171, 300));
    // The same column as a 640-pixel window (scale 2 on that screen) saved it, with its docking.
    const TDockedEdges atTheTopRight{1, 0, 0, 1}, belowThePreview{2, 0, 0, 1}, leftOfTheColors{2, 0, 0, 3};
    const glimt::TToolPlacement smallPreview = Docked(QRect(409, 0, 231, 170), QSize(100, 80), 2, atTheTopRight);
    const glimt::TToolPlacement smallColors = Docked(QRect(469, 170, 171, 300), {}, 3, belowThePreview);
    const glimt::TToolPlacement smallTools = Docked(QRect(409, 170, 60, 300), {}, 4, leftOfTheColors);
    // The tool palette has another width in this run (a scroll bar, another font).
    glimt::TToolPlacement widerTools = smallTools;
    widerTools.Rect.setWidth(75);
    // The preview was hidden when the layout was saved: the others are docked to no window.
    glimt::TToolPlacement hiddenPreview = smallPreview;
    hiddenPreview.Shown = false;
    hiddenPreview.Docked = {0, 0, 0, 0};
    struct Row {
        const char* name;
        QRect area;
        std::vector<glimt::TToolPlacement> saved;
        std::vector<QRect> placed;
    };
    const Row rows[] = {
        {"inside the area: as saved", QRect(0, 0, 800, 580), {Place(QRect(100, 100, 60, 300))},
         {QRect(100, 100, 60, 300)}},
        {"saved at scale 1, restored at 1.5: the column moves in whole, still at the right edge",
         QRect(0, 0, 853, 580),
         {preview, tools, colors},
         {QRect(622, 56, 231, 170), QRect(622, 226, 60, 300), QRect(682, 226, 171, 300)}},
        {"saved at scale 1, restored at 2: too tall for the area, the column stays docked at the right edge",
         QRect(0, 0, 640, 414),
         {preview, tools, colors},
         {QRect(409, 0, 231, 170), QRect(409, 170, 60, 300), QRect(469, 170, 171, 300)}},
        {"saved at scale 2, restored at 1: at the right edge of the larger area", QRect(0, 56, 1280, 900),
         {smallPreview, smallColors, smallTools},
         {QRect(1049, 56, 231, 170), QRect(1109, 226, 171, 300), QRect(1049, 226, 60, 300)}},
        {"a window of another size: the one docked to it follows", QRect(0, 0, 1000, 700),
         {smallPreview, smallColors, widerTools},
         {QRect(769, 0, 231, 170), QRect(829, 170, 171, 300), QRect(754, 170, 75, 300)}},
        {"docked to a hidden window: docked to the edges only", QRect(0, 0, 1000, 700),
         {hiddenPreview, Docked(QRect(469, 170, 171, 300), {}, 3, {0, 0, 0, 1}), smallTools},
         {QRect(409, 0, 231, 170), QRect(829, 170, 171, 300), QRect(769, 170, 60, 300)}},
        {"without its docking, a window left at the right edge of a smaller area stays where it was",
         QRect(0, 0, 1280, 900),
         {Place(QRect(409, 0, 231, 170))},
         {QRect(409, 0, 231, 170)}},
        {"saved in a larger window", QRect(0, 0, 1000, 600), {Place(QRect(1500, 900, 200, 150))},
         {QRect(800, 450, 200, 150)}},
        {"negative positions", QRect(0, 20, 1000, 600), {Place(QRect(-300, -20, 150, 100))},
         {QRect(0, 20, 150, 100)}},
        {"a resizable window larger than the area is made as large as the area", QRect(0, 0, 800, 600),
         {Place(QRect(0, 56, 244, 900), QSize(100, 100))}, {QRect(0, 0, 244, 600)}},
        {"but never below its least size", QRect(0, 0, 800, 600), {Place(QRect(0, 56, 244, 900), QSize(100, 700))},
         {QRect(0, 0, 244, 700)}},
        {"a window that cannot be made smaller keeps its top-left part in the area", QRect(0, 0, 800, 600),
         {Place(QRect(30, 200, 60, 700))}, {QRect(30, 0, 60, 700)}},
        {"windows apart move on their own", QRect(0, 0, 800, 600),
         {Place(QRect(900, 10, 100, 100)), Place(QRect(100, 700, 50, 50))},
         {QRect(700, 10, 100, 100), QRect(100, 550, 50, 50)}},
        {"a window 10 pixels from another is not docked to it, and goes beside it", QRect(0, 0, 800, 600),
         {Place(QRect(700, 10, 100, 100)), Place(QRect(810, 10, 50, 50))},
         {QRect(700, 10, 100, 100), QRect(750, 110, 50, 50)}},
        {"docked windows that would cover one that stayed go beside it together", QRect(0, 0, 800, 600),
         {Place(QRect(700, 10, 100, 100)), Place(QRect(810, 10, 50, 50)), Place(QRect(860, 10, 50, 80))},
         {QRect(700, 10, 100, 100), QRect(700, 110, 50, 50), QRect(750, 110, 50, 80)}},
        {"a hidden window is brought in on its own, and does not stand in the way",
         QRect(0, 0, 300, 200),
         {Place(QRect(0, 0, 200, 200), {}, false), Place(QRect(250, 50, 100, 100)),
          Place(QRect(-50, 20, 100, 100))},
         {QRect(0, 0, 200, 200), QRect(200, 50, 100, 100), QRect(0, 20, 100, 100)}},
        {"no free place: moved in over the others", QRect(0, 0, 300, 200),
         {Place(QRect(0, 0, 300, 200)), Place(QRect(400, 50, 100, 100))},
         {QRect(0, 0, 300, 200), QRect(200, 50, 100, 100)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QRect> placed;
        for (const glimt::TToolPlacement& p : glimt::FitToolWindows(row.area, row.saved))
            placed.push_back(p.Rect);
        EXPECT_EQ(placed, row.placed);
        ASSERT_EQ(placed.size(), row.saved.size());
        // Every window begins in the area, so that its caption can be reached.
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_TRUE(row.area.contains(placed[i].topLeft())) << i;
    }
}

// A window docked by an edge that reaches past the work area is given the room from that edge
// to the area's far side; otherwise it has no room of its own.
TEST(DockedRoom, FromTheDockedEdgeToTheFarSideWhereTheWindowReachesPastIt)
{
    const QRect area(0, 50, 600, 400); // y 50..449, x 0..599
    TDockRect anything;
    const std::int32_t* glued = &anything.Left;
    const auto window = [](QRect r, bool top, bool bottom, bool left, bool right, const std::int32_t* to) {
        TDockRect w;
        w.SetBounds(r);
        w.TopTo = top ? to : nullptr;
        w.BottomTo = bottom ? to : nullptr;
        w.LeftTo = left ? to : nullptr;
        w.RightTo = right ? to : nullptr;
        return w;
    };
    struct Row {
        const char* name;
        TDockRect window;
        QRect room;
    };
    const Row rows[] = {
        {"docked by its top, reaching past the bottom", window(QRect(400, 220, 60, 300), true, false, false, true, glued),
         QRect(0, 220, 600, 230)},
        {"docked by its bottom, reaching past the top", window(QRect(400, 0, 60, 300), false, true, false, false, glued),
         QRect(0, 50, 600, 250)},
        {"docked by its left, reaching past the right", window(QRect(500, 100, 200, 50), false, false, true, false, glued),
         QRect(500, 50, 100, 400)},
        {"docked by its right, reaching past the left", window(QRect(-50, 100, 200, 50), false, false, false, true, glued),
         QRect(0, 50, 150, 400)},
        {"docked both ways, reaching past two sides", window(QRect(500, 300, 200, 300), true, false, true, false, glued),
         QRect(500, 300, 100, 150)},
        {"lying in the area", window(QRect(400, 220, 60, 200), true, false, false, true, glued), QRect()},
        {"free on that axis", window(QRect(400, 220, 60, 300), false, false, false, true, glued), QRect()},
        {"as tall as the area", window(QRect(400, 220, 60, 400), true, false, false, false, glued), QRect()},
        {"its docked edge below the area", window(QRect(400, 450, 60, 100), true, false, false, false, glued), QRect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(glimt::DockedRoom(area, row.window), row.room);
    }
}

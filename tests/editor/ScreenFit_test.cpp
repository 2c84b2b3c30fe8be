/*
 * Tests PlaceOnScreen, which takes a window rectangle from a saved layout and the screens now
 * present and returns where the window goes. Each row checks one case, such as moving the window
 * onto the screen it overlaps most, clamping it inside, or shrinking it to the screen.
 */
#include "editor/ScreenFit.h"

#include <gtest/gtest.h>

// A window as a layout saved it, placed among the screens of this run.
TEST(PlaceOnScreen, PutsTheWindowWhollyOnTheScreenItLiesOnMost)
{
    const QRect screen(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1920, 1080);
    struct Row {
        const char* name;
        QList<QRect> screens;
        QRect saved;
        QRect placed;
    };
    // Worked cases: 1400..2200 on a 1280-wide screen slides left to 480; 900..1500 overlaps the
    // first screen by 380 and the second by 220, so it goes to the first at 1280 - 600 = 680;
    // 2500..2900 touches no screen and moves onto the nearest one at 2000 - 400 = 1600.
    const Row rows[] = {
        {"on the screen: as saved", {screen}, QRect(100, 80, 800, 600), QRect(100, 80, 800, 600)},
        {"the whole screen at scale 1, restored at 1.5", {QRect(0, 0, 853, 682)}, QRect(0, 0, 1280, 1024),
         QRect(0, 0, 853, 682)},
        {"restored at 2 on a 1024 x 768 screen", {QRect(0, 0, 512, 384)}, QRect(40, 30, 900, 700),
         QRect(0, 0, 512, 384)},
        {"saved on a larger screen", {QRect(0, 0, 1024, 768)}, QRect(200, 100, 1600, 1000), QRect(0, 0, 1024, 768)},
        {"saved on a second screen that is gone", {screen}, QRect(1400, 100, 800, 600), QRect(480, 100, 800, 600)},
        {"on the second of two screens", {screen, second}, QRect(1900, 500, 800, 700), QRect(1900, 380, 800, 700)},
        {"across two screens, mostly on the first", {screen, second}, QRect(900, 100, 600, 400),
         QRect(680, 100, 600, 400)},
        {"negative positions", {screen}, QRect(-50, -30, 800, 600), QRect(0, 0, 800, 600)},
        {"a panel along the top of the screen", {QRect(0, 24, 1280, 1000)}, QRect(0, 0, 800, 600),
         QRect(0, 24, 800, 600)},
        {"on no screen: the nearest one", {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)},
         QRect(2500, 100, 400, 300), QRect(1600, 100, 400, 300)},
        {"no screen at all: as saved", {}, QRect(-50, -30, 800, 600), QRect(-50, -30, 800, 600)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With no screens the saved rectangle is returned unchanged, negative position included.
        EXPECT_EQ(glimt::PlaceOnScreen(row.saved, row.screens), row.placed);
    }
}

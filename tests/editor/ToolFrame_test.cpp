#include "editor/ToolFrame.h"

#include "tests/support/WaitFor.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A tool window of one column of 160 x 30 buttons, hosted in a frame inside a shown 1000 x 1000
// parent.
struct ToolFrameFixture {
    QWidget parent;
    QWidget* content = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(content);
    std::vector<QPushButton*> buttons;
    std::unique_ptr<glimt::TToolFrame> frame;

    explicit ToolFrameFixture(int count)
    {
        parent.resize(1000, 1000);
        content->setObjectName(QStringLiteral("frmColumn"));
        content->setWindowTitle(QStringLiteral("Column"));
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = 0; i < count; ++i)
            AddButton();
        frame = std::make_unique<glimt::TToolFrame>(content, std::uint8_t(4), &parent);
        frame->move(10, 20);
        frame->show();
        parent.show();
        glimt::test::ServeQueued();
    }

    void AddButton()
    {
        auto* b = new QPushButton(QString::number(buttons.size()), content);
        b->setFixedSize(160, 30);
        column->addWidget(b);
        buttons.push_back(b);
    }

    QScrollArea* Scroll() const { return frame->ScrollArea(); }
    bool BarV() const { return Scroll()->verticalScrollBar()->isVisible(); }
    bool BarH() const { return Scroll()->horizontalScrollBar()->isVisible(); }

    // Whether `w` can be scrolled into the part of the frame that shows, inside `room`: wholly,
    // or as much of it as that part can show.
    bool Reachable(QWidget* w, const QRect& room) const
    {
        Scroll()->ensureWidgetVisible(w, 0, 0);
        const QWidget* viewport = Scroll()->viewport();
        const QRect shown(viewport->mapTo(&parent, QPoint(0, 0)), viewport->size());
        const QRect at(w->mapTo(&parent, QPoint(0, 0)), w->size());
        return (shown & at).size() == at.size().boundedTo(shown.size()) && room.contains(shown);
    }
};

TEST(TToolFrame, AContentLargerThanTheRoomScrollsAndTakesItsOwnSizeAgainWithRoom)
{
    ToolFrameFixture f(12); // 160 x 360
    const QSize natural = f.frame->size();
    ASSERT_EQ(f.content->size(), QSize(160, 360));
    ASSERT_FALSE(f.BarV() || f.BarH());
    const int bar = f.Scroll()->verticalScrollBar()->sizeHint().width();
    const int barH = f.Scroll()->horizontalScrollBar()->sizeHint().height();
    const QRect plenty(10, 20, 600, 700);

    struct Row {
        const char* name;
        QSize room;
        bool vertical, horizontal;
    };
    const Row rows[] = {
        {"room for all", QSize(600, 700), false, false},
        {"just room", natural, false, false},
        {"too short", QSize(600, 150), true, false},
        {"too short, the bar just fits beside", QSize(natural.width() + bar, 150), true, false},
        {"too narrow", QSize(100, 700), false, true},
        {"too short and too narrow", QSize(100, 150), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect room(QPoint(10, 20), row.room);
        f.frame->SetRoom(room);
        ASSERT_TRUE(glimt::test::ServeQueued());
        EXPECT_EQ(f.BarV(), row.vertical);
        EXPECT_EQ(f.BarH(), row.horizontal);
        EXPECT_TRUE(room.contains(f.frame->geometry()));
        // Cut one way, the frame grows the other way by the bar (where there is room for it),
        // and only takes the room where it must.
        QSize expected = natural;
        if (row.vertical)
            expected = QSize(std::min(natural.width() + bar, row.room.width()), row.room.height());
        if (row.horizontal)
            expected = QSize(row.room.width(), std::min(expected.height() + barH, row.room.height()));
        EXPECT_EQ(f.frame->size(), expected);
        for (QPushButton* b : f.buttons)
            EXPECT_TRUE(f.Reachable(b, room)) << b->text().toStdString();

        // The room comes back: nothing scrolls, and frame and content have their own sizes.
        f.frame->SetRoom(plenty);
        ASSERT_TRUE(glimt::test::ServeQueued());
        EXPECT_EQ(f.frame->size(), natural);
        EXPECT_EQ(f.content->size(), QSize(160, 360));
        EXPECT_FALSE(f.BarV() || f.BarH());
    }
}

TEST(TToolFrame, AContentThatGrowsScrollsWhereTheRoomEnds)
{
    ToolFrameFixture f(4);
    const QRect room(10, 20, 600, 250);
    f.frame->SetRoom(room);
    const int before = f.frame->height();
    f.AddButton();
    ASSERT_TRUE(glimt::test::WaitFor([&] { return f.frame->height() == before + 30; }));
    EXPECT_FALSE(f.BarV());
    for (int i = 0; i < 6; ++i)
        f.AddButton();
    ASSERT_TRUE(glimt::test::WaitFor([&] { return f.frame->height() == room.height() && f.BarV(); }));
    EXPECT_TRUE(f.Reachable(f.buttons.back(), room));
}

TEST(TToolFrame, AFrameTheUserSizesIsMadeSmallerForTheRoomAndGetsItsSizeBack)
{
    ToolFrameFixture f(3);
    f.frame->SetResizable(true);
    f.frame->resize(300, 400);
    f.frame->SetRoom(QRect(10, 20, 600, 250));
    EXPECT_EQ(f.frame->size(), QSize(300, 250));
    EXPECT_EQ(f.frame->SizeGrip()->geometry().bottomRight(), f.frame->rect().bottomRight());
    f.frame->SetRoom(QRect(10, 20, 600, 700));
    EXPECT_EQ(f.frame->size(), QSize(300, 400));

    // A size given while the frame is hidden is the one it comes back to.
    f.frame->hide();
    f.frame->resize(250, 350);
    f.frame->SetRoom(QRect(10, 20, 600, 200));
    f.frame->SetRoom(QRect(10, 20, 600, 800));
    EXPECT_EQ(f.frame->size(), QSize(250, 350));
}

TEST(TToolFrame, AFrameAsTallAsItsRoomIsKeptInsideItAndGoesBackWithRoom)
{
    ToolFrameFixture f(12);
    const QRect room(10, 20, 600, 200);
    const QRect plenty(10, 20, 600, 700);
    f.frame->move(300, 150);
    f.frame->SetRoom(room);
    ASSERT_EQ(f.frame->height(), room.height());
    // At the room's top edge, beside the window there rather than over it.
    const QRect other(250, 20, 100, 100);
    EXPECT_TRUE(f.frame->KeepInRoom({other}));
    EXPECT_EQ(f.frame->pos(), QPoint(350, 20));
    EXPECT_EQ(f.frame->DockRect.Top, 20);
    EXPECT_FALSE(f.frame->KeepInRoom({other}));
    f.frame->SetRoom(plenty);
    EXPECT_EQ(f.frame->pos(), QPoint(300, 150));

    // Moved meanwhile (by the user), it stays where it was put.
    f.frame->SetRoom(room);
    ASSERT_TRUE(f.frame->KeepInRoom({}));
    EXPECT_EQ(f.frame->pos(), QPoint(300, 20));
    f.frame->move(100, 20);
    f.frame->SetRoom(plenty);
    EXPECT_EQ(f.frame->pos(), QPoint(100, 20));

    // Docked by its right edge, it grows to the left for its scroll bar and back: it comes back
    // with that edge where it was.
    f.frame->move(300, 150);
    const QRect before = f.frame->geometry();
    const std::int32_t dockedEdge = 0;
    f.frame->DockRect.RightTo = &dockedEdge;
    f.frame->SetRoom(room);
    ASSERT_GT(f.frame->width(), before.width());
    EXPECT_EQ(f.frame->geometry().right(), before.right());
    ASSERT_TRUE(f.frame->KeepInRoom({}));
    f.frame->SetRoom(plenty);
    EXPECT_EQ(f.frame->geometry(), before);
    f.frame->DockRect.RightTo = nullptr;

    // One that fits is not its business: it stays where it was put.
    f.frame->move(300, 500);
    EXPECT_FALSE(f.frame->KeepInRoom({}));
    EXPECT_EQ(f.frame->pos(), QPoint(300, 500));
}

// A frame docked where its room leaves it too little space is limited to that part: it ends
// there and scrolls, while the docking manager still sees the whole window, so that it is not
// taken for one docked at the far edge. With the limit lifted it has its size back.
TEST(TToolFrame, AFrameLimitedToItsDockedPlaceScrollsAndStaysDockedAsTheWholeWindow)
{
    ToolFrameFixture f(12);
    const QRect room(0, 0, 1000, 500);
    f.frame->SetRoom(room);
    const QSize natural = f.frame->size();
    ASSERT_LT(natural.height(), room.height());
    const int bar = f.Scroll()->verticalScrollBar()->sizeHint().width();
    const std::int32_t target = 0;
    struct Row {
        const char* name;
        bool byBottom; // docked by its bottom edge, else by its top
        QRect at;      // where it lies, at its own size
        QRect limit;
    };
    const Row rows[] = {
        {"docked by its top", false, QRect(QPoint(300, 250), natural), QRect(0, 250, 1000, 250)},
        {"docked by its bottom", true, QRect(QPoint(300, 300 - natural.height()), natural), QRect(0, 0, 1000, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.frame->DockRect.TopTo = row.byBottom ? nullptr : &target;
        f.frame->DockRect.BottomTo = row.byBottom ? &target : nullptr;
        f.frame->setGeometry(row.at);
        f.frame->SaveDockRect();
        EXPECT_TRUE(f.frame->SetDockedLimit(row.limit));
        ASSERT_TRUE(glimt::test::ServeQueued());
        EXPECT_EQ(f.frame->geometry(), QRect(row.at.x(), row.limit.y(), natural.width() + bar, row.limit.height()))
            << "it fills its docked place, its docked edge where it was";
        EXPECT_TRUE(f.BarV());
        for (QPushButton* b : f.buttons)
            EXPECT_TRUE(f.Reachable(b, row.limit)) << b->text().toStdString();
        EXPECT_EQ(f.frame->DockRect.Bottom - f.frame->DockRect.Top, natural.height());
        EXPECT_EQ(row.byBottom ? f.frame->DockRect.Bottom : f.frame->DockRect.Top,
                  row.byBottom ? row.at.y() + row.at.height() : row.at.y());
        EXPECT_FALSE(f.frame->SetDockedLimit(row.limit)) << "the same limit again changes nothing";

        EXPECT_TRUE(f.frame->SetDockedLimit(QRect()));
        ASSERT_TRUE(glimt::test::ServeQueued());
        EXPECT_EQ(f.frame->geometry(), row.at);
        EXPECT_FALSE(f.BarV());
        EXPECT_EQ(f.frame->DockRect.Bottom - f.frame->DockRect.Top, natural.height());
    }
}

} // namespace

#include "shell/formMain.h"

#include "editor/KeyState.h"
#include "editor/ToolCursors.h"
#include "editor/ToolFrame.h"
#include "editor/MyScroll.h"
#include "editor/formColors.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"
#include "engine/Settings.h"
#include "shell/ShellPrompts.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/ShownMainWindow.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using DockingTest = glimt::test::ShownMainWindow;

namespace {

// Whether all of `w` shows inside the work area `panel` of `main`: no widget around it cuts it.
bool ShowsInWorkArea(const QWidget* w, const QWidget* main, const QRect& panel)
{
    const QRect whole(w->mapTo(main, QPoint(0, 0)), w->size());
    QRect shown = whole;
    for (const QWidget* p = w->parentWidget(); p && p != main; p = p->parentWidget())
        shown &= QRect(p->mapTo(main, QPoint(0, 0)), p->size());
    return shown == whole && panel.contains(whole);
}

// Scrolls `w` into view in its tool frame and clicks it there.
void ScrollToAndClick(glimt::TToolFrame* frame, QWidget* w, QPoint at)
{
    frame->ScrollArea()->ensureWidgetVisible(w, 0, 0);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace


TEST_F(DockingTest, TheToolWindowIsHostedInsideTheMainWindowAsTheToolEngine)
{
    EXPECT_EQ(m_frame->parentWidget(), m_main.get());
    EXPECT_EQ(m_frame->Content(), m_main->Tools());
    EXPECT_EQ(glimt::ToolEngine(), m_main->Tools());
    EXPECT_EQ(m_frame->Caption()->Title->text(), QStringLiteral("Tools"));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->pos(), QPoint(300, 100));
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotTools), &m_frame->DockRect);
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotWorkArea), &m_main->WorkArea);
    EXPECT_EQ(m_main->WorkArea.Right, Panel().x());
    EXPECT_EQ(m_main->WorkArea.Left, Panel().x() + Panel().width());

    QAction* toggle = m_main->Action(QStringLiteral("actnTools"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    EXPECT_EQ(toggle->property("category").toString(), QStringLiteral("View"));
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(DockingTest, TheCloseBoxAndTheViewActionShowAndHideTheWindowTogether)
{
    QAction* toggle = m_main->Action(QStringLiteral("actnTools"));
    m_frame->Caption()->CloseButton->click();
    EXPECT_TRUE(m_frame->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotTools), nullptr);

    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotTools), &m_frame->DockRect);
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(m_frame->isHidden());

    // Hiding the main window itself leaves the tool window's state alone.
    toggle->trigger();
    m_main->hide();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotTools), &m_frame->DockRect);
}

TEST_F(DockingTest, AWindowLetGoNearAnEdgeSnapsAndFollowsItWhenTheMainWindowIsResized)
{
    const QRect panel = Panel();
    // 9 pixels short of the work area's right inner edge, and 9 below its top.
    const int x = panel.x() + panel.width() - m_frame->width() - 9;
    DragFrameTo(QPoint(x, panel.y() + 9));
    EXPECT_EQ(m_frame->pos(), QPoint(x + 9, panel.y()));
    EXPECT_EQ(m_frame->DockRect.Left, x + 9);
    EXPECT_EQ(m_frame->DockRect.RightTo, &m_main->WorkArea.Left);

    Resize(900, 650);
    const QRect wider = Panel();
    ASSERT_NE(wider.width(), panel.width());
    EXPECT_EQ(m_frame->x() + m_frame->width(), wider.x() + wider.width());
    EXPECT_EQ(m_frame->y(), wider.y());

    // 10 pixels away it stays where it was let go, and does not follow.
    const QPoint free(wider.x() + wider.width() - m_frame->width() - 10, wider.y() + 100);
    DragFrameTo(free);
    EXPECT_EQ(m_frame->pos(), free);
    Resize(850, 650);
    EXPECT_EQ(m_frame->pos(), free);
}

TEST_F(DockingTest, AWindowBeyondTheShrunkenWorkAreaIsPulledBack)
{
    const QRect wide = Panel();
    const QPoint at(wide.x() + wide.width() - m_frame->width() - 50, wide.y() + wide.height() - 60);
    DragFrameTo(at);
    ASSERT_EQ(m_frame->pos(), at);
    // Still tall enough for the whole tool window.
    Resize(600, 520);
    const QRect panel = Panel();
    ASSERT_LT(m_frame->height(), panel.height());
    ASSERT_LT(panel.x() + panel.width() - 10, at.x());
    ASSERT_LT(panel.y() + panel.height() - 10, at.y());
    EXPECT_EQ(m_frame->x(), panel.x() + panel.width() - 10);
    EXPECT_EQ(m_frame->y(), panel.y() + panel.height() - 10);
}

TEST_F(DockingTest, TheLayoutStoresAndRestoresTheToolWindow)
{
    DragFrameTo(QPoint(120, 140));
    m_frame->hide();
    m_main->SaveLayout();
    EXPECT_EQ(Options().ToolsLeft, 120);
    EXPECT_EQ(Options().ToolsTop, 140);
    EXPECT_FALSE(Options().ToolsVisible);

    Options().ToolsVisible = true;
    Options().ToolsLeft = 150;
    m_main->RestoreLayout();
    EXPECT_EQ(m_frame->pos(), QPoint(150, 140));
    EXPECT_FALSE(m_frame->isHidden());
    EXPECT_TRUE(m_main->Action(QStringLiteral("actnTools"))->isChecked());
}

TEST_F(DockingTest, DigitKeysPickTheBrushSizeOnlyWhileTheSizePanelShows)
{
    TmyImagePal image(8, 8, 32);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    TfrmTools* tools = m_main->Tools();
    QWidget* focus = m_main->ActiveDesk()->Image1;
    focus->setFocus();
    QApplication::setActiveWindow(m_main.get());
    ASSERT_EQ(QApplication::focusWidget(), focus);
    auto press = [&](const char* text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key(text[0]), Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(focus, &key);
    };

    tools->PressToolButton(8); // Pencil: no size panel
    press("5");
    EXPECT_EQ(tools->Engine.BrushSize, 1);
    tools->PressToolButton(7); // Brush
    press("5");
    EXPECT_EQ(tools->Engine.BrushSize, 5);
    EXPECT_TRUE(tools->SizeButtons[4]->isChecked());
    press("8");
    EXPECT_EQ(tools->Engine.BrushSize, 5);

    // The Escape key is recorded for the running stroke wherever it is pressed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(tools, &esc);
    EXPECT_TRUE(IsEscDown());
    QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(tools, &escUp);
    EXPECT_FALSE(IsEscDown());
}

TEST_F(DockingTest, AStrokeOnTheCanvasPaintsTheImage)
{
    TmyImagePal image(8, 8, 32);
    image.Fill(TmyPixel::CreateRGBA(255, 255, 255, 255));
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    TfrmDesk* desk = m_main->ActiveDesk();
    m_main->Tools()->PressToolButton(8);
    // The first activation loaded the tool cursors: the canvas shows the pencil.
    EXPECT_EQ(desk->Image1->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(desk->Image1->cursor().hotSpot(), glimt::ScreenCursor(6).hotSpot());
    const int zoom = desk->Zoom;
    const QPoint at(3 * zoom + 1, 2 * zoom + 1);
    QTest::mousePress(desk->Image1, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(desk->Image1, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(desk->CurrentImage()->Pixel(3, 2), m_main->Tools()->ForeColor);
    EXPECT_EQ(desk->CurrentImage()->Pixel(4, 2), TmyPixel::CreateRGBA(255, 255, 255, 255));
}

TEST_F(DockingTest, AMaximizedDocumentFillsTheWorkAreaBetweenTheDockedWindows)
{
    DragFrameTo(QPoint(Panel().x() + 5, Panel().y() + 40));
    const int L = m_main->DockMngr.DockedWidthLeft();
    ASSERT_EQ(L, m_frame->width());
    TmyImagePal image(8, 8, 32);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    auto* sub = qobject_cast<QMdiSubWindow*>(m_main->ActiveDesk()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    ASSERT_TRUE(glimt::test::ServeQueued()); // the maximized window is fitted from a queued call
    const QSize area = m_main->Panel1()->viewport()->size();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), QRect(L, 0, area.width() - L, area.height()));

    // It keeps to that room when the main window grows.
    Resize(900, 650);
    const QSize wider = m_main->Panel1()->viewport()->size();
    EXPECT_EQ(sub->geometry(), QRect(L, 0, wider.width() - L, wider.height()));
}

TEST_F(DockingTest, AResizableFrameGrowsByItsGripAndSnapsWhenLetGo)
{
    Resize(800, 700); // room below the tool window for the grip to grow it
    m_frame->SetResizable(true);
    QSizeGrip* grip = m_frame->SizeGrip();
    ASSERT_NE(grip, nullptr);
    const QRect before = m_frame->geometry();
    const QRect panel = Panel();
    // Drag the lower right corner to 5 pixels short of the work area's right edge.
    const int grow = panel.x() + panel.width() - 5 - (before.x() + before.width());
    const QPoint at(grip->width() / 2, grip->height() / 2);
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, at);
    const QPoint to = at + QPoint(grow, 20);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), grip->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(m_frame->height(), before.height() + 20);
    EXPECT_EQ(m_frame->width(), before.width() + grow);
    // Letting go snapped the grown frame's right edge to the work area's: it moved by 5.
    EXPECT_EQ(m_frame->x() + m_frame->width(), panel.x() + panel.width());
    EXPECT_EQ(m_frame->DockRect.RightTo, &m_main->WorkArea.Left);
    EXPECT_EQ(grip->geometry().bottomRight(), m_frame->rect().bottomRight());
}

TEST_F(DockingTest, EscapeDuringALineStrokeCancelsItWhereverTheKeyWentTo)
{
    const TmyPixel white = TmyPixel::CreateRGBA(255, 255, 255, 255);
    TmyImagePal image(8, 8, 32);
    image.Fill(white);
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    TfrmDesk* desk = m_main->ActiveDesk();
    m_main->Tools()->PressToolButton(9); // Line
    const int zoom = desk->Zoom;
    auto cellPoint = [zoom](int x, int y) { return QPoint(x * zoom + 1, y * zoom + 1); };
    auto stroke = [&](bool escape) {
        QTest::mousePress(desk->Image1, Qt::LeftButton, Qt::NoModifier, cellPoint(1, 1));
        QMouseEvent move(QEvent::MouseMove, QPointF(cellPoint(6, 1)), desk->Image1->mapToGlobal(QPointF(cellPoint(6, 1))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(desk->Image1, &move);
        if (escape) {
            // The key goes to the tool window; the running stroke still sees it.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_main->Tools()->ToolButtons[0], &esc);
            desk->Timer1Timer();
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_main->Tools()->ToolButtons[0], &up);
        }
        QTest::mouseRelease(desk->Image1, Qt::LeftButton, Qt::NoModifier, cellPoint(6, 1));
    };
    stroke(true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(desk->CurrentImage()->Pixel(x, 1), white) << x;
    stroke(false);
    EXPECT_EQ(desk->CurrentImage()->Pixel(1, 1), m_main->Tools()->ForeColor);
    EXPECT_EQ(desk->CurrentImage()->Pixel(6, 1), m_main->Tools()->ForeColor);
}

TEST_F(DockingTest, AnotherHostedWindowKeepsItsPlaceAndSizeInTheLayout)
{
    // The preview's slot is taken, and slot 1 is the work area's.
    glimt::TToolFrame* frame = m_main->ToolFrame(TDockMngr::SlotPreview);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_main->AddToolWindow(new QWidget(m_main.get()), TDockMngr::SlotPreview, nullptr), nullptr);
    EXPECT_EQ(m_main->AddToolWindow(new QWidget(m_main.get()), 1, nullptr), nullptr);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(frame->Caption()->Title->text(), QStringLiteral("Preview"));

    Options().PrevLeft = 40;
    Options().PrevTop = 300;
    Options().PrevWidth = 231;
    Options().PrevHeight = 170;
    Options().PrevVisible = true;
    m_main->RestoreLayout();
    EXPECT_EQ(frame->geometry(), QRect(40, 300, 231, 170));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotPreview), &frame->DockRect);

    frame->setGeometry(50, 310, 200, 150);
    frame->hide();
    m_main->SaveLayout();
    EXPECT_EQ(Options().PrevLeft, 50);
    EXPECT_EQ(Options().PrevTop, 310);
    EXPECT_EQ(Options().PrevWidth, 200);
    EXPECT_EQ(Options().PrevHeight, 150);
    EXPECT_FALSE(Options().PrevVisible);
    EXPECT_EQ(m_main->DockMngr.Window(TDockMngr::SlotPreview), nullptr);
}

// A main window started from a layout that a run on another screen or at another scale saved.
class RestoredLayout : public glimt::test::MainWindowFixture {
protected:
    // The layout of a 1280 x 1024 screen at scale 1, with the preview, the tool palette and the
    // colour panel docked at the right edge and the explorer below the screen.
    static TOptions LargeScreenLayout(bool maximized)
    {
        TOptions o;
        o.MainMaximized = maximized;
        o.MainLeft = 300;
        o.MainTop = -40;
        o.MainWidth = 1600;
        o.MainHeight = 1000;
        o.PrevLeft = 1049;
        o.PrevTop = 58;
        o.PrevWidth = 231;
        o.PrevHeight = 170;
        o.ToolsLeft = 1049;
        o.ToolsTop = 228;
        o.ColorsLeft = 1111;
        o.ColorsTop = 228;
        o.ExplorerVisible = true;
        o.ExplorerLeft = 900;
        o.ExplorerTop = 1200;
        return o;
    }

    // Starts the main window anew with the settings `options`.
    void StartFrom(const TOptions& options)
    {
        m_main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Options() = options;
        m_main = std::make_unique<TfrmMain>();
        ASSERT_TRUE(glimt::test::ShowFirstTime(*m_main));
        ASSERT_TRUE(glimt::test::ServeQueued());
    }
};

// Started from the large screen's layout on a smaller screen (and, in the run at scale 2, a
// much smaller one), the main window lies on the screen and every tool window in the work area,
// those at the right edge still there.
TEST_F(RestoredLayout, ALayoutFromALargerScreenComesBackOnThisOne)
{
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "not maximized");
        ASSERT_NO_FATAL_FAILURE(StartFrom(LargeScreenLayout(maximized)));

        const QRect screen = m_main->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(m_main->frameGeometry()));
        const QRect panel = m_main->Panel1()->geometry();
        std::vector<QRect> frames;
        for (int slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotExplorer; ++slot) {
            SCOPED_TRACE(slot);
            const glimt::TToolFrame* frame = m_main->ToolFrame(slot);
            ASSERT_TRUE(frame && frame->isVisible());
            const QRect r = frame->geometry();
            frames.push_back(r);
            if (r.width() <= panel.width() && r.height() <= panel.height()) {
                EXPECT_TRUE(panel.contains(r));
            }
            // Where the work area is too small for it, its caption still lies in the work area.
            const QSize caption(std::min(r.width(), panel.width()), frame->Caption()->height());
            EXPECT_TRUE(panel.contains(QRect(r.topLeft(), caption)));
        }
        // Where there is room for all of them side by side, none covers another.
        int widths = 0;
        for (const QRect& r : frames)
            widths += r.width();
        if (widths <= panel.width()) {
            for (std::size_t i = 0; i < frames.size(); ++i)
                for (std::size_t j = i + 1; j < frames.size(); ++j)
                    EXPECT_FALSE(frames[i].intersects(frames[j])) << i << " and " << j;
        }
        const QRect preview = m_main->ToolFrame(TDockMngr::SlotPreview)->geometry();
        EXPECT_EQ(preview.x() + preview.width(), panel.x() + panel.width()) << "the preview is at the right edge";
        EXPECT_GT(m_main->DockMngr.DockedWidthRight(), 0);
    }
}

// The column of the preview, the tool palette and the colour panel docked at the right edge, as
// layouts saved on other screens and at other scales give it, restored on the screen of this
// run (tests/CMakeLists.txt runs these tests on screens of several sizes and scales): the
// windows stay docked to the edges and to one another, and lie in the work area.
TEST_F(RestoredLayout, WindowsDockedAtTheRightEdgeStayDockedThereAndToOneAnother)
{
    // The windows' own sizes: those they had in the run that saved the layout.
    std::array<QSize, TDockMngr::SlotCount + 1> natural{};
    for (int slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotExplorer; ++slot) {
        glimt::TToolFrame* frame = m_main->ToolFrame(slot);
        frame->SetRoom(QRect());
        natural[std::size_t(slot)] = frame->size();
    }
    struct Row {
        const char* name;
        QSize savedArea; // the work area the layout was saved with, at (0, 58)
        bool maximized;
        bool stored;     // the layout keeps the docking; else it is found from the places
    };
    const Row rows[] = {
        {"saved at scale 1 on 1280 x 1024", QSize(1280, 925), true, true},
        {"the same, saved before the docking was kept", QSize(1280, 925), true, false},
        {"saved at scale 2 on 1280 x 1024", QSize(640, 423), true, true},
        {"saved at scale 1.5 on 1920 x 1080, not maximized", QSize(1200, 560), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int savedRight = row.savedArea.width();
        const int toolsWidth = natural[TDockMngr::SlotTools].width();
        const int colorsWidth = natural[TDockMngr::SlotColors].width();
        TOptions o;
        o.MainMaximized = row.maximized;
        o.MainLeft = 0;
        o.MainTop = 0;
        o.MainWidth = row.savedArea.width();
        o.MainHeight = row.savedArea.height() + 80;
        o.PrevLeft = savedRight - 231;
        o.PrevTop = 58;
        o.PrevWidth = 231;
        o.PrevHeight = 170;
        o.ColorsLeft = savedRight - colorsWidth;
        o.ColorsTop = 228;
        o.ToolsLeft = savedRight - colorsWidth - toolsWidth;
        o.ToolsTop = 228;
        if (row.stored) {
            o.PrevDocked = {TDockMngr::SlotWorkArea, 0, 0, TDockMngr::SlotWorkArea};
            o.ColorsDocked = {TDockMngr::SlotPreview, 0, 0, TDockMngr::SlotWorkArea};
            o.ToolsDocked = {TDockMngr::SlotPreview, 0, 0, TDockMngr::SlotColors};
        }
        ASSERT_NO_FATAL_FAILURE(StartFrom(o));

        const QRect panel = m_main->Panel1()->geometry();
        const int right = panel.x() + panel.width();
        const int bottom = panel.y() + panel.height();
        const glimt::TToolFrame* frames[] = {m_main->ToolFrame(TDockMngr::SlotPreview),
                                             m_main->ToolFrame(TDockMngr::SlotTools),
                                             m_main->ToolFrame(TDockMngr::SlotColors)};
        const QRect preview = frames[0]->geometry(), tools = frames[1]->geometry(), colors = frames[2]->geometry();
        // A window taller than the work area lies at its top, beside the others, and scrolls.
        bool fit = toolsWidth + colorsWidth <= panel.width();
        for (const glimt::TToolFrame* frame : frames) {
            const QRect r = frame->geometry();
            fit = fit && frame->DockRect.Bottom - frame->DockRect.Top < panel.height();
            EXPECT_TRUE(panel.contains(QRect(r.topLeft(), QSize(std::min(r.width(), panel.width()), 10))))
                << frame->objectName().toStdString() << ": its caption lies in the work area";
        }
        if (!fit)
            continue;
        // Docked to one another as they were, and wholly in the work area: those that reach past
        // its bottom end there, and scroll.
        EXPECT_EQ(tools.y(), preview.y() + preview.height());
        EXPECT_EQ(colors.y(), preview.y() + preview.height());
        EXPECT_EQ(tools.x() + tools.width(), colors.x());
        for (const glimt::TToolFrame* frame : frames)
            EXPECT_TRUE(panel.contains(frame->geometry())) << frame->objectName().toStdString();
        EXPECT_EQ(std::max(tools.y() + tools.height(), colors.y() + colors.height()) == bottom,
                  natural[TDockMngr::SlotTools].height() > bottom - tools.y()
                      || natural[TDockMngr::SlotColors].height() > bottom - colors.y());
        // At the edges they were docked to. A layout that does not keep its docking tells it only
        // where windows lie beyond this work area: from a smaller one they stay where they were.
        if (row.stored || savedRight >= right) {
            EXPECT_EQ(preview.x() + preview.width(), right);
            EXPECT_EQ(colors.x() + colors.width(), right);
        }
        if (row.stored) {
            EXPECT_EQ(preview.y(), panel.y());
        }

        // Saved in this run and restored, the layout is the same.
        m_main->SaveLayout();
        const TOptions saved = Options();
        ASSERT_NO_FATAL_FAILURE(StartFrom(saved));
        EXPECT_EQ(m_main->ToolFrame(TDockMngr::SlotPreview)->geometry(), preview);
        EXPECT_EQ(m_main->ToolFrame(TDockMngr::SlotTools)->geometry(), tools);
        EXPECT_EQ(m_main->ToolFrame(TDockMngr::SlotColors)->geometry(), colors);
    }
}

// The tool window docked below a low preview, both at the right edge of the work area.
class DockedBelowThePreview : public glimt::test::ShownMainWindow {
protected:
    void BeforeShow() override
    {
        TOptions& o = Options();
        o.PrevVisible = true;
        o.PrevWidth = 231;
        o.PrevHeight = 90;
        // Beyond the work area's top right corner: the two come in together, to that corner.
        o.PrevTop = -1000;
        o.PrevLeft = 2000;
        o.ToolsLeft = 2000 + 231 - m_main->ToolFrame(TDockMngr::SlotTools)->width();
        o.ToolsTop = -910;
    }
};

// In a work area less tall than the tool window, the window takes the work area's height at its
// top, beside the preview, and its tools scroll into view; with room again it has its own size,
// nothing scrolls, and it is back where it is docked.
TEST_F(DockedBelowThePreview, AToolWindowTallerThanTheWorkAreaScrollsUntilThereIsRoomAgain)
{
    glimt::TToolFrame* preview = m_main->ToolFrame(TDockMngr::SlotPreview);
    ASSERT_TRUE(preview->isVisible());
    const QRect docked = m_frame->geometry();
    ASSERT_EQ(docked.y(), preview->y() + preview->height());
    ASSERT_EQ(m_frame->DockRect.TopTo, &preview->DockRect.Bottom);
    ASSERT_EQ(m_frame->DockRect.RightTo, &m_main->WorkArea.Left);
    TfrmTools* tools = m_main->Tools();
    const QSize content = tools->size();
    QScrollBar* bar = m_frame->ScrollArea()->verticalScrollBar();
    ASSERT_FALSE(bar->isVisible());

    Resize(600, 400);
    QRect panel = Panel();
    ASSERT_LT(panel.height(), docked.height());
    EXPECT_EQ(m_frame->y(), panel.y());
    EXPECT_EQ(m_frame->height(), panel.height());
    EXPECT_TRUE(panel.contains(m_frame->geometry()));
    EXPECT_FALSE(m_frame->geometry().intersects(preview->geometry())) << "beside the preview, not over it";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(m_frame->ScrollArea()->horizontalScrollBar()->isVisible());
    for (QToolButton* b : tools->ToolButtons) {
        m_frame->ScrollArea()->ensureWidgetVisible(b, 0, 0);
        EXPECT_TRUE(ShowsInWorkArea(b, m_main.get(), panel)) << b->objectName().toStdString();
    }
    // The last tool is picked where it was scrolled to, and its options below can be reached.
    ScrollToAndClick(m_frame, tools->ToolButtons.back(), QPoint(5, 5));
    EXPECT_EQ(tools->CurrentTool(), glimt::kToolCount);
    ScrollToAndClick(m_frame, tools->SizeButtons.back(), QPoint(5, 5));
    EXPECT_EQ(tools->Engine.BrushSize, 7);
    EXPECT_TRUE(ShowsInWorkArea(tools->SizeButtons.back(), m_main.get(), panel));

    Resize(800, 600);
    panel = Panel();
    EXPECT_EQ(m_frame->size(), docked.size());
    EXPECT_EQ(m_frame->y(), docked.y());
    EXPECT_EQ(m_frame->x() + m_frame->width(), panel.x() + panel.width());
    EXPECT_EQ(m_frame->DockRect.TopTo, &preview->DockRect.Bottom);
    EXPECT_EQ(tools->size(), content);
    EXPECT_FALSE(bar->isVisible());
}

// In a work area too low for the tool window below the preview, but tall enough for the tool
// window alone, the tool window stays docked below the preview, ends at the work area's bottom
// and scrolls; refreshing the docking leaves it docked there, and with room it has its size back.
TEST_F(DockedBelowThePreview, AToolWindowWithTooLittleRoomBelowThePreviewStaysDockedAndScrolls)
{
    glimt::TToolFrame* preview = m_main->ToolFrame(TDockMngr::SlotPreview);
    const QSize own = m_frame->size();
    Resize(800, 700);
    const int around = 700 - Panel().height();
    ASSERT_LT(preview->height() + own.height() + 30, Panel().height());
    QScrollBar* bar = m_frame->ScrollArea()->verticalScrollBar();
    const auto docked = [&] {
        EXPECT_EQ(m_frame->y(), preview->y() + preview->height());
        EXPECT_EQ(m_frame->x() + m_frame->width(), Panel().x() + Panel().width());
        EXPECT_EQ(m_frame->DockRect.TopTo, &preview->DockRect.Bottom);
    };

    Resize(800, around + own.height() + 30);
    ASSERT_LT(Panel().height(), preview->height() + own.height());
    ASSERT_GT(Panel().height(), own.height());
    docked();
    EXPECT_EQ(m_frame->y() + m_frame->height(), Panel().y() + Panel().height());
    EXPECT_TRUE(bar->isVisible());
    TfrmTools* tools = m_main->Tools();
    for (QToolButton* b : tools->ToolButtons) {
        m_frame->ScrollArea()->ensureWidgetVisible(b, 0, 0);
        EXPECT_TRUE(ShowsInWorkArea(b, m_main.get(), Panel())) << b->objectName().toStdString();
    }

    // Its bottom lies on the work area's; a refresh of the docking keeps it docked to the preview.
    m_main->UpdateDocking();
    docked();
    Resize(800, 700);
    docked();
    EXPECT_EQ(m_frame->size(), own);
    EXPECT_FALSE(bar->isVisible());
}

// A frame docked at the right edge of the work area that grows (a longer title, a translation,
// a larger font) keeps that edge, and stays docked.
TEST_F(DockingTest, AFrameDockedAtTheRightEdgeGrowsToTheLeft)
{
    const QRect panel = Panel();
    DragFrameTo(QPoint(panel.x() + panel.width() - m_frame->width() - 5, panel.y() + 40));
    ASSERT_EQ(m_frame->DockRect.RightTo, &m_main->WorkArea.Left);
    const int width = m_frame->width();
    m_main->Tools()->setWindowTitle(QStringLiteral("A tool palette with a much longer title"));
    ASSERT_TRUE(glimt::test::WaitFor([&] { return m_frame->width() > width; }));
    EXPECT_EQ(m_frame->x() + m_frame->width(), panel.x() + panel.width());
    EXPECT_EQ(m_frame->DockRect.RightTo, &m_main->WorkArea.Left);
}

// The large screen's layout started where the work area is small (in the run at scale 2 it is
// less tall than the tool window and the colour panel): every tool and the opacity slider can be
// scrolled into the work area and used there.
TEST_F(RestoredLayout, EveryToolAndTheOpacitySliderCanBeReachedAndUsed)
{
    ASSERT_NO_FATAL_FAILURE(StartFrom(LargeScreenLayout(true)));
    ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(16, 16, 32)));
    ASSERT_TRUE(glimt::test::ServeQueued());
    const QRect panel = m_main->Panel1()->geometry();
    glimt::TToolFrame* toolsFrame = m_main->ToolFrame(TDockMngr::SlotTools);
    glimt::TToolFrame* colorsFrame = m_main->ToolFrame(TDockMngr::SlotColors);
    for (glimt::TToolFrame* frame : {toolsFrame, colorsFrame}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        ASSERT_TRUE(frame->isVisible());
        EXPECT_TRUE(panel.contains(frame->geometry()));
        // Scroll bars only where the window's content is cut.
        const QScrollArea* scroll = frame->ScrollArea();
        const QSize content = frame->Content()->size();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), content.height() > scroll->viewport()->height());
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), content.width() > scroll->viewport()->width());
    }
    TfrmTools* tools = m_main->Tools();
    for (QToolButton* b : tools->ToolButtons) {
        SCOPED_TRACE(b->objectName().toStdString());
        ScrollToAndClick(toolsFrame, b, QPoint(5, 5));
        EXPECT_TRUE(ShowsInWorkArea(b, m_main.get(), panel));
        EXPECT_TRUE(b->isChecked());
    }

    TfrmColors* colors = m_main->ColorPanel();
    TmyScroll* opacity = colors->ScrollBars[3];
    ASSERT_TRUE(opacity->isVisible());
    colorsFrame->ScrollArea()->ensureWidgetVisible(colors->Edits[3], 0, 0);
    EXPECT_TRUE(ShowsInWorkArea(colors->Edits[3], m_main.get(), panel));
    ScrollToAndClick(colorsFrame, opacity, QPoint(0, opacity->height() / 2));
    EXPECT_TRUE(ShowsInWorkArea(opacity, m_main.get(), panel));
    EXPECT_EQ(colors->ForeColor().A, 0);
    ScrollToAndClick(colorsFrame, opacity, QPoint(opacity->width() - 1, opacity->height() / 2));
    EXPECT_EQ(colors->ForeColor().A, 255);
}

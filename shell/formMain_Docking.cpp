// The tool windows of the main window: hosting them as child frames above the work area,
// the View actions that show and hide them, their part of the stored layout, and keeping
// them docked through the docking manager when they are moved or the work area changes.
#include "shell/formMain.h"

#include "editor/KeyState.h"
#include "editor/ToolFrame.h"
#include "editor/formTools.h"
#include "engine/Settings.h"
#include "shell/About.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// The order in which the docking manager re-snaps after the window in a slot was moved: the
// moved window first, then the other tool windows.
constexpr std::uint8_t kSnapOrder[TDockMngr::SlotCount + 1][4] = {
    {}, {}, {2, 4, 3, 5}, {3, 2, 4, 5}, {4, 3, 2, 5}, {5, 2, 3, 4},
};

// Distance a window may lie inside the work area's right and bottom edges at most.
constexpr int kPullBack = 10;

bool IsToolSlot(int slot)
{
    return slot >= TDockMngr::SlotPreview && slot <= TDockMngr::SlotExplorer;
}

template <typename Frames>
void SetToolRoom(const Frames& frames, const QRect& workArea)
{
    for (glimt::TToolFrame* frame : frames)
        if (frame)
            frame->SetRoom(workArea);
}

} // namespace

void TfrmMain::CreateDockingActions()
{
    QAction* a = AddAction("actnTools", tr("Tools"), QStringLiteral("View"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
}

void TfrmMain::CreateToolWindows()
{
    glimt::InstallKeyStateFilter();
    m_panel1->installEventFilter(this);

    // In the program's creation order: the preview window, the tool window, the About box,
    // the colour panel.
    m_frmTools = new TfrmTools(this);
    glimt::SetToolEngine(m_frmTools);
    AddToolWindow(m_frmTools, TDockMngr::SlotTools, Action(QStringLiteral("actnTools")));
    m_frmAbout = new TfrmAbout(this);
}

glimt::TToolFrame* TfrmMain::AddToolWindow(QWidget* window, int dockSlot, QAction* toggle)
{
    if (!window || !IsToolSlot(dockSlot) || m_toolFrames[std::size_t(dockSlot)])
        return nullptr;
    auto* frame = new glimt::TToolFrame(window, std::uint8_t(dockSlot), this);
    frame->hide();
    m_toolFrames[std::size_t(dockSlot)] = frame;
    m_toolToggles[std::size_t(dockSlot)] = toggle;
    frame->FormShow = [this, frame] {
        frame->SaveDockRect();
        DockMngr.RegisterWindow(frame->Slot(), &frame->DockRect);
        UpdateDocking();
        // Tiled documents make room for the explorer docked beside them.
        if (frame->Slot() == TDockMngr::SlotExplorer)
            RetileDocuments();
    };
    frame->FormHide = [this, frame, toggle] {
        // The close box: the View action follows the window.
        if (toggle && toggle->isChecked())
            toggle->trigger();
        DockMngr.UnregisterWindow(frame->Slot());
    };
    frame->Moved = [this, frame] { ToolWindowMoved(frame); };
    frame->Refitted = [this, frame] { ToolWindowMoved(frame, false); };
    if (toggle) {
        toggle->setCheckable(true);
        toggle->setChecked(false);
        m_handlers.insert(toggle->objectName(), [frame, toggle] {
            frame->setVisible(toggle->isChecked());
            if (frame->isVisible())
                frame->raise();
        });
    }
    return frame;
}

glimt::TToolFrame* TfrmMain::ToolFrame(int dockSlot) const
{
    return IsToolSlot(dockSlot) ? m_toolFrames[std::size_t(dockSlot)] : nullptr;
}

void TfrmMain::ToolWindowMoved(glimt::TToolFrame* frame, bool byUser)
{
    frame->SaveDockRect();
    // A window the user let go snaps where it is now; one that took another size on its own,
    // and the others, stay docked where they are.
    for (std::uint8_t slot : kSnapOrder[frame->Slot()]) {
        if (byUser && slot == frame->Slot())
            DockMngr.SnapWindow(slot);
        else
            DockMngr.SnapWindowKeepingGlues(slot);
    }
    DockMngr.PlaceWindow(frame->Slot(), frame);
    frame->SaveDockRect();
    FitMaximizedDesks();
}

void TfrmMain::UpdateWorkArea()
{
    WorkArea.SetMirroredBounds(m_panel1->geometry());
}

void TfrmMain::UpdateDocking()
{
    for (glimt::TToolFrame* frame : m_toolFrames)
        if (frame)
            frame->SaveDockRect();
    UpdateWorkArea();
    DockMngr.RegisterWindow(TDockMngr::SlotWorkArea, &WorkArea);
    for (int slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotExplorer; ++slot) {
        glimt::TToolFrame* frame = ToolFrame(slot);
        if (frame && !frame->isHidden())
            DockMngr.RegisterWindow(std::uint8_t(slot), &frame->DockRect);
        else
            DockMngr.UnregisterWindow(std::uint8_t(slot));
    }
    // A window stays docked where it is docked; one that is not, or no more, snaps.
    for (int slot = TDockMngr::SlotPreview; slot <= TDockMngr::SlotExplorer; ++slot)
        DockMngr.SnapWindowKeepingGlues(std::uint8_t(slot));
    FitMaximizedDesks();
}

void TfrmMain::PlaceToolWindows()
{
    for (int pass = 0; pass < TDockMngr::PlacePasses; ++pass) {
        for (std::uint8_t slot : TDockMngr::PlaceOrder) {
            if (glimt::TToolFrame* frame = ToolFrame(slot)) {
                DockMngr.PlaceWindow(slot, frame);
                frame->SaveDockRect();
            }
        }
    }
}

void TfrmMain::FormResize()
{
    UpdateWorkArea();
    const QRect panel = m_panel1->geometry();
    // No tool window is larger than the work area: what does not fit scrolls inside it, and it
    // takes its own size again when there is room.
    SetToolRoom(m_toolFrames, panel);
    PlaceToolWindows();
    // A window docked where the work area leaves it too little room (below another window in a
    // low work area) ends at the work area's edge and scrolls, so that it stays docked and all of
    // it can be reached; it takes its size back once there is room (a hidden one at once, for
    // when it is shown).
    bool limited = false;
    for (glimt::TToolFrame* frame : m_toolFrames) {
        if (!frame)
            continue;
        const bool docked = DockMngr.Window(frame->Slot()) == &frame->DockRect;
        limited |= frame->SetDockedLimit(docked ? glimt::DockedRoom(panel, frame->DockRect) : QRect());
    }
    if (limited)
        PlaceToolWindows();
    constexpr std::uint8_t pullOrder[] = {2, 4, 3, 5};
    for (std::uint8_t slot : pullOrder) {
        glimt::TToolFrame* frame = ToolFrame(slot);
        if (!frame)
            continue;
        const QPoint p(std::min(frame->x(), panel.x() + panel.width() - kPullBack),
                       std::min(frame->y(), panel.y() + panel.height() - kPullBack));
        if (p != frame->pos()) {
            frame->move(p);
            frame->SaveDockRect();
        }
    }
    // A window as tall or as wide as the work area lies at its top or left edge, so that all of
    // it shows, and beside the other tool windows where there is room, rather than over them. It
    // keeps its glue, and goes back to where it was once there is room again.
    for (std::uint8_t slot : pullOrder) {
        glimt::TToolFrame* frame = ToolFrame(slot);
        if (!frame)
            continue;
        std::vector<QRect> others;
        for (const glimt::TToolFrame* other : m_toolFrames)
            if (other && other != frame && !other->isHidden())
                others.push_back(other->geometry());
        frame->KeepInRoom(others);
    }
    FitMaximizedDesks();
}

void TfrmMain::FitMaximizedDesks()
{
    QTimer::singleShot(0, this, [this] {
        const QSize area = m_panel1->viewport()->size();
        const QRect target(DockMngr.DockedWidthLeft(), 0, std::max(1, area.width() - DockMngr.DockedWidth()),
                           area.height());
        for (QMdiSubWindow* sub : m_panel1->subWindowList())
            if (sub->isMaximized() && sub->geometry() != target)
                sub->setGeometry(target);
    });
}

namespace {

// Where TOptions keeps each tool window's place (a null size: the window keeps its own).
struct TToolLayout {
    std::uint8_t slot;
    std::int32_t TOptions::*top;
    std::int32_t TOptions::*left;
    std::int32_t TOptions::*height;
    std::int32_t TOptions::*width;
    bool TOptions::*visible;
    TDockedEdges TOptions::*docked;
};

constexpr TToolLayout kToolLayouts[] = {
    {TDockMngr::SlotTools, &TOptions::ToolsTop, &TOptions::ToolsLeft, nullptr, nullptr, &TOptions::ToolsVisible,
     &TOptions::ToolsDocked},
    {TDockMngr::SlotColors, &TOptions::ColorsTop, &TOptions::ColorsLeft, nullptr, nullptr, &TOptions::ColorsVisible,
     &TOptions::ColorsDocked},
    {TDockMngr::SlotPreview, &TOptions::PrevTop, &TOptions::PrevLeft, &TOptions::PrevHeight, &TOptions::PrevWidth,
     &TOptions::PrevVisible, &TOptions::PrevDocked},
    {TDockMngr::SlotExplorer, &TOptions::ExplorerTop, &TOptions::ExplorerLeft, &TOptions::ExplorerHeight,
     &TOptions::ExplorerWidth, &TOptions::ExplorerVisible, &TOptions::ExplorerDocked},
};

} // namespace

void TfrmMain::RestoreToolLayout()
{
    TOptions& o = Options();
    // The windows of fixed size as they were saved, at their own size; then as large as the work
    // area lets them be. One made narrower or wider there (a scroll bar beside its content) keeps
    // its right edge, where windows are docked most.
    SetToolRoom(m_toolFrames, QRect());
    for (glimt::TToolFrame* frame : m_toolFrames)
        if (frame)
            frame->SetDockedLimit(QRect());
    std::array<QSize, TDockMngr::SlotCount + 1> natural{};
    for (glimt::TToolFrame* frame : m_toolFrames)
        if (frame)
            natural[frame->Slot()] = frame->size();
    SetToolRoom(m_toolFrames, m_panel1->geometry());
    std::vector<glimt::TToolFrame*> frames;
    std::vector<glimt::TToolPlacement> places;
    for (const TToolLayout& l : kToolLayouts) {
        glimt::TToolFrame* frame = ToolFrame(l.slot);
        if (!frame)
            continue;
        QRect saved(QPoint(o.*l.left + natural[l.slot].width() - frame->width(), o.*l.top), frame->size());
        if (l.height)
            saved.setSize(QSize(std::max(1, o.*l.width), std::max(1, o.*l.height)));
        frames.push_back(frame);
        places.push_back({saved, frame->minimumSizeHint(), l.height != nullptr, o.*l.visible, l.slot, o.*l.docked});
    }
    // Windows docked to an edge of the work area or to one another stay so, also when the layout
    // was saved with a larger or smaller window, another screen or another scale, and each lies
    // in the work area as far as it fits.
    const std::vector<glimt::TToolPlacement> fitted = glimt::FitToolWindows(m_panel1->geometry(), places);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (QAction* toggle = m_toolToggles[frames[i]->Slot()])
            toggle->setChecked(fitted[i].Shown);
        frames[i]->setVisible(fitted[i].Shown);
    }
    // Then, all of them shown, each in its place and docked as the layout says (showing one by
    // one snaps each among the others shown so far).
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i]->setGeometry(fitted[i].Rect);
        frames[i]->SaveDockRect();
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        DockMngr.SetGlues(frames[i]->Slot(), fitted[i].Docked);
}

void TfrmMain::SaveToolLayout()
{
    TOptions& o = Options();
    for (const TToolLayout& l : kToolLayouts) {
        const glimt::TToolFrame* frame = ToolFrame(l.slot);
        if (!frame)
            continue;
        o.*l.top = frame->y();
        o.*l.left = frame->x();
        if (l.height) {
            o.*l.height = frame->height();
            o.*l.width = frame->width();
        }
        o.*l.visible = !frame->isHidden();
        // A hidden window is docked to nothing: it was left out of the docking.
        o.*l.docked = DockMngr.GluesOf(l.slot);
    }
}

void TfrmMain::DetachToolWindows()
{
    m_panel1->removeEventFilter(this);
    for (QMdiSubWindow* sub : m_panel1->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
    for (glimt::TToolFrame* frame : m_toolFrames) {
        if (frame) {
            frame->FormShow = nullptr;
            frame->FormHide = nullptr;
            frame->Moved = nullptr;
            frame->Refitted = nullptr;
        }
    }
}

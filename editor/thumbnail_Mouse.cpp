// Selecting in the thumbnail view: the selection primitives, clicks on tiles, the rubber band
// on empty space, the wheel, and dragging tiles out of the view.
#include "editor/thumbnail.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Overlapping or sharing an edge.
bool RectsTouch(const QRect& a, const QRect& b)
{
    // The +1 on each side makes tiles that only meet at an edge count as touching. QRect::right()
    // is left+width-1, so a box ending at x=9 and a band starting at x=10 pass 10 <= 9+1.
    return a.left() <= b.right() + 1 && b.left() <= a.right() + 1 && a.top() <= b.bottom() + 1 && b.top() <= a.bottom() + 1;
}

} // namespace

// The modifiers of the mouse event being handled, for the lifetime of one handler.
class EventModifiers {
public:
    // While this object lives, ShiftHeld and CtrlHeld answer from the event's modifiers. Selection
    // code called from a handler then sees the keys as they were for that event, not as they are
    // when it runs.
    EventModifiers(TThumbail& view, Qt::KeyboardModifiers mods) : m_view(view)
    {
        m_view.m_eventMods = mods;
        m_view.m_inMouseEvent = true;
    }
    // Only the flag is cleared. The stored modifiers stay behind but are read only while the flag
    // is set, so ShiftHeld and CtrlHeld fall back to the live key state outside a handler.
    ~EventModifiers() { m_view.m_inMouseEvent = false; }
    EventModifiers(const EventModifiers&) = delete;
    EventModifiers& operator=(const EventModifiers&) = delete;

private:
    TThumbail& m_view;
};

bool TThumbail::ShiftHeld() const
{
    return m_inMouseEvent ? m_eventMods.testFlag(Qt::ShiftModifier) : IsShiftDown();
}

bool TThumbail::CtrlHeld() const
{
    return m_inMouseEvent ? m_eventMods.testFlag(Qt::ControlModifier) : IsCtrlDown();
}

// --- selection ---------------------------------------------------------------------------------

void TThumbail::SetFlag(TThumbnailItem& item, bool on)
{
    // Returning on an unchanged flag keeps m_flagCount an exact count of flagged tiles, even when
    // a band or a range sets the same tile many times.
    if (item.Selected == on)
        return;
    item.Selected = on;
    m_flagCount += on ? 1 : -1;
    UpdateItem(item.Index);
}

// The answer comes from m_committed, not Selected. During a band drag Selected shows the band's
// preview, while m_committed keeps the selection as it stood before the drag.
bool TThumbail::IsSelected(int i) const
{
    return i >= 0 && i < Count() && Items[std::size_t(i)]->m_committed;
}

int TThumbail::SelectionPos(int i) const
{
    // The result is the position in SelectedIndices, found by a linear search, or -1 when the tile
    // is not committed or not listed.
    if (!IsSelected(i))
        return -1;
    const auto at = std::find(SelectedIndices.begin(), SelectedIndices.end(), i);
    return at == SelectedIndices.end() ? -1 : int(at - SelectedIndices.begin());
}

void TThumbail::SelectItem(int i)
{
    // Checking IsSelected first keeps SelectedIndices free of duplicates. Out-of-range indices,
    // such as a negative anchor in a Shift range, are ignored.
    if (i < 0 || i >= Count() || IsSelected(i))
        return;
    TThumbnailItem& item = *Items[std::size_t(i)];
    SetFlag(item, true);
    item.m_committed = true;
    // The anchor moves only on a pick without Shift, so a Shift range always reaches back to the
    // last plain pick.
    if (!ShiftHeld())
        AnchorIndex = i;
    SelectedIndices.push_back(i);
}

void TThumbail::DeselectItem(int i)
{
    const int pos = SelectionPos(i);
    if (pos < 0)
        return;
    TThumbnailItem& item = *Items[std::size_t(i)];
    SetFlag(item, false);
    item.m_committed = false;
    SelectedIndices.erase(SelectedIndices.begin() + pos);
}

void TThumbail::ToggleItem(int i)
{
    if (IsSelected(i))
        DeselectItem(i);
    else
        SelectItem(i);
}

void TThumbail::ClearSelection()
{
    // Only tiles listed in SelectedIndices are reset. Indices past Count() are skipped, and tiles
    // a band has flagged but not committed stay as they are.
    for (int i : SelectedIndices) {
        if (i >= 0 && i < Count()) {
            TThumbnailItem& item = *Items[std::size_t(i)];
            SetFlag(item, false);
            item.m_committed = false;
        }
    }
    SelectedIndices.clear();
}

void TThumbail::RebuildSelection()
{
    // The flags shown become the committed selection, listed in index order rather than in the
    // order tiles were picked.
    SelectedIndices.clear();
    for (const auto& item : Items) {
        item->m_committed = item->Selected;
        if (item->Selected)
            SelectedIndices.push_back(item->Index);
    }
}

void TThumbail::SelectIndex(int i)
{
    if (SelectionMode == TSelectMode::smNone)
        return;
    // Single mode drops the old selection first, so at most one tile is ever selected.
    if (SelectionMode == TSelectMode::smSingle)
        ClearSelection();
    SelectItem(i);
}

// --- mouse on a tile ---------------------------------------------------------------------

void TThumbail::ItemMouseDown(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)
{
    const EventModifiers held(*this, mods);
    MouseIsDown = true;
    // MouseIsDown is set before the Busy check, so a press during a load still counts as a press
    // that ItemMouseUp will see.
    if (Busy)
        return;
    if (button == Qt::RightButton && RightClickSelects) {
        // The tile pointed at becomes the selection, as a click would make it, before the
        // menu opens at the release; a tile selected already keeps the selection as it is.
        if (SelectionMode == TSelectMode::smNone || item->Selected)
            return;
        ClearSelection();
        SelectItem(item->Index);
        emit OnItemClicked(this);
        ShowSelectionStatus();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    DownPos = QPoint(x, y);
    const int index = item->Index;
    switch (SelectionMode) {
    case TSelectMode::smNone:
        return;
    case TSelectMode::smSingle:
        ClearSelection();
        SelectItem(index);
        break;
    case TSelectMode::smMultiple:
        // Without Ctrl, pressing an unselected tile starts a new selection. Pressing a tile that
        // is already selected keeps the group, so it can be dragged; ItemMouseUp collapses it
        // later.
        if (!CtrlHeld() && !IsSelected(index))
            ClearSelection();
        if (ShiftHeld()) {
            // The range runs from the anchor to the clicked tile in either direction, inclusive.
            // With anchor 3 and a Shift-click on 7, tiles 3 to 7 are selected.
            if (index > AnchorIndex)
                for (int i = AnchorIndex; i <= index; ++i)
                    SelectItem(i);
            else
                for (int i = AnchorIndex; i >= index; --i)
                    SelectItem(i);
        } else if (CtrlHeld() || !IsSelected(index)) {
            ToggleItem(index);
        }
        break;
    }
    ShowSelectionStatus();
    setFocus();
}

void TThumbail::ItemMouseMove(TThumbnailItem* item, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y)
{
    const EventModifiers held(*this, mods);
    if (!MouseIsDown || Busy || SelectionMode == TSelectMode::smNone || !buttons.testFlag(Qt::LeftButton))
        return;
    // The drag starts only once the pointer is more than 5 pixels from the press in either axis.
    // From a press at (10,10), x=16 is far enough.
    const bool far = DownPos.x() + 5 < x || x < DownPos.x() - 5 || DownPos.y() + 5 < y || y < DownPos.y() - 5;
    if (!far || !item->Selected || !CanDrag)
        return;
    // MouseIsDown is cleared before exec, which runs until the drop. The release after the drag
    // therefore does not collapse the selection in ItemMouseUp.
    MouseIsDown = false;
    emit OnStartDrag(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(new TThumbnailDragData(this));
    drag->exec(Qt::CopyAction);
}

void TThumbail::ItemMouseUp(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int, int)
{
    const EventModifiers held(*this, mods);
    if (!MouseIsDown || Busy || SelectionMode == TSelectMode::smNone)
        return;
    MouseIsDown = false;
    const int index = item->Index;
    if (button == Qt::LeftButton) {
        emit OnItemClicked(this);
        // The click collapses a multiple selection to this tile after the event has fired
        // (when the tiles are still there).
        if (SelectionMode == TSelectMode::smMultiple && !CtrlHeld() && !ShiftHeld() && index < Count()) {
            ClearSelection();
            ToggleItem(index);
        }
    } else if (button == Qt::RightButton) {
        PopupAtCursor();
    }
}

void TThumbail::PopupAtCursor()
{
    if (PopupMenu)
        PopupMenu->popup(QCursor::pos());
}

// --- mouse on the view: to the tile under it or to the empty space ----------------------------

void TThumbail::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The first button down chooses what takes the mouse until every button is up again.
    if (event->buttons() == event->button() || m_pressedItem >= Count())
        m_pressedItem = ItemAt(pos);
    if (m_pressedItem >= 0) {
        const QPoint at = pos - ItemRect(m_pressedItem).topLeft();
        ItemMouseDown(Items[std::size_t(m_pressedItem)].get(), event->button(), event->modifiers(), at.x(), at.y());
    } else {
        BoxMouseDown(event);
    }
}

void TThumbail::mouseMoveEvent(QMouseEvent* event)
{
    // A tile pressed but since removed gets no moves; only a press on empty space drives the band.
    if (m_pressedItem >= 0 && m_pressedItem < Count()) {
        const QPoint at = event->position().toPoint() - ItemRect(m_pressedItem).topLeft();
        ItemMouseMove(Items[std::size_t(m_pressedItem)].get(), event->buttons(), event->modifiers(), at.x(), at.y());
    } else if (m_pressedItem < 0) {
        BoxMouseMove(event);
    }
}

void TThumbail::mouseReleaseEvent(QMouseEvent* event)
{
    // The target is saved before the last release clears it, so that release still reaches the
    // tile or the empty space that took the press.
    const int pressed = m_pressedItem;
    if (event->buttons() == Qt::NoButton)
        m_pressedItem = -1;
    if (pressed >= 0) {
        if (pressed < Count()) {
            const QPoint at = event->position().toPoint() - ItemRect(pressed).topLeft();
            ItemMouseUp(Items[std::size_t(pressed)].get(), event->button(), event->modifiers(), at.x(), at.y());
        }
    } else {
        BoxMouseUp(event);
    }
}

void TThumbail::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int i = ItemAt(event->position().toPoint());
    // A double click on empty space acts as a plain press so the band logic runs. On a tile it
    // only fires the signal, with no second ItemMouseDown.
    if (i < 0) {
        mousePressEvent(event);
        return;
    }
    // The release that follows belongs to the tile.
    m_pressedItem = i;
    emit OnItemDblClicked(this);
}

// --- mouse on empty space -------------------------------------------------------------------

void TThumbail::BoxMouseDown(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    setFocus();
    // With no tiles, MouseIsDown stays false, so BoxMouseUp only emits OnClick.
    if (Items.empty())
        return;
    MouseIsDown = true;
    // The wheel rests until the button comes up, so that it cannot scroll a band away.
    m_wheelDetached = true;
    if (Busy || event->button() != Qt::LeftButton)
        return;
    // The scroll range at the press caps the band's downward scrolling in BoxMouseMove.
    ScrollLimit = verticalScrollBar()->maximum();
    switch (SelectionMode) {
    case TSelectMode::smNone:
        return;
    case TSelectMode::smSingle:
        if (!AlwaysSelected)
            ClearSelection();
        return;
    case TSelectMode::smMultiple:
        if (!CtrlHeld() && !ShiftHeld() && !AlwaysSelected)
            ClearSelection();
        // BandStart is in content coordinates (viewport point plus scroll offset), so the band's
        // corner stays put while the view scrolls. Rows 0..-1 is an empty range: BandMove has no
        // earlier rows to restore on its first call.
        BandStart = event->position().toPoint() + QPoint(0, verticalScrollBar()->value());
        m_bandEnd = BandStart;
        m_bandRow0 = 0;
        m_bandRow1 = -1;
        m_bandShown = true;
        RubberBand->setGeometry(QRect(event->position().toPoint(), QSize(0, 0)));
        RubberBand->raise();
        RubberBand->show();
        ShowSelectionStatus();
        return;
    }
}

void TThumbail::BoxMouseMove(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    if (!MouseIsDown || Busy || SelectionMode != TSelectMode::smMultiple || !event->buttons().testFlag(Qt::LeftButton)
        || !m_bandShown)
        return;
    QPoint p = event->position().toPoint();
    p.setX(std::clamp(p.x(), 0, viewport()->width() - 1));
    QScrollBar* bar = verticalScrollBar();
    // A pointer outside the viewport scrolls by its overshoot and is pinned to the edge. With a
    // viewport 400 high, y=410 scrolls down 11 pixels (at most to ScrollLimit) and counts as
    // y=399; y=-20 scrolls up 20.
    if (p.y() < 0) {
        bar->setValue(bar->value() + p.y());
        p.setY(0);
    } else if (p.y() >= viewport()->height()) {
        bar->setValue(std::min(ScrollLimit, bar->value() + p.y() - viewport()->height() + 1));
        p.setY(viewport()->height() - 1);
    }
    m_bandEnd = p + QPoint(0, bar->value());
    // The band is kept in content coordinates and shifted back by the scroll offset to place the
    // widget.
    RubberBand->setGeometry(QRect(BandStart, m_bandEnd).normalized().translated(0, -bar->value()));
    BandMove(m_bandEnd);
    ShowSelectionStatus();
}

void TThumbail::BandMove(QPoint cursor)
{
    const QRect band = QRect(BandStart, cursor).normalized();
    const int n = Count();
    if (n == 0)
        return;
    const glimt::TileGrid grid = Grid();
    // Rows are spaced by the tile height plus a 5-pixel gap. With tiles 100 high, stride is 105: a
    // band from y=300 to 500 gives row0 = 195/105-1 = 0 and row1 = 495/105+1 = 5, clamped to the
    // last row.
    const int stride = grid.Height + 5;
    // The rows whose tiles may touch the band (sharing an edge counts), one to spare each way.
    const int lastRow = grid.Rows(n) - 1;
    const int row0 = std::clamp((band.top() - 5 - grid.Height) / stride - 1, 0, lastRow);
    const int row1 = std::clamp((band.bottom() - 5) / stride + 1, 0, lastRow);
    const bool ctrl = CtrlHeld();
    // Tiles the band touches are flagged (with Ctrl: inverted); every other tile shows its
    // committed state, which only the tiles of the rows the band touched before can lack.
    const auto apply = [&](int r0, int r1) {
        for (int row = r0; row <= r1; ++row) {
            const int from = row * grid.Columns;
            const int to = std::min(n, from + grid.Columns);
            for (int i = from; i < to; ++i) {
                TThumbnailItem& item = *Items[std::size_t(i)];
                const QRect box(grid.Position(i), QSize(grid.Width, grid.Height));
                const bool committed = item.m_committed;
                // With Ctrl a touched tile shows the opposite of its committed state, so a
                // committed tile under the band shows unselected.
                SetFlag(item, RectsTouch(box, band) ? (ctrl ? !committed : true) : committed);
            }
        }
    };
    // The rows touched on the last move are set back first, because apply sets every tile in its
    // rows. Tiles the band has left return to their committed state; tiles in both ranges end as
    // the second pass sets them.
    if (m_bandRow1 >= m_bandRow0)
        apply(std::min(m_bandRow0, lastRow), std::min(m_bandRow1, lastRow));
    apply(row0, row1);
    m_bandRow0 = row0;
    m_bandRow1 = row1;
}

void TThumbail::BoxMouseUp(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    // OnClick fires on every release over empty space, even when the press was not taken.
    emit OnClick(this);
    if (!MouseIsDown)
        return;
    m_wheelDetached = false;
    MouseIsDown = false;
    if (Busy)
        return;
    if (event->button() == Qt::LeftButton) {
        if (SelectionMode == TSelectMode::smMultiple) {
            RubberBand->hide();
            m_bandShown = false;
            // Committing the band's flags here is what turns the preview into the selection.
            RebuildSelection();
            emit OnItemClicked(this);
            ShowSelectionStatus();
        }
    } else if (event->button() == Qt::RightButton) {
        PopupAtCursor();
    }
}

void TThumbail::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps it from reaching the default handling even while the wheel rests
    // during a band drag.
    event->accept();
    if (m_wheelDetached)
        return;
    // One line of 50 pixels a notch (the scroll bar's own wheel handling would move several
    // lines); fine-grained wheels send parts of a notch.
    m_wheelAngle += event->angleDelta().y();
    // Parts of a notch add up across events: two events of 60 make one notch. Division truncates
    // toward zero, so -130 gives -1 notch and keeps -10. Turning the wheel away (positive) scrolls
    // up one singleStep per notch.
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->singleStep());
}

TThumbnailDragData::TThumbnailDragData(TThumbail* view)
    : View(view)
{
    // The payload is empty. The format marks a drag from a thumbnail view, and the view itself
    // travels in View.
    setData(QStringLiteral("application/x-glimt-thumbnails"), QByteArray());
}

TThumbail* TThumbnailDragData::DraggedView(const QMimeData* data)
{
    // qobject_cast yields null for any mime data not built by this class, so drags from elsewhere
    // give no view.
    const auto* own = qobject_cast<const TThumbnailDragData*>(data);
    return own ? own->View.data() : nullptr;
}

// The return value tells a drop target's event filter whether the event was taken. Only drag
// enter, move and drop events from a thumbnail view at a spot takesAt accepts are taken; any other
// event returns false for the caller to handle.
bool TThumbnailDragData::ServeDragEvent(QEvent* event, QObject* context, const std::function<bool(QPoint)>& takesAt,
                                        const std::function<void(TThumbail&)>& dropped)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QPointer<TThumbail> view = DraggedView(drop->mimeData());
    if (!view || !takesAt(drop->position().toPoint()))
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        // The drop handler runs later from the event loop, after the drop event is done. It is
        // tied to context, so it does not run once that object is gone, and it is skipped if the
        // view has gone.
        QTimer::singleShot(0, context, [view, dropped] {
            if (view)
                dropped(*view);
        });
    }
    return true;
}

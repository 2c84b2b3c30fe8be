#include "editor/ToolFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimt {

namespace {

// Part of a dragged frame that stays inside its parent, so that its caption can be reached.
constexpr int kKeepVisible = 20;

constexpr QSize kNoBound(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

} // namespace

// The scroll area a tool frame shows its content in, without a border of its own. It asks for
// the content's own size (and least size) where that fits in its room; else for the room, with
// a scroll bar's breadth more for each bar the content then needs, so that a content that
// scrolls one way is not also cut the other way.
class TToolScroll : public QScrollArea {
public:
    TToolScroll(QWidget* content, QWidget* frame) : QScrollArea(frame)
    {
        setFrameShape(QFrame::NoFrame);
        // Only the window's own controls take the keyboard, and the frame paints the ground
        // behind them, as it did with the window lying right on it.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setSizePolicy(content->sizePolicy());
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        const bool fills = content->autoFillBackground();
        setWidget(content);
        content->setAutoFillBackground(fills);
    }

    // The most the scroll area may take.
    QSize Room = kNoBound;

    QSize sizeHint() const override
    {
        return widget() ? Bounded(QWidgetItem(widget()).sizeHint(), Room) : QScrollArea::sizeHint();
    }

    // What sizeHint() would be with the room `room`.
    QSize HintWithin(QSize room) const
    {
        return widget() ? Bounded(QWidgetItem(widget()).sizeHint(), room) : QScrollArea::sizeHint();
    }

    QSize minimumSizeHint() const override
    {
        return widget() ? Bounded(QWidgetItem(widget()).minimumSize(), Room) : QScrollArea::minimumSizeHint();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content asks for another size (its layout changed): the frame fits around it
        // anew, and the scroll bars follow its new least size.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            ContentChanged();
        return QScrollArea::eventFilter(watched, event);
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ContentChanged();
        return QScrollArea::viewportEvent(event);
    }

private:
    void ContentChanged()
    {
        updateGeometry();
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }

    QSize Bounded(QSize wanted, QSize room) const
    {
        const QSize least = QWidgetItem(widget()).minimumSize();
        const int barWidth = verticalScrollBar()->sizeHint().width();
        const int barHeight = horizontalScrollBar()->sizeHint().height();
        bool vertical = false;
        bool horizontal = false;
        // A bar one way takes room the other way: twice settles it.
        for (int pass = 0; pass < 2; ++pass) {
            vertical = least.height() > room.height() - (horizontal ? barHeight : 0);
            horizontal = least.width() > room.width() - (vertical ? barWidth : 0);
        }
        if (vertical)
            wanted.rwidth() += barWidth;
        if (horizontal)
            wanted.rheight() += barHeight;
        return wanted.boundedTo(room);
    }
};

TToolCaption::TToolCaption(QWidget* frame) : QWidget(frame)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    setCursor(Qt::SizeAllCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);
    Title = new QLabel(this);
    Title->setForegroundRole(QPalette::HighlightedText);
    QFont f = Title->font();
    f.setBold(true);
    Title->setFont(f);
    layout->addWidget(Title, 1);
    CloseButton = new QToolButton(this);
    CloseButton->setAutoRaise(true);
    CloseButton->setCursor(Qt::ArrowCursor);
    CloseButton->setText(QStringLiteral("\u2715"));
    CloseButton->setForegroundRole(QPalette::HighlightedText);
    QPalette pal = CloseButton->palette();
    pal.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    CloseButton->setPalette(pal);
    FitCloseButton();
    layout->addWidget(CloseButton);
}

void TToolCaption::FitCloseButton()
{
    // A square of 14 pixels, or as large as its cross needs in the caption's font.
    const QFontMetrics fm(CloseButton->font());
    const int side = std::max({14, fm.height() + 2, fm.horizontalAdvance(CloseButton->text()) + 6});
    CloseButton->setFixedSize(side, side);
}

void TToolCaption::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && CloseButton)
        FitCloseButton();
}

void TToolCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = parentWidget()->pos();
    parentWidget()->raise();
    event->accept();
}

void TToolCaption::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QWidget* frame = parentWidget();
    QPoint p = m_startPos + (event->globalPosition().toPoint() - m_pressGlobal);
    if (QWidget* host = frame->parentWidget()) {
        p.setX(std::clamp(p.x(), kKeepVisible - frame->width(), std::max(0, host->width() - kKeepVisible)));
        p.setY(std::clamp(p.y(), 0, std::max(0, host->height() - height())));
    }
    frame->move(p);
    event->accept();
}

void TToolCaption::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
    if (DragEnded)
        DragEnded();
}

TToolFrame::TToolFrame(QWidget* content, std::uint8_t slot, QWidget* parent)
    // A sub-window, so that a size grip inside resizes this frame and not the main window.
    : QFrame(parent, Qt::SubWindow), m_content(content), m_slot(slot)
{
    // Not "frm...": the frame is no form of its own for the translator.
    setObjectName(QStringLiteral("Dock") + content->objectName());
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_caption = new TToolCaption(this);
    m_caption->Title->setText(content->windowTitle());
    layout->addWidget(m_caption);
    m_scroll = new TToolScroll(content, this);
    content->setWindowFlags(Qt::Widget);
    layout->addWidget(m_scroll, 1);
    content->show();
    content->installEventFilter(this);
    connect(m_caption->CloseButton, &QToolButton::clicked, this, &QWidget::hide);
    m_caption->DragEnded = [this] {
        if (Moved)
            Moved();
    };
    FitToContent();
    m_wanted = size();
}

QScrollArea* TToolFrame::ScrollArea() const
{
    return m_scroll;
}

void TToolFrame::SaveDockRect()
{
    QRect r = geometry();
    if (!m_limit.isEmpty()) {
        // Docked as the window it is: the limit only keeps it in view.
        const QSize full = RoomSize();
        if (full.height() > r.height()) {
            if (DockRect.BottomTo && !DockRect.TopTo)
                r.setTop(r.y() + r.height() - full.height());
            else
                r.setHeight(full.height());
        }
        if (full.width() > r.width()) {
            if (DockRect.RightTo && !DockRect.LeftTo)
                r.setLeft(r.x() + r.width() - full.width());
            else
                r.setWidth(full.width());
        }
    }
    DockRect.SetBounds(r);
}

void TToolFrame::FitToContent()
{
    resize(sizeHint().expandedTo(minimumSizeHint()));
}

bool TToolFrame::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // The content or the caption asked for another size (a new language, another font). The
    // frame refits once the requests of its children have been served too, so that it sees
    // their new sizes.
    if (event->type() == QEvent::LayoutRequest && !m_refitPending) {
        m_refitPending = true;
        QMetaObject::invokeMethod(this, &TToolFrame::Refit, Qt::QueuedConnection);
    }
    return handled;
}

void TToolFrame::Refit()
{
    m_refitPending = false;
    // A frame of fixed size takes the size asked for; one the user sizes grows only where it
    // has become too small.
    const QSize least = minimumSizeHint();
    const QSize fitted = m_grip ? size().expandedTo(least) : sizeHint().expandedTo(least);
    // Placed again among the other windows.
    if (Fit(fitted) && isVisible() && Refitted)
        Refitted();
}

bool TToolFrame::Fit(QSize fitted)
{
    if (fitted == size())
        return false;
    const QRect before = geometry();
    m_fitted = fitted;
    m_fitting = true;
    resize(fitted);
    m_fitting = false;
    // A frame docked by its right or bottom edge keeps that edge where it is, so that it
    // stays docked (and in view, at the work area's edge).
    QPoint at = before.topLeft();
    if (DockRect.RightTo && !DockRect.LeftTo)
        at.setX(before.x() + before.width() - width());
    if (DockRect.BottomTo && !DockRect.TopTo)
        at.setY(before.y() + before.height() - height());
    move(at);
    SaveDockRect();
    return true;
}

QSize TToolFrame::Chrome() const
{
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    return {m.left() + m.right(),
            m.top() + m.bottom() + m_caption->sizeHint().height() + std::max(0, layout()->spacing())};
}

bool TToolFrame::SetRoom(const QRect& room)
{
    // A size given while the frame was hidden has sent it no resize event yet.
    if (size() != m_fitted)
        m_wanted = size();
    // Moved since it was kept in its room: it stays where it was put.
    if (m_kept && pos() != m_keptAt)
        m_kept.reset();
    if (room == m_room)
        return false;
    m_room = room;
    const bool resized = FitBound();
    if (m_kept && !FillsRoom()) {
        move(pos() - *m_kept);
        m_kept.reset();
        SaveDockRect();
    }
    return resized;
}

bool TToolFrame::SetDockedLimit(const QRect& limit)
{
    if (limit == m_limit)
        return false;
    m_limit = limit;
    const bool resized = FitBound();
    SaveDockRect();
    return resized;
}

QRect TToolFrame::Bound() const
{
    if (m_room.isEmpty() || !m_limit.intersects(m_room))
        return m_room;
    return m_room & m_limit;
}

bool TToolFrame::FitBound()
{
    const QRect bound = Bound();
    m_scroll->Room = bound.isEmpty() ? kNoBound : (bound.size() - Chrome()).expandedTo(QSize(0, 0));
    m_scroll->updateGeometry();
    const QSize least = minimumSizeHint();
    if (!m_grip)
        return Fit(sizeHint().expandedTo(least));
    return Fit((bound.isEmpty() ? m_wanted : m_wanted.boundedTo(bound.size())).expandedTo(least));
}

QSize TToolFrame::RoomSize() const
{
    if (m_grip)
        return (m_room.isEmpty() ? m_wanted : m_wanted.boundedTo(m_room.size())).expandedTo(minimumSizeHint());
    // The frame's column: the caption above the scroll area, as wide as the wider of the two.
    const QSize room = m_room.isEmpty() ? kNoBound : (m_room.size() - Chrome()).expandedTo(QSize(0, 0));
    const QSize content = m_scroll->HintWithin(room);
    const QSize chrome = Chrome();
    return {std::max(content.width(), QWidgetItem(m_caption).sizeHint().width()) + chrome.width(),
            content.height() + chrome.height()};
}

bool TToolFrame::FillsRoom() const
{
    return !m_room.isEmpty() && (width() >= m_room.width() || height() >= m_room.height());
}

bool TToolFrame::KeepInRoom(const std::vector<QRect>& others)
{
    if (m_room.isEmpty())
        return false;
    const QRect r = geometry();
    QPoint at = r.topLeft();
    if (r.width() >= m_room.width() && (r.left() < m_room.left() || r.right() > m_room.right()))
        at.setX(m_room.x());
    if (r.height() >= m_room.height() && (r.top() < m_room.top() || r.bottom() > m_room.bottom()))
        at.setY(m_room.y());
    if (at == r.topLeft())
        return false;
    if (const std::optional<QPoint> spot = FreeSpot(QRect(at, r.size()), m_room, others))
        at = *spot;
    // Moved again before it had room: the moves add up.
    m_kept = at - r.topLeft() + (m_kept && r.topLeft() == m_keptAt ? *m_kept : QPoint());
    move(at);
    m_keptAt = at;
    SaveDockRect();
    return true;
}

void TToolFrame::SetResizable(bool resizable)
{
    if (resizable == (m_grip != nullptr))
        return;
    if (!resizable) {
        delete m_grip;
        m_grip = nullptr;
        return;
    }
    m_grip = new QSizeGrip(this);
    m_grip->resize(m_grip->sizeHint());
    m_grip->installEventFilter(this);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    m_grip->show();
    m_grip->raise();
}

void TToolFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!m_fitting && size() != m_fitted)
        m_wanted = size();
    if (m_grip)
        m_grip->move(width() - m_grip->width(), height() - m_grip->height());
}

bool TToolFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::WindowTitleChange)
        m_caption->Title->setText(m_content->windowTitle());
    if (watched == m_grip && event->type() == QEvent::MouseButtonRelease && Moved)
        Moved();
    return QFrame::eventFilter(watched, event);
}

void TToolFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (!event->spontaneous() && FormShow)
        FormShow();
}

void TToolFrame::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Only a hide of the frame itself: the main window's own hiding or minimizing hides its
    // children too, and leaves them "visible" for when it comes back.
    if (isHidden() && FormHide)
        FormHide();
}

} // namespace glimt

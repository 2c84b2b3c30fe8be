#pragma once
#include "editor/dockmngr.h"

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QSizeGrip;
class QToolButton;

namespace glimt {

class TToolScroll;

// The caption strip of a tool frame: the hosted window's title and a close button. Dragging
// it moves the frame inside its parent.
class TToolCaption : public QWidget {
    Q_OBJECT
public:
    explicit TToolCaption(QWidget* frame);
    QLabel* Title = nullptr;
    QToolButton* CloseButton = nullptr;
    // The frame was dragged by its caption and the button has been let go.
    std::function<void()> DragEnded;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitCloseButton();

    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

// A tool window hosted inside the main window: a child frame above the work area with a caption
// strip of its own, placed in the main window's coordinates. Programs may not place top-level
// windows under every windowing system; child frames they always may.
//
// The frame owns the dock rectangle of the window it hosts (its own bounds, the caption
// included) and tells its host, through the callbacks, when it was shown or hidden on its own
// (not when the main window is) and when the user has let go of it after a drag.
//
// The hosted window lies in a scroll area whose scroll bars show only while the frame is too
// small for it: a frame never grows beyond its room (the work area), and where the window is
// larger than that, the frame takes the room and the window scrolls inside it.
class TToolFrame : public QFrame {
    Q_OBJECT
public:
    // Takes `content` as its child; `slot` is its docking slot.
    TToolFrame(QWidget* content, std::uint8_t slot, QWidget* parent);

    QWidget* Content() const { return m_content; }
    std::uint8_t Slot() const { return m_slot; }
    TToolCaption* Caption() const { return m_caption; }

    TDockRect DockRect;
    // DockRect := the frame's bounds in its parent; a frame its docked limit made smaller keeps
    // there the size it has without the limit, its docked edges where they are.
    void SaveDockRect();

    std::function<void()> FormShow;
    std::function<void()> FormHide;
    std::function<void()> Moved;
    // The frame took another size on its own (its content asked for one) while shown.
    std::function<void()> Refitted;

    // Sizes the frame to its content's size hint plus the caption.
    void FitToContent();
    // The area of the parent the frame may fill at most (the work area), in the parent's
    // coordinates; an empty rectangle sets no bound. A frame of fixed size takes its content's
    // size where it fits, else the room's and scrolls; one the user sizes keeps the size last
    // given to it where that fits. Edges docked at the right or bottom stay where they are.
    // Whether the frame's size changed.
    bool SetRoom(const QRect& room);
    // The part of its room the frame is limited to besides: what its docked place leaves of the
    // work area (glimt::DockedRoom). It is made shorter or narrower to fit there and its content
    // scrolls; it takes its size back when the limit is lifted (an empty rectangle). Whether
    // the size changed.
    bool SetDockedLimit(const QRect& limit);
    // A frame as wide or as tall as its room that lies partly outside it is moved to the room's
    // left or top edge, so that the whole of it can be seen and its content scrolled into view;
    // there, to the nearest place where it covers none of `others` (the other windows in the
    // room) where there is one. It moves back by as much once it fits in its room again, unless
    // it was moved meanwhile. Whether it moved.
    bool KeepInRoom(const std::vector<QRect>& others);
    QScrollArea* ScrollArea() const;
    // A size grip in the lower right corner lets the user resize the frame (letting go of it
    // counts as a move); off by default.
    void SetResizable(bool resizable);
    QSizeGrip* SizeGrip() const { return m_grip; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refit();
    // Resizes the frame to `size` on its own account (not a size the user or a layout chose),
    // keeping an edge docked at the right or bottom where it is. Whether the size changed.
    bool Fit(QSize size);
    // What the frame adds around its content: its border, margins and caption.
    QSize Chrome() const;
    // The most the frame may take: its room, less its docked limit; empty: no bound.
    QRect Bound() const;
    // Takes the size that Bound() leaves it (the content scrolls where that is less than its own
    // size). Whether the size changed.
    bool FitBound();
    // The size the frame takes in its room without a docked limit.
    QSize RoomSize() const;
    // Whether the frame is as wide or as tall as its room.
    bool FillsRoom() const;

    QWidget* m_content;
    std::uint8_t m_slot;
    TToolCaption* m_caption;
    TToolScroll* m_scroll;
    QSizeGrip* m_grip = nullptr;
    bool m_refitPending = false;
    QRect m_room;
    QRect m_limit;
    // The size last chosen for a frame the user sizes, and the size the frame last gave itself
    // (a resize to any other size is a new choice).
    QSize m_wanted;
    QSize m_fitted;
    bool m_fitting = false;
    // How far KeepInRoom moved the frame, and where it put it.
    std::optional<QPoint> m_kept;
    QPoint m_keptAt;
};

} // namespace glimt

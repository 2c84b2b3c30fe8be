#pragma once
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace glimt {

// Where a window whose frame was saved at `saved` goes among screens whose available areas
// (the screen less its panels, in the virtual desktop's coordinates) are `screens`: wholly on
// the screen it overlaps most (else the nearest one; else the first, the primary screen, when
// the saved rectangle is empty), made smaller where it is larger than that screen and moved in
// as little as it takes. With no screen it stays as saved.
QRect PlaceOnScreen(const QRect& saved, const QList<QRect>& screens);

// The available areas of the screens that exist now, the primary screen first.
QList<QRect> AvailableScreenAreas();

// What the window system adds around the client area of the top-level window `window`: its own
// frame once it has one, else that of another shown top-level window of the program (a frame
// comes from the window manager only after a window is shown), else none.
QMargins FrameMargins(const QWidget* window);

// The largest client size the top-level window `window` can take on its screen: the screen's
// available size less the window's frame.
QSize WindowRoom(const QWidget* window);

// Makes the shown top-level window `window` no larger than the room its screen leaves and moves
// it wholly onto that screen (a window the user sizes keeps its size where there is room).
void FitWindowToScreen(QWidget* window);

} // namespace glimt

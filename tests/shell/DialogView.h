#pragma once
#include <QAbstractScrollArea>
#include <QRect>
#include <QWidget>

namespace glimt::test {

// The part of `w` that the widgets around it leave in view, in its window's coordinates.
inline QRect InView(const QWidget* w)
{
    const QWidget* window = w->window();
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    return r;
}

// The viewport of the outermost scrolling part of its window that holds `w`; null when `w`
// does not scroll.
inline const QWidget* ScrollingViewport(const QWidget* w)
{
    const QWidget* found = nullptr;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p)
            found = p;
    }
    return found;
}

} // namespace glimt::test

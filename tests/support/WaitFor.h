#pragma once
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace glimt::test {

// Runs the event loop until `condition` holds or `timeoutMs` have passed; the condition's last
// value. For answers that come from the event loop (queued calls, other threads, repaints).
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Serves what is queued, and what that queues in turn, until nothing is left: posted events
// and queued calls (layouts, repaints, deferred deletes made inside an event) and the window
// system's events (exposure, activation, geometry). Timers are left alone: what they would do
// depends on how long the test took, so the outcome here does not. False when work kept coming
// past `timeoutMs`.
inline bool ServeQueued(int timeoutMs = 20000)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return true;
    QElapsedTimer timer;
    timer.start();
    while (dispatcher->processEvents(QEventLoop::X11ExcludeTimers)) {
        if (timer.elapsed() > timeoutMs)
            return false;
    }
    return true;
}

} // namespace glimt::test

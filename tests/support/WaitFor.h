#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

namespace glimt::test {

// Runs the event loop until `condition` holds or `timeoutMs` have passed; the condition's last
// value. For answers that come from the event loop (queued calls, other threads).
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

} // namespace glimt::test

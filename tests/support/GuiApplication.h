#pragma once
#include <QGuiApplication>

namespace glimt::test {

// The application the engine's clipboard tests need (the clipboard belongs to it, and answers
// come through its event loop), created once for the whole test program on the offscreen
// platform.
inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "glimt_engine_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

} // namespace glimt::test

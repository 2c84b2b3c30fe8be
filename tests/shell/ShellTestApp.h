#pragma once
#include "shell/formMain.h"
#include "tests/support/WaitFor.h"

#include <QApplication>

namespace glimt::test {

// The one QApplication of the shell tests, made by the first test that needs it.
inline void EnsureShellApplication()
{
    if (!qApp) {
        static int argc = 1;
        static char name[] = "glimt_shell_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Shows `main` and runs the event loop until its first activation, a queued call of the
// showing, has run and the window has been painted; false when that has not happened within
// the deadline.
inline bool ShowFirstTime(TfrmMain& main)
{
    main.show();
    return WaitFor([&] { return main.FirstActivationDone() && main.FirstPaintDone(); });
}

} // namespace glimt::test

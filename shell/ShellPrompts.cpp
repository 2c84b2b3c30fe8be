/*
 * Routes the core's messages and yes/no questions to the installed user dialogs, and its GIF frame
 * choice to the frames dialog. Makes the application object run each event delivery inside
 * ReportFailures.
 */
#include "shell/ShellPrompts.h"

#include "editor/DialogParts.h"
#include "editor/UserDialogs.h"
#include "editor/formFrames.h"
#include "engine/Errors.h"

namespace glimt {

void ShellPrompts::Message(TMsgKind kind, const QString& text)
{
    switch (kind) {
    case TMsgKind::Warning:
        UserDialogs().Warning(text);
        break;
    case TMsgKind::Error:
        UserDialogs().Error(text);
        break;
    case TMsgKind::Information:
        UserDialogs().Information(text);
        break;
    }
}

bool ShellPrompts::Confirm(const QString& text)
{
    return UserDialogs().YesNo(text);
}

bool ShellPrompts::PickGifFrames(const QString& fileName, int targetWidth, int targetHeight, int targetDepth)
{
    return RunFramesDialog(fileName, targetWidth, targetHeight, targetDepth);
}

GlimtApplication::GlimtApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Sets the name from ProgramName rather than from the executable's file name.
    setApplicationName(ProgramName());
}

bool GlimtApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // If delivery throws, the assignment never runs and the event counts as not handled.
    ReportFailures([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace glimt

#include "editor/TextFieldClipboard.h"
#include "editor/UserDialogs.h"
#include "engine/Clipboard.h"
#include "engine/FileNames.h"
#include "engine/Settings.h"
#include "shell/ShellBusyCursor.h"
#include "shell/ShellPrompts.h"
#include "shell/formMain.h"

#include <QClipboard>
#include <QScreen>
#include <memory>

int main(int argc, char* argv[])
{
    glimt::GlimtApplication app(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    Options().Load(TOptions::DefaultFileName(), screen ? screen->geometry().width() : 1024);

    int status = 0;
    {
        glimt::QtUserDialogs dialogs;
        glimt::ScopedUserDialogs installDialogs(&dialogs);
        glimt::ShellBusyCursor busyCursor;
        glimt::ShellPrompts prompts;
        glimt::ScopedPrompts installPrompts(&prompts);
        // The text boxes paste without waiting for the program that owns the clipboard.
        glimt::SystemClipboard textClipboard;
        std::unique_ptr<glimt::SystemClipboard> textSelection;
        if (QGuiApplication::clipboard()->supportsSelection())
            textSelection = std::make_unique<glimt::SystemClipboard>(QClipboard::Selection);
        glimt::TTextFieldClipboard textFields(&textClipboard, textSelection.get());
        app.installEventFilter(&textFields);

        QStringList closeProblems;
        {
            TfrmMain mainWindow;
            dialogs.SetParent(&mainWindow);
            prompts.SetDialogs(mainWindow.ChangePalDialog(), mainWindow.ImageBigDialog());
            // The names as the system gave them: QCoreApplication::arguments() would turn the
            // bytes of a name that is not valid UTF-8 into U+FFFD. The application object has
            // taken its own options out of argv already.
            QStringList files;
            for (int i = 1; i < argc; ++i)
                files.append(glimt::FileNameFromBytes(QByteArray(argv[i])));
            mainWindow.SetCommandLineFiles(files);
            mainWindow.show();
            status = app.exec();
            closeProblems = mainWindow.ExitProblems();
            dialogs.SetParent(nullptr);
        }
        // The settings are written once, at the end of the run, when the window has gone; what
        // failed when it closed is told with them.
        TfrmMain::WriteSettingsFile(TOptions::DefaultFileName(), closeProblems);
    }
    return status;
}

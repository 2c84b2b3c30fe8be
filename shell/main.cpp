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
        // The clipboard and the selection as the whole program reads them: the main window's
        // Paste and the text boxes ask the same readers, without waiting for their owner.
        glimt::SystemClipboard clipboard;
        std::unique_ptr<glimt::SystemClipboard> selection;
        if (QGuiApplication::clipboard()->supportsSelection())
            selection = std::make_unique<glimt::SystemClipboard>(QClipboard::Selection);
        glimt::TTextFieldClipboard textFields(&clipboard, selection.get());
        app.installEventFilter(&textFields);

        QStringList closeProblems;
        {
            TfrmMain mainWindow(nullptr, &clipboard);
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

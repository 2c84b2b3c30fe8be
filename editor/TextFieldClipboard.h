#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QContextMenuEvent;
class QLineEdit;
class QWidget;

namespace glimt {

class IClipboard;
using ClipboardQuestion = std::uint64_t;

// Pastes into the program's text boxes (line edits, spin boxes, editable combo boxes) without
// waiting for the program that owns the clipboard. Qt's own text boxes read the clipboard
// synchronously for their pop-up menu, for Ctrl+V and Shift+Insert, and for the middle button's
// paste of the selection: an owner that never answers would stop the whole program each time.
// Installed on the application, this filter serves those three itself: the pop-up menu shows
// Paste as the clipboard's formats were last heard (asked when the clipboard says it changed),
// and a paste asks for the text and puts it in once it has come, where the user asked for it.
// A paste is called off when the text has not come within the wait, or when the user went on
// first: typed (in the box or anywhere else), moved the cursor, changed the selection, or
// moved the focus away from the box. That holds however the paste was asked for: with a key,
// from the pop-up menu or with the middle button. The text never lands later somewhere the
// user did not put it, and a paste called off gives up its questions to the clipboard.
class TTextFieldClipboard : public QObject {
public:
    // How long a paste waits for its text, as the canvas's paste waits for its picture.
    static constexpr int PasteWaitMs = 5000;

    // `clipboard`, `selection`: the clipboard and the selection read (not owned, and they must
    // outlive this object; `selection` may be null where the platform has none).
    // `pasteWaitMs`: how long a paste waits.
    TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent = nullptr,
                        int pasteWaitMs = PasteWaitMs);
    // Calls off the pastes on their way and gives up its questions: no answer that comes later
    // reaches it.
    ~TTextFieldClipboard() override;

    // Whether the clipboard holds text, as last heard.
    bool ClipboardHasText() const { return m_hasText; }
    // Asks the clipboard for its formats again (done when it says it changed).
    void Refresh();
    // How many pastes wait for their text.
    int PastesOnTheirWay() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PendingPaste;

    // Reads the text of `from` and puts it into `edit` once it has come. `host` is the control
    // the user pasted into (the edit, its spin box or its combo box): once the focus goes from
    // it to anything else, the paste is called off.
    void Paste(IClipboard* from, QLineEdit* edit, QWidget* host, bool clearSelection);
    void ShowMenu(QWidget* host, QLineEdit* edit, QContextMenuEvent* event);
    // Asks the clipboard's formats; the answer sets ClipboardHasText() unless a newer
    // question was asked meanwhile.
    ClipboardQuestion AskClipboardFormats(std::function<void(const QString& textFormat)> then);
    // Calls off every paste on its way.
    void CallOffPastes();

    IClipboard* m_clipboard;
    IClipboard* m_selection;
    int m_pasteWaitMs;
    bool m_hasText = false;
    std::uint64_t m_formatsQuestion = 0;
    // The question of the last Refresh(); the next one gives it up.
    ClipboardQuestion m_refreshQuestion = 0;
    // Set while a paste puts its text in: that change is no reason to call off the others.
    bool m_inserting = false;
    // The pastes made, some of them called off or gone already.
    std::vector<QPointer<PendingPaste>> m_pastes;
};

} // namespace glimt

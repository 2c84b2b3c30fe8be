#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>

class QContextMenuEvent;
class QLineEdit;
class QWidget;

namespace glimt {

class IClipboard;

// Pastes into the program's text boxes (line edits, spin boxes, editable combo boxes) without
// waiting for the program that owns the clipboard. Qt's own text boxes read the clipboard
// synchronously for their pop-up menu, for Ctrl+V and Shift+Insert, and for the middle button's
// paste of the selection: an owner that never answers would stop the whole program each time.
// Installed on the application, this filter serves those three itself: the pop-up menu shows
// Paste as the clipboard's formats were last heard (asked when the clipboard says it changed),
// and a paste asks for the text and puts it in once it has come, where the user asked for it.
// A paste is called off when the text has not come within the wait, or when the user went on
// first: typed, moved the cursor, changed the selection, or (for a key's paste) moved the
// focus elsewhere. The text never lands later somewhere the user did not put it.
class TTextFieldClipboard : public QObject {
public:
    // How long a paste waits for its text, as the canvas's paste waits for its picture.
    static constexpr int PasteWaitMs = 5000;

    // `clipboard`, `selection`: the clipboard and the selection read (not owned; `selection`
    // may be null where the platform has none). `pasteWaitMs`: how long a paste waits.
    TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent = nullptr,
                        int pasteWaitMs = PasteWaitMs);

    // Whether the clipboard holds text, as last heard.
    bool ClipboardHasText() const { return m_hasText; }
    // Asks the clipboard for its formats again (done when it says it changed).
    void Refresh();
    // How many pastes wait for their text.
    int PastesOnTheirWay() const { return m_pastesOnTheirWay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PendingPaste;

    // Reads the text of `from` and puts it into `edit` once it has come. A key's paste names
    // the control that took the key (the edit, its spin box or its combo box) as `host`: the
    // text goes in only while that still has the focus. A paste chosen with the mouse (from
    // the menu or with the middle button) has no `host` and needs no focus.
    void Paste(IClipboard* from, QLineEdit* edit, QWidget* host, bool clearSelection);
    void ShowMenu(QWidget* host, QLineEdit* edit, QContextMenuEvent* event);
    // Asks the clipboard's formats; the answer sets ClipboardHasText() unless a newer
    // question was asked meanwhile.
    void AskClipboardFormats(std::function<void(const QString& textFormat)> then);

    IClipboard* m_clipboard;
    IClipboard* m_selection;
    int m_pasteWaitMs;
    bool m_hasText = false;
    std::uint64_t m_formatsQuestion = 0;
    // Set while a paste puts its text in: that change is no reason to call off the others.
    bool m_inserting = false;
    int m_pastesOnTheirWay = 0;
};

} // namespace glimt

#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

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
// and a paste asks for the text and puts it in once it has come, if the text box is still
// there and editable (and, for a key's paste, still has the focus).
class TTextFieldClipboard : public QObject {
public:
    // `clipboard`, `selection`: the clipboard and the selection read (not owned; `selection`
    // may be null where the platform has none).
    TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent = nullptr);

    // Whether the clipboard holds text, as last heard.
    bool ClipboardHasText() const { return m_hasText; }
    // Asks the clipboard for its formats again (done when it says it changed).
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the text of `from` and puts it into `edit` once it has come. A key's paste names
    // the control that took the key (the edit, its spin box or its combo box) as `host`: the
    // text goes in only while that still has the focus. A paste chosen with the mouse (from
    // the menu or with the middle button) has no `host` and needs no focus.
    void Paste(IClipboard* from, QLineEdit* edit, QWidget* host, bool clearSelection);
    void ShowMenu(QWidget* host, QLineEdit* edit, QContextMenuEvent* event);

    IClipboard* m_clipboard;
    IClipboard* m_selection;
    bool m_hasText = false;
};

} // namespace glimt

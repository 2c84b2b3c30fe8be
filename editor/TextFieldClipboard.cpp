#include "editor/TextFieldClipboard.h"

#include "engine/Clipboard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace glimt {

namespace {

// The line edit that takes what is typed into `control`: the control itself, or the line edit of
// a spin box or of an editable combo box.
QLineEdit* EditOf(QObject* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

// A caption of the text boxes' pop-up menu followed by the key that does the same, as Qt's own
// menu shows them.
QString WithKey(const QString& caption, QKeySequence::StandardKey key)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
        return caption;
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    return keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys;
}

// A key that only modifies or locks others: pressing it types nothing.
bool TypesNothing(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Whether the spin box can step up and down from its value.
std::pair<bool, bool> StepsOf(const QAbstractSpinBox& spin)
{
    if (spin.isReadOnly())
        return {false, false};
    if (const auto* s = qobject_cast<const QSpinBox*>(&spin))
        return {s->wrapping() || s->value() < s->maximum(), s->wrapping() || s->value() > s->minimum()};
    if (const auto* s = qobject_cast<const QDoubleSpinBox*>(&spin))
        return {s->wrapping() || s->value() < s->maximum(), s->wrapping() || s->value() > s->minimum()};
    return {true, true};
}

} // namespace

// A paste on its way into a line edit, a child of it (so it ends with it). It is called off at
// the first change of the edit's text, cursor or selection that its filter did not make, when
// the focus goes from the control pasted into to anything else, when the user types anywhere
// (the filter sees that), and when the wait runs out. Called off, it gives up the question it
// waits for.
class TTextFieldClipboard::PendingPaste : public QObject {
public:
    PendingPaste(TTextFieldClipboard& filter, IClipboard& from, QLineEdit* edit, QWidget* host, int waitMs)
        : QObject(edit), m_filter(&filter), m_from(&from), m_edit(edit), m_host(host), m_hadFocus(host->hasFocus())
    {
        connect(edit, &QLineEdit::textChanged, this, &PendingPaste::UserWentOn);
        connect(edit, &QLineEdit::cursorPositionChanged, this, &PendingPaste::UserWentOn);
        connect(edit, &QLineEdit::selectionChanged, this, &PendingPaste::UserWentOn);
        // A focus coming to the control (its window being activated after the click) is no
        // reason; a focus going anywhere else is.
        connect(qApp, &QApplication::focusChanged, this, [this] {
            if (!m_host || !m_host->hasFocus())
                CallOff();
        });
        QTimer::singleShot(waitMs, this, &PendingPaste::CallOff);
    }

    bool OnItsWay() const { return !m_off; }
    // The edit to put the text in; null once the paste is called off, or when the edit can no
    // longer take it.
    QLineEdit* Target() const
    {
        if (m_off || !m_filter || !m_edit || !m_host || m_edit->isReadOnly() || !m_edit->isEnabled())
            return nullptr;
        if (m_hadFocus && !m_host->hasFocus())
            return nullptr;
        return m_edit;
    }
    // The paste waits for the answer to `question` of the clipboard it reads.
    void Await(ClipboardQuestion question) { m_question = question; }
    // The answer it waited for has come.
    void Answered() { m_question = 0; }
    // Ends the paste: it puts nothing in from now on.
    void CallOff()
    {
        if (m_off)
            return;
        m_off = true;
        GiveUpQuestion();
        deleteLater();
    }
    // The edit went first.
    ~PendingPaste() override { GiveUpQuestion(); }

private:
    void UserWentOn()
    {
        if (!m_filter || !m_filter->m_inserting)
            CallOff();
    }
    // The clipboard is there as long as the filter is.
    void GiveUpQuestion()
    {
        if (m_question && m_filter)
            m_from->GiveUp(std::exchange(m_question, 0));
    }

    QPointer<TTextFieldClipboard> m_filter;
    IClipboard* m_from;
    QPointer<QLineEdit> m_edit;
    QPointer<QWidget> m_host;
    bool m_hadFocus;
    bool m_off = false;
    ClipboardQuestion m_question = 0;
};

TTextFieldClipboard::TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent, int pasteWaitMs)
    : QObject(parent), m_clipboard(clipboard), m_selection(selection), m_pasteWaitMs(pasteWaitMs)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TTextFieldClipboard::Refresh);
    Refresh();
}

TTextFieldClipboard::~TTextFieldClipboard()
{
    CallOffPastes();
    if (m_clipboard && m_refreshQuestion)
        m_clipboard->GiveUp(m_refreshQuestion);
}

int TTextFieldClipboard::PastesOnTheirWay() const
{
    return int(std::count_if(m_pastes.begin(), m_pastes.end(),
                             [](const QPointer<PendingPaste>& p) { return p && p->OnItsWay(); }));
}

void TTextFieldClipboard::CallOffPastes()
{
    for (const QPointer<PendingPaste>& p : std::exchange(m_pastes, {})) {
        if (p)
            p->CallOff();
    }
}

void TTextFieldClipboard::Refresh()
{
    m_hasText = false;
    // Only the newest answer counts for ClipboardHasText(): the owner need not answer the
    // older question any more.
    if (m_clipboard && m_refreshQuestion)
        m_clipboard->GiveUp(m_refreshQuestion);
    m_refreshQuestion = AskClipboardFormats(nullptr);
}

ClipboardQuestion TTextFieldClipboard::AskClipboardFormats(std::function<void(const QString& textFormat)> then)
{
    if (!m_clipboard)
        return 0;
    const std::uint64_t question = ++m_formatsQuestion;
    const QPointer<TTextFieldClipboard> self(this);
    return m_clipboard->AskFormats([self, question, then](const QStringList& formats) {
        if (!self)
            return;
        const QString format = TextFormat(formats);
        if (question == self->m_formatsQuestion)
            self->m_hasText = !format.isEmpty();
        if (then)
            then(format);
    });
}

bool TTextFieldClipboard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // Spin boxes show the menu of their line edit (which leaves it to them) themselves.
        auto* host = qobject_cast<QWidget*>(watched);
        if (!host || host->contextMenuPolicy() != Qt::DefaultContextMenu)
            break;
        if (!qobject_cast<QLineEdit*>(host) && !qobject_cast<QAbstractSpinBox*>(host))
            break;
        if (QLineEdit* edit = EditOf(host)) {
            ShowMenu(host, edit, static_cast<QContextMenuEvent*>(event));
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TypesNothing(key->key()))
            break;
        if (!key->matches(QKeySequence::Paste)) {
            // The user typed, here or anywhere: a paste asked for before is not wanted now.
            CallOffPastes();
            break;
        }
        // A second paste leaves the first alone; one into another control follows a change of
        // the focus, which has called the first off.
        if (event->type() != QEvent::KeyPress)
            break;
        auto* host = qobject_cast<QWidget*>(watched);
        QLineEdit* edit = EditOf(watched);
        if (!host || !edit || edit->isReadOnly())
            break;
        Paste(m_clipboard, edit, host, false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where it has the text last selected.
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!m_selection || !edit || mouse->button() != Qt::MiddleButton || edit->isReadOnly())
            break;
        Paste(m_selection, edit, edit, true);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TTextFieldClipboard::Paste(IClipboard* from, QLineEdit* edit, QWidget* host, bool clearSelection)
{
    if (!from)
        return;
    std::erase_if(m_pastes, [](const QPointer<PendingPaste>& p) { return !p || !p->OnItsWay(); });
    const QPointer<PendingPaste> pending = new PendingPaste(*this, *from, edit, host, m_pasteWaitMs);
    m_pastes.push_back(pending);
    const QPointer<TTextFieldClipboard> self(this);
    // `from` is there while `self` is.
    auto read = [self, pending, from, clearSelection](const QString& format) {
        if (!self || !pending)
            return;
        pending->Answered();
        if (format.isEmpty() || !pending->Target()) {
            pending->CallOff();
            return;
        }
        auto insert = [self, pending, format, clearSelection](const std::optional<QByteArray>& bytes) {
            if (!self || !pending)
                return;
            pending->Answered();
            QLineEdit* target = pending->Target();
            pending->CallOff();
            if (!bytes || !target)
                return;
            const QString text = DecodeClipboardText(format, *bytes);
            const QScopedValueRollback<bool> inserting(self->m_inserting, true);
            if (clearSelection)
                target->deselect();
            if (!text.isEmpty() || target->hasSelectedText())
                target->insert(text);
        };
        pending->Await(from->ReadFormat(format, insert));
    };
    if (from == m_clipboard)
        pending->Await(AskClipboardFormats(read));
    else
        pending->Await(from->AskFormats([read](const QStringList& formats) { read(TextFormat(formats)); }));
}

void TTextFieldClipboard::ShowMenu(QWidget* host, QLineEdit* edit, QContextMenuEvent* event)
{
    // The items, captions and states of Qt's own menu of a text box, Paste as last heard.
    QMenu menu;
    const bool editable = !edit->isReadOnly();
    const bool plain = edit->echoMode() == QLineEdit::Normal;
    const bool selected = edit->hasSelectedText();
    QAction* undo = menu.addAction(WithKey(QLineEdit::tr("&Undo"), QKeySequence::Undo));
    undo->setEnabled(editable && edit->isUndoAvailable());
    QAction* redo = menu.addAction(WithKey(QLineEdit::tr("&Redo"), QKeySequence::Redo));
    redo->setEnabled(editable && edit->isRedoAvailable());
    menu.addSeparator();
    QAction* cut = nullptr;
    QAction* paste = nullptr;
    QAction* remove = nullptr;
    if (editable) {
        cut = menu.addAction(WithKey(QLineEdit::tr("Cu&t"), QKeySequence::Cut));
        cut->setEnabled(selected && plain);
    }
    QAction* copy = menu.addAction(WithKey(QLineEdit::tr("&Copy"), QKeySequence::Copy));
    copy->setEnabled(selected && plain);
    if (editable) {
        paste = menu.addAction(WithKey(QLineEdit::tr("&Paste"), QKeySequence::Paste));
        paste->setObjectName(QStringLiteral("paste"));
        paste->setEnabled(m_hasText);
        remove = menu.addAction(QLineEdit::tr("Delete"));
        remove->setEnabled(selected);
    }
    menu.addSeparator();
    QAction* selectAll = menu.addAction(WithKey(QLineEdit::tr("Select All"), QKeySequence::SelectAll));
    selectAll->setEnabled(!edit->text().isEmpty() && edit->selectedText() != edit->text());
    QAction* up = nullptr;
    QAction* down = nullptr;
    auto* spin = qobject_cast<QAbstractSpinBox*>(host);
    if (spin) {
        const auto [canUp, canDown] = StepsOf(*spin);
        menu.addSeparator();
        up = menu.addAction(QAbstractSpinBox::tr("&Step up"));
        up->setEnabled(canUp);
        down = menu.addAction(QAbstractSpinBox::tr("Step &down"));
        down->setEnabled(canDown);
    }
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2));
    const QPointer<TTextFieldClipboard> self(this);
    const QPointer<QWidget> alive(host);
    const QPointer<QLineEdit> target(edit);
    // The item chosen, however it was triggered.
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    menu.exec(at);
    event->accept();
    if (!chosen || !self || !alive || !target)
        return;
    if (chosen == undo)
        target->undo();
    else if (chosen == redo)
        target->redo();
    else if (chosen == cut)
        target->cut();
    else if (chosen == copy)
        target->copy();
    else if (chosen == paste)
        Paste(m_clipboard, target, alive, false);
    else if (chosen == remove)
        target->del();
    else if (chosen == selectAll)
        spin ? spin->selectAll() : target->selectAll();
    else if (chosen == up)
        spin->stepBy(1);
    else if (chosen == down)
        spin->stepBy(-1);
}

} // namespace glimt

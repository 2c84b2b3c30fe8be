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
// the control that took the key loses the focus, and when the wait runs out.
class TTextFieldClipboard::PendingPaste : public QObject {
public:
    PendingPaste(TTextFieldClipboard& filter, QLineEdit* edit, QWidget* host, int waitMs)
        : QObject(edit), m_filter(&filter), m_edit(edit), m_host(host), m_needsFocus(host != nullptr)
    {
        ++filter.m_pastesOnTheirWay;
        connect(edit, &QLineEdit::textChanged, this, &PendingPaste::UserWentOn);
        connect(edit, &QLineEdit::cursorPositionChanged, this, &PendingPaste::UserWentOn);
        connect(edit, &QLineEdit::selectionChanged, this, &PendingPaste::UserWentOn);
        if (m_needsFocus) {
            connect(qApp, &QApplication::focusChanged, this, [this] {
                if (!m_host || !m_host->hasFocus())
                    CallOff();
            });
        }
        QTimer::singleShot(waitMs, this, &PendingPaste::CallOff);
    }

    // The edit to put the text in; null once the paste is called off, or when the edit can no
    // longer take it.
    QLineEdit* Target() const
    {
        if (m_off || !m_edit || m_edit->isReadOnly() || !m_edit->isEnabled())
            return nullptr;
        if (m_needsFocus && (!m_host || !m_host->hasFocus()))
            return nullptr;
        return m_edit;
    }
    // Ends the paste: it puts nothing in from now on.
    void CallOff()
    {
        if (m_off)
            return;
        m_off = true;
        if (m_filter)
            --m_filter->m_pastesOnTheirWay;
        deleteLater();
    }
    // The edit went first.
    ~PendingPaste() override
    {
        if (!m_off && m_filter)
            --m_filter->m_pastesOnTheirWay;
    }

private:
    void UserWentOn()
    {
        if (!m_filter || !m_filter->m_inserting)
            CallOff();
    }

    QPointer<TTextFieldClipboard> m_filter;
    QPointer<QLineEdit> m_edit;
    QPointer<QWidget> m_host;
    bool m_needsFocus;
    bool m_off = false;
};

TTextFieldClipboard::TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent, int pasteWaitMs)
    : QObject(parent), m_clipboard(clipboard), m_selection(selection), m_pasteWaitMs(pasteWaitMs)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TTextFieldClipboard::Refresh);
    Refresh();
}

void TTextFieldClipboard::Refresh()
{
    m_hasText = false;
    AskClipboardFormats(nullptr);
}

void TTextFieldClipboard::AskClipboardFormats(std::function<void(const QString& textFormat)> then)
{
    if (!m_clipboard)
        return;
    const std::uint64_t question = ++m_formatsQuestion;
    m_clipboard->AskFormats([this, question, then](const QStringList& formats) {
        const QString format = TextFormat(formats);
        if (question == m_formatsQuestion)
            m_hasText = !format.isEmpty();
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
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Paste))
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
        Paste(m_selection, edit, nullptr, true);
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
    const QPointer<PendingPaste> pending = new PendingPaste(*this, edit, host, m_pasteWaitMs);
    auto read = [=, this](const QString& format) {
        if (!pending)
            return;
        if (format.isEmpty() || !pending->Target()) {
            pending->CallOff();
            return;
        }
        from->ReadFormat(format, [=, this](const std::optional<QByteArray>& bytes) {
            QLineEdit* target = pending ? pending->Target() : nullptr;
            if (pending)
                pending->CallOff();
            if (!bytes || !target)
                return;
            const QString text = DecodeClipboardText(format, *bytes);
            const QScopedValueRollback<bool> inserting(m_inserting, true);
            if (clearSelection)
                target->deselect();
            if (!text.isEmpty() || target->hasSelectedText())
                target->insert(text);
        });
    };
    if (from == m_clipboard)
        AskClipboardFormats(read);
    else
        from->AskFormats([read](const QStringList& formats) { read(TextFormat(formats)); });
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
    const QPointer<QWidget> alive(host);
    const QPointer<QLineEdit> target(edit);
    // The item chosen, however it was triggered.
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    menu.exec(at);
    event->accept();
    if (!chosen || !alive || !target)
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
        Paste(m_clipboard, target, nullptr, false);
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

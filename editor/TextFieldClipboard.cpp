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
#include <QSpinBox>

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

TTextFieldClipboard::TTextFieldClipboard(IClipboard* clipboard, IClipboard* selection, QObject* parent)
    : QObject(parent), m_clipboard(clipboard), m_selection(selection)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TTextFieldClipboard::Refresh);
    Refresh();
}

void TTextFieldClipboard::Refresh()
{
    m_hasText = false;
    if (m_clipboard)
        m_clipboard->AskFormats([this](const QStringList& formats) { m_hasText = !TextFormat(formats).isEmpty(); });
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
    const QPointer<QLineEdit> target(edit);
    const QPointer<QWidget> focus(host);
    const bool needsFocus = host != nullptr;
    from->AskFormats([=, this](const QStringList& formats) {
        const QString format = TextFormat(formats);
        if (from == m_clipboard)
            m_hasText = !format.isEmpty();
        if (format.isEmpty() || !target)
            return;
        from->ReadFormat(format, [=](const std::optional<QByteArray>& bytes) {
            // The user may have gone on meanwhile: the text goes only where it was asked for.
            if (!bytes || !target || target->isReadOnly() || !target->isEnabled())
                return;
            if (needsFocus && (!focus || !focus->hasFocus()))
                return;
            const QString text = DecodeClipboardText(format, *bytes);
            if (clearSelection)
                target->deselect();
            if (!text.isEmpty() || target->hasSelectedText())
                target->insert(text);
        });
    });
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

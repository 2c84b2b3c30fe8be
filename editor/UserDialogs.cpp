/*
 * Shows the program's message boxes and Qt's file, folder and colour dialogs behind IUserDialogs.
 * Every box is a TMessageBox built and run modally by ShowBox; it shows WrappableText's copy of
 * the text, with zero-width spaces added so long names can wrap, and strips them again when the
 * user copies. The file dialogs turn request.filterIndex into a filter name for Qt and turn the
 * chosen name back into an index. A global pointer holds the installed dialogs; SetUserDialogs
 * swaps it and falls back to a parentless default.
 */
#include "editor/UserDialogs.h"

#include "editor/PictureFileDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace glimt {

namespace {

QtUserDialogs g_default;
// Never null: SetUserDialogs puts &g_default back whenever it is given null.
IUserDialogs* g_dialogs = &g_default;

// A run of more characters than this without a place where a line may break is given such
// places, one after every kRunPiece characters.
constexpr qsizetype kLongRun = 30;
// Example: a 45-character run gets a break after its 20th and 40th characters. A 40-character run
// gets one only after its 20th, because its 40th is its end. A 30-character run gets none.
constexpr qsizetype kRunPiece = 20;
constexpr char16_t kZeroWidthSpace = 0x200B;

// The zero-width space counts as a break place. Text that has already been through WrappableText
// therefore has no run over 20 characters, and a second pass adds nothing.
bool IsBreakPlace(QChar c)
{
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QChar(kZeroWidthSpace);
}

// A message box of the program: titled with its name, its text shown as plain text (a file
// name may hold "<"), and never wider or taller than the screen. A text too tall for the
// screen shows its beginning and end, and the whole text is under "Show Details...".
class TMessageBox : public QMessageBox {
public:
    // The base box gets an empty text. m_text keeps the unwrapped original for shortening in
    // showEvent and for the details.
    TMessageBox(QWidget* parent, Icon icon, const QString& text, StandardButtons buttons, StandardButton byDefault)
        : QMessageBox(icon, ProgramName(), QString(), buttons, parent)
        , m_text(text)
    {
        setTextFormat(Qt::PlainText);
        setText(WrappableText(text));
        setDefaultButton(byDefault);
        // The text can be selected and copied (the copy key, the label's menu): the box copies
        // it itself, so that a copied name is the name, without the places to break. It never
        // reads the clipboard back: what another program put there would make it wait for
        // that program.
        m_label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // The label is found by Qt's internal object name. If it is not found, the label keeps its
        // own copy and menu, and those copy the zero-width spaces too.
        if (m_label)
            m_label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            CopySelection();
            // Returning true keeps the label from handling the key itself.
            return true;
        }
        if (watched == m_label && event->type() == QEvent::ContextMenu) {
            ShowLabelMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return QMessageBox::eventFilter(watched, event);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QScreen* screen = this->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        // Room is left for the details, which add their own height when shown.
        const int room = available.height() * 2 / 3;
        // Each pass keeps two thirds of the previous length and shows half of it from each end.
        // Example: 3000 characters give 1000 + " … " + 1000, then 666 + 666, and so on. The loop
        // stops once the box fits or at most 40 characters are kept.
        for (qsizetype kept = m_text.size(); height() > room && kept > 2 * kRunPiece;) {
            kept = kept * 2 / 3;
            setText(WrappableText(m_text.left(kept / 2)) + QStringLiteral(" \u2026 ") + WrappableText(m_text.right(kept / 2)));
            // Set only on the first shortening, and always to the whole original text.
            if (detailedText().isEmpty())
                setDetailedText(m_text);
        }
        // Right and bottom are clamped before left and top. A box larger than the screen therefore
        // keeps its top-left corner on the screen.
        QRect placed = geometry();
        placed.moveRight(std::min(placed.right(), available.right()));
        placed.moveBottom(std::min(placed.bottom(), available.bottom()));
        placed.moveLeft(std::max(placed.left(), available.left()));
        placed.moveTop(std::max(placed.top(), available.top()));
        if (placed.topLeft() != geometry().topLeft())
            move(placed.topLeft() - (geometry().topLeft() - pos()));
    }

private:
    void CopySelection()
    {
        if (m_label && m_label->hasSelectedText())
            QGuiApplication::clipboard()->setText(m_label->selectedText().remove(QChar(kZeroWidthSpace)));
    }

    // The menu of selectable text, as the label's own: Copy and Select All.
    void ShowLabelMenu(const QPoint& at)
    {
        // The captions use Qt's own translation context for text controls, so they read like the
        // label's built-in menu in the current language.
        auto withKey = [](const char* caption, QKeySequence::StandardKey key) {
            const QString text = QCoreApplication::translate("QWidgetTextControl", caption);
            if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
                return text;
            return text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        };
        QMenu menu;
        QAction* copy = menu.addAction(withKey("&Copy", QKeySequence::Copy));
        copy->setEnabled(m_label->hasSelectedText());
        menu.addSeparator();
        QAction* all = menu.addAction(withKey("Select All", QKeySequence::SelectAll));
        all->setEnabled(!m_label->text().isEmpty());
        // The menu runs its own event loop, and the label may be destroyed meanwhile; the QPointer
        // turns null in that case and nothing more is done.
        const QPointer<QLabel> label(m_label);
        // The item chosen, however it was triggered.
        QAction* chosen = nullptr;
        // chosen stays null when the menu is dismissed without a choice.
        connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
        menu.exec(at);
        if (!label)
            return;
        if (chosen == copy)
            CopySelection();
        else if (chosen == all)
            label->setSelection(0, int(label->text().size()));
    }

    QString m_text;
    QLabel* m_label = nullptr;
};

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton byDefault)
{
    TMessageBox box(parent, icon, text, buttons, byDefault);
    // The result is the StandardButton that was pressed, as an int.
    return box.exec();
}

// Filter index of `selected` among the ";;"-separated entries of `filter`, 0 when not found.
int FilterIndexOf(const QString& filter, const QString& selected)
{
    // Example: with "Icons (*.ico);;All files (*)", "All files (*)" gives 1; an unknown or empty
    // name gives 0.
    const QStringList entries = filter.split(QStringLiteral(";;"));
    const int i = int(entries.indexOf(selected));
    return i < 0 ? 0 : i;
}

QString FilterAt(const QString& filter, int index)
{
    const QStringList entries = filter.split(QStringLiteral(";;"));
    // An index out of range gives an empty name, so no filter is preselected.
    return index >= 0 && index < entries.size() ? entries.at(index) : QString();
}

// Example: directory "/pics" and fileName "a.ico" give "/pics/a.ico". An absolute fileName is used
// as it is, and an empty one gives the directory alone.
QString StartPath(const TFileRequest& request)
{
    if (request.fileName.isEmpty())
        return request.directory;
    if (request.directory.isEmpty() || QFileInfo(request.fileName).isAbsolute())
        return request.fileName;
    return request.directory + QLatin1Char('/') + request.fileName;
}

} // namespace

QString ProgramName()
{
    return QStringLiteral("Glimt");
}

QString WrappableText(const QString& text)
{
    QString out;
    // At most one space is added per 20 characters, so this reserve is enough.
    out.reserve(text.size() + text.size() / kRunPiece);
    for (qsizetype i = 0; i < text.size();) {
        if (IsBreakPlace(text.at(i))) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !IsBreakPlace(text.at(end)))
            ++end;
        const bool longRun = end - i > kLongRun;
        for (qsizetype k = i; k < end; ++k) {
            out += text.at(k);
            // Never between the two halves of a surrogate pair, nor at the end of the run.
            if (longRun && (k + 1 - i) % kRunPiece == 0 && k + 1 < end && !text.at(k).isHighSurrogate())
                out += QChar(kZeroWidthSpace);
        }
        i = end;
    }
    return out;
}

void QtUserDialogs::Warning(const QString& text)
{
    ShowBox(m_parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserDialogs::Error(const QString& text)
{
    ShowBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserDialogs::Information(const QString& text)
{
    ShowBox(m_parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUserDialogs::YesNo(const QString& text)
{
    // Any result other than Yes counts as false.
    return ShowBox(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

TAnswer QtUserDialogs::YesNoCancel(const QString& text)
{
    const auto answer = ShowBox(m_parent, QMessageBox::Question, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return TAnswer::Yes;
    if (answer == QMessageBox::No)
        return TAnswer::No;
    // Anything other than Yes or No, such as Esc, is Cancel.
    return TAnswer::Cancel;
}

bool QtUserDialogs::OpenFileNames(TFileRequest& request, bool multiple, QStringList& files)
{
    // The filter at request.filterIndex is preselected. On cancel, `files` is emptied and
    // `request` is left unchanged.
    QString selected = FilterAt(request.filter, request.filterIndex);
    if (request.picturePreview) {
        TPictureFileDialog dialog(m_parent, request.title, StartPath(request), request.filter);
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!selected.isEmpty())
            dialog.selectNameFilter(selected);
        files = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        // Read even on cancel, but it is only used after the check for empty files below.
        selected = dialog.selectedNameFilter();
    } else if (multiple) {
        files = QFileDialog::getOpenFileNames(m_parent, request.title, StartPath(request), request.filter, &selected);
    } else {
        const QString one = QFileDialog::getOpenFileName(m_parent, request.title, StartPath(request), request.filter, &selected);
        files = one.isEmpty() ? QStringList() : QStringList{one};
    }
    if (files.isEmpty())
        return false;
    for (QString& f : files)
        f = QFileInfo(f).absoluteFilePath();
    // The index comes from the filter shown last, not from the extension of the file that was
    // chosen.
    request.filterIndex = FilterIndexOf(request.filter, selected);
    return true;
}

bool QtUserDialogs::SaveFileName(TFileRequest& request, QString& file)
{
    QString selected = FilterAt(request.filter, request.filterIndex);
    // Overwriting is not confirmed here; callers ask through YesNo.
    const QString chosen = QFileDialog::getSaveFileName(m_parent, request.title, StartPath(request), request.filter,
        &selected, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    file = QFileInfo(chosen).absoluteFilePath();
    request.filterIndex = FilterIndexOf(request.filter, selected);
    return true;
}

bool QtUserDialogs::ChooseColor(TColor& color)
{
    // TColor keeps red in its low byte, green in the next and blue in bits 16–23. Example:
    // 0x0000FF is pure red. Bits above 23 are dropped, and the colour written back has them zero.
    const QColor start(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, m_parent);
    if (!chosen.isValid())
        return false;
    color = TColor(chosen.red()) | (TColor(chosen.green()) << 8) | (TColor(chosen.blue()) << 16);
    return true;
}

bool QtUserDialogs::FolderName(TFileRequest& request, QString& folder)
{
    // Only the title and the directory of the request are used.
    const QString chosen = QFileDialog::getExistingDirectory(m_parent, request.title, request.directory);
    if (chosen.isEmpty())
        return false;
    folder = QFileInfo(chosen).absoluteFilePath();
    return true;
}

IUserDialogs& UserDialogs()
{
    return *g_dialogs;
}

IUserDialogs* SetUserDialogs(IUserDialogs* dialogs)
{
    // The default is reported as null, so a ScopedUserDialogs that restores "previous" reinstalls
    // the default by passing null.
    IUserDialogs* previous = g_dialogs == &g_default ? nullptr : g_dialogs;
    g_dialogs = dialogs ? dialogs : &g_default;
    return previous;
}

} // namespace glimt

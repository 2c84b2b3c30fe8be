#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TfrmMain;

namespace glimt {

// Makes every window that the program makes only when a command asks for it (the dialogs, the
// explorer) as its command makes it, and one untitled document window: with the windows that
// `main` makes for itself, every window of the program exists then.
void MakeEveryWindow(TfrmMain& main);

// One text of the program as a language file holds it.
struct TLanguageText {
    QString section;
    QString key;
    QString text;
};

// The program's own texts in the form of a language file: every text of every window that
// the translator looks up (captions, hints, list items, menu titles; found by translating each
// window as it is when made, before any document or command has changed its texts), then every
// message with its English text. Sections come in the order in which the translator first
// meets them, "MSG" last; keys in the order in which it looks them up. Needs a QApplication;
// makes its windows without showing them, and leaves the settings and the chosen language as
// it found them. A key met twice with two different texts (a file can hold only one) is named
// in `conflicts`.
QList<TLanguageText> ProgramTexts(QStringList* conflicts = nullptr);

// The texts as the bytes of a language file (UTF-8, "\n" line ends). A text with blanks at
// either end, or one that begins and ends with a double quote, is written between double
// quotes, since a reader drops blanks around values and one pair of quotes. A text with a line
// break cannot be written and is named in `faults`.
QByteArray LanguageFileText(const QList<TLanguageText>& texts, QStringList* faults = nullptr);

} // namespace glimt

/*
 * Collects the program's texts by making every window hidden, with default settings and no
 * language, and recording each lookup the translator makes while translating them; the message
 * table is added after. TPristineState saves and restores the options and the language around that
 * work. TTextRecorder keeps one entry per section and key, ignoring case, and notes any key given
 * two texts. LanguageFileText then writes the list as sections of key=value lines.
 */
#include "shell/LanguageTemplate.h"

#include "editor/Translate.h"
#include "editor/formBrightness.h"
#include "editor/formColorBalance.h"
#include "editor/formDesk.h"
#include "editor/formFadeout.h"
#include "editor/formFrames.h"
#include "editor/formHue.h"
#include "editor/formOpacity.h"
#include "editor/formTools.h"
#include "editor/formshadow.h"
#include "engine/IniFile.h"
#include "engine/Settings.h"
#include "engine/language.h"
#include "shell/formMain.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace glimt {

namespace {

// The lookups of one translation, in order, each (section, key) once.
class TTextRecorder {
public:
    void Add(const QString& section, const QString& key, const QString& text)
    {
        // Section and key are case-folded and joined by a NUL, so section "ab" with key "c" stays
        // apart from section "a" with key "bc".
        const QString id = section.toCaseFolded() + QChar(0) + key.toCaseFolded();
        const auto seen = m_index.constFind(id);
        if (seen == m_index.constEnd()) {
            m_index.insert(id, m_texts.size());
            m_texts.append({section, key, text});
        } else if (m_texts[*seen].text != text) {
            m_conflicts.append(QStringLiteral("[%1] %2: \"%3\" and \"%4\"").arg(section, key, m_texts[*seen].text, text));
        }
    }

    // The texts grouped by section, the sections in the order first met.
    QList<TLanguageText> BySection() const
    {
        // Section names are matched without regard to case. Within a section, entries keep the
        // order in which they were looked up.
        QStringList order;
        for (const TLanguageText& t : m_texts)
            if (!order.contains(t.section, Qt::CaseInsensitive))
                order.append(t.section);
        QList<TLanguageText> grouped;
        for (const QString& section : order)
            for (const TLanguageText& t : m_texts)
                if (t.section.compare(section, Qt::CaseInsensitive) == 0)
                    grouped.append(t);
        return grouped;
    }

    const QStringList& Conflicts() const { return m_conflicts; }

private:
    QList<TLanguageText> m_texts;
    QHash<QString, qsizetype> m_index;
    QStringList m_conflicts;
};

// Sets the settings to their defaults and chooses no language while it lives.
class TPristineState {
public:
    // The member initializers copy the current options and language before the body resets them,
    // so the destructor can bring both back.
    TPristineState() : m_options(Options()), m_language(Lang().FileName())
    {
        Options() = TOptions();
        Lang().SetFileName(QString());
    }
    ~TPristineState()
    {
        // The observer captures a recorder that lives on ProgramTexts' stack and dies before this
        // object. It is cleared here too, so it is gone even if ProgramTexts leaves early.
        Lang().SetLookupObserver(nullptr);
        Lang().SetFileName(m_language);
        Options() = m_options;
    }
    TPristineState(const TPristineState&) = delete;
    TPristineState& operator=(const TPristineState&) = delete;

private:
    TOptions m_options;
    QString m_language;
};

} // namespace

void MakeEveryWindow(TfrmMain& main)
{
    // Each call is made for its side effect of making the window, as its command would.
    main.ExplorerWindow();
    main.CustomFilterDialog();
    main.NewImageDialog();
    main.PropertiesDialog();
    main.DimensionDialog();
    main.RotateDialog();
    main.ImageToIcoDialog();
    main.ExtractDialog();
    main.BatchDialog();
    main.Tools()->TextDialog();
    FramesDialog();
    // The effect commands make their dialogs as children of the main window, translated at once.
    for (QWidget* dialog : std::initializer_list<QWidget*>{new TfrmBrightness(&main), new TfrmColorBalance(&main),
                                                           new TfrmHue(&main), new TfrmOpacity(&main),
                                                           new TfrmShadow(&main), new TfrmFadeout(&main)})
        TranslateForm(dialog);
    main.CreateDocumentWindow(QStringLiteral("Untitled"));
}

QList<TLanguageText> ProgramTexts(QStringList* conflicts)
{
    TPristineState pristine;
    TTextRecorder recorder;
    {
        // The windows live only inside this block and are gone before the messages are added.
        auto main = std::make_unique<TfrmMain>();
        MakeEveryWindow(*main);

        // The observer is set after the windows are made. Lookups made while creating them,
        // including the effect dialogs' own translation, are not recorded here; those dialogs are
        // met again as children of the main window.
        Lang().SetLookupObserver([&recorder](const QString& section, const QString& key, const QString& text) {
            recorder.Add(section, key, text);
        });
        // As a change of language translates them: the main window with everything it owns,
        // the windows of their own, then the document windows under their shared section.
        TranslateForm(main.get());
        QList<QWidget*> own;
        // A window of its own has no parent and an object name beginning with "frm". Sorting by
        // name makes their order independent of the order they were made in.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && !w->parentWidget() && w->objectName().startsWith(QLatin1String("frm")))
                own.append(w);
        std::sort(own.begin(), own.end(), [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
        for (QWidget* w : own)
            TranslateForm(w);
        // Desk slots count from 1, and every document window is translated under the one
        // "frmCanvas" section.
        for (int slot = 1; slot <= main->DeskCount(); ++slot)
            TranslateForm(QStringLiteral("frmCanvas"), main->Desk(slot));
        Lang().SetLookupObserver(nullptr);

        for (int slot = 1; slot <= main->DeskCount(); ++slot)
            main->Desk(slot)->Saved = true;
        main.reset();
        // Objects scheduled with deleteLater while closing are deleted now, rather than waiting
        // for an event loop that may never run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::size_t count = 0;
    const MessageText* table = MessageTable(count);
    // Keys are read as Latin-1 and English texts as UTF-8. Added after the windows, the "MSG"
    // entries come last among the sections first met here.
    for (std::size_t i = 0; i < count; ++i)
        recorder.Add(QStringLiteral("MSG"), QString::fromLatin1(table[i].key), QString::fromUtf8(table[i].english));

    if (conflicts)
        *conflicts = recorder.Conflicts();
    return recorder.BySection();
}

QByteArray LanguageFileText(const QList<TLanguageText>& texts, QStringList* faults)
{
    QString out;
    QString section;
    // A header is written whenever the section differs from the previous text's, with a blank line
    // before every header but the first. The input must therefore be grouped by section, as
    // BySection returns it, or a section would be written twice.
    for (const TLanguageText& t : texts) {
        // A line ends a value in the file, so a text with a break is skipped, and it is reported
        // only when `faults` is given.
        if (t.text.contains(QLatin1Char('\n')) || t.text.contains(QLatin1Char('\r'))) {
            if (faults)
                faults->append(QStringLiteral("[%1] %2 holds a line break").arg(t.section, t.key));
            continue;
        }
        if (out.isEmpty() || t.section != section) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            section = t.section;
            out += QLatin1Char('[') + section + QLatin1String("]\n");
        }
        out += t.key + QLatin1Char('=');
        out += IniFile::StoredText(t.text);
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace glimt

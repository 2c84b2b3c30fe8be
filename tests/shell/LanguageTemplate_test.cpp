// The English language file that ships with the program: it is what the program's own texts
// make now, the build puts it into the program's "Languages" folder, a fresh configuration
// loads it, loading it changes no text of any window, and it holds every key the program asks
// for.
#include "shell/LanguageTemplate.h"

#include "editor/formDesk.h"
#include "editor/formProperties.h"
#include "engine/IniFile.h"
#include "engine/Settings.h"
#include "engine/language.h"
#include "shell/ShellPrompts.h"
#include "shell/formBatch.h"
#include "shell/formMain.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString SourceFile()
{
    return QStringLiteral(GLIMT_SOURCE_DIR "/resources/Languages/English.lng");
}

QString ProgramFolder()
{
    return QFileInfo(QStringLiteral(GLIMT_PROGRAM)).absolutePath();
}

// The lines of `a` that `b` lacks, and the other way round, for a readable failure.
QString LineDifference(const QByteArray& a, const QByteArray& b)
{
    const QStringList la = QString::fromUtf8(a).split(QLatin1Char('\n'));
    const QStringList lb = QString::fromUtf8(b).split(QLatin1Char('\n'));
    const QSet<QString> sa(la.begin(), la.end()), sb(lb.begin(), lb.end());
    QStringList out;
    for (const QString& l : la)
        if (!sb.contains(l) && out.size() < 30)
            out.append(QStringLiteral("  now:     ") + l);
    for (const QString& l : lb)
        if (!sa.contains(l) && out.size() < 60)
            out.append(QStringLiteral("  shipped: ") + l);
    if (out.isEmpty())
        out.append(QStringLiteral("  (the same lines in another order)"));
    return out.join(QLatin1Char('\n'));
}

TEST(LanguageTemplate, TheShippedEnglishFileIsWhatTheProgramWritesNow)
{
    glimt::test::EnsureApplication();
    QStringList faults;
    const QList<glimt::TLanguageText> texts = glimt::ProgramTexts(&faults);
    const QByteArray now = glimt::LanguageFileText(texts, &faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    const QByteArray shipped = glimt::test::ReadBytes(SourceFile());
    EXPECT_TRUE(now == shipped)
        << "resources/Languages/English.lng is not what the program's texts make now. Write it anew with\n"
        << "    cmake --build " GLIMT_BUILD_DIR " --target english_lng\n"
        << "and commit it. The lines that differ:\n"
        << LineDifference(now, shipped).toStdString();

    // The build puts it into the program's own "Languages" folder.
    EXPECT_TRUE(glimt::test::ReadBytes(ProgramFolder() + QStringLiteral("/Languages/English.lng")) == shipped)
        << "the build did not copy it next to the program";

    // Every message with its English text, and the windows' texts in their sections.
    const glimt::IniFile file = glimt::IniFile::FromText(shipped);
    std::size_t count = 0;
    const glimt::MessageText* table = glimt::MessageTable(count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(file.ReadString("MSG", table[i].key, "(missing)"), QString::fromUtf8(table[i].english)) << table[i].key;
    for (const auto& [section, key, text] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"frmMain", "actnOpen.Caption", "&Open..."},
             {"frmMain", "actnGrid.Hint", "Show/Hide Grid"},
             {"Menu", "1-0.Menu", "&File"},
             {"frmCanvas", "cmbZoom.Item9", "1000%"},
             {"frmOptions", "grpPalette.Caption", " Palette  "},
             {"frmTools", "btnPencil.Hint", "Pencil (P)"},
         }) {
        EXPECT_EQ(file.ReadString(section, key, "(missing)"), QString::fromUtf8(text)) << section << " " << key;
    }
}

// What a reader of language files drops (blanks around a value, one pair of quotes) is kept
// by quoting; a text with a line break cannot be written at all.
TEST(LanguageTemplate, EveryTextReadsBackAsItWasWritten)
{
    const QStringList texts = {
        QStringLiteral("Error: "),   QStringLiteral(" Palette  "), QStringLiteral("\"quoted\""),
        QStringLiteral("\""),        QStringLiteral("a = b"),      QStringLiteral("; not a comment"),
        QStringLiteral("[not a section]"), QStringLiteral(""),      QStringLiteral("Rotate 180°"),
        QStringLiteral("%s1 already exists! Overwrite?"),
    };
    QList<glimt::TLanguageText> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append({QStringLiteral("frmTest"), QStringLiteral("lbl%1.Caption").arg(i), texts[i]});
    rows.append({QStringLiteral("MSG"), QStringLiteral("msgTwoLines"), QStringLiteral("one\ntwo")});

    QStringList faults;
    const glimt::IniFile file = glimt::IniFile::FromText(glimt::LanguageFileText(rows, &faults));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(file.ReadString("frmTest", QStringLiteral("lbl%1.Caption").arg(i), "(missing)"), texts[i]);
    }
    EXPECT_FALSE(file.HasKey("MSG", "msgTwoLines"));
    EXPECT_EQ(faults, QStringList{QStringLiteral("[MSG] msgTwoLines holds a line break")});
}

// ---------------------------------------------------------------------------------------------
// The program with every window, in use

// Every text that a window shows or keeps for showing (titles, captions, hints, list items,
// menu titles, the texts of actions), by the path of its object.
using TTexts = std::map<QString, QString>;

// An object's name; an unnamed action (a recent file, a window of the Window menu, rebuilt as
// the list changes) by its text, another unnamed object by its class and place.
QString PathPart(const QObject* o)
{
    if (!o->objectName().isEmpty())
        return o->objectName();
    if (const auto* a = qobject_cast<const QAction*>(o))
        return QStringLiteral("QAction(%1)").arg(a->text());
    int index = 0;
    if (const QObject* parent = o->parent())
        for (const QObject* sibling : parent->children()) {
            if (sibling == o)
                break;
            if (sibling->objectName().isEmpty() && sibling->metaObject() == o->metaObject())
                ++index;
        }
    return QStringLiteral("%1#%2").arg(QString::fromLatin1(o->metaObject()->className())).arg(index);
}

void Put(TTexts& texts, const QString& path, const char* what, const QString& text)
{
    if (!text.isEmpty())
        texts[path + QLatin1Char(':') + QLatin1String(what)] = text;
}

void CollectShownTexts(const QObject* o, const QString& parentPath, TTexts& texts)
{
    // The items of the Languages menu come with the language files.
    if (o->property("category").toString() == QLatin1String("Languages"))
        return;
    const QString path = parentPath + QLatin1Char('/') + PathPart(o);
    if (const auto* a = qobject_cast<const QAction*>(o)) {
        Put(texts, path, "text", a->text());
        Put(texts, path, "toolTip", a->toolTip());
        Put(texts, path, "statusTip", a->statusTip());
    } else if (const auto* w = qobject_cast<const QWidget*>(o)) {
        Put(texts, path, "windowTitle", w->windowTitle());
        Put(texts, path, "toolTip", w->toolTip());
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            Put(texts, path, "text", b->text());
        if (const auto* l = qobject_cast<const QLabel*>(w))
            Put(texts, path, "text", l->text());
        if (const auto* g = qobject_cast<const QGroupBox*>(w))
            Put(texts, path, "title", g->title());
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            Put(texts, path, "text", e->text());
        if (const auto* m = qobject_cast<const QMenu*>(w))
            Put(texts, path, "title", m->title());
        if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            for (int k = 0; k < c->count(); ++k)
                Put(texts, path, qPrintable(QStringLiteral("item%1").arg(k)), c->itemText(k));
            Put(texts, path, "current", QString::number(c->currentIndex()));
        }
        if (const auto* t = qobject_cast<const QTabWidget*>(w))
            for (int k = 0; k < t->count(); ++k)
                Put(texts, path, qPrintable(QStringLiteral("tab%1").arg(k)), t->tabText(k) + QLatin1Char('|') + t->tabToolTip(k));
        if (const auto* list = qobject_cast<const QListWidget*>(w))
            for (int k = 0; k < list->count(); ++k)
                Put(texts, path, qPrintable(QStringLiteral("item%1").arg(k)), list->item(k)->text());
    }
    for (const QObject* child : o->children())
        CollectShownTexts(child, path, texts);
}

// The texts of the main window with everything below it, and of the program's windows that
// have no parent.
TTexts ShownTexts(TfrmMain& main)
{
    TTexts texts;
    CollectShownTexts(&main, QString(), texts);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget() && w != &main && w->objectName().startsWith(QLatin1String("frm")))
            CollectShownTexts(w, QString(), texts);
    return texts;
}

QStringList Changes(const TTexts& before, const TTexts& after)
{
    QStringList changes;
    std::set<QString> paths;
    for (const auto& [path, text] : before)
        paths.insert(path);
    for (const auto& [path, text] : after)
        paths.insert(path);
    for (const QString& path : paths) {
        const auto b = before.find(path);
        const auto a = after.find(path);
        const QString was = b == before.end() ? QStringLiteral("(none)") : b->second;
        const QString is = a == after.end() ? QStringLiteral("(none)") : a->second;
        if (was != is)
            changes.append(QStringLiteral("%1: \"%2\" became \"%3\"").arg(path, was, is));
    }
    return changes;
}

class EnglishLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        glimt::test::EnsureApplication();
        FreshConfiguration();
        Lang().SetFileName(QString());
    }

    // The settings of a first run, in a window that is not maximized.
    static void FreshConfiguration()
    {
        Options() = TOptions();
        Options().MainMaximized = false;
        Options().MainWidth = 1000;
        Options().MainHeight = 700;
    }

    void TearDown() override
    {
        Lang().SetLookupObserver(nullptr);
        if (m_main)
            glimt::test::CloseMainWindow(m_main);
        Lang().SetFileName(QString());
    }

    // A main window whose program folder is `folder`, shown and through its first activation.
    void Start(const QString& folder)
    {
        m_main = std::make_unique<TfrmMain>();
        m_main->SetProgramFolder(folder);
        ASSERT_TRUE(glimt::test::ShowFirstTime(*m_main));
    }

    // Every window made, and texts that the program writes at run time written: a document
    // from a file and an untitled one of several images, the last effect, the properties of a
    // document, files in the batch list.
    void UseEveryWindow()
    {
        glimt::MakeEveryWindow(*m_main);
        TmyImagePal image(32, 24, 32);
        ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
        TfrmDesk* desk = m_main->ActiveDesk();
        desk->Icon->AddImage(16, 16, 8);
        desk->Icon->AddImage(48, 48, 4);
        desk->FillImageCombo(true);
        m_main->Action(QStringLiteral("actnInvert"))->trigger();
        ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
        m_main->ActiveDesk()->SetFilePath(m_files.Path(QStringLiteral("from a file.ico")));
        m_main->BuildWindowMenu();
        TfrmProperties* properties = m_main->PropertiesDialog();
        properties->ShowFor(desk);
        properties->FormActivate();
        m_main->BatchDialog()->AddFiles({m_files.Write(QStringLiteral("a.ico"), "x"), m_files.Write(QStringLiteral("b.ico"), "y")});
        ASSERT_TRUE(glimt::test::ServeQueued());
    }

    glimt::test::FakeDialogs m_dialogs;
    glimt::ScopedUserDialogs m_installDialogs{&m_dialogs};
    glimt::ShellPrompts m_prompts;
    glimt::ScopedPrompts m_installPrompts{&m_prompts};
    glimt::test::TempFiles m_files;
    std::unique_ptr<TfrmMain> m_main;
};

TEST_F(EnglishLanguage, AFreshConfigurationStartsWithItAndTheLanguagesMenuListsIt)
{
    ASSERT_EQ(Options().Language, QStringLiteral("English"));
    ASSERT_NO_FATAL_FAILURE(Start(ProgramFolder()));
    const QList<QAction*> items = m_main->LanguageActions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("English"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(m_main->Menu(QStringLiteral("Languages"))->actions(), items);
    EXPECT_EQ(Lang().FileName(), ProgramFolder() + QStringLiteral("/Languages/English.lng"));
}

TEST_F(EnglishLanguage, LoadingItChangesNoTextOfAnyWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start(m_files.Path(QString())));
    ASSERT_TRUE(m_main->LanguageActions().isEmpty());
    ASSERT_NO_FATAL_FAILURE(UseEveryWindow());
    const TTexts before = ShownTexts(*m_main);
    ASSERT_GT(before.size(), 500u);

    m_main->SetProgramFolder(ProgramFolder());
    m_main->BuildLanguageMenu();
    ASSERT_EQ(m_main->LanguageActions().size(), 1);
    ASSERT_FALSE(Lang().FileName().isEmpty());
    const QStringList changes = Changes(before, ShownTexts(*m_main));
    EXPECT_TRUE(changes.isEmpty()) << changes.join(QLatin1Char('\n')).toStdString();
}

// Windows made while English is loaded read their texts from it when they are made.
TEST_F(EnglishLanguage, WindowsMadeWithItLoadedShowTheirOwnTexts)
{
    TTexts without;
    {
        ASSERT_NO_FATAL_FAILURE(Start(m_files.Path(QString())));
        ASSERT_NO_FATAL_FAILURE(UseEveryWindow());
        without = ShownTexts(*m_main);
        glimt::test::CloseMainWindow(m_main);
    }
    FreshConfiguration();
    ASSERT_NO_FATAL_FAILURE(Start(ProgramFolder()));
    ASSERT_FALSE(Lang().FileName().isEmpty());
    ASSERT_NO_FATAL_FAILURE(UseEveryWindow());
    const QStringList changes = Changes(without, ShownTexts(*m_main));
    EXPECT_TRUE(changes.isEmpty()) << changes.join(QLatin1Char('\n')).toStdString();
}

// Every key the translator looks up while the program starts with English, makes and uses
// every window and switches to English again is in the file.
TEST_F(EnglishLanguage, HoldsEveryKeyTheProgramAsksFor)
{
    std::set<std::pair<QString, QString>> asked;
    Lang().SetLookupObserver([&asked](const QString& section, const QString& key, const QString&) {
        asked.insert({section, key});
    });
    ASSERT_NO_FATAL_FAILURE(Start(ProgramFolder()));
    ASSERT_NO_FATAL_FAILURE(UseEveryWindow());
    ASSERT_EQ(m_main->LanguageActions().size(), 1);
    m_main->LanguageActions()[0]->trigger();
    Lang().SetLookupObserver(nullptr);

    const glimt::IniFile file(SourceFile());
    QStringList missing;
    for (const auto& [section, key] : asked)
        if (!file.HasKey(section, key))
            missing.append(QStringLiteral("[%1] %2").arg(section, key));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(asked.size(), 700u);
}

} // namespace

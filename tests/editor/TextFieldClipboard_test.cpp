#include "editor/TextFieldClipboard.h"

#include "tests/support/ScriptedClipboard.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using glimt::test::ScriptedClipboard;

const QStringList kOffersText = {QStringLiteral("TARGETS"), QStringLiteral("STRING"), QStringLiteral("UTF8_STRING")};

// A window with a line edit, a spin box and an editable combo box, the filter installed on the
// application with a clipboard (and a selection) that answer when the test says.
class TextFields : public ::testing::Test {
protected:
    TextFields()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_edit = new QLineEdit(QStringLiteral("ab"), &m_window);
        m_spin = new QSpinBox(&m_window);
        m_spin->setRange(0, 999);
        m_spin->setValue(1);
        m_combo = new QComboBox(&m_window);
        m_combo->setEditable(true);
        m_combo->setEditText(QStringLiteral("x"));
        m_other = new QLineEdit(&m_window);
        for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_spin),
                           static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_other)})
            layout->addWidget(w);
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        qApp->installEventFilter(&m_filter);
    }

    // Gives `control` the focus with its cursor at the end of its text.
    QWidget* Focus(QWidget* control)
    {
        control->setFocus();
        EditOf(control)->end(false);
        return control;
    }
    static QLineEdit* EditOf(QWidget* control)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->lineEdit();
        return control->findChild<QLineEdit*>();
    }

    // Opens the pop-up menu of `control` and runs `use` on it while it is shown; the menu
    // closes when `use` triggered none of its items.
    void WithMenu(QWidget* control, const std::function<void(QMenu&)>& use)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            shown = true;
            use(*menu);
            if (QApplication::activePopupWidget() == menu)
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(control, &event);
        EXPECT_TRUE(shown);
    }
    static QAction* Item(QMenu& menu, const QString& caption)
    {
        for (QAction* a : menu.actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == caption)
                return a;
        return nullptr;
    }

    // The ways a paste into a line edit is asked for.
    enum class PasteBy { Key, Menu, MiddleButton };
    static const char* Name(PasteBy how)
    {
        switch (how) {
        case PasteBy::Key:
            return "Ctrl+V";
        case PasteBy::Menu:
            return "the pop-up menu's Paste";
        case PasteBy::MiddleButton:
            return "the middle button";
        }
        return "";
    }
    // Makes the window active again: the offscreen platform leaves it inactive after a pop-up
    // menu, which a window system does not do.
    void Activate()
    {
        if (m_window.isActiveWindow())
            return;
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // Pastes into `edit` as `how` says; the clipboard the paste reads. The menu's Paste is
    // enabled only once the clipboard is heard to hold text.
    ScriptedClipboard& StartPaste(PasteBy how, QLineEdit* edit)
    {
        Activate();
        switch (how) {
        case PasteBy::Key:
            QTest::keySequence(Focus(edit), QKeySequence(Qt::CTRL | Qt::Key_V));
            break;
        case PasteBy::Menu:
            Focus(edit);
            WithMenu(edit, [&](QMenu& menu) {
                QAction* paste = Item(menu, QStringLiteral("Paste"));
                ASSERT_TRUE(paste && paste->isEnabled());
                paste->trigger();
            });
            // The focus comes back to the box, which calls nothing off.
            Activate();
            EXPECT_TRUE(edit->hasFocus());
            break;
        case PasteBy::MiddleButton:
            QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
            return m_selection;
        }
        return m_clipboard;
    }

    QWidget m_window;
    QLineEdit* m_edit = nullptr;
    QSpinBox* m_spin = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_other = nullptr;
    ScriptedClipboard m_clipboard;
    ScriptedClipboard m_selection;
    glimt::TTextFieldClipboard m_filter{&m_clipboard, &m_selection};
};

// Ctrl+V and Shift+Insert ask the clipboard and return at once; the text goes in when it
// comes, in each kind of text box.
TEST_F(TextFields, PasteKeysWaitForNobodyAndTheTextGoesInWhenItComes)
{
    const struct {
        const char* name;
        QWidget* control;
        QKeySequence key;
        QString after;
    } rows[] = {
        {"a line edit, Ctrl+V", m_edit, QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("ab42é")},
        {"a spin box, Shift+Insert", m_spin, QKeySequence(Qt::SHIFT | Qt::Key_Insert), QStringLiteral("142")},
        {"an editable combo box, Ctrl+V", m_combo, QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("x42é")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* control = Focus(row.control);
        const QString before = EditOf(control)->text();
        m_clipboard.Reads.clear();
        QTest::keySequence(control, row.key);
        // Nothing has been read yet: the owner has not even said what it offers.
        EXPECT_TRUE(m_clipboard.Reads.isEmpty());
        EXPECT_EQ(EditOf(control)->text(), before);
        m_clipboard.AnswerFormats(kOffersText);
        EXPECT_EQ(m_clipboard.Reads, QStringList{QStringLiteral("UTF8_STRING")});
        EXPECT_EQ(EditOf(control)->text(), before);
        const QString text = row.control == m_spin ? QStringLiteral("42") : QStringLiteral("42é");
        m_clipboard.AnswerData(text.toUtf8());
        EXPECT_EQ(EditOf(control)->text(), row.after);
    }
    EXPECT_EQ(m_spin->value(), 142);
}

// A text that comes after the user went on goes nowhere, whatever they did meanwhile and however
// the paste was asked for: the owner may answer many seconds later. The paste gives up its
// question then, whether the owner had said what it offers or not.
TEST_F(TextFields, ALateTextGoesOnlyWhereItWasAskedFor)
{
    m_clipboard.AnswerFormats(kOffersText);
    const auto clickAt = [](QWidget* w, int x) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
    };
    const struct {
        const char* name;
        std::function<void()> goOn;
    } ways[] = {
        {"typed in the box", [&] { QTest::keyClicks(m_edit, QStringLiteral("AB")); }},
        {"moved the cursor with the mouse",
         [&] { clickAt(m_edit, m_edit->cursorPosition() == 0 ? m_edit->width() - 4 : 2); }},
        {"selected with the mouse",
         [&] { QTest::mouseDClick(m_edit, Qt::LeftButton, {}, QPoint(6, m_edit->height() / 2)); }},
        {"went to another box", [&] { clickAt(m_other, 2); }},
        {"went to another box and typed there",
         [&] {
             clickAt(m_other, 2);
             QTest::keyClicks(m_other, QStringLiteral("AB"));
         }},
        {"a key went elsewhere", [&] { QTest::keyClick(m_spin, Qt::Key_Up); }},
    };
    for (const PasteBy how : {PasteBy::Key, PasteBy::Menu, PasteBy::MiddleButton}) {
        for (const auto& way : ways) {
            for (const bool formatsFirst : {false, true}) {
                SCOPED_TRACE(std::string(Name(how)) + ", then " + way.name
                             + (formatsFirst ? ", after the formats came" : ""));
                m_edit->setText(QStringLiteral("ab"));
                m_other->clear();
                ScriptedClipboard& from = StartPaste(how, m_edit);
                ASSERT_EQ(m_filter.PastesOnTheirWay(), 1);
                if (formatsFirst)
                    from.AnswerFormats(kOffersText);
                ASSERT_EQ(from.OpenQuestions(), 1);
                way.goOn();
                EXPECT_EQ(m_filter.PastesOnTheirWay(), 0);
                EXPECT_EQ(from.OpenQuestions(), 0);
                const QString edit = m_edit->text();
                const QString other = m_other->text();
                from.AnswerFormats(kOffersText);
                from.AnswerData(QByteArray("late"));
                EXPECT_EQ(m_edit->text(), edit);
                EXPECT_EQ(m_other->text(), other);
            }
        }
    }
}

// A text box that cannot be edited asks nothing; a clipboard without text pastes nothing.
TEST_F(TextFields, OnlyTextGoesOnlyIntoBoxesThatTakeIt)
{
    m_edit->setReadOnly(true);
    const int questions = m_clipboard.FormatQuestions;
    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    QTest::mouseClick(m_edit, Qt::MiddleButton, {}, QPoint(2, m_edit->height() / 2));
    EXPECT_EQ(m_clipboard.FormatQuestions, questions);
    EXPECT_EQ(m_selection.FormatQuestions, 0);
    m_edit->setReadOnly(false);

    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_clipboard.AnswerFormats({QStringLiteral("image/png")});
    EXPECT_TRUE(m_clipboard.Reads.isEmpty());
    EXPECT_EQ(m_edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(m_filter.PastesOnTheirWay(), 0);
}

// Whichever goes first, the box or the helper, an answer that comes after it reaches nothing,
// also from a clipboard that answers the questions given up.
TEST_F(TextFields, AnAnswerAfterTheBoxOrTheHelperIsGoneReachesNothing)
{
    qApp->removeEventFilter(&m_filter);
    for (const bool answersGivenUp : {false, true}) {
        for (const bool helperGoes : {false, true}) {
            for (const PasteBy how : {PasteBy::Key, PasteBy::MiddleButton}) {
                for (const bool formatsFirst : {false, true}) {
                    SCOPED_TRACE(std::string(helperGoes ? "the helper goes" : "the box goes") + ", " + Name(how)
                                 + (formatsFirst ? ", after the formats came" : "")
                                 + (answersGivenUp ? ", answered anyway" : ""));
                    ScriptedClipboard clipboard, selection;
                    clipboard.AnswersGivenUp = selection.AnswersGivenUp = answersGivenUp;
                    auto helper = std::make_unique<glimt::TTextFieldClipboard>(&clipboard, &selection);
                    qApp->installEventFilter(helper.get());
                    clipboard.AnswerFormats(kOffersText);
                    auto* box = new QLineEdit(&m_window);
                    m_window.layout()->addWidget(box);
                    m_window.layout()->activate();
                    box->show();
                    StartPaste(how, box);
                    ScriptedClipboard& from = how == PasteBy::MiddleButton ? selection : clipboard;
                    ASSERT_EQ(helper->PastesOnTheirWay(), 1);
                    if (formatsFirst)
                        from.AnswerFormats(kOffersText);
                    if (helperGoes)
                        helper.reset();
                    else
                        delete box;
                    EXPECT_EQ(from.OpenQuestions(), 0);
                    from.AnswerFormats(kOffersText);
                    from.AnswerData(QByteArray("late"));
                    glimt::test::ServeQueued();
                    if (helperGoes) {
                        EXPECT_EQ(box->text(), QString());
                        delete box;
                    } else {
                        EXPECT_EQ(helper->PastesOnTheirWay(), 0);
                    }
                }
            }
        }
    }
}

// Nothing keeps waiting for the clipboard's owner on behalf of a question nobody waits for: a
// change of the clipboard gives up the question about the one before, pastes called off give
// up theirs, and the helper gives up its own when it goes.
TEST_F(TextFields, NoQuestionStaysOpenThatNobodyWaitsFor)
{
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1) << "the formats, asked when the helper was made";
    for (int i = 0; i < 3; ++i)
        emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_EQ(m_clipboard.FormatQuestions, 4);
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1);

    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    QTest::keySequence(m_edit, QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(m_clipboard.OpenQuestions(), 3);
    QTest::keyClick(m_edit, Qt::Key_Z);
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1);

    qApp->removeEventFilter(&m_filter);
    {
        glimt::TTextFieldClipboard impatient(&m_clipboard, &m_selection, nullptr, 50);
        qApp->installEventFilter(&impatient);
        EXPECT_EQ(m_clipboard.OpenQuestions(), 2);
        QTest::mouseClick(m_edit, Qt::MiddleButton, {}, QPoint(2, m_edit->height() / 2));
        EXPECT_EQ(m_selection.OpenQuestions(), 1);
        ASSERT_TRUE(glimt::test::WaitFor([&] { return impatient.PastesOnTheirWay() == 0; }));
        EXPECT_EQ(m_selection.OpenQuestions(), 0);
        QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
        EXPECT_EQ(m_clipboard.OpenQuestions(), 3);
        qApp->removeEventFilter(&impatient);
    }
    EXPECT_EQ(m_clipboard.OpenQuestions(), 1) << "the other helper's";
}

// A paste waits for its text only so long: then it is given up, and a text that comes later
// goes nowhere. Within that time, a change of the clipboard (which asks its formats anew) and
// a second paste leave it alone.
TEST_F(TextFields, APasteOutlivesOtherQuestionsButNotItsWait)
{
    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    emit QGuiApplication::clipboard()->dataChanged();
    QTest::keySequence(m_edit, QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(m_filter.PastesOnTheirWay(), 2);
    m_clipboard.AnswerFormats(kOffersText);
    m_clipboard.AnswerData(QByteArray("cd"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("abcdcd"));
    EXPECT_TRUE(m_filter.ClipboardHasText());

    qApp->removeEventFilter(&m_filter);
    glimt::TTextFieldClipboard impatient(&m_clipboard, &m_selection, nullptr, 50);
    qApp->installEventFilter(&impatient);
    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(impatient.PastesOnTheirWay(), 1);
    EXPECT_TRUE(glimt::test::WaitFor([&] { return impatient.PastesOnTheirWay() == 0; }));
    m_clipboard.AnswerFormats(kOffersText);
    m_clipboard.AnswerData(QByteArray("late"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("abcdcd"));
    qApp->removeEventFilter(&impatient);
}

// The pop-up menu opens without asking the clipboard; Paste is enabled as the clipboard's
// formats were last heard and, chosen, reads the text.
TEST_F(TextFields, ThePopUpMenuOpensAtOnceWithPasteAsLastHeard)
{
    EXPECT_EQ(m_clipboard.FormatQuestions, 1) << "asked once, when the filter was made";
    EXPECT_FALSE(m_filter.ClipboardHasText());
    Focus(m_edit);
    WithMenu(m_edit, [&](QMenu& menu) {
        ASSERT_NE(Item(menu, QStringLiteral("Paste")), nullptr);
        EXPECT_FALSE(Item(menu, QStringLiteral("Paste"))->isEnabled());
        EXPECT_TRUE(Item(menu, QStringLiteral("Select All"))->isEnabled());
        EXPECT_FALSE(Item(menu, QStringLiteral("Copy"))->isEnabled());
    });
    EXPECT_EQ(m_clipboard.FormatQuestions, 1);
    EXPECT_TRUE(m_clipboard.Reads.isEmpty());

    m_clipboard.AnswerFormats(kOffersText);
    EXPECT_TRUE(m_filter.ClipboardHasText());
    WithMenu(m_edit, [&](QMenu& menu) {
        QAction* paste = Item(menu, QStringLiteral("Paste"));
        ASSERT_TRUE(paste && paste->isEnabled());
        paste->trigger();
    });
    m_clipboard.AnswerFormats(kOffersText);
    m_clipboard.AnswerData(QByteArray("cd"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("abcd"));

    // A change of the clipboard is heard; until its answer, there is no text to paste.
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_FALSE(m_filter.ClipboardHasText());
    m_clipboard.AnswerFormats({QStringLiteral("image/png")});
    EXPECT_FALSE(m_filter.ClipboardHasText());

    m_edit->setReadOnly(true);
    WithMenu(m_edit, [&](QMenu& menu) {
        EXPECT_EQ(Item(menu, QStringLiteral("Paste")), nullptr);
        EXPECT_EQ(Item(menu, QStringLiteral("Cut")), nullptr);
        EXPECT_NE(Item(menu, QStringLiteral("Copy")), nullptr);
    });
}

// A spin box's menu has its steps too, and they step.
TEST_F(TextFields, ASpinBoxMenuStepsItsValue)
{
    m_spin->setValue(999);
    Focus(m_spin);
    WithMenu(m_spin, [&](QMenu& menu) {
        ASSERT_NE(Item(menu, QStringLiteral("Step up")), nullptr);
        EXPECT_FALSE(Item(menu, QStringLiteral("Step up"))->isEnabled());
        QAction* down = Item(menu, QStringLiteral("Step down"));
        ASSERT_TRUE(down && down->isEnabled());
        down->trigger();
    });
    EXPECT_EQ(m_spin->value(), 998);
    EXPECT_EQ(m_clipboard.FormatQuestions, 1);
}

// The middle button pastes the selection where it was pressed, once the selection answers.
TEST_F(TextFields, TheMiddleButtonPastesTheSelectionWhenItComes)
{
    m_edit->setText(QStringLiteral("abcdef"));
    QTest::mouseClick(m_edit, Qt::MiddleButton, {}, QPoint(2, m_edit->height() / 2));
    EXPECT_EQ(m_edit->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(m_clipboard.FormatQuestions, 1) << "the clipboard is not the selection";
    m_selection.AnswerFormats({QStringLiteral("UTF8_STRING")});
    m_selection.AnswerData(QByteArray("X"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("Xabcdef"));
}

} // namespace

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

// A text that comes after the user went on goes nowhere, whatever they did meanwhile: the
// owner may answer many seconds later. A text box that cannot be edited asks nothing; a
// clipboard without text pastes nothing.
TEST_F(TextFields, ALateTextGoesOnlyWhereItWasAskedFor)
{
    const struct {
        const char* name;
        bool formatsFirst; // the owner said what it offers before the user went on
        std::function<void()> goOn;
        QString after;
    } rows[] = {
        {"typed", false, [&] { QTest::keyClicks(m_edit, QStringLiteral("AB")); }, QStringLiteral("abAB")},
        {"typed after the formats came", true, [&] { QTest::keyClicks(m_edit, QStringLiteral("AB")); },
         QStringLiteral("abAB")},
        {"moved the cursor", false, [&] { QTest::keyClick(m_edit, Qt::Key_Home); }, QStringLiteral("ab")},
        {"selected", false, [&] { QTest::keySequence(m_edit, QKeySequence::SelectAll); }, QStringLiteral("ab")},
        {"went to another box", true, [&] { Focus(m_other); }, QStringLiteral("ab")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_edit->setText(QStringLiteral("ab"));
        QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
        EXPECT_EQ(m_filter.PastesOnTheirWay(), 1);
        if (row.formatsFirst)
            m_clipboard.AnswerFormats(kOffersText);
        row.goOn();
        EXPECT_EQ(m_filter.PastesOnTheirWay(), 0);
        m_clipboard.AnswerFormats(kOffersText);
        m_clipboard.AnswerData(QByteArray("late"));
        EXPECT_EQ(m_edit->text(), row.after);
        EXPECT_EQ(m_other->text(), QString());
    }

    auto* doomed = new QLineEdit(&m_window);
    QTest::keySequence(Focus(doomed), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_clipboard.AnswerFormats(kOffersText);
    delete doomed;
    EXPECT_EQ(m_filter.PastesOnTheirWay(), 0);
    m_clipboard.AnswerData(QByteArray("late"));

    m_edit->setReadOnly(true);
    const int questions = m_clipboard.FormatQuestions;
    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(m_clipboard.FormatQuestions, questions);
    m_edit->setReadOnly(false);

    m_clipboard.Reads.clear();
    QTest::keySequence(Focus(m_edit), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_clipboard.AnswerFormats({QStringLiteral("image/png")});
    EXPECT_TRUE(m_clipboard.Reads.isEmpty());
    EXPECT_EQ(m_edit->text(), QStringLiteral("ab"));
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

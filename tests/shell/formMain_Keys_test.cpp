// The commands' shortcuts from the keyboard: each reaches its own command whatever is open,
// and the document windows' own keys give way to them.
#include "tests/shell/CommandFixture.h"
#include "tests/support/WaitFor.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

namespace {

using glimt::test::CommandTest;
using glimt::test::Numbered;

// Qt's warnings while it lives, for the "Ambiguous shortcut overload" that a key claimed twice
// gives instead of running either command.
class WarningLog {
public:
    WarningLog() { s_previous = qInstallMessageHandler(&Record); }
    ~WarningLog()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    static QStringList Lines() { return s_lines; }

private:
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg)
            s_lines.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

class KeysTest : public CommandTest {
protected:
    // The window's commands that have shortcuts, made inert: triggering one only records its
    // name, so that every key can be pressed in every state without opening dialogs, closing
    // documents or leaving the program.
    QList<QAction*> InertCommands()
    {
        QList<QAction*> commands;
        for (QAction* a : m_main->actions()) {
            if (a->shortcuts().isEmpty())
                continue;
            QObject::disconnect(a, &QAction::triggered, m_main.get(), nullptr);
            QObject::connect(a, &QAction::triggered, m_main.get(), [this, a] { m_reached.append(a->objectName()); });
            commands.append(a);
        }
        return commands;
    }

    // The key `key` pressed and released where the keyboard is now, as a user types it.
    void Press(const QKeySequence& key)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus ? focus : m_main.get();
        ASSERT_EQ(target->window(), m_main.get()) << "the keyboard is in another window";
        const QKeyCombination c = key[0];
        QTest::keyClick(target, c.key(), c.keyboardModifiers());
    }

    QStringList m_reached;
};

TEST_F(KeysTest, EveryShortcutReachesItsOwnCommandWhateverIsOpen)
{
    WarningLog warnings;
    const QList<QAction*> commands = InertCommands();
    // Among them the two keys a document window's own Close holds as well.
    ASSERT_TRUE(Action("actAdvancedShadow")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    ASSERT_TRUE(Action("actClose")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)));

    const struct {
        const char* name;
        std::function<void()> open;
    } states[] = {
        {"no document", [] {}},
        {"a document", [&] { Document({Numbered(3, 2)}); }},
        {"a second document, maximized",
         [&] {
             TfrmDesk* desk = Document({Numbered(3, 2), Numbered(2, 3, 8)});
             qobject_cast<QMdiSubWindow*>(desk->parentWidget())->showMaximized();
             EXPECT_TRUE(glimt::test::ServeQueued());
             desk->ActivateDocument();
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.open();
        ASSERT_TRUE(glimt::test::ServeQueued());
        for (QAction* command : commands) {
            for (const QKeySequence& key : command->shortcuts()) {
                SCOPED_TRACE(command->objectName().toStdString() + " " + key.toString().toStdString());
                // Enabled as the document's state may have it; the key's road is what counts.
                command->setEnabled(true);
                m_reached.clear();
                Press(key);
                EXPECT_EQ(m_reached.join(QStringLiteral(", ")), command->objectName());
                ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            }
        }
    }
    EXPECT_EQ(m_main->DeskCount(), 2) << "no key closed a document";
    EXPECT_TRUE(warnings.Lines().filter(QStringLiteral("Ambiguous")).isEmpty())
        << warnings.Lines().join('\n').toStdString();
}

TEST_F(KeysTest, TheWorkAreasOwnKeysThatNoCommandHoldsStay)
{
    // Ctrl+Tab goes to the next document window.
    Document({Numbered(3, 2)});
    Document({Numbered(3, 2)});
    ASSERT_TRUE(glimt::test::ServeQueued());
    ASSERT_EQ(m_main->ActiveSlot(), 2);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(glimt::test::WaitFor([&] { return m_main->ActiveSlot() == 1; }));
}

} // namespace

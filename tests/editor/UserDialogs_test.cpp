#include "editor/UserDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QChar kZeroWidthSpace(0x200B);

QString Without(QString text, QChar c)
{
    return text.remove(c);
}

// What a box showed: its title, its text, its details, the text's format, and whether it lay
// inside the screen's free area.
struct ShownBox {
    QString title;
    QString text;
    QString details;
    Qt::TextFormat format = Qt::AutoText;
    QRect geometry;
    QRect available;
    // The text, wrapped as the label wraps it, fits the label's width: nothing is cut off.
    bool textFits = false;
    // What the clipboard held after the box's text, as the label shows it, was selected and
    // copied with the copy key, and with the label's menu.
    QString copied;
    QString copiedFromMenu;
    // What the clipboard held after a text was put there from elsewhere while the box was up.
    QString foreign;
};

// Runs `show` (which shows one modal box) and reads the box once it is up, then closes it.
ShownBox Shown(const std::function<void()>& show)
{
    ShownBox seen;
    QTimer poll;
    poll.setInterval(10);
    QDeadlineTimer deadline(20000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Read once the box is on the screen (a window manager places it after it is shown).
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) {
            if (deadline.hasExpired())
                poll.stop();
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.format = box->textFormat();
        seen.geometry = box->frameGeometry();
        seen.available = box->screen()->availableGeometry();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                                   Qt::TextWordWrap, label->text());
            seen.textFits = needed.width() <= label->width() && needed.height() <= label->height();
            label->setSelection(0, int(label->text().size()));
            QTest::keySequence(label, QKeySequence::Copy);
            seen.copied = QGuiApplication::clipboard()->text();
            QGuiApplication::clipboard()->clear();
            QTimer::singleShot(0, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* a : menu->actions()) {
                    if (a->text().startsWith(QStringLiteral("&Copy")))
                        a->trigger();
                }
                menu->close();
            });
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(label, &menuEvent);
            seen.copiedFromMenu = QGuiApplication::clipboard()->text();
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("another\u200Bprogram's"));
        seen.foreign = QGuiApplication::clipboard()->text();
        box->done(QMessageBox::Ok);
    });
    poll.start();
    show();
    poll.stop();
    return seen;
}

TEST(WrappableText, LongRunsGetPlacesToBreakAndLoseNoCharacter)
{
    const QString longName = QString(95, QLatin1Char('n'));
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Row {
        const char* name;
        QString text;
        int breaks;
    } rows[] = {
        {"short words", QStringLiteral("The file is already open!"), 0},
        {"path of short folders", QStringLiteral("/home/user/pictures/icons/a-set/x.ico"), 0},
        {"thirty characters", QString(30, QLatin1Char('x')), 0},
        {"long name", QStringLiteral("/tmp/") + longName + QStringLiteral(".ico does not exist"), 4},
        {"surrogate pairs", QString(40, QLatin1Char('a')).replace(QLatin1Char('a'), pair), 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString wrappable = glimt::WrappableText(r.text);
        EXPECT_EQ(wrappable.count(kZeroWidthSpace), r.breaks);
        EXPECT_EQ(Without(wrappable, kZeroWidthSpace), r.text);
        for (qsizetype i = 1; i < wrappable.size(); ++i)
            EXPECT_FALSE(wrappable.at(i) == kZeroWidthSpace && wrappable.at(i - 1).isHighSurrogate()) << i;
    }
}

// Every box is titled with the program's name, shows a file name as plain text, and stays on
// the screen however long the name: a long one wraps, one too tall for the screen shows its
// beginning and end with the whole text under the details.
TEST(QtUserDialogs, BoxesCarryTheProgramsNameAndStayOnTheScreen)
{
    glimt::QtUserDialogs dialogs;
    const QString markup = QStringLiteral("/tmp/<b>bold</b>.ico");
    ShownBox box = Shown([&] { dialogs.Warning(QStringLiteral("The file %1 does not exist!").arg(markup)); });
    EXPECT_EQ(box.title, QStringLiteral("Glimt"));
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.text, QStringLiteral("The file %1 does not exist!").arg(markup));

    QString deep = QStringLiteral("/tmp");
    while (deep.size() < 900)
        deep += QLatin1Char('/') + QString(60, QLatin1Char('d'));
    const QString oneLongName = QStringLiteral("/tmp/") + QString(255, QLatin1Char('n')) + QStringLiteral(".ico");
    QString overTheLimit = QStringLiteral("/tmp");
    while (overTheLimit.size() < 5000)
        overTheLimit += QStringLiteral("/a-folder-of-a-long-name");
    struct Row {
        const char* name;
        QString path;
        bool whole;
    } rows[] = {
        {"a name of 255 characters", oneLongName, true},
        {"long folder names", deep, true},
        {"a path over the system's limit", overTheLimit, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString text = QStringLiteral("The file %1 cannot be opened.").arg(r.path);
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kind);
            box = Shown([&] {
                if (kind == 0)
                    dialogs.Error(text);
                else if (kind == 1)
                    dialogs.YesNo(text);
                else
                    dialogs.YesNoCancel(text);
            });
            EXPECT_EQ(box.title, QStringLiteral("Glimt"));
            ASSERT_TRUE(box.available.isValid());
            EXPECT_TRUE(box.available.contains(box.geometry)) << box.geometry.width() << "x" << box.geometry.height();
            EXPECT_TRUE(box.textFits);
            EXPECT_FALSE(box.copied.contains(kZeroWidthSpace));
            EXPECT_EQ(box.copiedFromMenu, box.copied);
            EXPECT_EQ(box.foreign, QStringLiteral("another\u200Bprogram's")) << "only its own copy is the box's";
            if (r.whole) {
                EXPECT_EQ(Without(box.text, kZeroWidthSpace), text);
                EXPECT_TRUE(box.copied.contains(text)) << box.copied.toStdString();
                EXPECT_TRUE(box.details.isEmpty());
            } else {
                EXPECT_TRUE(box.text.startsWith(QStringLiteral("The file /tmp/a-folder")));
                EXPECT_TRUE(Without(box.text, kZeroWidthSpace).endsWith(QStringLiteral("cannot be opened.")));
                EXPECT_EQ(box.details, text);
            }
        }
    }
}

} // namespace

// Starts the real program on two icons under a virtual X server, ends it with Alt+F4 and reads
// what it stored: the program opened the files without any message box in the way. The first
// icon's name is not valid UTF-8 (Linux names are bytes): had it failed to open, the list would
// have stopped there, and the second would be no recent file.
#include "engine/FileNames.h"
#include "engine/IniFile.h"
#include "engine/MyIcoIO.h"
#include "tests/support/FileBytes.h"
#include "tests/support/X11Display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(glimt, OpensTheCommandLineIconsAndEndsWithExit)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    // The build makes the program before this test and names it here.
    const QString program = QStringLiteral(GLIMT_PROGRAM);
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TmyIcon icon;
    icon.AddImage(16, 16, 32).Fill(TmyPixel::CreateRGBA(200, 10, 10, 255));
    const QString iconPath = QDir(dir.path()).absoluteFilePath(QStringLiteral("red.ico"));
    {
        QFile f(iconPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TmyIcoIO(false).SaveToBytes(icon, false));
    }

    const QByteArray strayName = QFile::encodeName(dir.path()) + "/ic\xF4ne\xFF.ico";
    ASSERT_TRUE(glimt::test::WriteBytes(glimt::FileNameFromBytes(strayName), TmyIcoIO(false).SaveToBytes(icon, false)));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("GLIMT"), program);
    env.insert(QStringLiteral("ICON"), iconPath);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(dir.path());
    // The script waits for the window rather than a fixed time and gives it the keyboard focus
    // itself: there is no window manager under xvfb to do that. Alt+F4 follows at once: the
    // program serves it after the start-up work it queued when the window showed (Exit itself
    // closes from a queued call). Every wait has an end, generous for a loaded machine: a
    // program that never shows, or never ends, is stopped.
    run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("\"$GLIMT\" ic?ne?.ico red.ico & pid=$!; "
                                    "( sleep 150; kill $pid ) 2>/dev/null & watchdog=$!; "
                                    "if timeout 120 xdotool search --sync --onlyvisible --name '^Glimt' "
                                    "windowfocus --sync >/dev/null; then xdotool key alt+F4; "
                                    "else echo 'the window never showed' >&2; fi; "
                                    "wait $pid; status=$?; kill $watchdog 2>/dev/null; exit $status")});
    ASSERT_TRUE(run.waitForStarted());
    const bool ended = run.waitForFinished(240000);
    if (!ended)
        run.kill();
    ASSERT_TRUE(ended) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    glimt::IniFile config(QDir(dir.path()).absoluteFilePath(QStringLiteral("Glimt/config.cfg")));
    EXPECT_EQ(config.ReadString(QStringLiteral("General"), QStringLiteral("RecentFile1"), QString()), iconPath);
    EXPECT_EQ(config.ReadString(QStringLiteral("General"), QStringLiteral("RecentFile2"), QStringLiteral("x")), QString());
}

namespace {

// Runs xdotool on `display` with the arguments; true when it succeeded within `timeoutMs`.
// `output`, when given, receives what it printed.
bool XdoTool(const QByteArray& display, const QStringList& arguments, int timeoutMs, QByteArray* output = nullptr)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(timeoutMs)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return false;
    }
    if (output)
        *output = xdotool.readAllStandardOutput();
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// How many shown windows of `display` are named exactly `name`.
int ShownWindows(const QByteArray& display, const QString& name)
{
    QByteArray ids;
    if (!XdoTool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QLatin1Char('^') + name + QLatin1Char('$')},
                 10000, &ids))
        return 0;
    return int(ids.trimmed().split('\n').size());
}

// The program of this build on a virtual X server of its own, with its settings in a folder of
// its own (also its working folder). Skips without Xvfb or xdotool.
class ProgramOnADisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is needed";
        if (m_display.Name().isEmpty())
            GTEST_SKIP() << "Xvfb is needed";
        ASSERT_TRUE(QFileInfo(QStringLiteral(GLIMT_PROGRAM)).isExecutable()) << GLIMT_PROGRAM;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        if (m_run.state() != QProcess::NotRunning) {
            m_run.kill();
            m_run.waitForFinished();
        }
    }

    void Start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display.Name()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        m_run.setProcessEnvironment(env);
        m_run.setWorkingDirectory(m_dir.path());
        m_run.start(QStringLiteral(GLIMT_PROGRAM), arguments);
        ASSERT_TRUE(m_run.waitForStarted());
    }

    glimt::test::X11Display m_display;
    QTemporaryDir m_dir;
    QProcess m_run;
};

} // namespace

// Another program owns the clipboard and never answers (a stopped program): the window shows,
// the clipboard changes hands to another such program, and the window still obeys Alt+F4. A
// program that asked the owner and waited would stay blank for a minute or more.
TEST_F(ProgramOnADisplay, StartsAndObeysWhileTheClipboardsOwnerNeverAnswers)
{
    const glimt::test::X11Display& display = m_display;
    QProcess& run = m_run;
    using Owner = glimt::test::X11ClipboardOwner;
    auto stopped = std::make_unique<Owner>(display.Name(), QList<std::pair<QByteArray, QByteArray>>{{"image/png", "x"}},
                                           Owner::Manner::Silent);
    ASSERT_TRUE(stopped->Owns());
    Start({});

    // Generous for a loaded machine, and still far below the time a blocked start-up takes.
    const bool shown = XdoTool(display.Name(), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                QStringLiteral("^Glimt$")},
                               30000);
    EXPECT_TRUE(shown) << "the window never showed";
    const auto replacement = std::make_unique<Owner>(
        display.Name(), QList<std::pair<QByteArray, QByteArray>>{{"image/png", "y"}}, Owner::Manner::Silent);
    stopped.reset();
    if (shown) {
        XdoTool(display.Name(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^Glimt$"), QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                 QStringLiteral("key"), QStringLiteral("alt+F4")},
                30000);
    }
    const bool ended = run.waitForFinished(30000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the program did not obey Alt+F4";
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// A message box is up when the clipboard changes hands, three times, to programs that never
// answer: the box still closes at once. A box that read each new clipboard would stop the
// program for many seconds at every change.
TEST_F(ProgramOnADisplay, AMessageBoxDoesNotWaitForTheClipboardsNewOwner)
{
    const glimt::test::X11Display& display = m_display;
    // A file that is not there: the program says so in a box (titled with its name, as its
    // main window is).
    Start({QStringLiteral("missing.ico")});
    const QString name = QStringLiteral("Glimt");
    QDeadlineTimer boxUp(60000);
    while (ShownWindows(display.Name(), name) < 2 && !boxUp.hasExpired())
        QThread::msleep(100);
    ASSERT_EQ(ShownWindows(display.Name(), name), 2) << "the box never showed";

    using Owner = glimt::test::X11ClipboardOwner;
    std::unique_ptr<Owner> owner;
    for (const QByteArray bytes : {"a", "b", "c"})
        owner = std::make_unique<Owner>(display.Name(), QList<std::pair<QByteArray, QByteArray>>{{"text/plain", bytes}},
                                        Owner::Manner::Silent);
    ASSERT_TRUE(owner->Owns());
    // The box has the focus (the program gave it); Return closes it.
    ASSERT_TRUE(XdoTool(display.Name(), {QStringLiteral("key"), QStringLiteral("Return")}, 10000));
    // Far below the seconds a read of the clipboard waits for its owner, many times over.
    QDeadlineTimer closed(12000);
    while (ShownWindows(display.Name(), name) != 1 && !closed.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(ShownWindows(display.Name(), name), 1) << "the box did not close in time";
}

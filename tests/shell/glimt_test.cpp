// Starts the real program on two icons under a virtual X server, ends it with Alt+F4 and reads
// what it stored: the program opened the files without any message box in the way. The first
// icon's name is not valid UTF-8 (Linux names are bytes): had it failed to open, the list would
// have stopped there, and the second would be no recent file.
#include "engine/FileNames.h"
#include "engine/IniFile.h"
#include "engine/MyIcoIO.h"
#include "tests/support/FileBytes.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/X11Display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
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
    // itself: there is no window manager under xvfb to do that. Alt+F4 follows at once, and
    // again every second until the program ends: without a window manager, keys that come while
    // the window is laid out anew at the start go nowhere. Every wait has an end, generous for a
    // loaded machine: a program that never shows, or never ends, is stopped, and the script
    // says which. Its standard error and the program's go to a file, which no full pipe stops.
    const QString errors = QDir(dir.path()).absoluteFilePath(QStringLiteral("stderr.txt"));
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(errors);
    run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("\"$GLIMT\" ic?ne?.ico red.ico & pid=$!; "
                                    "( sleep 150; kill $pid ) 2>/dev/null & watchdog=$!; "
                                    "if timeout 120 xdotool search --sync --onlyvisible --name '^Glimt' >/dev/null; then "
                                    "while kill -0 $pid 2>/dev/null; do xdotool search --onlyvisible --name '^Glimt' "
                                    "windowfocus --sync key alt+F4 2>/dev/null; sleep 1; done; "
                                    "else echo 'the window never showed' >&2; fi; "
                                    "kill -0 $pid 2>/dev/null && echo 'the program still runs' >&2; "
                                    "wait $pid; status=$?; kill $watchdog 2>/dev/null; exit $status")});
    ASSERT_TRUE(run.waitForStarted());
    const bool ended = run.waitForFinished(240000);
    if (!ended)
        run.kill();
    auto said = [&errors] {
        QFile file(errors);
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(8000).toStdString() : std::string();
    };
    ASSERT_TRUE(ended) << "the script did not end; its standard error:\n" << said();
    EXPECT_EQ(run.exitCode(), 0) << "the program's standard error:\n" << said();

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

// Waits until `condition` holds, looking every 50 ms; false when `timeoutMs` passed first.
template <typename Condition>
bool Eventually(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(50);
    }
    return true;
}

using Owner = glimt::test::X11ClipboardOwner;
using Formats = QList<std::pair<QByteArray, QByteArray>>;

// How much longer a run may take when the clipboard's owners never answer than when they do:
// less than one of the waits (about five seconds) of a read that waits for the owner.
constexpr qint64 kFreezeMarginMs = 2500;

// The program of this build on a virtual X server of its own, with a working folder of its
// own and new settings at every start. Skips without Xvfb or xdotool. Every failure says whether
// the program still runs and what it wrote to its standard error.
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
    void TearDown() override { Stop(); }

    const QByteArray& Display() const { return m_display.Name(); }

    // Starts the program on the display: named in DISPLAY, or with "-display" and no DISPLAY.
    void Start(const QStringList& arguments, bool displayOnCommandLine = false)
    {
        Stop();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QStringList all = arguments;
        if (displayOnCommandLine) {
            env.remove(QStringLiteral("DISPLAY"));
            all = QStringList{QStringLiteral("-display"), QString::fromLatin1(Display())} + arguments;
        } else {
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(Display()));
        }
        // Settings of its own for every run: each starts as the first did, with the window
        // where it was made rather than where the run before left it.
        const QString config = m_dir.filePath(QStringLiteral("config%1").arg(++m_runs));
        QDir().mkpath(config);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        m_run.setProcessEnvironment(env);
        m_run.setWorkingDirectory(m_dir.path());
        // Into files, never a pipe: nobody reads a pipe while the test waits, and a program
        // whose pipe is full stops.
        m_run.setStandardOutputFile(QProcess::nullDevice());
        m_run.setStandardErrorFile(ErrorFile());
        m_run.start(QStringLiteral(GLIMT_PROGRAM), all);
        ASSERT_TRUE(m_run.waitForStarted()) << m_run.errorString().toStdString();
    }

    void Stop()
    {
        if (m_run.state() != QProcess::NotRunning) {
            m_run.kill();
            m_run.waitForFinished();
        }
    }

    // Whether the program still runs, and what it wrote to its standard error.
    std::string Diagnosis()
    {
        QFile file(ErrorFile());
        const QByteArray errors = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        std::string said = m_run.state() == QProcess::Running
                               ? "\nThe program still runs."
                               : "\nThe program has ended, status " + std::to_string(m_run.exitCode()) + ".";
        return said + "\nIts standard error:\n" + errors.right(8000).toStdString();
    }

    bool WindowsShown(int count, int timeoutMs)
    {
        return Eventually([&] { return ShownWindows(Display(), QStringLiteral("Glimt")) == count; }, timeoutMs);
    }

    // Sends `keys` to the main window until the program ends, every half second: without a window
    // manager, keys that come while the window is laid out anew at the start go nowhere.
    bool EndsWith(const QString& keys, int timeoutMs)
    {
        return Eventually(
            [&] {
                Keys(keys);
                return m_run.waitForFinished(500);
            },
            timeoutMs);
    }

    // Sends keys to the main window, which takes the keyboard first.
    bool Keys(const QString& keys)
    {
        return XdoTool(Display(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^Glimt$"), QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                   QStringLiteral("key"), keys},
                       30000);
    }

    // The least time `run` took with owners that answer and with owners that never do, in up
    // to three tries of each: a slow moment of a busy machine passes, a wait for the owner
    // comes back every time. No value when a run failed.
    std::optional<std::pair<qint64, qint64>> Timed(const std::function<std::optional<qint64>(Owner::Manner)>& run)
    {
        qint64 answering = std::numeric_limits<qint64>::max();
        qint64 silent = answering;
        for (int tries = 0; tries < 3; ++tries) {
            for (Owner::Manner manner : {Owner::Manner::Answers, Owner::Manner::Silent}) {
                const std::optional<qint64> took = run(manner);
                if (!took)
                    return std::nullopt;
                qint64& least = manner == Owner::Manner::Answers ? answering : silent;
                least = std::min(least, *took);
            }
            if (silent - answering <= kFreezeMarginMs)
                break;
        }
        return std::make_pair(answering, silent);
    }

    QProcess& Run() { return m_run; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QString ErrorFile() const { return m_dir.filePath(QStringLiteral("stderr.txt")); }

    glimt::test::X11Display m_display;
    QTemporaryDir m_dir;
    QProcess m_run;
    int m_runs = 0;
};

} // namespace

// The clipboard's owner never answers (a stopped program): the window shows, the clipboard
// changes hands to another such program, and the window still obeys Alt+F4, no later than
// with owners that answer. A program that asked the owner and waited would take five seconds
// or more longer for every question.
TEST_F(ProgramOnADisplay, StartsAndObeysWhileTheClipboardsOwnerNeverAnswers)
{
    const auto timed = Timed([&](Owner::Manner manner) -> std::optional<qint64> {
        SCOPED_TRACE(manner == Owner::Manner::Silent ? "silent owners" : "answering owners");
        auto first = std::make_unique<Owner>(Display(), Formats{{"image/png", "x"}}, manner);
        EXPECT_TRUE(first->Owns());
        QElapsedTimer took;
        took.start();
        Start({});
        if (!WindowsShown(1, 60000)) {
            ADD_FAILURE() << "the window never showed" << Diagnosis();
            return std::nullopt;
        }
        const auto second = std::make_unique<Owner>(Display(), Formats{{"image/png", "y"}}, manner);
        first.reset();
        if (!EndsWith(QStringLiteral("alt+F4"), 60000)) {
            ADD_FAILURE() << "the program did not obey Alt+F4" << Diagnosis();
            return std::nullopt;
        }
        EXPECT_EQ(Run().exitCode(), 0) << Diagnosis();
        return took.elapsed();
    });
    ASSERT_TRUE(timed);
    EXPECT_LE(timed->second - timed->first, kFreezeMarginMs)
        << "answering owners: " << timed->first << " ms, silent owners: " << timed->second << " ms";
}

// A message box is up when the clipboard changes hands, three times: the box closes as soon
// with owners that never answer as with owners that do. A box that read each new clipboard
// would stop the program for seconds at every change.
TEST_F(ProgramOnADisplay, AMessageBoxDoesNotWaitForTheClipboardsNewOwner)
{
    const auto timed = Timed([&](Owner::Manner manner) -> std::optional<qint64> {
        SCOPED_TRACE(manner == Owner::Manner::Silent ? "silent owners" : "answering owners");
        // A file that is not there: the program says so in a box (titled with its name, as its
        // main window is).
        Start({QStringLiteral("missing.ico")});
        if (!WindowsShown(2, 60000)) {
            ADD_FAILURE() << "the box never showed" << Diagnosis();
            return std::nullopt;
        }
        QElapsedTimer took;
        took.start();
        std::unique_ptr<Owner> owner;
        for (const QByteArray bytes : {"a", "b", "c"})
            owner = std::make_unique<Owner>(Display(), Formats{{"text/plain", bytes}}, manner);
        EXPECT_TRUE(owner->Owns());
        // The box has the focus (the program gave it); Return closes it.
        EXPECT_TRUE(XdoTool(Display(), {QStringLiteral("key"), QStringLiteral("Return")}, 10000));
        if (!WindowsShown(1, 60000)) {
            ADD_FAILURE() << "the box did not close" << Diagnosis();
            return std::nullopt;
        }
        const qint64 elapsed = took.elapsed();
        Stop();
        return elapsed;
    });
    ASSERT_TRUE(timed);
    EXPECT_LE(timed->second - timed->first, kFreezeMarginMs)
        << "answering owners: " << timed->first << " ms, silent owners: " << timed->second << " ms";
}

// Started with "-display" and no DISPLAY, the program reads the clipboard of the display it is
// on: it asks the owner what it offers, and Ctrl+V reads the picture. The main window and the
// text boxes ask through one reader: every question comes from one window.
TEST_F(ProgramOnADisplay, ReadsTheClipboardOfTheDisplayItWasStartedOn)
{
    TmyIcon icon;
    icon.AddImage(16, 16, 32).Fill(TmyPixel::CreateRGBA(200, 10, 10, 255));
    ASSERT_TRUE(glimt::test::WriteBytes(Path(QStringLiteral("red.ico")), TmyIcoIO(false).SaveToBytes(icon, false)));
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    Owner owner(Display(), Formats{{"image/png", glimt::test::QtPngBytes(picture)}}, Owner::Manner::Answers);
    ASSERT_TRUE(owner.Owns());

    Start({QStringLiteral("red.ico")}, true);
    ASSERT_TRUE(WindowsShown(1, 60000)) << "the window never showed" << Diagnosis();
    ASSERT_TRUE(Eventually([&] { return owner.RequestsFor("TARGETS") >= 2; }, 30000))
        << "the program asked the owner " << owner.RequestsFor("TARGETS") << " times what it offers" << Diagnosis();
    // Paste is enabled once the answer has come: the keys go again until the picture is read.
    const bool read = Eventually(
        [&] {
            Keys(QStringLiteral("ctrl+v"));
            return Eventually([&] { return owner.RequestsFor("image/png") > 0; }, 2000);
        },
        60000);
    EXPECT_TRUE(read) << "Paste never read the picture" << Diagnosis();
    EXPECT_EQ(owner.Requestors(), 1) << "one reader of the clipboard for the whole program";
}

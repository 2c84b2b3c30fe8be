#include "shell/registryeditor.h"

#include "engine/Errors.h"
#include "engine/IniFile.h"
#include "engine/MyIcoIO.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// Points the desktop's data and config folders into a temporary folder for one test; the
// real home is never touched.
class XdgFolders {
public:
    XdgFolders()
        : m_data(qgetenv("XDG_DATA_HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        EXPECT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    }
    ~XdgFolders()
    {
        qputenv("XDG_DATA_HOME", m_data);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString Path(const char* name) const { return QDir(m_dir.path()).absoluteFilePath(QLatin1String(name)); }
    QByteArray Read(const char* name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Default() const
    {
        return glimt::IniFile(Path("config/mimeapps.list"))
            .ReadString(QStringLiteral("Default Applications"), QStringLiteral("image/vnd.microsoft.icon"), QString());
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_data;
    QByteArray m_config;
};

const QString kProgram = QStringLiteral("/opt/my apps/glimt");

// The lines a stand-in program wrote to `log`, once there are `count` of them or `waitMs` have
// passed (the desktop is told without waiting for it).
QStringList LinesOnceThere(const QString& log, int count, int waitMs = 30000)
{
    QStringList lines;
    for (QDeadlineTimer deadline(waitMs); !deadline.hasExpired(); QThread::msleep(20)) {
        QFile f(log);
        lines = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
        if (lines.size() >= count)
            break;
    }
    return lines;
}

} // namespace

// The path goes bare where it can: launchers that run the line's first word as it stands
// (xdg-open without a desktop environment) find no program behind a quoted path. Blanks,
// control characters and the reserved characters make it quoted, as one argument.
TEST(registryeditor, TheCommandWritesThePathBareUnlessItNeedsQuoting)
{
    struct Row {
        QString program;
        QString command;
    } rows[] = {
        {"/usr/bin/glimt", "/usr/bin/glimt %f"},
        {"/opt/gr\u00F6n/glimt-1.0/glimt", "/opt/gr\u00F6n/glimt-1.0/glimt %f"},
        {"/opt/100%/glimt", "/opt/100%%/glimt %f"},
        {"/opt/my apps/glimt", "\"/opt/my apps/glimt\" %f"},
        {"/opt/tab\there/glimt", "\"/opt/tab\\there/glimt\" %f"},
        {"/opt/line\nbreak/glimt", "\"/opt/line\\nbreak/glimt\" %f"},
        {"/a\"b$c`d\\e%f", "\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" %f"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.program.toStdString());
        EXPECT_EQ(glimt::OpenCommand(r.program), r.command);
    }
    for (const char c : QByteArray("'><~|&;*?#()")) {
        const QString program = QStringLiteral("/opt/a") + QLatin1Char(c) + QStringLiteral("b/glimt");
        EXPECT_EQ(glimt::OpenCommand(program), QLatin1Char('"') + program + QStringLiteral("\" %f")) << c;
    }
}

TEST(registryeditor, AssociatingKeepsThePreviousDefaultAndUnassociatingRestoresIt)
{
    XdgFolders xdg;
    xdg.Write("config/mimeapps.list", "# mine\n[Default Applications]\nimage/vnd.microsoft.icon=viewer.desktop;\n"
                                      "image/png=viewer.desktop\n[Added Associations]\nimage/png=x.desktop;\n");
    EXPECT_TRUE(glimt::HasIcoKey());
    EXPECT_FALSE(glimt::IsIcoAssociated());

    glimt::SetIcoAssociation(kProgram, true);
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_EQ(xdg.Default(), QStringLiteral("glimt-icon.desktop"));
    const glimt::IniFile entry(xdg.Path("data/applications/glimt-icon.desktop"));
    EXPECT_EQ(entry.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), QString()),
              glimt::OpenCommand(kProgram));
    EXPECT_EQ(entry.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("MimeType"), QString()),
              QStringLiteral("image/vnd.microsoft.icon;"));

    // Associating again keeps the first saved default.
    glimt::AssociateIco(kProgram);
    glimt::SetIcoAssociation(kProgram, false);
    EXPECT_FALSE(glimt::IsIcoAssociated());
    EXPECT_EQ(xdg.Default(), QStringLiteral("viewer.desktop;"));
    EXPECT_FALSE(QFile::exists(xdg.Path("data/applications/glimt-icon.desktop")));
    const QByteArray list = xdg.Read("config/mimeapps.list");
    EXPECT_FALSE(list.contains("Glimt")) << list.constData();
    // Everything else of the file is kept.
    EXPECT_TRUE(list.startsWith("# mine\n")) << list.toPercentEncoding(" #[]=;/.\n").constData();
    EXPECT_TRUE(list.contains("image/png=viewer.desktop\n[Added Associations]\nimage/png=x.desktop;"));
}

TEST(registryeditor, UnassociatingWithoutASavedDefaultLeavesNoDefaultNamingAMissingEntry)
{
    XdgFolders xdg;
    EXPECT_TRUE(glimt::HasIcoKey()); // neither folder exists yet: both can be made
    glimt::AssociateIco(kProgram);
    EXPECT_TRUE(glimt::IsIcoAssociated());
    glimt::UnassociateIco();
    EXPECT_FALSE(glimt::IsIcoAssociated());
    EXPECT_TRUE(xdg.Default().isEmpty());
}

TEST(registryeditor, UnassociatingLeavesAnotherProgramsDefaultAlone)
{
    XdgFolders xdg;
    const QByteArray list = "[Default Applications]\nimage/vnd.microsoft.icon=viewer.desktop\n"
                            "[X-Glimt Previous Defaults]\nimage/vnd.microsoft.icon=old.desktop\n";
    xdg.Write("config/mimeapps.list", list);
    glimt::UnassociateIco();
    EXPECT_EQ(xdg.Read("config/mimeapps.list"), list);
}

TEST(registryeditor, TheOpenWithEntryCountsOnlyWithTheExactCommand)
{
    XdgFolders xdg;
    EXPECT_FALSE(glimt::IsContextMenuSet(kProgram));
    glimt::SetContextMenu(kProgram, true);
    EXPECT_TRUE(glimt::IsContextMenuSet(kProgram));
    // The program moved: the entry no longer counts until it is written again.
    const QString moved = QStringLiteral("/usr/bin/glimt");
    EXPECT_FALSE(glimt::IsContextMenuSet(moved));
    glimt::SetContextMenu(moved, true);
    EXPECT_TRUE(glimt::IsContextMenuSet(moved));
    EXPECT_FALSE(glimt::IsContextMenuSet(kProgram));
    glimt::SetContextMenu(moved, false);
    EXPECT_FALSE(glimt::IsContextMenuSet(moved));
    EXPECT_FALSE(QFile::exists(xdg.Path("data/applications/glimt-open.desktop")));
}

TEST(registryeditor, TheIconHandlerIsNamedAfterTheProgramAndTheDesktopHearsOfChangedEntries)
{
    XdgFolders xdg;
    // A stand-in for update-desktop-database on the PATH records how it was called.
    const QString log = xdg.Path("calls.log");
    xdg.Write("bin/update-desktop-database", "#!/bin/sh\necho \"$@\" >> \"" + log.toUtf8() + "\"\n");
    QFile::setPermissions(xdg.Path("bin/update-desktop-database"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", xdg.Path("bin").toLocal8Bit() + ':' + path);
    const QString told = "-q " + xdg.Path("data/applications");

    glimt::AssociateIco(kProgram);
    const glimt::IniFile entry(xdg.Path("data/applications/glimt-icon.desktop"));
    EXPECT_EQ(entry.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Name"), QString()), QStringLiteral("Glimt"));
    EXPECT_EQ(LinesOnceThere(log, 1), QStringList{told});
    glimt::SetContextMenu(kProgram, true);
    EXPECT_EQ(LinesOnceThere(log, 2), (QStringList{told, told}));
    // Entries written again unchanged tell nothing; removed ones do.
    glimt::AssociateIco(kProgram);
    glimt::SetContextMenu(kProgram, true);
    EXPECT_EQ(LinesOnceThere(log, 3, 1000).size(), 2);
    glimt::UnassociateIco();
    glimt::SetContextMenu(kProgram, false);
    EXPECT_EQ(LinesOnceThere(log, 4), (QStringList{told, told, told, told}));

    // Without the program nothing is told and nothing fails.
    qputenv("PATH", xdg.Path("nowhere").toLocal8Bit());
    glimt::AssociateIco(kProgram);
    qputenv("PATH", path);
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_EQ(LinesOnceThere(log, 5, 1000).size(), 4);
}

TEST(registryeditor, ReadOnlyPlacesAreNotAssociated)
{
    XdgFolders xdg;
    xdg.Write("config/mimeapps.list", "[Default Applications]\n");
    QFile::setPermissions(xdg.Path("config/mimeapps.list"), QFileDevice::ReadOwner);
    QFile probe(xdg.Path("config/mimeapps.list"));
    if (probe.open(QIODevice::WriteOnly | QIODevice::Append))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(glimt::HasIcoKey());
    glimt::AssociateIco(kProgram); // skipped silently
    EXPECT_FALSE(glimt::IsIcoAssociated());
}

// A defaults file that cannot be read whole (here: larger than any INI file is read) is never
// written back: associating and un-associating report an error and change nothing.
TEST(registryeditor, AnUnreadableDefaultsFileIsReportedAndLeftAlone)
{
    XdgFolders xdg;
    QByteArray list = "[Default Applications]\nimage/vnd.microsoft.icon=viewer.desktop\n[Other]\n";
    list.append(QByteArray(int(glimt::IniFile::kMaxFileBytes), 'x'));
    xdg.Write("config/mimeapps.list", list);
    EXPECT_THROW(glimt::SetIcoAssociation(kProgram, true), glimt::FileError);
    EXPECT_THROW(glimt::SetIcoAssociation(kProgram, false), glimt::FileError);
    EXPECT_TRUE(xdg.Read("config/mimeapps.list") == list);
    EXPECT_FALSE(QFile::exists(xdg.Path("data/applications/glimt-icon.desktop")));
}

TEST(registryeditor, TheOpenWithEntryIsForAnyFileAndNoApplicationOfItsOwn)
{
    XdgFolders xdg;
    glimt::SetContextMenu(QStringLiteral("/usr/bin/glimt"), true);
    const glimt::IniFile entry(xdg.Path("data/applications/glimt-open.desktop"));
    const auto value = [&](const char* key) {
        return entry.ReadString(QStringLiteral("Desktop Entry"), QLatin1String(key), QString());
    };
    EXPECT_EQ(value("Exec"), QStringLiteral("/usr/bin/glimt %f"));
    EXPECT_EQ(value("MimeType"), QStringLiteral("application/octet-stream;"));
    // Not listed in the application menus as a second program.
    EXPECT_EQ(value("NoDisplay"), QStringLiteral("true"));
    EXPECT_EQ(value("Name"), QStringLiteral("Glimt"));
}

// A write or removal that fails is no longer dropped: the routine throws with the reason the
// system gave, and a default never names a handler entry that could not be written.
TEST(registryeditor, WritesThatFailThrowTheSystemsReason)
{
    XdgFolders xdg;
    // A folder where an entry should be: as root too, no file can be written or removed there.
    ASSERT_TRUE(QDir().mkpath(xdg.Path("data/applications/glimt-icon.desktop/inside")));
    ASSERT_TRUE(QDir().mkpath(xdg.Path("data/applications/glimt-open.desktop/inside")));
    xdg.Write("config/mimeapps.list", "[Default Applications]\nimage/vnd.microsoft.icon=viewer.desktop\n");
    const QByteArray before = xdg.Read("config/mimeapps.list");
    ASSERT_TRUE(glimt::HasIcoKey());

    const auto reason = [](const std::function<void()>& change) {
        try {
            change();
        } catch (const glimt::FileError& e) {
            return e.Text();
        }
        return QString();
    };
    const QString associating = reason([] { glimt::SetIcoAssociation(kProgram, true); });
    EXPECT_TRUE(associating.contains(QStringLiteral("glimt-icon.desktop"))) << associating.toStdString();
    EXPECT_EQ(xdg.Read("config/mimeapps.list"), before);
    EXPECT_FALSE(glimt::IsIcoAssociated());

    const QString adding = reason([] { glimt::SetContextMenu(kProgram, true); });
    EXPECT_TRUE(adding.contains(QStringLiteral("glimt-open.desktop"))) << adding.toStdString();
    const QString removing = reason([] { glimt::SetContextMenu(kProgram, false); });
    EXPECT_TRUE(removing.startsWith(QStringLiteral("Cannot remove file"))) << removing.toStdString();
    EXPECT_TRUE(removing.contains(QStringLiteral("glimt-open.desktop"))) << removing.toStdString();

    // Un-associating restores the default, then fails on the entry it cannot remove.
    xdg.Write("config/mimeapps.list", "[Default Applications]\nimage/vnd.microsoft.icon=glimt-icon.desktop\n"
                                      "[X-Glimt Previous Defaults]\nimage/vnd.microsoft.icon=viewer.desktop\n");
    EXPECT_FALSE(reason([] { glimt::SetIcoAssociation(kProgram, false); }).isEmpty());
    EXPECT_EQ(xdg.Default(), QStringLiteral("viewer.desktop"));
}

// Files written whose folder cannot be flushed are written: associating and un-associating
// make all their changes, then tell of it.
TEST(registryeditor, FilesNotConfirmedOnTheDiskStopNoChange)
{
    XdgFolders xdg;
    xdg.Write("config/mimeapps.list", "[Default Applications]\nimage/vnd.microsoft.icon=viewer.desktop\n");
    const glimt::test::WriteSteps unflushed{{glimt::WriteStep::Replaced, EIO}};
    EXPECT_THROW(glimt::SetIcoAssociation(kProgram, true), glimt::FileNotFlushed);
    EXPECT_TRUE(glimt::IsIcoAssociated());
    EXPECT_THROW(glimt::SetIcoAssociation(kProgram, false), glimt::FileNotFlushed);
    EXPECT_EQ(xdg.Default(), QStringLiteral("viewer.desktop"));
    EXPECT_FALSE(QFileInfo::exists(xdg.Path("data/applications/glimt-icon.desktop")));
}

// The association as desktops use it: xdg-open where no desktop environment runs (it runs the
// first word of the Exec line as it stands) and gio open find the program and hand it the file.
TEST(registryeditor, XdgOpenAndGioOpenRunTheAssociatedProgram)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    const bool typed = !QStandardPaths::findExecutable(QStringLiteral("file")).isEmpty();
    if ((xdgOpen.isEmpty() || !typed) && gio.isEmpty())
        GTEST_SKIP() << "neither xdg-open (with file) nor gio is installed";
    XdgFolders xdg;
    const QString log = xdg.Path("opened.log");
    const QByteArray stand = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + log.toUtf8() + "\"\n";
    xdg.Write("bin/glimt", stand);
    xdg.Write("my bin/glimt", stand);
    for (const char* program : {"bin/glimt", "my bin/glimt"})
        QFile::setPermissions(xdg.Path(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TmyIcon icon;
    icon.AddImage(16, 16, 32).Fill(TmyPixel::CreateRGBA(1, 2, 3, 255));
    xdg.Write("x.ico", TmyIcoIO(false).SaveToBytes(icon, false));
    const QString file = xdg.Path("x.ico");

    // No desktop environment: nothing tells xdg-open which one runs, and no session bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("HOME"), xdg.Path("home"));
    const auto run = [&](const QString& tool, const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
    };

    int runs = 0;
    // The file the stand-in program was handed on its latest run.
    const auto opened = [&] {
        ++runs;
        return LinesOnceThere(log, runs).value(runs - 1);
    };
    glimt::SetIcoAssociation(xdg.Path("bin/glimt"), true);
    if (!xdgOpen.isEmpty() && typed) {
        EXPECT_EQ(run(xdgOpen, {file}), QString());
        EXPECT_EQ(opened(), file);
    }
    if (!gio.isEmpty()) {
        EXPECT_EQ(run(gio, {QStringLiteral("open"), file}), QString());
        EXPECT_EQ(opened(), file);
        // A path with a blank is quoted, which gio understands.
        glimt::SetIcoAssociation(xdg.Path("my bin/glimt"), true);
        EXPECT_EQ(run(gio, {QStringLiteral("open"), file}), QString());
        EXPECT_EQ(opened(), file);
    }
}

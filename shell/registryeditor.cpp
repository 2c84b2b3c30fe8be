#include "shell/registryeditor.h"

#include "engine/Errors.h"
#include "engine/IniFile.h"
#include "engine/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace glimt {

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaultsGroup = QStringLiteral("Default Applications");
const QString kPreviousGroup = QStringLiteral("X-Glimt Previous Defaults");

QString XdgFolder(const char* variable, const char* fallback)
{
    const QString xdg = qEnvironmentVariable(variable);
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(fallback));
}

QString EntryPath(const char* entry)
{
    const QString folder = ApplicationsFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(entry);
}

// The defaults file. One that exists but cannot be read whole is refused before anything is
// changed: written back, it would lose what it holds.
IniFile ReadDefaults(const QString& file)
{
    IniFile ini(file);
    if (!ini.ReadWhole())
        throw FileError(QStringLiteral("The file associations were not changed: \"%1\" could not be read.").arg(file), file);
    return ini;
}

// Writes the file; a failure leaves it as it was and throws glimt::FileError with the reason
// the write gave.
void Store(IniFile& ini)
{
    if (ini.Path().isEmpty())
        return;
    ini.SetUnixLineBreaks(true);
    ini.UpdateFile();
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tells the desktop that the entries of the applications folder changed, so that its cache of
// which entry opens which type is built again (where update-desktop-database is installed;
// nothing is waited for and nothing is reported).
void TellDesktop()
{
    const QString folder = ApplicationsFolder();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!folder.isEmpty() && !tool.isEmpty() && QFileInfo(folder).isDir())
        QProcess::startDetached(tool, {QStringLiteral("-q"), folder});
}

// Removes the entry; one that is there but cannot be removed throws glimt::FileError.
void RemoveEntry(const char* entry)
{
    const QString path = EntryPath(entry);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return;
    if (!file.remove())
        throw FileError(QStringLiteral("Cannot remove file \"%1\": %2").arg(path, file.errorString()), path);
    TellDesktop();
}

// Writes the entry, which the desktop's application menus do not list (file managers offer it
// for its types all the same). The entry is the program's own and is written whole; the
// desktop hears of it when its content changed. A failed write throws glimt::FileError.
void WriteEntry(const char* entry, const QString& name, const QString& programPath, const QString& mimeTypes)
{
    const QString path = EntryPath(entry);
    if (path.isEmpty())
        return;
    IniFile ini;
    ini.SetUnixLineBreaks(true);
    ini.WriteString(kEntryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    ini.WriteString(kEntryGroup, QStringLiteral("Name"), name);
    ini.WriteString(kEntryGroup, QStringLiteral("Exec"), OpenCommand(programPath));
    ini.WriteString(kEntryGroup, QStringLiteral("MimeType"), mimeTypes);
    ini.WriteString(kEntryGroup, QStringLiteral("NoDisplay"), QStringLiteral("true"));
    const QByteArray text = ini.ToText();
    if (FileBytes(path) == text)
        return;
    QDir().mkpath(ApplicationsFolder());
    try {
        WriteFileAtomically(path, text);
    } catch (const FileNotFlushed&) {
        TellDesktop(); // written all the same
        throw;
    }
    TellDesktop();
}

// The first desktop entry of a list value ("a.desktop;b.desktop;").
QString FirstEntry(const QString& list)
{
    return list.section(QLatin1Char(';'), 0, 0).trimmed();
}

// Whether a file can be written at `path`: the file itself when it exists, else the nearest
// folder above it that exists.
bool CanWrite(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    for (QString folder = info.absolutePath(); !folder.isEmpty();) {
        const QFileInfo f(folder);
        if (f.exists())
            return f.isDir() && f.isWritable();
        const QString up = f.absolutePath();
        if (up == folder)
            return false;
        folder = up;
    }
    return false;
}

} // namespace

QString ApplicationsFolder()
{
    const QString data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.isEmpty() ? QString() : data + QStringLiteral("/applications");
}

QString MimeAppsFile()
{
    const QString config = XdgFolder("XDG_CONFIG_HOME", ".config");
    return config.isEmpty() ? QString() : config + QStringLiteral("/mimeapps.list");
}

QString OpenCommand(const QString& programPath)
{
    // The path goes bare unless it holds a blank, a control character or a character that the
    // desktop entry format reserves: launchers that split the line at blanks and run its first
    // word as it stands (xdg-open where no desktop environment runs) find a bare path and
    // never a quoted one. Inside quotes, ", `, $ and \ are escaped with a backslash. A literal
    // % is doubled either way.
    const QString reserved = QStringLiteral("\"'\\><~|&;$*?#`()");
    bool quote = programPath.isEmpty();
    for (const QChar c : programPath)
        quote = quote || c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c);
    QString argument;
    for (const QChar c : programPath) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            argument += QLatin1Char('%');
        argument += c;
    }
    if (quote)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // Then the value's own escaping: backslashes doubled, line breaks and tabs as \n, \r, \t.
    return argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        + QStringLiteral(" %f");
}

bool IsContextMenuSet(const QString& programPath)
{
    const QString path = EntryPath(kOpenEntry);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return IniFile(path).ReadString(kEntryGroup, QStringLiteral("Exec"), QString()) == OpenCommand(programPath);
}

void AddContextMenu(const QString& programPath)
{
    // File managers offer it under "Open With" by its name. Every type of file derives from
    // application/octet-stream: naming it is how an entry says "any file" (where the file
    // manager follows that derivation; see the header).
    WriteEntry(kOpenEntry, QStringLiteral("Glimt"), programPath, QStringLiteral("application/octet-stream;"));
}

void RemoveContextMenu()
{
    RemoveEntry(kOpenEntry);
}

void SetContextMenu(const QString& programPath, bool set)
{
    if (set)
        AddContextMenu(programPath);
    else
        RemoveContextMenu();
}

bool HasIcoKey()
{
    const QString folder = ApplicationsFolder();
    return CanWrite(MimeAppsFile()) && !folder.isEmpty() && CanWrite(folder + QStringLiteral("/x"));
}

bool IsIcoAssociated()
{
    const QString file = MimeAppsFile();
    if (file.isEmpty())
        return false;
    const QString value = IniFile(file).ReadString(kDefaultsGroup, QLatin1String(kIcoMimeType), QString());
    return FirstEntry(value) == QLatin1String(kIconEntry);
}

void AssociateIco(const QString& programPath)
{
    const QString file = MimeAppsFile();
    if (file.isEmpty())
        return;
    IniFile ini = ReadDefaults(file);
    const QString mime = QLatin1String(kIcoMimeType);
    const QString old = ini.ReadString(kDefaultsGroup, mime, QString());
    if (!old.isEmpty() && FirstEntry(old) != QLatin1String(kIconEntry))
        ini.WriteString(kPreviousGroup, mime, old);
    ini.WriteString(kDefaultsGroup, mime, QLatin1String(kIconEntry));
    // The entry comes first, so that the default never names an entry that could not be
    // written. File managers list the default handler by this name.
    // An entry written whose folder could not be flushed is written: the default follows it,
    // and the note comes after.
    try {
        WriteEntry(kIconEntry, QStringLiteral("Glimt"), programPath, mime + QLatin1Char(';'));
    } catch (const FileNotFlushed&) {
        Store(ini);
        throw;
    }
    Store(ini);
}

void UnassociateIco()
{
    const QString file = MimeAppsFile();
    if (file.isEmpty())
        return;
    IniFile ini = ReadDefaults(file);
    const QString mime = QLatin1String(kIcoMimeType);
    if (FirstEntry(ini.ReadString(kDefaultsGroup, mime, QString())) != QLatin1String(kIconEntry))
        return;
    const QString previous = ini.ReadString(kPreviousGroup, mime, QString());
    // Without a saved default the desktop's own default applies again, rather than a default
    // naming an entry that is gone.
    if (previous.isEmpty())
        ini.DeleteKey(kDefaultsGroup, mime);
    else
        ini.WriteString(kDefaultsGroup, mime, previous);
    ini.DeleteSection(kPreviousGroup);
    try {
        Store(ini);
    } catch (const FileNotFlushed&) {
        RemoveEntry(kIconEntry);
        throw;
    }
    RemoveEntry(kIconEntry);
}

void SetIcoAssociation(const QString& programPath, bool set)
{
    if (set)
        AssociateIco(programPath);
    else
        UnassociateIco();
}

} // namespace glimt

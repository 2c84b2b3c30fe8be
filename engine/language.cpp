/*
 * Supplies the program's interface text: a built-in table of message keys with their English text,
 * and one TLanguage for the process that reads translations from an INI-style language file in a
 * "Languages" folder. Msg and its variants ask Lang() for the message under section "MSG" and fall
 * back to the English passed in. They then fill the %s1, %i1 and %i2 placeholders, one occurrence
 * each. Other helpers build the keys for captions, hints, items and menus, and find the program
 * folder and its language files. Until SetFileName has given a readable file, every lookup returns
 * its default.
 */
#include "engine/language.h"

#include "engine/FileNames.h"
#include "engine/Prompts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The English text is the one passed with the key at every call.
constexpr glimt::MessageText kMessages[] = {
    {"msg16Col", "16 Colors"},
    {"msg256Col", "256 Colors"},
    {"msg2Col", "2 Colors"},
    {"msgAll", "All Files"},
    {"msgAllFormats", "All Formats"},
    {"msgAlreadyOpen", "The file is already open!"},
    {"msgAlredyExists", "%s1 already exists! Overwrite?"},
    {"msgAssocFailed", "The file associations could not be changed:"},
    {"msgBadExt", "Unknown file extension: %s1"},
    {"msgBadPicture", "The file %s1 cannot be read."},
    {"msgBigImg", "Image ignored: Too big (%i1x%i2)"},
    {"msgBinary", "Binary"},
    {"msgBlue", "B"},
    {"msgBmp", "Bitmap"},
    {"msgBrightness", "B"},
    {"msgCancelled", "Operation canceled by user!"},
    {"msgCannotOpen", "The file %s1 cannot be opened."},
    {"msgClipboardUnreadable", "The picture on the clipboard could not be read!"},
    {"msgClose", "Close"},
    {"msgComplete", "Operation completed!"},
    {"msgCur", "Windows Cursor"},
    {"msgDamagedIcon", "%s1 is damaged: %i1 of its %i2 images could not be read."},
    {"msgDeleteImg", "Delete the current image? (This can not be undone!)"},
    {"msgDeleteLast", "Cannot delete last image!"},
    {"msgDirSelect", "Select a directory"},
    {"msgDll", "Dynamic Link Library"},
    {"msgError", "Error: "},
    {"msgErrorOpen", "Cannot open file"},
    {"msgErrorSave", "Cannot save file"},
    {"msgExe", "Executable"},
    {"msgFewColors", "The palette was containing only %i1 colors."},
    {"msgFileNotFound", "The file %s1 does not exist!"},
    {"msgFileTooLarge", "The file %s1 is too large to be read: it holds %i1 MB, and at most %i2 MB are read. It is ignored and left as it is."},
    {"msgFolderNotFound", "The folder %s1 does not exist!"},
    {"msgFolderNotWritable", "Files cannot be written into %s1!"},
    {"msgFrame", "Frame %i1"},
    {"msgFrameCutShort", "Frame %i1 runs past the end of the file."},
    {"msgFrameNotIcon", "Frame %i1 is not an icon or a cursor."},
    {"msgGif", "Graphics Interchange Format"},
    {"msgGreen", "G"},
    {"msgHeight", "H"},
    {"msgHue", "H"},
    {"msgIcl", "Icon Library"},
    {"msgIco", "Windows Icon"},
    {"msgIcon", "Icon %i1"},
    {"msgImageScaled", "Its %i1 x %i2 image was scaled to 32 x 32."},
    {"msgImages", "Images"},
    {"msgImagesLeftOut", "Only one of its %i1 images was taken."},
    {"msgInvalidFormat", "Invalid File Format!"},
    {"msgInvalidPal", "Invalid palette file!"},
    {"msgInvalidType", "Invalid file type!"},
    {"msgIsFolder", "%s1 is a folder, not a file."},
    {"msgJpg", "Jpg Image"},
    {"msgLastEffect", "Last Effect (%s1)"},
    {"msgManyColors", "%i1 colors read, rest of the palette was ignored."},
    {"msgMaxWindows", "Too many open windows!"},
    {"msgNameNotUtf8", "The file %s1 cannot be opened this way: its name is not valid UTF-8, and the way it came here changed the name. Give it on the command line or drop it on the window."},
    {"msgNameTooLong", "The file %s1 cannot be opened: its name is longer than the system allows."},
    {"msgNoBlack", "The palette does not include the color Black."},
    {"msgNoCapture", "The screen could not be captured!"},
    {"msgNoIcon", "The file does not contain icons"},
    {"msgNoImageRead", "None of its images could be read; no document was made for it."},
    {"msgNoSelection", "The icon must contain at least one image format!"},
    {"msgNot32Bit", "This is not a 32bit file. Extraction will not be exact!"},
    {"msgNotBMP", "Invalid bmp file!"},
    {"msgNotExact", "These icons could not be copied exactly:"},
    {"msgNotGIF", "Invalid gif file!"},
    {"msgNotJPG", "Invalid jpg file!"},
    {"msgNotPNG", "Invalid png file!"},
    {"msgNotRegularFile", "%s1 is not a regular file (it is a device, a pipe or a socket) and cannot be opened."},
    {"msgNotSelected", "No image is selected!"},
    {"msgNotSupported", "%i1 bit images are not suported!"},
    {"msgNotUnique", "There is already an image with this format in the icon!"},
    {"msgOK", "OK"},
    {"msgObject", "%i1 objects"},
    {"msgOcx", "OCX Files"},
    {"msgOpacity", "Opacity"},
    {"msgPng", "Portable Network Graphic"},
    {"msgProcessing", "- Processing: "},
    {"msgReadObject", "Reading object %i1 from %i2"},
    {"msgRed", "R"},
    {"msgSaturation", "S"},
    {"msgSave", "Save changes to %s1 ?"},
    {"msgSavedAsIcon", "Cursors cannot be written: the document is saved as the icon %s1."},
    {"msgSearch", "Searching image files... Press Esc to stop"},
    {"msgSelectedObject", "%i1 selected objects"},
    {"msgStop", "Stop"},
    {"msgSuccess", "Success: "},
    {"msgSuccessReason", "File created successfully"},
    {"msgTrauColAlpha", "True Color+Alpha"},
    {"msgTrueCol", "True Color"},
    {"msgUnfinishedSave", "An earlier save of this file did not finish, so the file may be damaged. Its content from before that save is kept in %s1. Open that copy?"},
    {"msgUnfinishedSaveKept", "The file is saved. An earlier save of it did not finish: its content from before that save is still kept in %s1, until you remove that file."},
    {"msgUnknown", "Unknown file type!"},
    {"msgUntitled", "Untitled"},
    {"msgWarning", "Warning: "},
    {"msgWidth", "W"},
    {"msglblDim", "Dimension: %i1 x %i2"},
    {"msglblImageNo", "Image Number: %i1"},
    {"msglblLocation", "Location: %s1"},
    {"msglblName", "Name: %s1"},
    {"msglblSize", "Size: %i1 bytes"},
    {"msglblType", "Data Type: %i1 bits"},
};

} // namespace

TLanguage& Lang()
{
    // A function-local static, so there is one instance for the process, built on the first call;
    // C++11 makes that first construction thread-safe.
    static TLanguage instance;
    return instance;
}

bool TLanguage::SetFileName(const QString& path)
{
    // An empty path means no language file: m_file becomes null and every later lookup returns its
    // default.
    auto file = path.isEmpty() ? nullptr : std::make_unique<glimt::IniFile>(path);
    // On this path m_fileName and m_file are left as they were, so the earlier translations keep
    // working and the caller learns of the refusal only from the false result.
    if (file && file->OversizedBytes() > 0) {
        // Told in the language in use, which stays.
        glimt::Prompts().Message(glimt::TMsgKind::Warning, glimt::TooLargeToReadText(path, file->OversizedBytes()));
        return false;
    }
    m_fileName = path;
    m_file = std::move(file);
    return true;
}

QString TLanguage::ReadString(const QString& section, const QString& key, const QString& def) const
{
    // Keys that start with '.' are never looked up or reported, and neither is any key when the
    // section is empty. For example, CaptionKey("") gives ".Caption", which returns def here.
    if (section.isEmpty() || key.startsWith(QLatin1Char('.')))
        return def;
    // The observer is told of each lookup that passes the check above, together with its English
    // default, even when no language file is loaded.
    if (m_observer)
        m_observer(section, key, def);
    if (!m_file)
        return def;
    // A key the file lacks is left to IniFile::ReadString, which is handed def.
    return m_file->ReadString(section, key, def);
}

QString TLanguage::GetMessage(const QString& key, const QString& def) const
{
    // Messages are all read from the section "MSG", with the key exactly as given.
    return ReadString(QStringLiteral("MSG"), key, def);
}

namespace glimt {

const MessageText* MessageTable(std::size_t& count)
{
    // std::size gives the table's element count at compile time; count is set before the pointer
    // is returned.
    count = std::size(kMessages);
    return kMessages;
}

const char* EnglishMessage(const char* key)
{
    // A linear search with strcmp, so the key must match exactly, case included, and must not be
    // null. A key that is not in the table gives nullptr.
    for (const MessageText& m : kMessages)
        if (std::strcmp(m.key, key) == 0)
            return m.english;
    return nullptr;
}

QString CaptionKey(const QString& componentName)
{
    // For example, "btnOK" gives "btnOK.Caption".
    return componentName + QLatin1String(".Caption");
}

QString HintKey(const QString& componentName)
{
    return componentName + QLatin1String(".Hint");
}

QString ItemKey(const QString& componentName, int index)
{
    // For example, ItemKey("lst", 3) gives "lst.Item3".
    return componentName + QLatin1String(".Item") + QString::number(index);
}

QString MenuKey(int listNumber, int itemIndex)
{
    // For example, MenuKey(2, 5) gives "2-5.Menu".
    return QString::number(listNumber) + QLatin1Char('-') + QString::number(itemIndex) + QLatin1String(".Menu");
}

namespace {

QString LanguagesFolder(const QString& programFolder)
{
    return programFolder + QLatin1String("/Languages");
}

// The language of a file name ("Deutsch.LNG" is "Deutsch"); "" when it is no language file.
QString LanguageOf(const QString& fileName)
{
    const QLatin1String ext(".lng");
    // The size check keeps ".lng" alone from counting, since it would give an empty name. The
    // extension is matched without regard to case, and the name keeps its own case: "Deutsch.LNG"
    // has 11 characters, and the first 7 are "Deutsch".
    if (fileName.size() <= ext.size() || !fileName.endsWith(ext, Qt::CaseInsensitive))
        return QString();
    return fileName.left(fileName.size() - ext.size());
}

// The regular files of the folder (FIFOs and devices are never listed: reading one would
// block), hidden ones included, in the folder's own order.
QStringList FilesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
}

} // namespace

QString LanguageFileName(const QString& programFolder, const QString& language)
{
    const QString folder = LanguagesFolder(programFolder);
    // The exact name is tried first. An empty language skips the search and returns this path,
    // ending in "/.lng".
    const QString exact = folder + QLatin1Char('/') + language + QLatin1String(".lng");
    if (language.isEmpty() || QFileInfo::exists(exact))
        return exact;
    // Only the extension's case may differ: "Deutsch.LNG" is found for "Deutsch" when
    // "Deutsch.lng" does not exist, and the first match in folder order wins.
    for (const QString& file : FilesOf(folder))
        if (LanguageOf(file) == language)
            return folder + QLatin1Char('/') + file;
    // When nothing matches, the exact path is returned even though no such file exists, and the
    // caller meets that when it tries to open it.
    return exact;
}

QString ProgramFolder(const QString& exeFolder)
{
    // A Languages folder beside the executable makes that folder the program folder. Otherwise the
    // folder reached by GLIMT_DATA_FROM_BIN is used if it exists, with cleanPath resolving any
    // ".." in it. If neither holds, exeFolder is returned.
    if (QFileInfo(LanguagesFolder(exeFolder)).isDir())
        return exeFolder;
    const QString installed = QDir::cleanPath(exeFolder + QLatin1Char('/') + QLatin1String(GLIMT_DATA_FROM_BIN));
    return QFileInfo(installed).isDir() ? installed : exeFolder;
}

QStringList LanguageNames(const QString& programFolder)
{
    QStringList names;
    // Names come in folder order, unsorted. Two files that differ only in the case of their
    // extension each add the same name.
    for (const QString& file : FilesOf(LanguagesFolder(programFolder))) {
        const QString language = LanguageOf(file);
        if (!language.isEmpty())
            names.append(language);
    }
    return names;
}

QString ReplaceOnce(QString text, const QString& placeholder, const QString& value)
{
    // Only the first occurrence is replaced, matched case-sensitively. ReplaceOnce("%i1 of %i1",
    // "%i1", "3") gives "3 of %i1", and text without the placeholder comes back as it is.
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseSensitive);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

QString Msg(const char* key, const char* english)
{
    // The key is read as Latin-1 and the English as UTF-8. A translation, when there is one,
    // replaces the whole English text.
    return Lang().GetMessage(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString MsgS(const char* key, const char* english, const QString& s1)
{
    return ReplaceOnce(Msg(key, english), QStringLiteral("%s1"), s1);
}

QString MsgI(const char* key, const char* english, long long i1)
{
    return ReplaceOnce(Msg(key, english), QStringLiteral("%i1"), QString::number(i1));
}

QString MsgII(const char* key, const char* english, long long i1, long long i2)
{
    // Each placeholder is found by its name, so a translation may put %i2 before %i1.
    return ReplaceOnce(MsgI(key, english, i1), QStringLiteral("%i2"), QString::number(i2));
}

QString MsgSII(const char* key, const char* english, const QString& s1, long long i1, long long i2)
{
    // The text is filled in last, so that a placeholder inside it stays as it is.
    return ReplaceOnce(MsgII(key, english, i1, i2), QStringLiteral("%s1"), s1);
}

QString TooLargeToReadText(const QString& fileName, qint64 bytes)
{
    // The nearest whole megabytes, but more than the limit for a file just over it.
    constexpr qint64 kMiB = qint64(1) << 20;
    // The limit is whole megabytes, rounded down by integer division. The size is rounded to the
    // nearest megabyte, then raised to at least limit + 1. Say the limit is 8: a file of 8 MB plus
    // one byte rounds to 8 and is shown as 9, while 10.4 MB is shown as 10.
    const qint64 limit = IniFile::kMaxFileBytes / kMiB;
    return MsgSII("msgFileTooLarge",
                  "The file %s1 is too large to be read: it holds %i1 MB, and at most %i2 MB are read. It is ignored "
                  "and left as it is.",
                  DisplayFileName(fileName), std::max((bytes + kMiB / 2) / kMiB, limit + 1), limit);
}

} // namespace glimt

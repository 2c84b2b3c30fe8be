#pragma once
#include <QByteArray>
#include <QString>

class QUrl;

// File names on Linux are bytes, not text: a name need not be valid UTF-8. Qt's file classes
// turn every name into UTF-8 and back, so a name that is not valid UTF-8 comes out of them
// changed (each stray byte becomes U+FFFD) and names another file, or none.
//
// The program keeps such a name in a QString without loss: the valid UTF-8 parts as text, and
// every byte that is not part of a valid UTF-8 sequence as the lone surrogate U+DC80 + byte
// (U+DC80..U+DCFF), which no valid UTF-8 ever decodes to. FileNameBytes gives the exact bytes
// back. The program's reading and writing (engine/SafeFile.h) go through these bytes; names
// that only hold valid UTF-8 are the same QString as Qt makes of them.
namespace glimt {

// The name of the system's bytes, stray bytes kept as U+DC80..U+DCFF.
QString FileNameFromBytes(const QByteArray& bytes);
// The system's bytes of a name: UTF-8, with U+DC80..U+DCFF turned back into their bytes.
QByteArray FileNameBytes(const QString& name);
// True when the name keeps bytes that are not valid UTF-8: Qt's own file classes (QFile,
// QFileInfo, file dialogs) cannot reach the file under this name.
bool HasStrayBytes(const QString& name);
// The name as people read it: every kept byte shown as U+FFFD.
QString DisplayFileName(const QString& name);

// `name` made absolute against the current folder (read as bytes, so that a folder whose name
// is not valid UTF-8 stays right) and cleaned of "." and ".." like QDir::cleanPath.
QString AbsoluteFileName(const QString& name);

// The local file a dropped "file:" URL names, its percent-encoded bytes kept as they are;
// "" for any other URL. A host part gives "//host/path", as QUrl::toLocalFile does.
QString LocalFileNameOfUrl(const QUrl& url);

// Why the file `name` cannot be opened for reading, in the user's language and naming the
// file: it does not exist, it is a folder, it is not a regular file (a FIFO, a device, a
// socket), its name is longer than the system allows, its name was not valid UTF-8 and lost
// its bytes on the way here (a name that holds U+FFFD where the folder holds such a file), or
// the system's own reason. "" when `name` is a regular file. Nothing is opened and nothing
// waits.
QString OpenRefusal(const QString& name);

} // namespace glimt

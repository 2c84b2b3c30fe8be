#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

namespace glimt {

// Every routine takes a name's bytes as glimt::FileNameBytes gives them, so that names that
// are not valid UTF-8 (engine/FileNames.h) are read and written like any other.

// True when `path` names a regular file (symbolic links followed): not a folder, a FIFO, a
// socket or a device, whose reading could block or never end.
bool IsRegularFile(const QString& path);

// Opens `file` on `path` for reading, refusing anything but a regular file without waiting for
// it (opening a FIFO for reading would block until a writer comes). Throws glimt::FileError.
void OpenRegularFileForReading(QFile& file, const QString& path);

// Reads a whole regular file. Throws glimt::FileError when it cannot be opened or read, is not
// a regular file, or is larger than `maxBytes` (so a reader never allocates more than it is
// prepared to parse).
QByteArray ReadWholeFile(const QString& path, qint64 maxBytes = qint64(1) << 30);

// Replaces (or creates) `path` with `bytes` only once they are completely written and on the
// disk: the new content goes to a file of its own in the same folder (unnamed where the file
// system allows, else under a short temporary name), is flushed, and then takes the old file's
// place in one step, after which the folder is flushed too. So every name the file system
// accepts can be written, and a crash or power loss at any moment keeps either the old or the
// new content. A symbolic link is written through; an existing file keeps its permissions.
// On any failure the old file is left exactly as it was, no temporary file stays behind, and
// glimt::FileError is thrown whose text names the file and the system's reason ("No space left
// on device").
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same through a named temporary file always: the way WriteFileAtomically takes on file
// systems without unnamed files. For tests of that way.
void WriteFileThroughNamedTemporary(const QString& path, const QByteArray& bytes);

} // namespace glimt

#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace glimt::test {

// The whole content of `path`, or empty bytes when it cannot be read. Names are taken as the
// system's bytes (engine/FileNames.h), so a name that is not valid UTF-8 is reached too.
QByteArray ReadBytes(const QString& path);
// Creates or replaces `path` with `bytes`; false when that fails. Names as for ReadBytes.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// Makes a FIFO (named pipe) at `path`: a name that opens like a file but whose reading waits
// for a writer that never comes. False when that fails.
bool MakeFifo(const QString& path);
// The names in `folder` as the system lists them, "." and ".." left out, sorted (Qt's own
// listing drops the names it cannot reach).
QList<QByteArray> EntryNames(const QString& folder);

} // namespace glimt::test

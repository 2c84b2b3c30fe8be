/*
 * Test helpers that reach files through POSIX calls on the raw name bytes from FileNameBytes, so
 * names Qt cannot map still work. Reading and writing open the descriptor themselves and hand it
 * to a QFile with AutoCloseHandle, so the QFile closes it when it goes out of scope.
 */
#include "tests/support/FileBytes.h"

#include "engine/FileNames.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimt::test {

QByteArray ReadBytes(const QString& path)
{
    const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QFile f;
    return f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(FileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    QFile f;
    // Success needs the whole byte count written; a short write returns false.
    return f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && f.write(bytes) == bytes.size();
}

bool MakeFifo(const QString& path)
{
    // The 0600 mode is further narrowed by the process umask.
    return ::mkfifo(FileNameBytes(path).constData(), 0600) == 0;
}

QList<QByteArray> EntryNames(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(FileNameBytes(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
    }
    // readdir order depends on the file system, so sorting by raw bytes makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace glimt::test

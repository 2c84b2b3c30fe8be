#include "engine/SafeFile.h"

#include "engine/Errors.h"
#include "engine/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimt {

bool IsRegularFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(FileNameBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void OpenRegularFileForReading(QFile& file, const QString& path)
{
    // Opened without blocking, then checked on the opened descriptor itself: a name that is
    // swapped for a FIFO between a check and the open cannot make the open wait.
    // The name's own bytes are opened, so that a name that is not valid UTF-8 is reached too.
    const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw FileError(QStringLiteral("Cannot open file \"%1\": %2")
                            .arg(DisplayFileName(path), QString::fromLocal8Bit(std::strerror(error))),
                        path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(QStringLiteral("Cannot open file \"%1\": not a regular file").arg(DisplayFileName(path)), path);
    }
    // Reads of a regular file never wait, so the non-blocking flag changes nothing from here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(QStringLiteral("Cannot open file \"%1\": %2").arg(DisplayFileName(path), file.errorString()), path);
    }
}

QByteArray ReadWholeFile(const QString& path, qint64 maxBytes)
{
    QFile f;
    OpenRegularFileForReading(f, path);
    const qint64 size = f.size();
    if (size > maxBytes)
        throw FileError(QStringLiteral("The file \"%1\" is too large").arg(path), path);
    // Read into an array of the file's size: readAll holds the bytes twice on the way.
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = f.read(bytes.data() + got, size - got);
        if (n < 0)
            throw FileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()), path);
        if (n == 0)
            break; // it has become shorter
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

bool ByteSource::Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out)
{
    out.clear();
    const std::uint8_t* bytes = n <= std::uint64_t(std::numeric_limits<qsizetype>::max()) ? View(offset, n) : nullptr;
    if (!bytes)
        return false;
    out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(n));
    return true;
}

const std::uint8_t* MemorySource::View(std::uint64_t offset, std::uint64_t n)
{
    if (offset > Size() || n > Size() - offset)
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(m_bytes.constData()) + offset;
}

FileSource::FileSource(const QString& path) : m_path(path)
{
    OpenRegularFileForReading(m_file, path);
    m_size = std::uint64_t(std::max<qint64>(m_file.size(), 0));
}

std::uint64_t FileSource::ReadAt(std::uint64_t offset, std::uint64_t n, char* to)
{
    std::uint64_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(m_file.handle(), to + got, std::size_t(n - got), off_t(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            throw FileError(QStringLiteral("Cannot read file \"%1\": %2")
                                .arg(DisplayFileName(m_path), QString::fromLocal8Bit(std::strerror(error))),
                            m_path);
        }
        if (r == 0)
            break;
        got += std::uint64_t(r);
    }
    m_bytesRead += got;
    return got;
}

const std::uint8_t* FileSource::Held(std::uint64_t offset, std::uint64_t n) const
{
    const auto held = std::uint64_t(m_buffer.size());
    if (offset < m_bufferAt || offset - m_bufferAt > held || n > held - (offset - m_bufferAt))
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(m_buffer.constData()) + (offset - m_bufferAt);
}

const std::uint8_t* FileSource::View(std::uint64_t offset, std::uint64_t n)
{
    if (offset > m_size || n > m_size - offset)
        return nullptr;
    if (const std::uint8_t* held = Held(offset, n))
        return held;
    const std::uint64_t want = std::min(std::max(n, Window), m_size - offset);
    if (want > std::uint64_t(std::numeric_limits<qsizetype>::max()))
        return nullptr;
    // Nothing is held while the read is under way, so a read that fails leaves no stale bytes.
    m_buffer.clear();
    QByteArray buffer(qsizetype(want), Qt::Uninitialized);
    buffer.truncate(qsizetype(ReadAt(offset, want, buffer.data())));
    m_buffer = std::move(buffer);
    m_bufferAt = offset;
    return std::uint64_t(m_buffer.size()) >= n ? reinterpret_cast<const std::uint8_t*>(m_buffer.constData()) : nullptr;
}

bool FileSource::Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out)
{
    out.clear();
    if (offset > m_size || n > m_size - offset || n > std::uint64_t(std::numeric_limits<qsizetype>::max()))
        return false;
    if (n <= Window || Held(offset, n))
        return ByteSource::Copy(offset, n, out);
    out.resize(qsizetype(n));
    if (ReadAt(offset, n, out.data()) < n) {
        out.clear();
        return false;
    }
    return true;
}

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void FailCreate(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("Cannot create file \"%1\": %2").arg(DisplayFileName(path), reason), path, reason);
}

[[noreturn]] void FailWrite(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("Cannot write file \"%1\": %2").arg(DisplayFileName(path), reason), path, reason);
}

// A file descriptor closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }
    int Get() const { return m_fd; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The file that a write replaces: its folder, held open, and its name inside that folder.
// Names are handled relative to the folder, so that a name as long as the file system allows
// never has to travel in a longer path, and the folder cannot change under the write.
struct Target {
    Descriptor folder;
    QByteArray name;
    bool exists = false;
    mode_t mode = 0;
};

void SplitPath(const QByteArray& path, QByteArray& folder, QByteArray& name)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        folder = QByteArrayLiteral(".");
        name = path;
    } else {
        folder = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
        name = path.mid(slash + 1);
    }
}

// Opens the folder of `path` and looks at what the name holds now. A symbolic link is followed
// to the file it names (a dangling one to the place it names): the link stays a link and its
// target gets the new content.
void FindTarget(const QString& path, Target& target)
{
    QByteArray file = FileNameBytes(path);
    for (int hops = 0;; ++hops) {
        QByteArray folder;
        SplitPath(file, folder, target.name);
        if (target.name.isEmpty() || target.name == "." || target.name == "..")
            FailCreate(path, SystemReason(EISDIR));
        target.folder.Reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (target.folder.Get() < 0)
            FailCreate(path, SystemReason(errno));
        struct stat st {};
        if (::fstatat(target.folder.Get(), target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                FailCreate(path, SystemReason(errno));
            target.exists = false;
            return;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                FailWrite(path, SystemReason(EISDIR));
            if (!S_ISREG(st.st_mode))
                FailWrite(path, QStringLiteral("not a regular file"));
            // A file the user may not write is not replaced behind its back, even where the
            // folder would allow it.
            if (::faccessat(target.folder.Get(), target.name.constData(), W_OK, 0) != 0)
                FailWrite(path, SystemReason(errno));
            target.exists = true;
            target.mode = st.st_mode & 07777;
            return;
        }
        if (hops >= 40)
            FailCreate(path, SystemReason(ELOOP));
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(target.folder.Get(), target.name.constData(), link.data(), std::size_t(link.size()));
        if (n < 0)
            FailCreate(path, SystemReason(errno));
        link.truncate(qsizetype(n));
        file = link.startsWith('/') ? link : folder + '/' + link;
    }
}

// Writes every byte and flushes the file to the disk; throws with the system's reason.
void WriteAndSync(int fd, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::min<std::size_t>(left, std::size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailWrite(path, SystemReason(errno));
        }
        if (n == 0)
            FailWrite(path, SystemReason(EIO));
        data += n;
        left -= std::size_t(n);
    }
    if (::fsync(fd) != 0)
        FailWrite(path, SystemReason(errno));
}

// A short name for the new content beside the old file, whatever the length of the old name.
QByteArray TemporaryName()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArrayLiteral(".glimt-");
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return name;
}

// Gives the unnamed file `fd` the name `name` in the target's folder (false with errno set).
bool LinkUnnamed(int fd, const Target& target, const QByteArray& name)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, proc.constData(), target.folder.Get(), name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Puts the fully written temporary `temp` in the target's place in one step; the temporary is
// removed when that fails.
void ReplaceWith(const Target& target, const QByteArray& temp, const QString& path)
{
    if (::renameat(target.folder.Get(), temp.constData(), target.folder.Get(), target.name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(target.folder.Get(), temp.constData(), 0);
        FailWrite(path, SystemReason(error));
    }
}

// The first way: the content is written into an unnamed file of the folder, which gets a name
// only once it is complete, so that a write cut short (a full disk, a killed program) leaves no
// file behind at all. False where the system or the file system offers no unnamed files; the
// named way is taken then.
bool WriteThroughUnnamedFile(const Target& target, const QByteArray& bytes, const QString& path)
{
    const mode_t mode = target.exists ? target.mode : 0666;
    Descriptor file(::openat(target.folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.Get() < 0)
        return false;
    // The umask may have narrowed the old file's rights; the new content keeps them.
    if (target.exists)
        ::fchmod(file.Get(), target.mode);
    WriteAndSync(file.Get(), bytes, path);
    // A new file is named at once; a name that exists (or has come to exist meanwhile) is
    // replaced through a temporary name.
    if (!target.exists) {
        if (LinkUnnamed(file.Get(), target, target.name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = TemporaryName();
        if (LinkUnnamed(file.Get(), target, temp)) {
            ReplaceWith(target, temp, path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The second way: a named temporary file beside the target.
void WriteThroughNamedFile(const Target& target, const QByteArray& bytes, const QString& path)
{
    const mode_t mode = target.exists ? target.mode : 0666;
    QByteArray temp;
    Descriptor file;
    for (int attempt = 0; file.Get() < 0; ++attempt) {
        temp = TemporaryName();
        file.Reset(::openat(target.folder.Get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (file.Get() < 0 && (errno != EEXIST || attempt >= 100))
            FailCreate(path, SystemReason(errno));
    }
    if (target.exists)
        ::fchmod(file.Get(), target.mode);
    try {
        WriteAndSync(file.Get(), bytes, path);
    } catch (...) {
        ::unlinkat(target.folder.Get(), temp.constData(), 0);
        throw;
    }
    ReplaceWith(target, temp, path);
}

// The new name is on the disk too: a power loss from here on keeps the new content. (Some file
// systems cannot flush a folder and say so; they keep their names their own way.)
void SyncFolder(const Target& target, const QString& path)
{
    if (::fsync(target.folder.Get()) != 0 && errno != EINVAL && errno != EROFS)
        FailWrite(path, SystemReason(errno));
}

} // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    Target target;
    FindTarget(path, target);
    if (!WriteThroughUnnamedFile(target, bytes, path))
        WriteThroughNamedFile(target, bytes, path);
    SyncFolder(target, path);
}

void WriteFileThroughNamedTemporary(const QString& path, const QByteArray& bytes)
{
    Target target;
    FindTarget(path, target);
    WriteThroughNamedFile(target, bytes, path);
    SyncFolder(target, path);
}

} // namespace glimt

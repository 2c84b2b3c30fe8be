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
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

const std::uint8_t* RangeSource::View(std::uint64_t offset, std::uint64_t n)
{
    if (offset > m_size || n > m_size - offset)
        return nullptr;
    return m_whole.View(m_offset + offset, n);
}

bool RangeSource::Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out)
{
    out.clear();
    if (offset > m_size || n > m_size - offset)
        return false;
    return m_whole.Copy(m_offset + offset, n, out);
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

WriteStepHook g_writeStepHook = nullptr;

// 0, or the failure a test asks for at `step`.
int Step(WriteStep step)
{
    return g_writeStepHook ? g_writeStepHook(step) : 0;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void FailCreate(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("Cannot create file \"%1\": %2").arg(DisplayFileName(path), reason), path, reason);
}

// `what` says which part of the write failed where the reason alone would not tell.
[[noreturn]] void FailWrite(const QString& path, const QString& reason, const QString& what = {})
{
    throw FileError(QStringLiteral("Cannot write file \"%1\": %2")
                        .arg(DisplayFileName(path), what.isEmpty() ? reason : what + QStringLiteral(": ") + reason),
                    path, reason);
}

// Thrown where the file system offers no unnamed files, or no way to name one; nothing has
// been changed then, and the write starts again through a named temporary.
struct NoUnnamedFiles {};

// Thrown where a new file cannot be given the old one's owner and group; nothing has been
// changed then, and the file is overwritten in place instead.
struct IdentityNotKept {};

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
    QByteArray folderPath; // as it was opened, for messages
    QByteArray name;
    bool exists = false;
    struct stat old {}; // the existing file's
};

// A new file fails as "Cannot create file", the replacement of an existing one as "Cannot
// write file".
[[noreturn]] void FailToMake(const Target& target, const QString& path, int error)
{
    if (target.exists)
        FailWrite(path, SystemReason(error));
    FailCreate(path, SystemReason(error));
}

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
// target gets the new content. For a write, anything but a regular file the user may write is
// refused; for a look, anything but a regular file counts as no file.
void FindTarget(const QString& path, Target& target, bool forWriting = true)
{
    QByteArray file = FileNameBytes(path);
    for (int hops = 0;; ++hops) {
        SplitPath(file, target.folderPath, target.name);
        const QByteArray& folder = target.folderPath;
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
        if (!S_ISLNK(st.st_mode) && !forWriting) {
            target.exists = S_ISREG(st.st_mode);
            target.old = st;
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
            target.old = st;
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

// The path of a file of the target's folder: as the program keeps names, and as people read it.
QString FileInFolder(const Target& target, const QByteArray& name)
{
    return FileNameFromBytes(target.folderPath == "/" ? '/' + name : target.folderPath + '/' + name);
}

QString PathInFolder(const Target& target, const QByteArray& name)
{
    return DisplayFileName(FileInFolder(target, name));
}

// Takes a lock on the open file `fd` without waiting: LOCK_EX marks a file that a running
// write works on, LOCK_SH asks whether one does. 0, or the system's error: EWOULDBLOCK while a
// write holds it, others where the file system has no locks.
int Lock(int fd, int how)
{
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// True while `name` in `folder` names the open file `fd`.
bool Names(int folder, const QByteArray& name, int fd)
{
    struct stat named {}, open {};
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
           && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Opens the file `name` of `folder` for reading, without following a link or waiting.
int OpenToLookAt(int folder, const QByteArray& name)
{
    return ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Writes all of [data, data + size) at `offset`; 0, or the system's error.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::min<std::size_t>(size, std::size_t(1) << 30), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return 0;
}

// Reads up to `size` bytes at `offset`; the number read (fewer at the file's end), or -1.
ssize_t ReadAllAt(int fd, char* data, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// Writes every byte into the empty file `fd` and flushes it to the disk; throws with the
// system's reason.
void WriteAndSync(int fd, const QByteArray& bytes, const QString& path)
{
    int error = WriteAllAt(fd, bytes.constData(), std::size_t(bytes.size()), 0);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0)
        FailWrite(path, SystemReason(error));
}

// Copies the first `size` bytes of `from` over the start of `to`; 0, or the system's error.
int CopyContent(int from, int to, off_t size)
{
    QByteArray buffer(qsizetype(std::min<off_t>(size, off_t(1) << 20)), Qt::Uninitialized);
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(from, buffer.data(), std::size_t(std::min<off_t>(size - at, buffer.size())), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // the file has become shorter than it was
        if (const int error = WriteAllAt(to, buffer.constData(), std::size_t(n), at))
            return error;
        at += n;
    }
    return 0;
}

// True when the open files `a` and `b` hold the same bytes; false also when either cannot be
// read.
bool SameContent(int a, int b)
{
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    constexpr std::size_t chunk = std::size_t(1) << 16;
    QByteArray x(qsizetype(chunk), Qt::Uninitialized), y(qsizetype(chunk), Qt::Uninitialized);
    for (off_t at = 0; at < sa.st_size;) {
        const auto want = std::size_t(std::min<off_t>(sa.st_size - at, off_t(chunk)));
        const ssize_t n = ReadAllAt(a, x.data(), want, at);
        if (n <= 0 || ReadAllAt(b, y.data(), std::size_t(n), at) != n || std::memcmp(x.constData(), y.constData(), std::size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// Flushes the folder's names to the disk; 0, or the system's error. (Some file systems cannot
// flush a folder and say so; they keep their names their own way.)
int SyncFolder(const Target& target)
{
    if (::fsync(target.folder.Get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

// A short name for a temporary file beside the old file, whatever the length of the old name:
// ".glimt-", eight letters or digits, ".tmp".
QByteArray TemporaryName()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArrayLiteral(".glimt-");
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return name + ".tmp";
}

// Asked of every name in a folder at every write: it looks at the bytes where they lie.
bool IsTemporaryName(const char* name)
{
    if (std::strncmp(name, ".glimt-", 7) != 0 || std::strlen(name) != 19 || std::strcmp(name + 15, ".tmp") != 0)
        return false;
    return std::all_of(name + 7, name + 15, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Removes the temporaries that writes cut short (a killed program, a power loss) left in the
// target's folder. A temporary that a running write holds is locked and stays; so does
// anything under such a name that is not a plain file, and everything where the file system
// has no locks to tell them apart. Whatever fails only leaves a leftover where it was.
void RemoveLeftovers(const Target& target)
{
    const int folder = target.folder.Get();
    // A listing of its own: the folder's descriptor keeps its position for no one else.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryName(entry->d_name))
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const Descriptor file(OpenToLookAt(folder, name));
        struct stat st {};
        if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
            continue;
        // Held while it is removed: a write that made it a moment ago and has not locked it yet
        // finds it locked, or no longer under its name, and takes another.
        if (Lock(file.Get(), LOCK_SH) == 0 && Names(folder, name, file.Get()))
            ::unlinkat(folder, name.constData(), 0);
    }
}

// A new file in the target's folder, not yet under a name of its own: unnamed where the file
// system offers unnamed files, so that a write cut short (a full disk, a killed program) leaves
// no file behind at all; else under a short temporary name, which goes with the object unless
// the file has been given its name. The file is locked while the object lives, so that no other
// write takes it for a leftover.
class NewFile {
public:
    // Throws NoUnnamedFiles, or glimt::FileError when no named file can be made either.
    NewFile(const Target& target, bool unnamed, mode_t mode, const QString& path)
        : m_target(target), m_unnamed(unnamed)
    {
        const int folder = m_target.folder.Get();
        if (unnamed) {
            m_fd.Reset(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
            if (m_fd.Get() < 0)
                throw NoUnnamedFiles{};
            Lock(m_fd.Get(), LOCK_EX); // no one else can reach it yet
            return;
        }
        for (int attempt = 0;; ++attempt) {
            if (attempt > 100)
                FailToMake(target, path, EEXIST);
            const QByteArray temp = TemporaryName();
            m_fd.Reset(::openat(folder, temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (m_fd.Get() < 0) {
                if (errno != EEXIST)
                    FailToMake(target, path, errno);
                continue;
            }
            // Between its making and its lock another write may have taken it for a leftover:
            // that write holds it and removes it, and this one takes another name.
            if (Lock(m_fd.Get(), LOCK_EX) != EWOULDBLOCK && Names(folder, temp, m_fd.Get())) {
                m_temp = temp;
                return;
            }
            m_fd.Reset();
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        // Removed while still locked, so that no other write meanwhile takes it for a leftover.
        if (!m_temp.isEmpty())
            ::unlinkat(m_target.folder.Get(), m_temp.constData(), 0);
        m_fd.Reset();
    }

    int Fd() const { return m_fd.Get(); }

    // Gives the complete file the name `name`, replacing in one step whatever the name holds.
    // Throws glimt::FileError, or NoUnnamedFiles where an unnamed file cannot be named here.
    void Name(const QByteArray& name, const QString& path)
    {
        const int folder = m_target.folder.Get();
        if (m_unnamed) {
            // A free name is taken at once; a name in use is replaced through a temporary one.
            if (Link(name))
                return;
            if (errno != EEXIST)
                throw NoUnnamedFiles{};
            for (int attempt = 0; m_temp.isEmpty(); ++attempt) {
                const QByteArray temp = TemporaryName();
                if (Link(temp))
                    m_temp = temp;
                else if (errno != EEXIST)
                    throw NoUnnamedFiles{};
                else if (attempt >= 100)
                    FailWrite(path, SystemReason(EEXIST));
            }
            if (const int error = Step(WriteStep::Linked))
                FailWrite(path, SystemReason(error));
        }
        if (::renameat(folder, m_temp.constData(), folder, name.constData()) != 0)
            FailWrite(path, SystemReason(errno));
        m_temp.clear();
    }

private:
    // Links the unnamed file under `name` (false with errno set).
    bool Link(const QByteArray& name) const
    {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd.Get());
        return ::linkat(AT_FDCWD, proc.constData(), m_target.folder.Get(), name.constData(), AT_SYMLINK_FOLLOW) == 0;
    }

    const Target& m_target;
    const bool m_unnamed;
    Descriptor m_fd;
    QByteArray m_temp;
};

// The old file under a name that reaches it whatever the length of its folder's path.
QByteArray OldFileName(const Target& target)
{
    if (::access("/proc/self/fd", X_OK) == 0)
        return "/proc/self/fd/" + QByteArray::number(target.folder.Get()) + '/' + target.name;
    return target.folderPath + '/' + target.name;
}

// The extended attributes of the file named `path` (a symbolic link not followed), or of the
// open file `fd` where that is not negative.
class Attributes {
public:
    Attributes(const QByteArray& path, int fd) : m_path(path), m_fd(fd) {}

    // 0 with the names, or the system's error (ENOTSUP on a file system without them).
    int Names(QList<QByteArray>& names) const
    {
        QByteArray list;
        for (;;) {
            const ssize_t size = List(nullptr, 0);
            if (size < 0)
                return errno;
            list.resize(qsizetype(size));
            const ssize_t got = size > 0 ? List(list.data(), std::size_t(size)) : 0;
            if (got >= 0) {
                list.truncate(qsizetype(got));
                break;
            }
            if (errno != ERANGE) // the list grew meanwhile: ask again
                return errno;
        }
        names.clear();
        for (const QByteArray& name : list.split('\0')) {
            if (!name.isEmpty())
                names << name;
        }
        return 0;
    }

    // 0 with the value, ENODATA where the file has no such attribute, or the system's error.
    int Value(const QByteArray& name, QByteArray& value) const
    {
        for (;;) {
            const ssize_t size = Get(name.constData(), nullptr, 0);
            if (size < 0)
                return errno;
            value.resize(qsizetype(size));
            const ssize_t got = size > 0 ? Get(name.constData(), value.data(), std::size_t(size)) : 0;
            if (got >= 0) {
                value.truncate(qsizetype(got));
                return 0;
            }
            if (errno != ERANGE)
                return errno;
        }
    }

private:
    ssize_t List(char* buffer, std::size_t size) const
    {
        return m_fd >= 0 ? ::flistxattr(m_fd, buffer, size) : ::llistxattr(m_path.constData(), buffer, size);
    }
    ssize_t Get(const char* name, void* buffer, std::size_t size) const
    {
        return m_fd >= 0 ? ::fgetxattr(m_fd, name, buffer, size) : ::lgetxattr(m_path.constData(), name, buffer, size);
    }

    QByteArray m_path;
    int m_fd;
};

// Labels that the system manages (a security module's, the trusted ones): a new file gets its
// own from the system, and they are copied only where the system lets the user set them.
bool Managed(const QByteArray& name)
{
    return name.startsWith("security.") || name.startsWith("trusted.");
}

constexpr char kAccessAcl[] = "system.posix_acl_access";

// Gives the new file `fd` exactly the old file's extended attributes (its ACL among them):
// what the new file got from its folder (a default ACL, which becomes a new file's own) and
// the old one did not have goes, and the old one's are copied.
void CopyAttributes(int fd, const Target& target, const QString& path)
{
    const Attributes old(OldFileName(target), -1);
    const Attributes made({}, fd);
    const QString unreadable = QStringLiteral("its extended attributes could not be read");
    QList<QByteArray> oldNames, newNames;
    if (const int error = old.Names(oldNames)) {
        if (error == ENOTSUP)
            return; // a file system without them
        FailWrite(path, SystemReason(error), unreadable);
    }
    if (const int error = made.Names(newNames))
        FailWrite(path, SystemReason(error), unreadable);
    for (const QByteArray& name : newNames) {
        if (oldNames.contains(name) || Managed(name) || ::fremovexattr(fd, name.constData()) == 0 || errno == ENODATA)
            continue;
        FailWrite(path, SystemReason(errno), QStringLiteral("the attribute \"%1\" could not be removed").arg(QString::fromUtf8(name)));
    }
    for (const QByteArray& name : oldNames) {
        QByteArray value;
        const int error = old.Value(name, value);
        if (error == ENODATA)
            continue; // gone meanwhile
        if (error != 0)
            FailWrite(path, SystemReason(error), unreadable);
        if (::fsetxattr(fd, name.constData(), value.constData(), std::size_t(value.size()), 0) == 0)
            continue;
        const int failed = errno;
        if (Managed(name) && (failed == EPERM || failed == EACCES || failed == ENOTSUP))
            continue;
        FailWrite(path, SystemReason(failed), QStringLiteral("the attribute \"%1\" could not be kept").arg(QString::fromUtf8(name)));
    }
}

// True when the new file `fd` has the old file's access ACL, entry for entry, or none where
// the old one has none. (A mode change rewrites the ACL's mask, so this is asked last.)
bool SameAcl(int fd, const Target& target)
{
    QByteArray was, now;
    const int old = Attributes(OldFileName(target), -1).Value(kAccessAcl, was);
    if (old == ENOTSUP || old == EOPNOTSUPP)
        return true; // a file system without ACLs
    const int made = Attributes({}, fd).Value(kAccessAcl, now);
    return old == made && (old != 0 || was == now);
}

// Gives the new file `fd` what makes the old one the same file to the user: its owner and
// group, its extended attributes and its permissions. Every change is checked here, before the
// new file takes the old one's place. Throws IdentityNotKept where the owner or the group
// cannot be given to it.
void KeepIdentity(int fd, const Target& target, const QString& path)
{
    const struct stat& old = target.old;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        FailWrite(path, SystemReason(errno));
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        throw IdentityNotKept{};
    // After the owner: a change of owner clears attributes such as file capabilities.
    CopyAttributes(fd, target, path);
    // After the attributes: an ACL sets the group bits, which the mode then narrows as the old
    // file's mode did.
    const mode_t mode = old.st_mode & 07777;
    const QString notKept = QStringLiteral("its permissions could not be kept");
    if (::fchmod(fd, mode) != 0)
        FailWrite(path, SystemReason(errno), notKept);
    if (::fstat(fd, &now) != 0)
        FailWrite(path, SystemReason(errno));
    if ((now.st_mode & 07777) != mode || !SameAcl(fd, target))
        FailWrite(path, SystemReason(EPERM), notKept);
}

// The usual way: the new content in a new file, which then takes the old one's place.
void Replace(const Target& target, const QByteArray& bytes, const QString& path, bool unnamed)
{
    // The new file is private until it has the old one's permissions.
    NewFile file(target, unnamed, target.exists ? 0600 : 0666, path);
    if (target.exists)
        KeepIdentity(file.Fd(), target, path);
    WriteAndSync(file.Fd(), bytes, path);
    if (const int error = Step(WriteStep::ContentWritten))
        FailWrite(path, SystemReason(error));
    file.Name(target.name, path);
    // The new name is on the disk too: a power loss from here on keeps the new content.
    int error = Step(WriteStep::Replaced);
    if (error == 0)
        error = SyncFolder(target);
    if (error != 0) {
        const QString reason = SystemReason(error);
        throw FileNotFlushed(QStringLiteral("The file \"%1\" was written, but the system could not confirm that it is "
                                            "safely on the disk: %2")
                                 .arg(DisplayFileName(path), reason),
                             path, reason);
    }
}

// The longest name the folder takes.
int NameMax(const Target& target)
{
    const long n = ::fpathconf(target.folder.Get(), _PC_NAME_MAX);
    return n > 0 ? int(std::min<long>(n, 4096)) : 255;
}

// What lies under the backup names of the target's file.
struct Backups {
    // Backups of earlier writes that did not finish and hold other content than the file
    // (or cannot be read): the user's to judge, never replaced or removed.
    QList<QByteArray> differing;
    // Backups that hold what the file holds: nothing is lost without them.
    QList<QByteArray> equal;
    // The first name a new backup may take (empty when none): free, or one of `equal`.
    QByteArray free;
};

// Looks at every backup name of the target's file. What a running write holds, and anything
// that is not a plain file, is neither free nor the program's to judge.
Backups FindBackups(const Target& target)
{
    Backups backups;
    const int folder = target.folder.Get();
    const int nameMax = NameMax(target);
    Descriptor file;
    for (int index = 0; index < BackupNames; ++index) {
        const QByteArray name = BackupFileName(target.name, nameMax, index);
        struct stat st {};
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && backups.free.isEmpty())
                backups.free = name;
            continue;
        }
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
            continue;
        const Descriptor backup(OpenToLookAt(folder, name));
        if (backup.Get() >= 0 && Lock(backup.Get(), LOCK_SH) == EWOULDBLOCK)
            continue;
        if (file.Get() < 0)
            file.Reset(OpenToLookAt(folder, target.name));
        if (backup.Get() >= 0 && file.Get() >= 0 && SameContent(backup.Get(), file.Get())) {
            backups.equal << name;
            if (backups.free.isEmpty())
                backups.free = name;
        } else {
            backups.differing << name;
        }
    }
    return backups;
}

// Removes the backup when the object goes, unless told to keep it.
class BackupName {
public:
    BackupName(const Target& target, const QByteArray& name) : m_target(target), m_name(name) {}
    BackupName(const BackupName&) = delete;
    BackupName& operator=(const BackupName&) = delete;
    ~BackupName()
    {
        // A backup that cannot be removed stays, and the next open or write of the file tells
        // of it.
        if (!m_keep && ::unlinkat(m_target.folder.Get(), m_name.constData(), 0) == 0)
            SyncFolder(m_target);
    }
    void Keep() { m_keep = true; }

private:
    const Target& m_target;
    const QByteArray m_name;
    bool m_keep = false;
};

// Reserves the disk space of `size` bytes from the file's start without changing its length,
// so that a full disk shows before any byte is overwritten (where the file system can tell).
int Reserve(int fd, qsizetype size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : errno;
}

// The way for a file that a new file in its place would change: one with several hard links,
// which it would split from its other names, or one whose owner or group it could not be
// given. The file itself is overwritten, with the complete old content kept in a backup beside
// it until the new content is on the disk. The backup takes the name `backups.free`, which
// leaves `backups.equal` if it was there.
void OverwriteKeepingLinks(const Target& target, Backups& backups, const QByteArray& bytes, const QString& path,
                           bool unnamed)
{
    const int folder = target.folder.Get();
    Descriptor file(::openat(folder, target.name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0)
        FailWrite(path, SystemReason(errno));

    const QByteArray name = backups.free;
    if (name.isEmpty()) {
        FailWrite(path, SystemReason(EEXIST),
                  QStringLiteral("all %1 names for its backup, such as \"%2\", are taken")
                      .arg(BackupNames)
                      .arg(PathInFolder(target, BackupFileName(target.name, NameMax(target)))));
    }
    backups.equal.removeAll(name);

    NewFile backup(target, unnamed, 0600, path);
    int error = CopyContent(file.Get(), backup.Fd(), st.st_size);
    if (error == 0 && ::fsync(backup.Fd()) != 0)
        error = errno;
    if (error != 0)
        FailWrite(path, SystemReason(error), QStringLiteral("its backup could not be written"));
    backup.Name(name, path);
    BackupName named(target, name);
    error = SyncFolder(target);
    if (error != 0)
        FailWrite(path, SystemReason(error), QStringLiteral("its backup could not be written"));

    bool touched = false;
    error = Step(WriteStep::BackupWritten);
    if (error == 0)
        error = Reserve(file.Get(), bytes.size());
    if (error == 0) {
        touched = true;
        error = WriteAllAt(file.Get(), bytes.constData(), std::size_t(bytes.size()), 0);
    }
    if (error == 0)
        error = Step(WriteStep::Overwritten);
    if (error == 0 && ::ftruncate(file.Get(), off_t(bytes.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(file.Get()) != 0)
        error = errno;
    if (error != 0) {
        const QString reason = SystemReason(error);
        if (touched
            && (Step(WriteStep::Restoring) != 0 || CopyContent(backup.Fd(), file.Get(), st.st_size) != 0
                || ::ftruncate(file.Get(), st.st_size) != 0 || ::fsync(file.Get()) != 0)) {
            named.Keep();
            throw FileError(QStringLiteral("Cannot write file \"%1\": %2. The file is damaged; its previous content is "
                                           "in \"%3\".")
                                .arg(DisplayFileName(path), reason, PathInFolder(target, name)),
                            path, reason);
        }
        FailWrite(path, reason);
    }
    if (Step(WriteStep::OverwriteSynced) != 0)
        named.Keep();
}

void WriteFile(const QString& path, const QByteArray& bytes, bool unnamed)
{
    Target target;
    FindTarget(path, target);
    RemoveLeftovers(target);
    Backups backups;
    if (target.exists)
        backups = FindBackups(target);
    const auto write = [&](bool way) {
        if (target.exists && target.old.st_nlink > 1) {
            OverwriteKeepingLinks(target, backups, bytes, path, way);
            return;
        }
        try {
            Replace(target, bytes, path, way);
        } catch (const IdentityNotKept&) {
            OverwriteKeepingLinks(target, backups, bytes, path, way);
        }
    };
    bool written = false;
    if (unnamed) {
        try {
            write(true);
            written = true;
        } catch (const NoUnnamedFiles&) {
        }
    }
    if (!written)
        write(false);
    // Backups of earlier writes that held what the file held until now lose nothing by going.
    for (const QByteArray& name : backups.equal)
        ::unlinkat(target.folder.Get(), name.constData(), 0);
}

} // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    WriteFile(path, bytes, true);
}

void WriteFileThroughNamedTemporary(const QString& path, const QByteArray& bytes)
{
    WriteFile(path, bytes, false);
}

QByteArray BackupFileName(const QByteArray& fileName, int nameMax, int index)
{
    QByteArray suffix = QByteArrayLiteral(".glimt-backup");
    if (index > 0)
        suffix += '-' + QByteArray::number(index + 1);
    if (fileName.size() + suffix.size() <= nameMax)
        return fileName + suffix;
    // Cut at a letter's boundary and marked by a checksum (FNV-1a) of the whole name, so that
    // long names that begin alike keep their backups apart.
    std::uint32_t sum = 2166136261u;
    for (const char c : fileName) {
        sum ^= std::uint8_t(c);
        sum *= 16777619u;
    }
    const QByteArray mark = '~' + QByteArray::number(sum, 16).rightJustified(8, '0');
    qsizetype keep = std::max<qsizetype>(0, nameMax - suffix.size() - mark.size());
    while (keep > 0 && (std::uint8_t(fileName[keep]) & 0xC0) == 0x80)
        --keep;
    return fileName.left(keep) + mark + suffix;
}

QStringList UnfinishedSaveBackups(const QString& path)
{
    Target target;
    try {
        FindTarget(path, target, false);
    } catch (const FileError&) {
        return {};
    }
    if (!target.exists)
        return {};
    QStringList found;
    for (const QByteArray& name : FindBackups(target).differing)
        found << FileInFolder(target, name);
    return found;
}

WriteStepHook SetWriteStepHook(WriteStepHook hook)
{
    return std::exchange(g_writeStepHook, hook);
}

} // namespace glimt

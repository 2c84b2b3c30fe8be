#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>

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

// Bytes taken by offset. Readers of formats whose directory names where their parts lie (icon
// files, animated cursors) ask for those parts only, so that what a load costs follows what it
// reads and not the size of the file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The number of bytes, fixed when the source is made.
    virtual std::uint64_t Size() const = 0;
    // The bytes [offset, offset + n), valid until the next View or Copy of this source; null
    // when the range does not lie inside the data, in which case nothing is allocated.
    virtual const std::uint8_t* View(std::uint64_t offset, std::uint64_t n) = 0;
    // The same bytes in an array of their own; false (and `out` empty) when the range does not
    // lie inside the data.
    virtual bool Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out);
};

// Bytes in memory (shared with the caller's array, which must not change meanwhile).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(const QByteArray& bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return std::uint64_t(m_bytes.size()); }
    const std::uint8_t* View(std::uint64_t offset, std::uint64_t n) override;

private:
    QByteArray m_bytes;
};

// The bytes [offset, offset + size) of another source, as a source of their own: a part of a
// file that is itself a file (an animated cursor's frame is an icon file) is read where it lies.
// The maker checks that the range lies inside `whole`, which must outlive this source.
class RangeSource final : public ByteSource {
public:
    RangeSource(ByteSource& whole, std::uint64_t offset, std::uint64_t size)
        : m_whole(whole), m_offset(offset), m_size(size)
    {
    }
    std::uint64_t Size() const override { return m_size; }
    const std::uint8_t* View(std::uint64_t offset, std::uint64_t n) override;
    bool Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out) override;

private:
    ByteSource& m_whole;
    std::uint64_t m_offset;
    std::uint64_t m_size;
};

// A regular file read with positioned reads. A View inside the bytes read last costs nothing;
// any other reads its range, and at least Window bytes from its start where the file has them,
// so that a walk over small headers close to one another reads the file in few steps.
class FileSource final : public ByteSource {
public:
    static constexpr std::uint64_t Window = 64 * 1024;

    // Opens the file as OpenRegularFileForReading does; throws glimt::FileError.
    explicit FileSource(const QString& path);
    std::uint64_t Size() const override { return m_size; }
    // Null also when the file has become shorter since it was opened. Throws glimt::FileError
    // when the system fails to read it.
    const std::uint8_t* View(std::uint64_t offset, std::uint64_t n) override;
    // A range beyond the bytes read last is read straight into `out`, not through them.
    bool Copy(std::uint64_t offset, std::uint64_t n, QByteArray& out) override;
    // Bytes read from the file so far.
    std::uint64_t BytesRead() const { return m_bytesRead; }

private:
    // The bytes [offset, offset + n) when the bytes read last hold them, else null.
    const std::uint8_t* Held(std::uint64_t offset, std::uint64_t n) const;
    // Reads [offset, offset + n) into `to`; the number of bytes read, fewer at the file's end.
    std::uint64_t ReadAt(std::uint64_t offset, std::uint64_t n, char* to);

    QFile m_file;
    QString m_path;
    std::uint64_t m_size = 0;
    QByteArray m_buffer;
    std::uint64_t m_bufferAt = 0; // file offset of m_buffer's first byte
    std::uint64_t m_bytesRead = 0;
};

// Replaces (or creates) `path` with `bytes` only once they are completely written and on the
// disk: the new content goes to a file of its own in the same folder (unnamed where the file
// system allows, else under a short temporary name ".glimt-XXXXXXXX.tmp"), is flushed, and then
// takes the old file's place in one step, after which the folder is flushed too. So every name
// the file system accepts can be written, and a crash or power loss at any moment keeps either
// the old or the new content.
//
// The file stays the same file to the user: a symbolic link is written through; an existing
// file keeps its owner, its group, its permissions and its extended attributes exactly. Its
// ACL is the old file's, entry for entry, or none where it had none (whatever default ACL its
// folder hands to new files), and is checked after it is set, as the permissions are.
//
// Two kinds of file keep their inode instead: a file with further hard links, which a new file
// in its place would split from its other names, and a file whose owner or group a new file
// cannot be given (another user's file in a folder the user may write; the system clears its
// set-user-ID bit then, as at every write by another user). Its old content is
// first copied to a backup beside it (BackupFileName), flushed, then the file is overwritten in
// place and flushed, and the backup removed; a write that fails midway is undone from the
// backup. A backup of an earlier write that did not finish is never replaced or removed while
// it holds other content than the file: the write then takes the next backup name, and the
// leftover stays for the user (UnfinishedSaveBackups finds it). One that holds what the file
// holds loses nothing by going, and a write removes it.
//
// Every write first removes the temporaries that earlier writes cut short left in the folder.
// A write holds a lock on each of its temporaries and backups for as long as it works on them,
// so that one in use by a running write, of this process or another, is never taken for a
// leftover. (Where the file system has no locks, no temporary can be told from one in use,
// and none is removed.)
//
// What a program killed at each step of a write leaves (the steps are those of WriteStep):
//
//   usual way, unnamed new file (the file systems that offer them):
//     while writing the new content, and at ContentWritten: the old file, nothing else
//     (an existing name only) at Linked: the old file, and the complete new content under a
//       temporary name, which the next write in the folder removes
//     at Replaced and later: the new file, nothing else
//   usual way, named temporary (network and FAT file systems):
//     while writing the new content, and at ContentWritten: the old file, and the new content
//       (part of it, or all) under a temporary name, which the next write in the folder removes
//     at Replaced and later: the new file, nothing else
//   in place (several links, or an owner or group that a new file cannot be given):
//     while writing and naming the backup: the old file, and on the named way (or where the
//       backup takes the name of an equal one) the old content, part of it or all, under a
//       temporary name, which the next write in the folder removes
//     at BackupWritten: the old file, and the backup holding the same; it is not reported,
//       and the next write of the file removes it
//     while overwriting, at Overwritten: the file torn (the new content's start over the old
//       content), and the backup holding the whole old content
//     at OverwriteSynced: the new file, and the backup holding the old content
//     at Restoring and while a failed overwrite is undone: as while overwriting
//     once the backup is removed: the new file, nothing else
//   Overwriting, OverwriteSynced and Restoring leave a backup that differs from the file:
//   UnfinishedSaveBackups reports it, and it stays until the user removes it.
//
// On any failure the old file is left exactly as it was, no temporary file stays behind, and
// glimt::FileError is thrown whose text names the file and the system's reason ("No space left
// on device"): "Cannot create file" for a new file, "Cannot write file" for an existing one. Two
// failures say otherwise: glimt::FileNotFlushed when only the last flush of the folder failed
// (the new content is in place), and a failed overwrite whose undoing failed too, whose text
// names the backup that still holds the old content.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same through a named temporary file always: the way WriteFileAtomically takes on file
// systems without unnamed files. For tests of that way.
void WriteFileThroughNamedTemporary(const QString& path, const QByteArray& bytes);

// The number of backup names a file has (BackupFileName's `index` runs below it).
constexpr int BackupNames = 10;

// The name (in the same folder) under which a write keeps the old content of the file named
// `fileName` while it overwrites the file in place: `fileName` followed by ".glimt-backup",
// for `index` 1 and up by ".glimt-backup-2" and so on (the names a write takes while earlier
// backups lie there); where that would be longer than `nameMax` bytes, the name is cut short
// and marked by a checksum of the whole name.
QByteArray BackupFileName(const QByteArray& fileName, int nameMax = 255, int index = 0);

// The backups beside the file `path` (a symbolic link followed) that earlier writes of it left
// when they did not finish, and that hold other content than the file: after such a write the
// file may be torn, and a backup holds its complete content from before. Backups that a running
// write holds, and backups equal to the file, are left out. Empty when there are none, or when
// the file cannot be looked at.
QStringList UnfinishedSaveBackups(const QString& path);

// The moments of a write at which a test may step in, to stop the process there as a crash
// would, or to make the step that follows fail.
enum class WriteStep {
    ContentWritten,  // the new content is complete and flushed, not yet under the file's name
    Linked,          // (unnamed, over a name in use) the new file has a temporary name; it takes
                     // its own next
    Replaced,        // the new content has taken the file's place; the folder is flushed next
    BackupWritten,   // (in place) the backup holds the old content and is on the disk
    Overwritten,     // the new bytes lie over the file's start; it is cut and flushed next
    OverwriteSynced, // the file holds the new content on the disk; the backup is removed next
    Restoring,       // a failed overwrite is about to be undone from the backup
};
// Called at every step of every write of this process; returns 0 to go on, or an errno value
// for the step that follows to fail with.
using WriteStepHook = int (*)(WriteStep step);
// Installs `hook` (null for none) and returns the one installed before. For tests.
WriteStepHook SetWriteStepHook(WriteStepHook hook);

} // namespace glimt

#pragma once
// For readers that only take a path: the input is written to a file of this process's own
// temporary folder (removed when the process ends), so parallel fuzzers never share a file.
// The folder is made in memory (/dev/shm) where the system allows it: on a disk file system
// such as ext4, a file cut short and written again goes to the disk when it is closed, which
// costs many times what all the rest of an input does.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace glimt::fuzz {

// Whether this input also takes the road through a file: one input in `every`, chosen by its
// bytes, so that a run repeats exactly. A file written and read back costs more than all the
// rest a target does with an input, and the roads differ only in where the bytes come from.
inline bool TakesFileRoad(const std::uint8_t* data, std::size_t size, std::uint32_t every = 8)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % every == 0;
}

inline QString WriteTempFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto inMemory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/glimt-fuzz-XXXXXX"));
        return inMemory->isValid() ? std::move(inMemory) : std::make_unique<QTemporaryDir>();
    }();
    if (!dir->isValid())
        std::abort();
    const QString path = dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

} // namespace glimt::fuzz

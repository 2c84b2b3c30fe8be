// Saving an icon into a folder of many files: every save looks through the folder for the
// temporaries that killed saves left, and beside the file for backups of unfinished saves.
// Rows by the number of other files in the folder; "fsync" rows are the save as the user has
// it, the others leave the disk out (a tmpfs folder when /dev/shm is there) to show what the
// looking costs on its own.
#include "engine/SafeFile.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A folder of `files` small files besides the icon, made once per row.
std::unique_ptr<QTemporaryDir> FolderOf(int files, bool onDisk)
{
    auto dir = onDisk || !QDir(QStringLiteral("/dev/shm")).exists()
                   ? std::make_unique<QTemporaryDir>()
                   : std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/glimt-bench-XXXXXX"));
    for (int i = 0; i < files; ++i)
        glimt::test::WriteBytes(dir->filePath(QStringLiteral("picture%1.ico").arg(i)), "x");
    return dir;
}

void Save(benchmark::State& state, bool onDisk)
{
    const auto dir = FolderOf(int(state.range(0)), onDisk);
    const QString path = dir->filePath(QStringLiteral("saved.ico"));
    const QByteArray bytes(9662, 'i'); // a 48x48 32-bit icon's size
    glimt::WriteFileAtomically(path, bytes);
    for (auto _ : state)
        glimt::WriteFileAtomically(path, bytes);
}

void BM_SaveInFolder(benchmark::State& state)
{
    Save(state, false);
}
BENCHMARK(BM_SaveInFolder)->Arg(10)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SaveInFolder_fsync(benchmark::State& state)
{
    Save(state, true);
}
BENCHMARK(BM_SaveInFolder_fsync)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

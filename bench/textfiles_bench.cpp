// Reading the text files of a start-up: a language file and a settings file of 15 MB each,
// generated here (many sections and keys), read as the program reads them, and the settings
// file written back as at the end of a run. Beside the time, each row reports what the work
// costs in memory: heap_MiB, the most heap it held at once (sanitizer builds only, else 0);
// peak_resident_MiB, the resident memory it added at its highest; held_resident_MiB, what
// stays resident while the language is loaded.
#include "bench/BenchSupport.h"
#include "engine/Settings.h"
#include "engine/language.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/LargeIniText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr qsizetype kFileBytes = qsizetype(15) << 20;

struct TextFiles {
    QTemporaryDir dir;
    QString language = dir.filePath(QStringLiteral("Large.lng"));
    QString settings = dir.filePath(QStringLiteral("config.cfg"));
    QString written = dir.filePath(QStringLiteral("written.cfg"));
    TextFiles()
    {
        glimt::test::WriteBytes(language, glimt::test::LanguageLikeText(kFileBytes));
        glimt::test::WriteBytes(settings, glimt::test::SettingsLikeText(kFileBytes));
    }
};

const TextFiles& Files()
{
    static const TextFiles files;
    return files;
}

// Resident memory in MiB now, after freed memory has gone back to the system.
double ResidentMiB()
{
    malloc_trim(0);
    return double(glimt::bench::ResidentKiB(false)) / 1024.0;
}

// Runs `work` once more, untimed, for its heap and resident peaks.
template <class Work>
void ReportMemory(benchmark::State& state, Work&& work)
{
    malloc_trim(0);
    state.counters["peak_resident_MiB"] = glimt::bench::ResidentPeakMiB(work);
    glimt::test::HeapPeak heap;
    heap.Start();
    work();
    state.counters["heap_MiB"] = glimt::test::HeapPeak::Available() ? double(heap.Peak()) / double(1 << 20) : 0.0;
    state.counters["file_MiB"] = double(QFileInfo(Files().language).size()) / double(1 << 20);
}

void BM_LanguageFileChosen(benchmark::State& state)
{
    const QString path = Files().language;
    const auto choose = [&path] {
        TLanguage lang;
        lang.SetFileName(path);
        benchmark::DoNotOptimize(lang.ReadString(QStringLiteral("frmWindow100"), QStringLiteral("Control3.Caption"), QString()));
        benchmark::DoNotOptimize(lang.GetMessage(QStringLiteral("msgSave"), QStringLiteral("Save changes to %s1 ?")));
    };
    for (auto _ : state)
        choose();
    ReportMemory(state, choose);
    const double before = ResidentMiB();
    TLanguage held;
    held.SetFileName(path);
    state.counters["held_resident_MiB"] = ResidentMiB() - before;
}
BENCHMARK(BM_LanguageFileChosen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettingsFileRead(benchmark::State& state)
{
    const QString path = Files().settings;
    const auto read = [&path] {
        TOptions options;
        options.Load(path, 1024);
        benchmark::DoNotOptimize(options.BKSize);
    };
    for (auto _ : state)
        read();
    ReportMemory(state, read);
}
BENCHMARK(BM_SettingsFileRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettingsFileWritten(benchmark::State& state)
{
    const TextFiles& files = Files();
    TOptions options;
    options.Load(files.settings, 1024);
    const auto write = [&] {
        QFile::remove(files.written);
        QFile::copy(files.settings, files.written);
        options.Save(files.written);
    };
    for (auto _ : state)
        write();
    ReportMemory(state, write);
}
BENCHMARK(BM_SettingsFileWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

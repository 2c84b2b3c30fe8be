// Opening icon files whose size says nothing of their images: an icon, a cursor and an animated
// cursor of 900 MB (sparse: no disk space behind the gap) whose directory names two small
// images, each beside the same images in a file of their own size. An open should cost what
// its images cost: the two rows of a pair should be close (glimt/peer near 1), and the resident
// memory an open adds (resident_MiB, measured on one open after the timed ones) small.
#include "bench/BenchSupport.h"
#include "engine/ByteReader.h"
#include "engine/MyIcoIO.h"
#include "engine/ShellIcons.h"
#include "tests/support/IcoBuilder.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 SparseBytes = qint64(900) << 20;

// Two small images: a 32x32 32-bit bitmap and a 16x16 4-bit one.
QByteArray SmallIcon(std::uint16_t type)
{
    glimt::test::IcoBuilder b(type);
    for (const auto& [side, depth] : {std::pair{32, 32}, std::pair{16, 4}}) {
        glimt::test::DibSpec s;
        s.Width = s.Height = side;
        s.BitDepth = depth;
        for (int i = 0; i < TmyImagePal::PaletteSizeFor(depth); ++i)
            s.Palette.push_back(TmyPixel::CreateRGBA(std::uint8_t(i * 16), 0, 0, 255));
        for (int i = 0; i < side * side; ++i) {
            if (depth == 32)
                s.Colors.push_back(TmyPixel::CreateRGBA(std::uint8_t(i), 0, 0, 255));
            else
                s.Indices.push_back(i % 16);
        }
        b.AddDib(s);
    }
    return b.Build();
}

// An animated cursor whose one frame is `icon`.
QByteArray AniOf(const QByteArray& icon)
{
    const auto chunk = [](const char* id, const QByteArray& data) {
        glimt::ByteWriter w;
        w.Raw(id, 4);
        w.U32(std::uint32_t(data.size()));
        w.Raw(data);
        if (data.size() % 2)
            w.U8(0);
        return w.Bytes();
    };
    return chunk("RIFF", "ACON" + chunk("anih", QByteArray(36, '\0')) + chunk("LIST", "fram" + chunk("icon", icon)));
}

// The files of one pair: the bytes as they are, and the same bytes followed by a gap up to
// 900 MB.
struct Pair {
    QTemporaryDir dir;
    QString plain, sparse;

    Pair(const QByteArray& bytes, const QString& suffix)
        : plain(dir.filePath("plain" + suffix)), sparse(dir.filePath("sparse" + suffix))
    {
        for (const QString& path : {plain, sparse}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
        }
        if (!QFile(sparse).resize(SparseBytes))
            std::abort();
    }
};

template <class Open>
void OpenPair(benchmark::State& state, const Pair& files, Open&& open)
{
    glimt::bench::SideBySide(state, 2.0, [&] { open(files.sparse); }, [&] { open(files.plain); });
    state.counters["resident_MiB"] = glimt::bench::ResidentPeakMiB([&] { open(files.sparse); });
    state.counters["file_MiB"] = double(SparseBytes >> 20);
}

void OpenIconFile(const QString& path)
{
    std::unique_ptr<TmyIcon> icon;
    if (!TmyIcoIO(false).LoadFromFile(icon, path) || icon->Count() != 2)
        std::abort();
    benchmark::DoNotOptimize(icon);
}

void BM_OpenSparseIcon_vsPlain(benchmark::State& state)
{
    static const Pair files(SmallIcon(1), ".ico");
    OpenPair(state, files, OpenIconFile);
}
BENCHMARK(BM_OpenSparseIcon_vsPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenSparseCursor_vsPlain(benchmark::State& state)
{
    static const Pair files(SmallIcon(2), ".cur");
    OpenPair(state, files, OpenIconFile);
}
BENCHMARK(BM_OpenSparseCursor_vsPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

// As the extract dialog lists an animated cursor: its frames, and a picture of each.
void BM_ListSparseAnimatedCursor_vsPlain(benchmark::State& state)
{
    static const Pair files(AniOf(SmallIcon(2)), ".ani");
    OpenPair(state, files, [](const QString& path) {
        glimt::TShellIcons icons;
        if (!icons.Load(path) || icons.Count() != 1 || icons.Icon32(0).isNull())
            std::abort();
    });
}
BENCHMARK(BM_ListSparseAnimatedCursor_vsPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

// An animated cursor of 900 MB (sparse) whose one frame chunk claims the rest of the file, the
// frame's icon at its start: listed and its frame opened as the extract dialog does. Costs what
// the frame's images cost (resident_MiB).
void BM_ExtractFrameOfSparseAnimatedCursor(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("claims.ani");
        const QByteArray icon = SmallIcon(2);
        const QByteArray head = AniOf(QByteArray()).left(12 + 8 + 36);
        glimt::ByteWriter w;
        w.Raw(head);
        w.Raw("LIST", 4);
        w.U32(std::uint32_t(SparseBytes - head.size() - 8));
        w.Raw("fram", 4);
        w.Raw("icon", 4);
        w.U32(std::uint32_t(SparseBytes - head.size() - 20));
        w.Raw(icon);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(w.Bytes()) != w.Bytes().size() || !f.resize(SparseBytes))
            std::abort();
        return file;
    }();
    const auto extract = [] {
        glimt::TShellIcons icons;
        if (!icons.Load(path) || icons.Count() != 1)
            std::abort();
        benchmark::DoNotOptimize(icons.Icon32(0));
        TmyIcoIO reader(false);
        std::unique_ptr<TmyIcon> icon;
        if (icons.ReadWholeIcon(0, reader, icon, path) != glimt::TWholeIconRead::Read || icon->Count() != 2)
            std::abort();
    };
    for (auto _ : state)
        extract();
    state.counters["resident_MiB"] = glimt::bench::ResidentPeakMiB(extract);
    state.counters["file_MiB"] = double(SparseBytes >> 20);
}
BENCHMARK(BM_ExtractFrameOfSparseAnimatedCursor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

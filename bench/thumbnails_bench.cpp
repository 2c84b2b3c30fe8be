// Thumbnail lists of files that hold very many pictures, opened as a user opens them, timed from
// the call to the first painted window with its list, with the most resident memory the
// opening added (peak_MiB):
// - an animated cursor of N frames of 1x1, in the extract dialog;
// - an executable of N icon groups of one 1x1 image, in the extract dialog;
// - an icon of N images of 1x1, opened as a document (the side bar lists every image);
// - a GIF of N frames of 1x1, in the frame picker (over-imposed);
// - a folder of N small icons and pictures, in the explorer's view, until its listing is done.
// And over a folder of N files of long names: a step of the size slider with the names shown
// under their tiles, and showing the names, each to the view painted again.
// `thumbnails_bench --write-inputs=FOLDER` writes the largest of these files into FOLDER
// instead, for trying them in the running program.
#include "bench/BenchSupport.h"
#include "editor/formDesk.h"
#include "editor/formFrames.h"
#include "editor/thumbnail.h"
#include "engine/GifCodec.h"
#include "shell/formExtract.h"
#include "shell/formMain.h"
#include "tests/support/ExeBuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using glimt::test::AnimatedCursorOf;
using glimt::test::DibImage;
using glimt::test::IconFileOf;

QByteArray ManyFramesCursor(int frames)
{
    const QByteArray frame = IconFileOf(1, {DibImage(1, 1, 32)});
    return AnimatedCursorOf(std::vector<QByteArray>(std::size_t(frames), frame));
}

QByteArray ManyGroupsLibrary(int groups)
{
    using namespace glimt::test;
    // One image shared by every group. A resource directory counts its numbered and its named
    // entries in 16 bits each: half the groups are numbered, half named.
    const QByteArray image = DibImage(1, 1, 32);
    const QByteArray group = GroupResource({EntryFor(image, 1)});
    ExeBuilder builder;
    builder.AddIcon(1, image);
    for (int g = 0; g < groups; ++g) {
        if (g < groups / 2)
            builder.AddGroup(std::uint16_t(g + 1), group);
        else
            builder.AddGroup(QStringLiteral("G%1").arg(g), group);
    }
    return builder.Build(ExeBuilder::Format::Pe32);
}

QByteArray ManyImagesIcon(int images)
{
    return IconFileOf(1, std::vector<QByteArray>(std::size_t(images), DibImage(1, 1, 32)));
}

// A GIF89a of a 1x1 screen and `frames` frames of one pixel each, alternating two colours.
QByteArray ManyFramesGif(int frames)
{
    QByteArray gif("GIF89a", 6);
    const auto u16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    u16(1);
    u16(1);
    gif.append(char(0x80)); // a global table of two colours
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
    for (int k = 0; k < frames; ++k) {
        gif.append(QByteArray("\x21\xF9\x04\x04\x00\x00\x00\x00", 8)); // keep, no transparency
        gif.append(char(0x2C));
        u16(0), u16(0), u16(1), u16(1);
        gif.append(char(0));
        // LZW of the one index: minimum code size 2, then clear, the index and the end code.
        gif.append(char(2));
        gif.append(char(2));
        gif.append(char(k % 2 == 0 ? 0x44 : 0x4C));
        gif.append(char(0x01));
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

std::unique_ptr<QTemporaryDir> g_dir;

QString Written(const QString& name, const QByteArray& bytes)
{
    const QString path = g_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Runs `open` (which shows and paints the list) once an iteration, timed, with `prepare` and
// `cleanup` untimed around it; reports the tiles listed and the memory added at most.
template <class Prepare, class Open, class Cleanup>
void Timed(benchmark::State& state, Prepare&& prepare, Open&& open, Cleanup&& cleanup)
{
    double peak = 0;
    int tiles = 0;
    for (auto _ : state) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        peak = std::max(peak, glimt::bench::ResidentPeakMiB([&] { tiles = open(); }));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cleanup();
    }
    state.counters["tiles"] = tiles;
    state.counters["peak_MiB"] = peak;
}

void Paint(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab().toImage().bits());
}

void ExtractDialog(benchmark::State& state, const QString& file)
{
    std::unique_ptr<TfrmExtract> dialog;
    Timed(
        state, [&] { dialog = std::make_unique<TfrmExtract>(nullptr); },
        [&] {
            dialog->FileName = file;
            Paint(*dialog);
            return dialog->Thumbnails->Count();
        },
        [&] { dialog.reset(); });
}

void BM_AnimatedCursorInExtractDialog(benchmark::State& state)
{
    ExtractDialog(state, Written(QStringLiteral("frames.ani"), ManyFramesCursor(int(state.range(0)))));
}

void BM_ExecutableInExtractDialog(benchmark::State& state)
{
    ExtractDialog(state, Written(QStringLiteral("groups.dll"), ManyGroupsLibrary(int(state.range(0)))));
}

void BM_IconOpenedWithSideBar(benchmark::State& state)
{
    const QString file = Written(QStringLiteral("images.ico"), ManyImagesIcon(int(state.range(0))));
    std::unique_ptr<TfrmMain> window;
    Timed(
        state,
        [&] {
            window = std::make_unique<TfrmMain>();
            Paint(*window);
        },
        [&] {
            window->OpenDocumentFile(file);
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(window->grab().toImage().bits());
            TfrmDesk* desk = window->ActiveDesk();
            return desk ? desk->Thumbnails->Count() : 0;
        },
        [&] { window.reset(); });
}

void BM_GifInFramePicker(benchmark::State& state)
{
    const QByteArray bytes = ManyFramesGif(int(state.range(0)));
    std::unique_ptr<TfrmFrames> dialog;
    Timed(
        state, [&] { dialog = std::make_unique<TfrmFrames>(nullptr); },
        [&] {
            dialog->FileName = QStringLiteral("frames.gif");
            dialog->SetGif(dialog->FileName,
                           glimt::DecodeGif(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
            Paint(*dialog);
            return dialog->Thumbnails->Count();
        },
        [&] { dialog.reset(); });
}

void BM_FolderInExplorerView(benchmark::State& state)
{
    const QString folder = g_dir->filePath(QStringLiteral("folder-%1").arg(state.range(0)));
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        const QByteArray icon = IconFileOf(1, {DibImage(16, 16, 32), DibImage(32, 32, 32), DibImage(48, 48, 32)});
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(40, 120, 200));
        for (int i = 0; i < state.range(0); ++i) {
            const QString name = QStringLiteral("%1/file%2").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
            if (i % 2 == 0) {
                QFile file(name + QStringLiteral(".ico"));
                if (file.open(QIODevice::WriteOnly))
                    file.write(icon);
            } else {
                picture.save(name + QStringLiteral(".png"));
            }
        }
    }
    std::unique_ptr<TThumbail> view;
    Timed(
        state,
        [&] {
            view = std::make_unique<TThumbail>();
            view->resize(300, 600);
            view->SetThumbnailSize(100);
        },
        [&] {
            view->show();
            view->LoadFolder(folder);
            while (view->Busy)
                QCoreApplication::processEvents();
            benchmark::DoNotOptimize(view->grab().toImage().bits());
            return view->Count();
        },
        [&] { view.reset(); });
}

// A folder of `count` files of long names that the explorer lists as pictures (a PNG signature
// and nothing more: their tiles stay blank, so that a step costs the captions and the layout).
QString LongNamesFolder(int count)
{
    const QString folder = g_dir->filePath(QStringLiteral("names-%1").arg(count));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    const QByteArray signature("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/holiday-pictures-summer-at-the-seaside-with-the-family-%2.png").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(signature);
    }
    return folder;
}

// A shown explorer-sized view of the folder's files, listed, captions shown or not.
std::unique_ptr<TThumbail> ListedView(const QString& folder, bool captions)
{
    auto view = std::make_unique<TThumbail>();
    view->resize(300, 600);
    view->SetThumbnailSize(100);
    view->SetShowCaption(captions);
    view->show();
    view->LoadFolder(folder);
    while (view->Busy)
        QCoreApplication::processEvents();
    view->viewport()->repaint();
    return view;
}

void BM_SizeStepWithFileNames(benchmark::State& state)
{
    const std::unique_ptr<TThumbail> view = ListedView(LongNamesFolder(int(state.range(0))), true);
    // The slider's keyboard steps: up and down through the sizes, a new size each time.
    int size = 100;
    int step = 8;
    for (auto _ : state) {
        if (size + step > 200 || size + step < 30)
            step = -step;
        size += step;
        const auto t0 = std::chrono::steady_clock::now();
        view->SetThumbnailSize(size);
        view->viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["tiles"] = view->Count();
    state.counters["caption_rows"] = view->CaptionRows();
}

// The file names shown for the first time over a folder listed without them (the explorer's
// button), from the click to the view painted again.
void BM_FileNamesShown(benchmark::State& state)
{
    const QString folder = LongNamesFolder(int(state.range(0)));
    std::unique_ptr<TThumbail> view;
    for (auto _ : state) {
        state.PauseTiming();
        view = ListedView(folder, false);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        view->SetShowCaption(true);
        view->viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["tiles"] = view ? view->Count() : 0;
}

// The sizes of the table of the issue as the largest; one run each, as the oldest lists take
// minutes.
BENCHMARK(BM_AnimatedCursorInExtractDialog)->Arg(2000)->Arg(8000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecutableInExtractDialog)->Arg(2000)->Arg(8000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconOpenedWithSideBar)->Arg(2000)->Arg(8000)->Arg(32767)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifInFramePicker)->Arg(2000)->Arg(8000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderInExplorerView)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeStepWithFileNames)->Arg(5000)->Arg(50000)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileNamesShown)->Arg(5000)->Arg(50000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_dir = std::make_unique<QTemporaryDir>();
    // The main window reads and writes its settings in a folder of its own here.
    qputenv("XDG_CONFIG_HOME", g_dir->filePath(QStringLiteral("config")).toLocal8Bit());
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--write-inputs="))) {
            const QDir out(arg.mid(15));
            const auto write = [&](const char* name, const QByteArray& bytes) {
                QFile file(out.filePath(QString::fromLatin1(name)));
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    std::fprintf(stderr, "cannot write %s\n", name);
            };
            write("frames-100000.ani", ManyFramesCursor(100000));
            write("groups-100000.dll", ManyGroupsLibrary(100000));
            write("images-32767.ico", ManyImagesIcon(32767));
            write("frames-50000.gif", ManyFramesGif(50000));
            return 0;
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir.reset();
    return 0;
}

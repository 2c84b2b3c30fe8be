// What users feel of the GIF frame picker: its tiles of an animation, and the import of one
// frame, for a small animation and for a tiny file that claims a 16384 x 16384 logical screen
// (three frames of one pixel). The tiles are made at their own size, so the second costs
// about what the first does; the import composes what it keeps.
#include "bench/BenchSupport.h"
#include "editor/formFrames.h"
#include "editor/thumbnail.h"
#include "engine/GifFrames.h"
#include "engine/Settings.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

glimt::GifFrame Frame(int left, int top, int width, int height, std::uint8_t index, int disposal)
{
    glimt::GifFrame f;
    f.Left = left, f.Top = top, f.Width = width, f.Height = height;
    f.Indices.assign(std::size_t(width) * std::size_t(height), index);
    f.Colors = {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 255, 0, 255),
                TmyPixel::CreateRGBA(0, 0, 255, 255)};
    f.Disposal = disposal;
    return f;
}

glimt::GifPicture Animation(int screen, int frames, int side)
{
    glimt::GifPicture gif;
    gif.ScreenWidth = gif.ScreenHeight = screen;
    for (int k = 0; k < frames; ++k)
        gif.Frames.push_back(Frame(k % (screen - side + 1), 0, side, side, std::uint8_t(k % 3), 1 + k % 3));
    return gif;
}

void Tiles(benchmark::State& state, glimt::GifPicture picture)
{
    const auto gif = std::make_shared<const glimt::GifPicture>(std::move(picture));
    TThumbail view;
    view.SetThumbnailSize(150);
    for (auto _ : state) {
        view.LoadGifFrames(gif, true);
        benchmark::DoNotOptimize(view.Count());
    }
}

void BM_PickerTiles_24Frames200(benchmark::State& state)
{
    Tiles(state, Animation(200, 24, 120));
}
BENCHMARK(BM_PickerTiles_24Frames200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickerTiles_HugeScreen3Pixels(benchmark::State& state)
{
    Tiles(state, Animation(16384, 3, 1));
}
BENCHMARK(BM_PickerTiles_HugeScreen3Pixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the huge screen imported into a 48 x 48 image, resized or cropped: the time,
// and the most memory the import added at once (peak_MiB).
void ImportFrame_HugeScreen(benchmark::State& state, int action)
{
    Options().ClipboardAction = std::uint8_t(action); // never asked about
    const glimt::GifPicture gif = Animation(16384, 3, 1);
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, glimt::bench::ResidentPeakMiB([&] {
            benchmark::DoNotOptimize(glimt::GifFrameImage(gif, 2, true, 48, 48, 32).Width());
        }));
    state.counters["peak_MiB"] = peak;
}
BENCHMARK_CAPTURE(ImportFrame_HugeScreen, resize, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(ImportFrame_HugeScreen, crop, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Opening the Properties dialog on an icon as real ones are: fifteen images, 16 to 256 at 4, 8
// and 32 bits, the three 256x256 ones photo-like. With compression on, the sizes shown are the
// PNG lengths the writer would store, so each 256x256 image is encoded once per opening: the
// sizes alone, and the whole opening with its rows and previews.
#include "bench/BenchSupport.h"
#include "editor/formDesk.h"
#include "editor/formProperties.h"
#include "engine/MyIcon.h"
#include "engine/PaletteLibrary.h"
#include "engine/Settings.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void FillLikeARealIcon(TmyIcon& icon)
{
    for (int depth : {32, 8, 4})
        for (int side : {256, 48, 32, 24, 16}) {
            TmyImagePal& image = icon.AddImage(side, side, depth);
            static_cast<TmyImage&>(image) = glimt::bench::PhotoIcon(side);
            TPaletteLibrary::ConvertImageDepth(image, depth);
        }
    icon.Current = 0;
}

void BM_PropertiesSizes(benchmark::State& state)
{
    const bool compress = state.range(0) != 0;
    TmyIcon icon;
    FillLikeARealIcon(icon);
    std::int64_t size = 0;
    for (auto _ : state) {
        size = glimt::StoredIconSize(icon, compress);
        benchmark::DoNotOptimize(size);
    }
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_PropertiesSizes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PropertiesOpen(benchmark::State& state)
{
    Options().Compress = state.range(0) != 0;
    TfrmDesk desk;
    FillLikeARealIcon(*desk.Icon);
    TfrmProperties dialog;
    dialog.ShowFor(&desk);
    for (auto _ : state) {
        dialog.FormActivate();
        benchmark::DoNotOptimize(dialog.Rows().data());
    }
    dialog.FormHide();
}
BENCHMARK(BM_PropertiesOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

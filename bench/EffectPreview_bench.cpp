// One preview step of an effect dialog on a 256x256 image of 256 colours: the copy goes the
// whole road of OK, its palette fit included, on every move of a slider. Argument: the palette
// setting (0 a new palette, 1 keep it, 2 ask, which the preview answers "keep").
#include "editor/Effects.h"
#include "editor/formFadeout.h"
#include "engine/MyImage.h"
#include "engine/PaletteLibrary.h"
#include "engine/Settings.h"
#include "engine/myadjustments.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

TmyImagePal TestImage()
{
    TmyImagePal image(256, 256, 32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(x), std::uint8_t(y), std::uint8_t((x * y) >> 8), 255);
    TPaletteLibrary::ConvertImageDepth(image, 8);
    return image;
}

void PreviewSteps(benchmark::State& state, const std::function<void(TmyImagePal&)>& operation, bool fitPalette)
{
    Options().PaletteAction = std::uint8_t(state.range(0));
    const TmyImagePal source = TestImage();
    const glimt::TEffectTarget target;
    for (auto _ : state) {
        TmyImagePal work = source;
        glimt::PreviewEffectChange(target, work, operation, fitPalette);
        benchmark::DoNotOptimize(work.Data());
    }
}

// The brightness dialog: its operation settles the palette itself.
void BM_BrightnessPreview8Bit(benchmark::State& state)
{
    PreviewSteps(
        state, [](TmyImagePal& image) { TmyAdjustments::AdjustBrightnessContrast(image, 40, 20, false); }, false);
}
BENCHMARK(BM_BrightnessPreview8Bit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The fade-out dialog: the image is fitted back to a palette after the operation.
void BM_FadeoutPreview8Bit(benchmark::State& state)
{
    PreviewSteps(state, [](TmyImagePal& image) { TfrmFadeout::ApplyFadeout(image, 1, 100, 0); }, true);
}
BENCHMARK(BM_FadeoutPreview8Bit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Feeds arbitrary bytes to the GIF reader and composes the frames it finds as the import, the
// frame picker and its tiles do: refusal is fine, a crash or a sanitizer report is not. Every
// picture is composed at most 64 x 64, by the samplings those roads use on large screens, so
// that an input costs what its data holds and the search stays fast.
#include "engine/Errors.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    glimt::GifPicture gif;
    try {
        gif = glimt::DecodeGif(data, size);
    } catch (const glimt::Error&) {
        return 0;
    }
    if (gif.Frames.empty())
        std::abort();
    const int last = std::min(int(gif.Frames.size()) - 1, 8);
    if (std::int64_t(gif.ScreenWidth) * gif.ScreenHeight <= 64 * 64) {
        (void)glimt::ComposeGifFrames(gif, last, true);
        (void)glimt::ComposeGifFrames(gif, 0, false);
    }
    (void)glimt::ComposeGifFrames(gif, last, true, glimt::GifSampling::Fitting(gif, 64));
    (void)glimt::ComposeGifFrames(gif, 0, false, glimt::GifSampling::TopLeft(gif, 48, 32));
    const TmyImage reduced = glimt::ComposeGifFrames(gif, 0, false, glimt::GifSampling::Reduced(gif, 4, 8));
    if (reduced.Width() > 4 * glimt::GifSampling::ReductionSamples || reduced.Height() > 8 * glimt::GifSampling::ReductionSamples)
        std::abort();
    // The first frame alone decodes as it does among all of them.
    const glimt::GifPicture first = glimt::DecodeGif(data, size, 1);
    if (first.Frames.size() != 1 || first.Frames[0].Indices != gif.Frames[0].Indices)
        std::abort();
    return 0;
}

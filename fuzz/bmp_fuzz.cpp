// Feeds arbitrary bytes to the bitmap reader: it must refuse or decode, never crash. Whatever
// passes the checks made before allocating must decode, and a decoded top-left part must
// equal that part of the whole picture. The whole is decoded only up to 256 x 256 pixels, so
// that an input costs what its bytes hold.
#include "engine/BmpCodec.h"
#include "engine/Errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    glimt::BmpInfo info;
    try {
        info = glimt::CheckBmp(data, size);
    } catch (const glimt::Error&) {
        return 0;
    }
    try {
        const glimt::BmpPicture part = glimt::DecodeBmp(data, size, 13, 7);
        if (part.Width != info.Width || part.Height != info.Height || part.Pixels.Width() != std::min(info.Width, 13)
            || part.Pixels.Height() != std::min(info.Height, 7))
            std::abort();
        if (std::int64_t(info.Width) * info.Height > 256 * 256)
            return 0;
        const glimt::BmpPicture whole = glimt::DecodeBmp(data, size);
        if (whole.AnyAlpha != part.AnyAlpha)
            std::abort();
        for (int y = 0; y < part.Pixels.Height(); ++y)
            for (int x = 0; x < part.Pixels.Width(); ++x)
                if (!(part.Pixels.Pixel(x, y) == whole.Pixels.Pixel(x, y)))
                    std::abort();
    } catch (const glimt::Error&) {
        std::abort(); // the checks passed: decoding cannot fail
    }
    return 0;
}

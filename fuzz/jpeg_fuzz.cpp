// Feeds arbitrary bytes to the JPEG decoder, at full size, DCT-scaled and cropped to its
// top-left part: every libjpeg error must come back as an exception, never as an exit or a
// crash, and a cropped decode must give the size it promises. Pictures are decoded only up to
// 256 x 256 pixels: larger ones take the same roads at a cost that would slow the search a
// hundredfold, so only their headers are read.
#include "engine/Errors.h"
#include "engine/JpegCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int width = 0, height = 0;
    if (!glimt::JpegDimensions(data, size, width, height) || std::int64_t(width) * height > 256 * 256)
        return 0;
    for (int min : {0, 16}) {
        try {
            (void)glimt::DecodeJpeg(data, size, min, min);
        } catch (const glimt::Error&) {
        }
    }
    try {
        const TmyImage part = glimt::DecodeJpegTopLeft(data, size, 20, 9);
        if (part.Width() != std::min(width, 20) || part.Height() != std::min(height, 9))
            std::abort();
    } catch (const glimt::Error&) {
    }
    return 0;
}

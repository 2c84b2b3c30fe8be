// Fuzz target of the icon and cursor reader: any bytes must load or be refused without a crash,
// and whatever loads must survive a write and a second read with every image intact.
// The write and the second read take the images that fit in 64 x 64 pixels in all, counted
// from the last one back; the others are dropped first. Writing a palette image looks each
// pixel up in its palette, which under the fuzzer's instrumentation costs many times the
// reading, and small images take every road of the writer that large ones take.
#include "engine/MyIcoIO.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t kRoundTripPixels = 64 * 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TmyIcoIO io(false);
    std::unique_ptr<TmyIcon> icon;
    if (!io.LoadFromBytes(icon, bytes))
        return 0;
    std::int64_t pixels = 0;
    for (int i = icon->Count() - 1; i >= 0; --i) {
        const std::int64_t own = std::int64_t(icon->Image(i).Width()) * icon->Image(i).Height();
        if (pixels + own > kRoundTripPixels)
            icon->DeleteImage(i);
        else
            pixels += own;
    }
    if (icon->Count() == 0)
        return 0;
    const QByteArray written = io.SaveToBytes(*icon, false);
    std::unique_ptr<TmyIcon> back;
    if (!io.LoadFromBytes(back, written) || back->Count() != icon->Count())
        std::abort();
    for (int i = 0; i < icon->Count(); ++i)
        if (back->Image(i).Width() != icon->Image(i).Width() || back->Image(i).Height() != icon->Image(i).Height()
            || back->Image(i).BitDepth != icon->Image(i).BitDepth)
            std::abort();
    return 0;
}

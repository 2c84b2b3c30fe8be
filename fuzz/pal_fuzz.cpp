// Feeds arbitrary bytes to the palette-file readers, as a RIFF ".pal" and as an ".act" table,
// into palettes of every size the program uses: a file is refused or read, never a crash; the
// palette keeps its size and its entries stay opaque; what was read survives a write and a
// second read. Everything runs in memory: the file roads only read the bytes first.
#include "engine/MyPalette.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const TmyPalette& palette, int count)
{
    if (palette.Count() != count)
        std::abort();
    for (const TmyPixel& c : palette.Colors)
        if (c.A != 255)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int count : {2, 16, 256}) {
        TmyPalette riff(count), table(count);
        riff.LoadRiffPaletteBytes(bytes);
        table.LoadActPaletteBytes(bytes, qint64(size));
        Check(riff, count);
        Check(table, count);
        TmyPalette riffBack(count), tableBack(count);
        const QByteArray riffBytes = riff.RiffPaletteBytes(), tableBytes = table.ActPaletteBytes();
        riffBack.LoadRiffPaletteBytes(riffBytes);
        tableBack.LoadActPaletteBytes(tableBytes, tableBytes.size());
        if (!riffBack.Equals(riff) || !tableBack.Equals(table))
            std::abort();
    }
    return 0;
}

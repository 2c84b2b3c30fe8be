#include "engine/PictureThumbnail.h"

#include "engine/BmpCodec.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/JpegCodec.h"
#include "engine/PictureLimits.h"
#include "engine/PngCodec.h"
#include "engine/SafeFile.h"
#include "engine/TypeCheck.h"
#include "engine/myadjustments.h"
#include "engine/myimport_Stream.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace glimt {

namespace {

// What a tile reads: the picture at the size it is read at, and the picture's own size.
struct TilePicture {
    TmyImage Pixels;
    QSize Size;
};

// The size a picture of `size` is read at for a tile of `side` pixels: its own when it is no
// larger, else its longer side made `side` and the proportions kept.
QSize ReadSize(const QSize& size, int side)
{
    const int width = size.width(), height = size.height();
    if (side < 1 || (width <= side && height <= side))
        return size;
    if (width >= height)
        return QSize(side, int(std::max<std::int64_t>(1, std::int64_t(height) * side / width)));
    return QSize(int(std::max<std::int64_t>(1, std::int64_t(width) * side / height)), side);
}

// A bitmap's rows taken as an import takes them (a 32-bit bitmap whose alpha bytes are all 0
// is opaque) and reduced to the size the tile reads it at. Up to MostWholeBytes of pixels the
// picture is held whole and then reduced, which is faster; a larger one is resampled as its
// rows are read, so that a tile never holds more.
class BmpTileRows final : public BmpRowSink {
public:
    static constexpr std::int64_t MostWholeBytes = std::int64_t(16) << 20;

    explicit BmpTileRows(int side) : m_side(side) {}
    void Begin(const BmpInfo& info, bool anyAlpha) override
    {
        m_size = QSize(info.Width, info.Height);
        m_read = ReadSize(m_size, m_side);
        m_opaque = !(info.BitCount == 32 && anyAlpha);
        if (m_read == m_size || std::int64_t(info.Width) * info.Height * 4 <= MostWholeBytes)
            m_whole.SetSizeForOverwrite(info.Height, info.Width);
        else
            m_reduced = std::make_unique<StreamResampler>(info.Width, info.Height, m_read.width(), m_read.height());
    }
    void Row(int y, TmyPixel* pixels) override
    {
        const int width = m_size.width();
        if (m_opaque)
            for (int x = 0; x < width; ++x)
                pixels[x].A = 255;
        if (m_reduced)
            m_reduced->AddPixels(y, 0, 1, pixels, width);
        else
            std::copy(pixels, pixels + width, m_whole.Row(y));
    }
    TilePicture Result() const
    {
        if (m_reduced)
            return {m_reduced->Result(), m_size};
        if (m_read == m_size)
            return {m_whole, m_size};
        TmyImage reduced(m_read.height(), m_read.width());
        TmyAdjustments::ResampleArea(m_whole, reduced);
        return {std::move(reduced), m_size};
    }

private:
    int m_side;
    QSize m_size, m_read;
    bool m_opaque = true;
    TmyImage m_whole;
    std::unique_ptr<StreamResampler> m_reduced;
};

TilePicture ReadBmp(ByteSource& source, int side)
{
    BmpTileRows rows(side);
    DecodeBmpRows(source, rows);
    return rows.Result();
}

// The DCT scales a JPEG down for a tile of `side` pixels by the ratio of the picture's longer
// side to the tile's: 8 from 8 on, 4 above 4, 2 from 2 on, else none.
int JpegTileScale(const QSize& size, int side)
{
    const int r = std::max(size.width(), size.height()) / std::max(side, 1);
    return r >= 8 ? 8 : r > 4 ? 4 : r >= 2 ? 2 : 1;
}

TilePicture ReadJpeg(ByteSource& source, int side)
{
    const QSize size = ReadJpegSize(source);
    CheckPictureSize(size.width(), size.height(), "JPEG");
    const int scale = JpegTileScale(size, side);
    return {DecodeJpeg(source, (size.width() + scale - 1) / scale, (size.height() + scale - 1) / scale), size};
}

TilePicture ReadPng(ByteSource& source, int side)
{
    const QSize size = ReadPngSize(source);
    CheckPictureSize(size.width(), size.height(), "PNG");
    const QSize read = ReadSize(size, side);
    if (read == size)
        return {DecodePng(source), size};
    // The rows are resampled as they are read: a large picture is never held whole.
    PngResampleSink reduced(read.width(), read.height());
    DecodePngRows(source, reduced);
    return {reduced.Result(), size};
}

TilePicture ReadGif(ByteSource& source, int side)
{
    const GifPicture gif = DecodeGif(source, 1);
    // The first frame sampled at twice the tile, as the frame picker's tiles are, so that the
    // tile's own smoothing has pixels to average.
    return {ComposeGifFrames(gif, 0, false, GifSampling::Fitting(gif, 2 * std::max(1, side))),
            QSize(gif.ScreenWidth, gif.ScreenHeight)};
}

} // namespace

QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight)
{
    fullWidth = 0;
    fullHeight = 0;
    TilePicture picture;
    try {
        // Read where its parts lie: a tile costs what its picture needs of the file, however
        // large the file is.
        FileSource source(fileName);
        QByteArray head;
        source.Copy(0, std::min<std::uint64_t>(source.Size(), 12), head);
        switch (DetectImageFileTypeOf(head)) {
        case iftBmp: picture = ReadBmp(source, side); break;
        case iftJpeg: picture = ReadJpeg(source, side); break;
        case iftPng: picture = ReadPng(source, side); break;
        case iftGif: picture = ReadGif(source, side); break;
        default: return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    fullWidth = picture.Size.width();
    fullHeight = picture.Size.height();
    return picture.Pixels.ToQImage();
}

} // namespace glimt

#include "engine/PictureThumbnail.h"

#include "engine/BmpCodec.h"
#include "engine/Errors.h"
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

namespace glimt {

namespace {

// A picture no format can read at a reduced size (a bitmap file) is decoded whole; beyond
// this many bytes of pixels its tile stays empty.
constexpr std::int64_t MaxWholeBytes = std::int64_t(256) << 20;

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

TmyImage Reduced(TmyImage picture, const QSize& size)
{
    if (picture.Width() == size.width() && picture.Height() == size.height())
        return picture;
    TmyImage reduced(size.height(), size.width());
    TmyAdjustments::ResampleArea(picture, reduced);
    return reduced;
}

TilePicture ReadBmp(ByteSource& source, int side)
{
    QByteArray bytes;
    if (source.Size() > std::uint64_t(MaxWholeBytes) || !source.Copy(0, source.Size(), bytes))
        throw Error(QStringLiteral("The bitmap file is too large for a tile"));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const BmpInfo info = CheckBmp(data, std::size_t(bytes.size()));
    if (std::int64_t(info.Width) * info.Height * 4 > MaxWholeBytes)
        throw Error(QStringLiteral("The bitmap is too large for a tile"));
    BmpPicture bmp = DecodeBmp(data, std::size_t(bytes.size()));
    // As an import takes it: a 32-bit bitmap whose alpha bytes are all 0 is opaque.
    if (!(bmp.BitCount == 32 && bmp.AnyAlpha))
        for (std::size_t i = 0; i < bmp.Pixels.PixelCount(); ++i)
            bmp.Pixels.Data()[i].A = 255;
    const QSize size(bmp.Width, bmp.Height);
    return {Reduced(std::move(bmp.Pixels), ReadSize(size, side)), size};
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

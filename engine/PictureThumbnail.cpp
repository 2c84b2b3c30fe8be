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

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace glimt {

namespace {

// A picture no format can read at a reduced size (a bitmap file) is decoded whole; beyond
// this many bytes of pixels its tile stays empty.
constexpr std::int64_t MaxWholeBytes = std::int64_t(256) << 20;

// The size a picture of width x height is read at for a tile of `side` pixels: its own when it
// is no larger, else its longer side made `side` and the proportions kept.
QSize ReadSize(int width, int height, int side)
{
    if (side < 1 || (width <= side && height <= side))
        return QSize(width, height);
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

std::optional<TmyImage> ReadBmp(const QString& fileName, int side, int& fullWidth, int& fullHeight)
{
    if (QFileInfo(fileName).size() > MaxWholeBytes)
        return std::nullopt;
    const QByteArray bytes = ReadWholeFile(fileName, MaxWholeBytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const BmpInfo info = CheckBmp(data, std::size_t(bytes.size()));
    if (std::int64_t(info.Width) * info.Height * 4 > MaxWholeBytes)
        return std::nullopt;
    BmpPicture bmp = DecodeBmp(data, std::size_t(bytes.size()));
    // As an import takes it: a 32-bit bitmap whose alpha bytes are all 0 is opaque.
    if (!(bmp.BitCount == 32 && bmp.AnyAlpha))
        for (std::size_t i = 0; i < bmp.Pixels.PixelCount(); ++i)
            bmp.Pixels.Data()[i].A = 255;
    fullWidth = bmp.Width;
    fullHeight = bmp.Height;
    return Reduced(std::move(bmp.Pixels), ReadSize(bmp.Width, bmp.Height, side));
}

std::optional<TmyImage> ReadJpeg(const QByteArray& bytes, int side, int& fullWidth, int& fullHeight)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    int width = 0, height = 0;
    if (!JpegDimensions(data, std::size_t(bytes.size()), width, height))
        return std::nullopt;
    CheckPictureSize(width, height, "JPEG");
    // The DCT scales the picture down by 1/2, 1/4 or 1/8 as far as it stays at least the size
    // the tile reads.
    const QSize size = ReadSize(width, height, side);
    TmyImage picture = DecodeJpeg(data, std::size_t(bytes.size()), size.width(), size.height());
    fullWidth = width;
    fullHeight = height;
    return picture;
}

std::optional<TmyImage> ReadPng(const QByteArray& bytes, int side, int& fullWidth, int& fullHeight)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    int width = 0, height = 0;
    if (!PngDimensions(data, std::size_t(bytes.size()), width, height))
        return std::nullopt;
    CheckPictureSize(width, height, "PNG");
    const QSize size = ReadSize(width, height, side);
    TmyImage picture;
    if (size == QSize(width, height)) {
        picture = DecodePng(data, std::size_t(bytes.size()));
    } else {
        // The rows are resampled as they are read: a large picture is never held whole.
        PngResampleSink reduced(size.width(), size.height());
        DecodePngRows(data, std::size_t(bytes.size()), reduced);
        picture = reduced.Result();
    }
    fullWidth = width;
    fullHeight = height;
    return picture;
}

std::optional<TmyImage> ReadGif(const QByteArray& bytes, int side, int& fullWidth, int& fullHeight)
{
    const GifPicture gif = DecodeGif(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), 1);
    // The first frame sampled at twice the tile, as the frame picker's tiles are, so that the
    // tile's own smoothing has pixels to average.
    TmyImage picture = ComposeGifFrames(gif, 0, false, GifSampling::Fitting(gif, 2 * std::max(1, side)));
    fullWidth = gif.ScreenWidth;
    fullHeight = gif.ScreenHeight;
    return picture;
}

} // namespace

QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight)
{
    fullWidth = 0;
    fullHeight = 0;
    int width = 0, height = 0;
    std::optional<TmyImage> picture;
    try {
        switch (DetectImageFileType(fileName)) {
        case iftBmp: picture = ReadBmp(fileName, side, width, height); break;
        case iftJpeg: picture = ReadJpeg(ReadWholeFile(fileName), side, width, height); break;
        case iftPng: picture = ReadPng(ReadWholeFile(fileName), side, width, height); break;
        case iftGif: picture = ReadGif(ReadWholeFile(fileName), side, width, height); break;
        default: return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    if (!picture)
        return {};
    fullWidth = width;
    fullHeight = height;
    return picture->ToQImage();
}

} // namespace glimt

#include "engine/myimport.h"

#include "engine/BmpCodec.h"
#include "engine/Errors.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/JpegCodec.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/PictureLimits.h"
#include "engine/PngCodec.h"
#include "engine/Prompts.h"
#include "engine/SafeFile.h"
#include "engine/Settings.h"
#include "engine/myUndo.h"
#include "engine/language.h"
#include "engine/myadjustments.h"
#include "engine/myimport_Stream.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

using glimt::BitmapAlpha;
using glimt::PictureBitmap;

// Copies `src` into `dst` with its top-left corner at (left, top), clipped to `dst`.
void CopyClipped(const TmyImage& src, TmyImage& dst, int left, int top)
{
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min(src.Width(), dst.Width() - left), y1 = std::min(src.Height(), dst.Height() - top);
    for (int y = y0; y < y1; ++y)
        std::copy(src.Row(y) + x0, src.Row(y) + x1, dst.Row(y + top) + left + x0);
}

// The pixels with the alpha rule of their kind applied: the bitmap's own pixels when the rule
// changes nothing, else `settled`, filled with the changed copy.
const TmyImage& SettleAlpha(const PictureBitmap& bitmap, std::optional<TmyImage>& settled)
{
    const TmyImage& pixels = bitmap.Pixels;
    const TmyPixel* begin = pixels.Data();
    const TmyPixel* end = begin + pixels.PixelCount();
    bool opaque = bitmap.Alpha == BitmapAlpha::Opaque;
    if (bitmap.Alpha == BitmapAlpha::FourthByte)
        opaque = std::none_of(begin, end, [](const TmyPixel& p) { return p.A != 0; });
    if (!opaque || std::all_of(begin, end, [](const TmyPixel& p) { return p.A == 255; }))
        return pixels;
    settled = pixels;
    for (std::size_t i = 0; i < settled->PixelCount(); ++i)
        settled->Data()[i].A = 255;
    return *settled;
}

// The too-big action: 0 resize, 1 crop; the question is asked when the settings say so.
int TooBigAction()
{
    const int action = Options().ClipboardAction;
    return action == 2 ? glimt::Prompts().AskImageTooBig() : action;
}

// Fills `area` of the image with the area-averaged picture; pixels outside it are kept.
void ResampleInto(const TmyImage& bitmap, TmyImagePal& image, const QRect& area)
{
    TmyImage resampled(area.height(), area.width());
    TmyAdjustments::ResampleArea(bitmap, resampled);
    CopyClipped(resampled, image, area.left(), area.top());
}

// The Square step of the file importers, from the picture's size: the image becomes the
// square canvas.
void ApplySquare(bool square, int width, int height, TmyImagePal& image)
{
    if (!square)
        return;
    int side = 0;
    TmyImport::SquareCanvasSize(width, height, side, image.Width());
    image.SetSize(side, side);
}

bool PlaceFromFile(const PictureBitmap& bitmap, TmyImagePal& image, bool square)
{
    ApplySquare(square, bitmap.Pixels.Width(), bitmap.Pixels.Height(), image);
    TmyImport::BitmapToImage(bitmap, image, image.Height(), image.Width());
    return true;
}

// A file importer's steps before decoding, from the picture's size as its header states it:
// the Square step (which makes the square canvas the target), then the placement, asked about
// when the settings say so.
struct Planned {
    glimt::Placement placement;
    int targetHeight;
    int targetWidth;
};

Planned Plan(int width, int height, TmyImagePal& image, int TargetHeight, int TargetWidth, bool square)
{
    if (square) {
        ApplySquare(true, width, height, image);
        TargetHeight = TargetWidth = image.Width();
    }
    return {glimt::ChoosePlacement(width, height, TargetHeight, TargetWidth), TargetHeight, TargetWidth};
}

// Runs an importer body; every failure of reading, decoding or placing becomes false.
template <typename F>
bool Catching(F&& body)
{
    try {
        return body();
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray Read(const QString& fileName)
{
    return glimt::ReadWholeFile(fileName);
}

const std::uint8_t* Bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

} // namespace

void TmyImport::BitmapToImage(const PictureBitmap& bitmap, TmyImagePal& image, int TargetHeight, int TargetWidth)
{
    glimt::BusyGuard busy;
    const int w = bitmap.Pixels.Width(), h = bitmap.Pixels.Height();
    glimt::PlacePicture(bitmap, glimt::ChoosePlacement(w, h, TargetHeight, TargetWidth), w, h, image, TargetHeight,
                        TargetWidth);
}

glimt::Placement glimt::ChoosePlacement(int width, int height, int TargetHeight, int TargetWidth)
{
    if (height <= TargetHeight && width <= TargetWidth)
        return Placement::Fits;
    return TooBigAction() == 1 ? Placement::Crop : Placement::Resize;
}

QRect glimt::ResampleTargetArea(int width, int height, int imageWidth, int imageHeight)
{
    if (!Options().KeepAspectRatio || width < 1 || height < 1)
        return QRect(0, 0, imageWidth, imageHeight);
    // 64-bit products, and never an area of less than one pixel.
    const std::int64_t fitH = std::int64_t(height) * imageWidth / width;
    if (fitH <= imageHeight) {
        const int h = int(std::max<std::int64_t>(1, fitH));
        return QRect(0, (imageHeight - h) / 2, imageWidth, h);
    }
    const int w = int(std::max<std::int64_t>(1, std::int64_t(width) * imageHeight / height));
    return QRect((imageWidth - w) / 2, 0, w, imageHeight);
}

void glimt::PlacePicture(const PictureBitmap& bitmap, Placement placement, int width, int height, TmyImagePal& image,
                         int TargetHeight, int TargetWidth)
{
    glimt::BusyGuard busy;
    std::optional<TmyImage> settled;
    const TmyImage& pixels = SettleAlpha(bitmap, settled);
    switch (placement) {
    case Placement::Crop: TmyImport::CropBitmapToImage(pixels, image, TargetWidth, TargetHeight); break;
    case Placement::Resize:
        image.SetSize(TargetHeight, TargetWidth);
        ResampleInto(pixels, image, ResampleTargetArea(width, height, image.Width(), image.Height()));
        break;
    case Placement::Fits:
        if (image.Width() == 1 && image.Height() == 1)
            image.SetSize(pixels.Height(), pixels.Width());
        // A target larger than the image would put parts of the picture outside it: those
        // parts are dropped rather than written past the image.
        CopyClipped(pixels, image, (image.Width() - pixels.Width()) / 2, (image.Height() - pixels.Height()) / 2);
        break;
    }
    // The depth is the caller's to change, but an image below 32 bits never holds partial
    // alpha (a PNG's tRNS, say).
    image.CutAlphaToDepth();
}

void TmyImport::PasteImageToImage(const TmyImagePal& source, TmyImagePal& image, int TargetHeight, int TargetWidth)
{
    glimt::BusyGuard busy;
    if (source.Height() > TargetHeight || source.Width() > TargetWidth) {
        TargetHeight = std::min(TargetHeight, source.Height());
        TargetWidth = std::min(TargetWidth, source.Width());
        if (TooBigAction() == 1) {
            CropImageToImage(source, image, TargetWidth, TargetHeight);
        } else {
            image.Assign(source);
            TmyAdjustments::ResizeImage(image, TargetWidth, TargetHeight);
        }
        return;
    }
    image.Assign(source);
}

void TmyImport::ResampleBitmapToImage(const TmyImage& bitmap, TmyImagePal& image)
{
    glimt::BusyGuard busy;
    ResampleInto(bitmap, image, glimt::ResampleTargetArea(bitmap.Width(), bitmap.Height(), image.Width(), image.Height()));
}

void TmyImport::CropBitmapToImage(const TmyImage& bitmap, TmyImagePal& image, int Width, int Height)
{
    image.SetSize(Height, Width);
    const int cw = std::min(bitmap.Width(), Width), ch = std::min(bitmap.Height(), Height);
    const int left = (Width - cw) / 2, top = (Height - ch) / 2;
    for (int y = 0; y < ch; ++y)
        std::copy(bitmap.Row(y), bitmap.Row(y) + cw, image.Row(top + y) + left);
}

void TmyImport::CropImageToImage(const TmyImagePal& source, TmyImagePal& image, int Width, int Height)
{
    image.SetSize(Height, Width);
    const int cw = std::min(source.Width(), Width), ch = std::min(source.Height(), Height);
    for (int y = 0; y < ch; ++y)
        std::copy(source.Row(y), source.Row(y) + cw, image.Row(y));
}

void TmyImport::SquareCanvasSize(int width, int height, int& side, int canvasWidth)
{
    side = std::min(std::max(width, height), canvasWidth);
}

bool TmyImport::ImportBmp(const QString& FileName, TmyImagePal& image, int, int, bool Square)
{
    glimt::BusyGuard busy;
    return Catching([&] {
        const QByteArray bytes = Read(FileName);
        // Every fault of the file is found before the question is asked or a pixel allocated.
        const glimt::BmpInfo info = glimt::CheckBmp(Bytes(bytes), std::size_t(bytes.size()));
        const Planned plan = Plan(info.Width, info.Height, image, image.Height(), image.Width(), Square);
        const bool crop = plan.placement == glimt::Placement::Crop;
        glimt::BmpPicture bmp = glimt::DecodeBmp(Bytes(bytes), std::size_t(bytes.size()), crop ? plan.targetWidth : 0,
                                                 crop ? plan.targetHeight : 0);
        // A 32-bit bitmap whose alpha bytes are all 0 is opaque; the decoder looked at all of
        // them, kept or not.
        const BitmapAlpha alpha = bmp.BitCount == 32 && bmp.AnyAlpha ? BitmapAlpha::Straight : BitmapAlpha::Opaque;
        glimt::PlacePicture({std::move(bmp.Pixels), alpha}, plan.placement, bmp.Width, bmp.Height, image, plan.targetHeight,
                            plan.targetWidth);
        return true;
    });
}

bool TmyImport::ImportJpeg(const QString& FileName, TmyImagePal& image, int TargetHeight, int TargetWidth, bool Square)
{
    glimt::BusyGuard busy;
    return Catching([&] {
        const QByteArray bytes = Read(FileName);
        const std::uint8_t* data = Bytes(bytes);
        const std::size_t size = std::size_t(bytes.size());
        int width = 0, height = 0;
        if (!glimt::JpegDimensions(data, size, width, height))
            return false;
        glimt::CheckPictureSize(width, height, "JPEG");
        const Planned plan = Plan(width, height, image, TargetHeight, TargetWidth, Square);
        TmyImage pixels;
        if (plan.placement == glimt::Placement::Crop) {
            pixels = glimt::DecodeJpegTopLeft(data, size, plan.targetWidth, plan.targetHeight);
        } else if (plan.placement == glimt::Placement::Resize) {
            // The DCT scales the picture down first, as far as it stays at least the size of the
            // area it is resampled into; the area averaging does the rest.
            const QRect area = glimt::ResampleTargetArea(width, height, plan.targetWidth, plan.targetHeight);
            pixels = glimt::DecodeJpeg(data, size, area.width(), area.height());
        } else {
            pixels = glimt::DecodeJpeg(data, size);
        }
        glimt::PlacePicture({std::move(pixels), BitmapAlpha::Opaque}, plan.placement, width, height, image, plan.targetHeight,
                            plan.targetWidth);
        return true;
    });
}

bool TmyImport::ImportPng(const QString& FileName, TmyImagePal& image, int TargetHeight, int TargetWidth, bool Square)
{
    glimt::BusyGuard busy;
    return Catching([&] {
        const QByteArray bytes = Read(FileName);
        const std::uint8_t* data = Bytes(bytes);
        const std::size_t size = std::size_t(bytes.size());
        int width = 0, height = 0;
        if (!glimt::PngDimensions(data, size, width, height))
            return false;
        glimt::CheckPictureSize(width, height, "PNG");
        const Planned plan = Plan(width, height, image, TargetHeight, TargetWidth, Square);
        switch (plan.placement) {
        case glimt::Placement::Crop: {
            // Only the rows and columns kept are held (and, unless the file is interlaced, read).
            glimt::PngTopLeftSink kept(plan.targetWidth, plan.targetHeight);
            glimt::DecodePngRows(data, size, kept);
            glimt::PlacePicture({std::move(kept.Picture()), BitmapAlpha::Straight}, plan.placement, width, height, image,
                                plan.targetHeight, plan.targetWidth);
            break;
        }
        case glimt::Placement::Resize: {
            // Rows go into the resampler as they are read: the picture is never held whole.
            const QRect area = glimt::ResampleTargetArea(width, height, plan.targetWidth, plan.targetHeight);
            glimt::PngResampleSink resampled(area.width(), area.height());
            glimt::DecodePngRows(data, size, resampled);
            image.SetSize(plan.targetHeight, plan.targetWidth);
            CopyClipped(resampled.Result(), image, area.left(), area.top());
            image.CutAlphaToDepth();
            break;
        }
        case glimt::Placement::Fits: {
            PictureBitmap bitmap{glimt::DecodePng(data, size), BitmapAlpha::Straight};
            for (std::size_t i = 0; i < bitmap.Pixels.PixelCount(); ++i)
                if (bitmap.Pixels.Data()[i].A == 0)
                    bitmap.Pixels.Data()[i] = TmyPixel{};
            glimt::PlacePicture(bitmap, plan.placement, width, height, image, plan.targetHeight, plan.targetWidth);
            break;
        }
        }
        return true;
    });
}

bool TmyImport::ImportGif(TmyImagePal& image, const QString& FileName, bool Square)
{
    return Catching([&] {
        const QByteArray bytes = Read(FileName);
        const glimt::GifPicture gif = glimt::DecodeGif(Bytes(bytes), std::size_t(bytes.size()), 1);
        ApplySquare(Square, gif.ScreenWidth, gif.ScreenHeight, image);
        glimt::PlaceGifFrame(gif, 0, false, TmyPixel::CreateRGBA(255, 255, 255, 0), image);
        return true;
    });
}

void glimt::PlaceGifFrame(const GifPicture& gif, int frame, bool overimpose, TmyPixel background, TmyImagePal& image)
{
    const int width = gif.ScreenWidth, height = gif.ScreenHeight;
    const int targetHeight = image.Height(), targetWidth = image.Width();
    const Placement placement = ChoosePlacement(width, height, targetHeight, targetWidth);
    GifSampling sampling;
    if (placement == Placement::Crop) {
        sampling = GifSampling::TopLeft(gif, targetWidth, targetHeight);
    } else if (placement == Placement::Resize) {
        const QRect area = ResampleTargetArea(width, height, targetWidth, targetHeight);
        sampling = GifSampling::Reduced(gif, area.width(), area.height());
    } else {
        sampling = GifSampling::Whole(gif);
    }
    PictureBitmap bitmap{ComposeGifFrames(gif, frame, overimpose, sampling), BitmapAlpha::Straight};
    // Every pixel a frame paints is opaque: the others show the background.
    if (!(background == TmyPixel{}))
        for (std::size_t i = 0; i < bitmap.Pixels.PixelCount(); ++i)
            if (bitmap.Pixels.Data()[i].A == 0)
                bitmap.Pixels.Data()[i] = background;
    PlacePicture(bitmap, placement, width, height, image, targetHeight, targetWidth);
}

bool TmyImport::ImportIcon(const QString& FileName, TmyImagePal& image, bool Square)
{
    return Catching([&] {
        std::unique_ptr<TmyIcon> icon;
        TmyIcoIO reader(true);
        if (!reader.LoadFromFile(icon, FileName) || !icon || icon->Count() == 0)
            return false;
        return PlaceFromFile({icon->Image(0), BitmapAlpha::Straight}, image, Square);
    });
}

int TmyImport::ImportGifFrames(const QString& FileName, const TmyImagePal& image, int BitDepth)
{
    return glimt::Prompts().PickGifFrames(FileName, image.Width(), image.Height(), BitDepth) ? 0 : 2;
}

namespace {

QImage GrabPrimaryScreen(int left, int top, int width, int height)
{
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->grabWindow(0, left, top, width, height).toImage() : QImage();
}

glimt::ScreenGrabber g_grabber = nullptr;

} // namespace

glimt::ScreenGrabber glimt::SetScreenGrabber(ScreenGrabber grabber)
{
    const ScreenGrabber previous = g_grabber;
    g_grabber = grabber;
    return previous;
}

TmyImage TmyImport::GrabScreenRect(int Top, int Left, int Height, int Width)
{
    const QImage grab = Width < 1 || Height < 1 ? QImage() : (g_grabber ? g_grabber : GrabPrimaryScreen)(Left, Top, Width, Height);
    if (grab.isNull())
        throw glimt::Error(glimt::Msg("msgNoCapture", "The screen could not be captured!"));
    TmyImage out(Height, Width);
    out.Fill(TmyPixel::CreateRGBA(0, 0, 0, 255));
    CopyClipped(TmyImage::FromQImage(grab.convertToFormat(QImage::Format_RGB32)), out, 0, 0);
    for (std::size_t i = 0; i < out.PixelCount(); ++i)
        out.Data()[i].A = 255;
    return out;
}

void TmyImport::CaptureScreen(TmyImagePal& image, int Top, int Left, int Width, int Height)
{
    glimt::BusyGuard busy;
    PictureBitmap grab{GrabScreenRect(Top, Left, Height, Width), BitmapAlpha::FourthByte};
    BitmapToImage(grab, image, image.Height(), image.Width());
}

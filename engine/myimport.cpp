#include "engine/myimport.h"

#include "engine/BmpCodec.h"
#include "engine/Errors.h"
#include "engine/FileNames.h"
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
#include <new>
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
// the size checked, the Square step (which makes the square canvas the target), then the
// placement, asked about when the settings say so.
struct Planned {
    glimt::Placement placement;
    QSize size; // the picture's
    int targetHeight;
    int targetWidth;

    // The part of the target a resized picture fills.
    QRect ResampleArea() const
    {
        return glimt::ResampleTargetArea(size.width(), size.height(), targetWidth, targetHeight);
    }
};

Planned Plan(const QSize& size, const char* format, TmyImagePal& image, int TargetHeight, int TargetWidth, bool square)
{
    glimt::CheckPictureSize(size.width(), size.height(), format);
    if (square) {
        ApplySquare(true, size.width(), size.height(), image);
        TargetHeight = TargetWidth = image.Width();
    }
    return {glimt::ChoosePlacement(size.width(), size.height(), TargetHeight, TargetWidth), size, TargetHeight,
            TargetWidth};
}

// Runs an importer body; every failure of reading, decoding or placing becomes false, and what
// went wrong goes to `failure` when it is given.
template <typename F>
bool Catching(QString* failure, F&& body)
{
    QString why;
    try {
        if (body())
            return true;
    } catch (const glimt::Error& e) {
        why = e.Text();
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("There is not enough memory for the picture");
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    }
    if (failure)
        *failure = why;
    return false;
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

namespace {

// The road of the bitmap, JPEG and PNG importers, under the busy cursor: the file is read
// where its parts lie (glimt::FileSource), no further than the picture needs, so that a file
// far larger than its picture costs what the picture costs; `readSize` reads the picture's
// size, the placement is planned from it, and `place` decodes what the placement keeps and
// places it.
// Every failure becomes false, said in `failure`.
template <class ReadSize, class PlaceRead>
bool ImportFile(const QString& fileName, const char* format, TmyImagePal& image, int targetHeight, int targetWidth,
                bool square, QString* failure, ReadSize&& readSize, PlaceRead&& place)
{
    glimt::BusyGuard busy;
    return Catching(failure, [&] {
        glimt::FileSource source(fileName);
        const Planned plan = Plan(readSize(source), format, image, targetHeight, targetWidth, square);
        place(source, plan, image);
        return true;
    });
}

void Place(const PictureBitmap& bitmap, const Planned& plan, TmyImagePal& image)
{
    glimt::PlacePicture(bitmap, plan.placement, plan.size.width(), plan.size.height(), image, plan.targetHeight,
                        plan.targetWidth);
}

void PlaceJpeg(glimt::ByteSource& source, const Planned& plan, TmyImagePal& image)
{
    TmyImage pixels;
    if (plan.placement == glimt::Placement::Crop) {
        pixels = glimt::DecodeJpegTopLeft(source, plan.targetWidth, plan.targetHeight);
    } else if (plan.placement == glimt::Placement::Resize) {
        // The DCT scales the picture down first, as far as it stays at least the size of the
        // area it is resampled into; the area averaging does the rest.
        const QRect area = plan.ResampleArea();
        pixels = glimt::DecodeJpeg(source, area.width(), area.height());
    } else {
        pixels = glimt::DecodeJpeg(source);
    }
    Place({std::move(pixels), BitmapAlpha::Opaque}, plan, image);
}

void PlacePng(glimt::ByteSource& source, const Planned& plan, TmyImagePal& image)
{
    if (plan.placement == glimt::Placement::Resize) {
        // Rows go into the resampler as they are read: the picture is never held whole.
        const QRect area = plan.ResampleArea();
        glimt::PngResampleSink resampled(area.width(), area.height());
        glimt::DecodePngRows(source, resampled);
        image.SetSize(plan.targetHeight, plan.targetWidth);
        CopyClipped(resampled.Result(), image, area.left(), area.top());
        image.CutAlphaToDepth();
        return;
    }
    PictureBitmap bitmap{TmyImage(), BitmapAlpha::Straight};
    if (plan.placement == glimt::Placement::Crop) {
        // Only the rows and columns kept are held (and, unless the file is interlaced, read).
        glimt::PngTopLeftSink kept(plan.targetWidth, plan.targetHeight);
        glimt::DecodePngRows(source, kept);
        bitmap.Pixels = std::move(kept.Picture());
    } else {
        bitmap.Pixels = glimt::DecodePng(source);
        for (std::size_t i = 0; i < bitmap.Pixels.PixelCount(); ++i)
            if (bitmap.Pixels.Data()[i].A == 0)
                bitmap.Pixels.Data()[i] = TmyPixel{};
    }
    Place(bitmap, plan, image);
}

} // namespace

bool TmyImport::ImportBmp(const QString& FileName, TmyImagePal& image, int, int, bool Square, QString* Failure)
{
    // The target is the image's own size. Every fault of the file is found before the question
    // is asked or a pixel allocated.
    const auto readSize = [](glimt::ByteSource& source) {
        const glimt::BmpInfo info = glimt::CheckBmp(source);
        return QSize(info.Width, info.Height);
    };
    const auto place = [](glimt::ByteSource& source, const Planned& plan, TmyImagePal& target) {
        const bool crop = plan.placement == glimt::Placement::Crop;
        glimt::BmpPicture bmp = glimt::DecodeBmp(source, crop ? plan.targetWidth : 0, crop ? plan.targetHeight : 0);
        // A 32-bit bitmap whose alpha bytes are all 0 is opaque; the decoder looked at all of
        // them, kept or not.
        const BitmapAlpha alpha = bmp.BitCount == 32 && bmp.AnyAlpha ? BitmapAlpha::Straight : BitmapAlpha::Opaque;
        Place({std::move(bmp.Pixels), alpha}, plan, target);
    };
    return ImportFile(FileName, "bitmap", image, image.Height(), image.Width(), Square, Failure, readSize, place);
}

bool TmyImport::ImportJpeg(const QString& FileName, TmyImagePal& image, int TargetHeight, int TargetWidth, bool Square,
                           QString* Failure)
{
    return ImportFile(FileName, "JPEG", image, TargetHeight, TargetWidth, Square, Failure, glimt::ReadJpegSize, PlaceJpeg);
}

bool TmyImport::ImportPng(const QString& FileName, TmyImagePal& image, int TargetHeight, int TargetWidth, bool Square,
                          QString* Failure)
{
    return ImportFile(FileName, "PNG", image, TargetHeight, TargetWidth, Square, Failure, glimt::ReadPngSize, PlacePng);
}

bool TmyImport::ImportGif(TmyImagePal& image, const QString& FileName, bool Square, QString* Failure)
{
    return Catching(Failure, [&] {
        glimt::FileSource source(FileName);
        const glimt::GifPicture gif = glimt::DecodeGif(source, 1);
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
    return Catching(nullptr, [&] {
        std::unique_ptr<TmyIcon> icon;
        TmyIcoIO reader(true);
        if (!reader.LoadFromFile(icon, FileName) || !icon || icon->Count() == 0)
            return false;
        return PlaceFromFile({icon->Image(0), BitmapAlpha::Straight}, image, Square);
    });
}

int TmyImport::ImportGifFrames(const QString& FileName, const TmyImagePal& image, int BitDepth, QString* Failure)
{
    if (glimt::Prompts().PickGifFrames(FileName, image.Width(), image.Height(), BitDepth))
        return 0;
    // The picker says only that it could not run; what is wrong with the file is found by
    // reading its frames as the picker does.
    if (Failure)
        Catching(Failure, [&] {
            glimt::FileSource source(FileName);
            glimt::DecodeGif(source);
            return false;
        });
    return 2;
}

QString glimt::PictureFailureText(const QString& invalid, const QString& fileName, const QString& failure)
{
    QString text = invalid + QLatin1Char('\n') + MsgS("msgBadPicture", "The file %s1 cannot be read.", DisplayFileName(fileName));
    if (!failure.isEmpty())
        text += QLatin1Char('\n') + failure;
    return text;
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

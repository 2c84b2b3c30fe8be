/*
 * Copies an image to the clipboard rendered over white and keeps the 32-bit original in OwnCopy.
 * On paste, the clipboard picture is compared pixel by pixel with OwnCopy rendered the same way. A
 * match brings back OwnCopy with its alpha; any other picture is imported as a bitmap.
 */
#include "engine/Myclipmngr.h"

#include "engine/Mypreview.h"
#include "engine/myimport.h"

#include <algorithm>

namespace {

constexpr TColor kWhite = 0xFFFFFF;

QImage OverWhite(const TmyImagePal& image)
{
    QImage picture;
    TmyPreview::RenderToImage(image, picture, kWhite);
    return picture;
}

} // namespace

void tmyClipMngr::CopyImage(const TmyImagePal& image)
{
    OwnCopy = image;
    m_clipboard.SetBitmap(OverWhite(OwnCopy));
}

void tmyClipMngr::PasteImage(const glimt::PictureBitmap& bitmap, TmyImagePal& image, TmyImagePal& original,
                             int TargetHeight, int TargetWidth)
{
    // A target side of 0 or less becomes 1, so placement never gets an empty target.
    TargetHeight = std::max(TargetHeight, 1);
    TargetWidth = std::max(TargetWidth, 1);
    // Placing keeps the target's depth; at 32 bits our own copy keeps its alpha through it.
    image.BitDepth = 32;
    image.Palette.reset();
    // Sizes are checked first, so the pixel comparison runs only on equal sizes. OwnCopy is
    // rendered over white again so it matches what CopyImage put on the clipboard.
    const bool own = bitmap.Pixels.Width() == OwnCopy.Width() && bitmap.Pixels.Height() == OwnCopy.Height()
        && SameAsOwnCopy(bitmap.Pixels.ToQImage(), OverWhite(OwnCopy));
    if (own) {
        TmyImport::PasteImageToImage(OwnCopy, image, TargetHeight, TargetWidth);
    } else {
        image.SetSize(1, 1);
        TmyImport::BitmapToImage(bitmap, image, TargetHeight, TargetWidth);
        image.Palette.reset();
    }
    original = image;
}

bool tmyClipMngr::SameAsOwnCopy(const QImage& bitmap, const QImage& graphic)
{
    if (bitmap.height() != graphic.height() || bitmap.width() != graphic.width())
        return false;
    // Both pass through the same colour format before they are compared.
    const QImage a = bitmap.convertToFormat(QImage::Format_RGB32);
    const QImage b = graphic.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Only the low 24 bits of each RGB32 value are compared, so the top byte is ignored.
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF))
                return false;
    }
    return true;
}

/*
 * Draws the shell's 32 x 32 picture of an icon into a new 32-bit image, appends it to the icon and
 * makes it current. It also tells the user what the picture leaves out.
 */
#include "shell/IconFallback.h"

#include "engine/MyIcon.h"
#include "engine/ShellIcons.h"
#include "engine/language.h"
#include "engine/myimport.h"

namespace glimt {

TIconFallback TakeShellPicture(const TShellIcons& shell, int index, TmyIcon& icon)
{
    TIconFallback result;
    const TShellPicture shown = shell.Picture32(index);
    // With no picture, Taken stays false and the icon gets no image.
    if (shown.Picture.isNull())
        return result;
    TmyImagePal& image = icon.AddImage(32, 32, 32);
    icon.Current = icon.Count() - 1;
    TmyImport::BitmapToImage({TmyImage::FromQImage(shown.Picture), BitmapAlpha::Straight}, image, 32, 32);
    result.Taken = true;
    QStringList lost;
    // For example, 3 images give "Only one of its 3 images was taken."
    if (shown.Images > 1)
        lost << MsgI("msgImagesLeftOut", "Only one of its %i1 images was taken.", shown.Images);
    if (shown.Source != QSize(32, 32))
        lost << MsgII("msgImageScaled", "Its %i1 x %i2 image was scaled to 32 x 32.", shown.Source.width(),
                      shown.Source.height());
    result.Lost = lost.join(QLatin1Char(' '));
    return result;
}

} // namespace glimt

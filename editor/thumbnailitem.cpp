/*
 * Scales a picture into a thumbnail tile's picture area, keeping its proportions, and returns the
 * source's own size when that already fits.
 */
#include "editor/thumbnailitem.h"

QSize TThumbnailItem::FitSize(int size, int graphicWidth, int graphicHeight, int origH, int origW)
{
    const int s = size - 10;
    if (graphicWidth == 0 || graphicHeight == 0)
        return QSize(0, 0);
    int w, h;
    if (graphicHeight >= graphicWidth) {
        h = s;
        w = int(std::int64_t(graphicWidth) * s / graphicHeight);
    } else {
        w = s;
        // The wider side takes all s pixels, and the 64-bit product cannot overflow: 300 x 200
        // with s = 100 gives 100 x 66.
        h = int(std::int64_t(graphicHeight) * s / graphicWidth);
    }
    // A picture is never enlarged.
    if (s >= origH && s >= origW)
        return QSize(origW, origH);
    return QSize(w, h);
}

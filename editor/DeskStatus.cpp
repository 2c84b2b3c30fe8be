/*
 * Builds the status-bar text for a tool event. The choice goes by button and tool number between a
 * colour read-out of the pixel under the cursor, a zoom percentage, a rectangle read-out, a
 * two-point read-out and the bare position. All labels come through Msg.
 */
#include "editor/DeskStatus.h"

#include "engine/MyImage.h"
#include "engine/MyPainter.h"
#include "engine/language.h"

#include <cstdlib>

namespace glimt {

namespace {

QString ColorReadout(int x, int y, const TmyImagePal* image)
{
    TmyPixel p;
    // With no image, or a point outside it, the read-out shows a default-constructed pixel.
    if (image && image->Contains(x, y))
        p = image->Pixel(x, y);
    std::int32_t h = 0, sat = 0, v = 0;
    TmyPainter::RGBToHSV(p.R, p.G, p.B, h, sat, v);
    // RGBToHSV's hue of -360 is shown as 0.
    if (h == -360)
        h = 0;
    return QStringLiteral("(%1,%2)  %3:%4 %5:%6 %7:%8   %9:%10 %11:%12 %13:%14   %15:%16")
        .arg(x).arg(y)
        .arg(Msg("msgRed", "R")).arg(p.R)
        .arg(Msg("msgGreen", "G")).arg(p.G)
        .arg(Msg("msgBlue", "B")).arg(p.B)
        .arg(Msg("msgHue", "H")).arg(h)
        .arg(Msg("msgSaturation", "S")).arg(sat)
        .arg(Msg("msgBrightness", "B")).arg(v)
        .arg(Msg("msgOpacity", "Opacity")).arg(p.A);
}

QString ZoomText(int zoom)
{
    // The text is the zoom followed by "00%", so zoom 3 shows "300%".
    return QString::number(zoom) + QStringLiteral("00%");
}

} // namespace

QString ToolStatusText(int anchorX, int anchorY, int x, int y, std::uint8_t button, std::uint8_t tool, int zoom,
    const TmyImagePal* image)
{
    const QString point = QStringLiteral("(%1,%2)").arg(x).arg(y);
    // A button above 1 means no stroke is in progress, so only tools 13 and 14 keep their
    // read-outs and every other tool shows the bare position.
    if (button > 1) {
        if (tool == 13)
            return ColorReadout(x, y, image);
        if (tool == 14)
            return ZoomText(zoom);
        return point;
    }
    switch (tool) {
    case 1: case 2: case 10: case 11: case 12: case 16:
        // The far corner is shown inclusive and the sizes count both ends. For example, anchor
        // (2,3) and cursor (5,1) give "(2,3)-(6,2) W:4 H:3".
        return RectStatusText(anchorX, anchorY, x + 1, y + 1, std::abs(x - anchorX) + 1, std::abs(y - anchorY) + 1);
    case 9:
        return QStringLiteral("(%1,%2)-(%3,%4)").arg(anchorX).arg(anchorY).arg(x).arg(y);
    case 13:
        return ColorReadout(x, y, image);
    case 14:
        return ZoomText(zoom);
    default:
        return point;
    }
}

QString RectStatusText(int left, int top, int right, int bottom, int width, int height)
{
    return QStringLiteral("(%1,%2)-(%3,%4) %5:%6 %7:%8")
        .arg(left).arg(top).arg(right).arg(bottom)
        .arg(Msg("msgWidth", "W")).arg(width)
        .arg(Msg("msgHeight", "H")).arg(height);
}

} // namespace glimt

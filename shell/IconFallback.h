#pragma once
#include <QString>

class TmyIcon;

namespace glimt {

class TShellIcons;

// What the extract dialog and batch conversion take for an icon that cannot be copied whole
// (an executable's icon group with a damaged or missing image): the picture the shell draws
// of it, 32 x 32 at 32 bits, as the icon's only image.
struct TIconFallback {
    // False when none of the icon's images could be drawn; the icon is then left alone.
    bool Taken = false;
    // What the picture does not keep of the icon, as sentences for the user (images left out,
    // an image scaled); empty when the picture is the icon exactly.
    QString Lost;
};

// Appends the picture of icon `index` of `shell` to `icon` as a 32 x 32, 32-bit image and makes
// it current.
TIconFallback TakeShellPicture(const TShellIcons& shell, int index, TmyIcon& icon);

} // namespace glimt

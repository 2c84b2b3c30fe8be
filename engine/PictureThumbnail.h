#pragma once
#include <QImage>
#include <QString>

namespace glimt {

// A picture file (BMP, JPEG, PNG, or the first frame of a GIF) read for a tile whose picture
// area is `side` pixels, by the program's own readers: a JPEG scaled down by the DCT, a PNG
// reduced row by row as it is read, a GIF's screen sampled, each to no less than `side` on its
// longer side; a bitmap is read whole and then reduced. `fullWidth` and `fullHeight` receive the
// picture's own size. A null image (and 0 x 0) when the file cannot be read, and for a bitmap
// of more than 256 MB of pixels.
QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight);

} // namespace glimt

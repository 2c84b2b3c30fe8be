#pragma once
#include <QImage>
#include <QString>

namespace glimt {

// A picture file (BMP, JPEG, PNG, or the first frame of a GIF) read for a tile of `side`
// pixels, by the program's own readers: a JPEG scaled down by the DCT by 8, 4 or 2 as its longer
// side is at least 8, more than 4 or at least 2 times the tile's; a PNG reduced row by row as
// it is read and a GIF's screen sampled, each to no less than `side` on its longer side; a bitmap
// is read whole and then reduced. A JPEG, PNG or GIF file is read where its parts lie and no
// further than its picture needs, so a tile costs what its picture costs however large the
// file is. `fullWidth` and `fullHeight` receive the picture's own size. A null image (and 0 x 0)
// when the file cannot be read, and for a bitmap file or its pixels of more than 256 MB.
QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight);

} // namespace glimt

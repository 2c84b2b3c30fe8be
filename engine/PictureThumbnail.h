#pragma once
#include <QImage>
#include <QString>

namespace glimt {

// A picture file (BMP, JPEG, PNG, or the first frame of a GIF) read for a tile of `side`
// pixels, by the program's own readers: a JPEG scaled down by the DCT by 8, 4 or 2 as its longer
// side is at least 8, more than 4 or at least 2 times the tile's; a PNG, and a bitmap of more
// than 16 MB of pixels, reduced row by row as it is read (a smaller bitmap is held whole and
// then reduced), and a GIF's screen sampled, each to no less than `side` on its longer side.
// The file is read where its parts lie and no further than its picture needs, so a tile
// costs what its picture costs however large the file is. `fullWidth` and `fullHeight` receive
// the picture's own size. A null image (and 0 x 0) when the file cannot be read.
QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight);

} // namespace glimt

#pragma once
#include <QImage>
#include <QString>

namespace glimt {

// A picture file (BMP, JPEG, PNG, or the first frame of a GIF) read for a tile whose picture
// area is `side` pixels: decoded at a reduced size where the format allows, never smaller than
// what the tile shows. `fullWidth` and `fullHeight` receive the picture's own size. A null
// image (and 0 x 0) when the file cannot be read.
QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight);

} // namespace glimt

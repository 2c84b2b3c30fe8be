#include "engine/PictureThumbnail.h"

#include <QImageReader>
#include <algorithm>

namespace glimt {

QImage ReadPictureThumbnail(const QString& fileName, int side, int& fullWidth, int& fullHeight)
{
    fullWidth = 0;
    fullHeight = 0;
    QImageReader reader(fileName);
    const QSize full = reader.size();
    if (full.isValid() && side > 0) {
        // Large pictures are decoded at a reduced scale before they are fitted.
        const int r = std::max(full.width(), full.height()) / side;
        const int factor = r >= 8 ? 8 : r > 4 ? 4 : r >= 2 ? 2 : 1;
        if (factor > 1)
            reader.setScaledSize(QSize(std::max(1, full.width() / factor), std::max(1, full.height() / factor)));
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    fullWidth = full.isValid() ? full.width() : picture.width();
    fullHeight = full.isValid() ? full.height() : picture.height();
    return picture;
}

} // namespace glimt

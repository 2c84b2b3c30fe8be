#pragma once
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// One tile of a thumbnail view: its picture and its caption. A plain record that knows nothing
// of its view: the view lays the tiles out, paints them, hit-tests the mouse to them, shows a
// caption as its tile's hint, and makes every change to a tile (TThumbail::SetItemCaption,
// SetItemFileName, SetItemGraphic), so that it can measure and repaint what changed. Users read
// the fields.
class TThumbnailItem {
public:
    explicit TThumbnailItem(int index) : Index(index) {}
    TThumbnailItem(const TThumbnailItem&) = delete;
    TThumbnailItem& operator=(const TThumbnailItem&) = delete;

    // Also the tile's hint.
    QString Caption;
    // The file the tile stands for (empty for an image, an icon or a frame).
    QString FileName;
    // What is drawn; the view's SelectedIndices is the committed selection.
    bool Selected = false;
    int Index = 0;
    // The picture, fitted into the view's tiles when it was set or read (null: none yet).
    QImage Bitmap;
    // The source picture's own size: larger than Bitmap's when it was decoded at a reduced
    // scale.
    int PictureWidth = 0;
    int PictureHeight = 0;

    // The size a graphicWidth x graphicHeight picture whose source measures origW x origH takes
    // in a tile whose picture area is `size` pixels: fitted into size - 10 of them, never larger
    // than the source.
    static QSize FitSize(int size, int graphicWidth, int graphicHeight, int origH, int origW);

private:
    friend class TThumbail;
    // Listed in the view's SelectedIndices.
    bool m_committed = false;
    // The picture was asked of the view's picture source (whether it gave one or not).
    bool m_pictureRead = false;
    // Bitmap came from the view's picture source, so the view may drop it and read it again.
    bool m_fromSource = false;
    // What the caption needs, measured in the view's font when captions are shown: the width of
    // a caption the program made, on one line (-1 not measured), and where each character of a
    // file name ends from its start (glimt::TCaptionFont::Ends; empty not measured) with the
    // lines it wraps onto at the width the view counted them for (0 not counted).
    int m_captionNeed = -1;
    std::vector<std::uint16_t> m_captionEnds;
    int m_captionLines = 0;
};

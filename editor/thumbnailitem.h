#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class TThumbail;

// One tile of a thumbnail view: a square picture area of Size pixels, the picture fitted into
// Size - 10 of them (never enlarged beyond the source picture), and, optionally, a caption strip
// below it, 20 pixels high or as high as the font needs for the view's caption lines. With a
// caption the tile is as wide as its view makes all its tiles (for captions that must read
// whole), the picture area in its middle; a caption wider than the tile wraps onto the strip's
// lines.
//
// A tile is a plain record, not a window: its view lays it out, paints it, hit-tests the mouse
// to it and shows its caption as its hint. The tile keeps only the bitmap at its fitted size;
// a view reads or renders it when the tile is first painted and may drop it again when the
// tile is long out of sight (see TThumbail::Picture).
class TThumbnailItem {
public:
    // A tile of `view` (null: a tile on its own, measured in the application's font).
    TThumbnailItem(TThumbail* view, int size, int index);
    TThumbnailItem(const TThumbnailItem&) = delete;
    TThumbnailItem& operator=(const TThumbnailItem&) = delete;

    QString Caption;
    QString FileName;
    int Size = 100;
    bool ShowCaption = false;
    // What is drawn; the view's SelectedIndices is the committed selection.
    bool Selected = false;
    int Index = 0;
    QImage Bitmap;
    bool Enabled = true;
    int PictureWidth = 0;
    int PictureHeight = 0;

    // Sets the caption, which is also the tile's hint.
    void SetCaption(const QString& text);
    // Stores the path and captions the tile with its file-name part.
    void SetFileName(const QString& path);
    void SetThumbnailSize(int n);
    void SetShowCaption(bool b);
    void SetEnabled(bool b);
    // The tile's picture: `graphic` fitted and stretched into Bitmap. `pictureWidth` and
    // `pictureHeight` are the source's own size (larger than the graphic when it was decoded
    // at a reduced scale); 0 takes the graphic's size. A picture set here stays with the tile.
    void SetGraphic(const QImage& graphic, int pictureWidth = 0, int pictureHeight = 0);
    // Fitted size of a graphicWidth x graphicHeight picture whose source measures origW x origH.
    QSize FitSize(int graphicWidth, int graphicHeight, int origH, int origW) const;
    // The text shortened with "..." until it is narrower than the tile.
    QString FitCaption(const QString& text) const;
    // `text` broken into lines no wider than a tile of `width` pixels leaves for its caption,
    // after a space, "-", "_" or "." where one falls in the line, else after the last character
    // that fits (every line takes at least one). The lines joined are the text.
    QStringList CaptionLines(const QString& text, int width) const;
    // The caption's lines as the tile draws them: whole when the strip has lines enough, else
    // the last line shortened by FitCaption.
    QStringList ShownCaption() const;
    // Lines of the caption strip (the view's, the same for all its tiles).
    int CaptionRows() const;
    // The height of the caption strip in the tile's font.
    int CaptionHeight() const;

    // The tile's box: its size, and its place in the view's content (scrolled to the top).
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    QRect geometry() const;
    // The font captions are measured and drawn in: the view's.
    QFont font() const;
    // Repaints the tile where its view shows it.
    void update() const;
    TThumbail* View() const { return m_view; }

private:
    friend class TThumbail;
    TThumbail* m_view;
    // Listed in the view's SelectedIndices.
    bool m_committed = false;
    // The picture was asked of the view's picture source (whether it gave one or not).
    bool m_pictureRead = false;
    // Bitmap came from the view's picture source, so the view may drop it and read it again.
    bool m_fromSource = false;
    // What the caption needs, in the view's font: width on one line (program-made captions;
    // -1 not measured) and lines at the view's tile width (file names; 0 not measured).
    int m_captionNeed = -1;
    int m_captionLines = 0;
};

namespace glimt {
// Left edge and top of tile `index` (w x h pixels) in a view of client width `parentWidth`
// with a vertical scroll bar of `scrollBarWidth`.
QPoint TilePosition(int parentWidth, int scrollBarWidth, int w, int h, int index);

// The grid TilePosition places tiles in: columns, the gap between them and the left margin.
struct TileGrid {
    int Columns = 1;
    int Gap = 0;
    int Margin = 5;
    int Width = 0;
    int Height = 0;
    TileGrid(int parentWidth, int scrollBarWidth, int w, int h);
    QPoint Position(int index) const;
    int Rows(int count) const { return (count + Columns - 1) / Columns; }
    // The height that holds `count` tiles with the margin below the last row.
    int ContentHeight(int count) const { return Rows(count) * (Height + 5) + 5; }
    // The tile under `p` (content coordinates) among `count` tiles, or -1.
    int IndexAt(QPoint p, int count) const;
};
} // namespace glimt

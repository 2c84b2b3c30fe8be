#pragma once
#include "editor/KeyState.h"
#include "editor/thumbnailitem.h"
#include "engine/TypeCheck.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QRubberBand;
class QPainter;
class QStatusBar;
class QTimer;
class TmyIcon;
class TmyImagePal;

enum class TSelectMode { smNone, smSingle, smMultiple };

namespace glimt {
struct GifPicture;
class TShellIcons;
// One icon of a file as the views list it: its number among the icons the shell reports, and
// the number of images of its icon group (-1 when the file is not a module).
struct TListedIcon {
    int Index = 0;
    int Images = -1;
};

// The grid a view places its tiles in: as many columns of w x h tiles as its client width less
// its vertical scroll bar and 4 pixels holds (at least one), the room left shared out between
// them, rows 5 pixels apart below a margin of 5.
struct TileGrid {
    int Columns = 1;
    int Gap = 0;
    int Margin = 5;
    int Width = 0;
    int Height = 0;
    TileGrid(int parentWidth, int scrollBarWidth, int w, int h);
    // Left edge and top of tile `index`.
    QPoint Position(int index) const;
    int Rows(int count) const { return (count + Columns - 1) / Columns; }
    // The height that holds `count` tiles with the margin below the last row.
    int ContentHeight(int count) const { return Rows(count) * (Height + 5) + 5; }
    // The tile under `p` (content coordinates) among `count` tiles, or -1.
    int IndexAt(QPoint p, int count) const;
};

// Widths of caption text in one font, a character at a time: each character is measured once,
// so that measuring a caption costs a look-up per character.
class TCaptionFont {
public:
    explicit TCaptionFont(const QFont& font);
    // Where each character of `text` ends, from the text's start, in quarter pixels (at most
    // 65535); both units of a character made of two end where the character does.
    std::vector<std::uint16_t> Ends(const QString& text);

private:
    QFontMetricsF m_metrics;
    QHash<char32_t, qreal> m_advance;
};

// Breaks `text`, whose characters end at `ends` (TCaptionFont::Ends), into lines no wider than
// `room` pixels: after a space, "-", "_" or "." where one falls in the line, else after the
// last character that fits; every line takes at least one character, and a character made of
// two units stays whole. The number of lines; their ends in `lineEnds` when it is given.
int WrapCaption(const QString& text, const std::vector<std::uint16_t>& ends, int room, std::vector<int>* lineEnds = nullptr);
} // namespace glimt

// A scrolling view of square tiles with single, multiple and rubber-band selection, filled
// by its loaders. Items and SelectedIndices are read directly by the view's users.
//
// The view costs what it shows, not what it holds: the tiles are plain records in one grid of
// equal boxes, and the view paints those that meet its viewport, hit-tests the mouse to them
// and reads or renders a tile's picture when the tile is first painted. The loaders list
// their tiles at once (captions only); the pictures of tiles read this way are kept up to a
// bounded amount and, when more are read, those of tiles out of sight are dropped again, the
// longest read first. What a loader reads pictures from is the view's own (a copy, or shared
// with the caller), so that nothing the caller does later can take it away under a paint.
//
// Tiles are ThumbnailSize square, and with captions shown they carry a caption strip below:
// a caption the program made reads on one line (the tiles are as wide as the widest needs), a
// file name wraps within its tile onto as many lines as the longest one needs. A caption is
// measured once (again after a font change); a change of tile size wraps the captions in sight
// anew and counts the lines of the others from their measures.
class TThumbail : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TThumbail(QWidget* parent = nullptr);
    ~TThumbail() override;

    int ThumbnailSize() const { return m_thumbnailSize; }
    // Another tile size; a run of steps keeps the tile that was first in sight in sight.
    void SetThumbnailSize(int size);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool show);
    TSelectMode SelectionMode = TSelectMode::smMultiple;
    // Receives the progress and count texts; a view that is hidden takes its own text out.
    QPointer<QStatusBar> StatusBar;
    QMenu* PopupMenu = nullptr;
    bool CanDrag = false;
    bool AlwaysSelected = false;
    // Enables or disables the view, which then shows on the window's colour.
    void SetEnabled(bool enabled);

    // Tiles in index order, owned by the view.
    std::vector<std::unique_ptr<TThumbnailItem>> Items;
    // Selected tile indices in the order they were selected (index order after a band).
    std::vector<int> SelectedIndices;
    int AnchorIndex = 0;
    // A loader runs (a folder listing may run on behind LoadFolder): the loaders and the
    // mouse's selecting do nothing meanwhile.
    bool Busy = false;
    bool MouseIsDown = false;
    // Where the left button went down on a tile, in the tile's coordinates.
    QPoint DownPos;
    // Where a rubber band started, in content coordinates.
    QPoint BandStart;
    QRubberBand* RubberBand = nullptr;
    int ScrollLimit = 0;
    QSize LastSize;

    TThumbnailItem* AddItem();
    // Removes every tile and stops a folder listing that runs.
    void ClearItems();
    int Count() const { return int(Items.size()); }
    void SelectIndex(int i);
    void SetStatusText(const QString& text);
    // Clears the status bar's text when it is still the one this view wrote.
    void TakeStatusText();
    void ShowSelectionStatus();
    void BeginLoad();
    void EndLoad();

    // Tile i's caption, which is also its hint; the tiles take the room it needs.
    void SetItemCaption(int i, const QString& text);
    // Tile i's file, captioned with the path's file-name part.
    void SetItemFileName(int i, const QString& path);
    // Tile i's picture: `graphic` fitted and stretched into its Bitmap. `pictureWidth` and
    // `pictureHeight` are the source's own size (larger than the graphic when it was decoded at
    // a reduced scale); 0 takes the graphic's size. A picture set here stays with the tile.
    void SetItemGraphic(int i, const QImage& graphic, int pictureWidth = 0, int pictureHeight = 0);

    // The images of an icon document, rendered over white when their tiles are painted,
    // captioned "WxH - depth". The view reads a copy of the icon taken now.
    void LoadIconImages(const TmyIcon& icon);
    // The icons of an executable or library (or any file the shell draws icons of). The file
    // is read once; ListedIcons() then tells which icon each tile stands for.
    void LoadExeIcons(const QString& fileName);
    // The icons the last LoadExeIcons listed, in tile order (see glimt::ListExeIcons).
    const std::vector<glimt::TListedIcon>& ListedIcons() const { return m_listedIcons; }
    // The frames of a decoded GIF over white; with `overImpose` each tile shows the frames up
    // to its own played one after the other (each earlier frame's disposal applied), as the
    // frame picker imports them. The view shares the GIF with the caller.
    void LoadGifFrames(std::shared_ptr<const glimt::GifPicture> gif, bool overImpose);
    // The icon and picture files of a folder, each tile carrying its file name. Returns at
    // once: the folder is listed behind it, a slice at a time between the program's other
    // events, with "Searching image files... Press Esc to stop" in the status bar and the
    // view Busy, until it is done or Escape stops it. A call while a listing runs ends that
    // listing and lists the new folder; ClearItems and hiding the view end it too. Every end
    // of a listing but the view's destruction sends LoadFinished.
    void LoadFolder(const QString& folder);
    // A folder listing runs.
    bool Listing() const { return m_listing != nullptr; }

    // Tile i's picture, read or rendered now when it has not been yet.
    const QImage& Picture(int i);

    int SelectionPos(int i) const;
    bool IsSelected(int i) const;
    int SelectedCount() const { return m_flagCount; }
    void SelectItem(int i);
    void DeselectItem(int i);
    void ToggleItem(int i);
    void ClearSelection();
    void RebuildSelection();
    // Re-places the tiles (after a resize or a change of tile size).
    void LayoutItems();
    // The width of the view's tiles: ThumbnailSize, or with captions shown as much wider as
    // the widest caption the program made itself needs (image formats, icon and frame
    // numbers read on one line; a file name wraps within its tile instead).
    int TileWidth() const;
    // The lines of the view's caption strips: as many as its longest caption needs at
    // TileWidth (1 without captions).
    int CaptionRows() const;
    // The box every tile of the view takes.
    QSize TileSize() const;
    // Tile i's box in content coordinates (the view scrolled to its top).
    QRect TileRect(int i) const;
    // Tile i's box in the viewport's coordinates, as far as the view is scrolled now.
    QRect ItemRect(int i) const;
    // The tile under `pos` (viewport coordinates), or -1.
    int ItemAt(QPoint pos) const;
    // The caption's lines as tile i draws them: whole when the strip has lines enough, else the
    // last line shortened by FitCaption. A caption the program made is one line.
    QStringList ShownCaption(int i) const;
    // `text` shortened with "..." until it is narrower than a tile.
    QString FitCaption(const QString& text) const;
    // Measures every caption again in the view's present font and sizes the tiles so that
    // each reads whole.
    void FitTilesToCaptions();
    // Scrolls the view so that tile `i` is seen whole, when it is not.
    void ScrollToItem(int i);
    // Repaints tile i where the view shows it.
    void UpdateItem(int i);
    // A right press on a tile selects it as a left press does before the pop-up menu opens.
    bool RightClickSelects = false;

    // The most bytes of pictures read on demand that the view keeps; past it, those of tiles
    // out of sight are dropped (and read again when they are painted again).
    std::size_t PictureBudget = std::size_t(48) << 20;
    // How long one paint may spend reading pictures; the tiles it leaves are read by the next.
    int PaintReadMs = 40;

    // Small: the windows lay the view out in the room they give it.
    QSize sizeHint() const override;

signals:
    void OnItemClicked(TThumbail* sender);
    void OnItemDblClicked(TThumbail* sender);
    void OnClick(TThumbail* sender);
    // A drag of the selection begins (CanDrag); the receiver reads SelectedIndices.
    void OnStartDrag(TThumbail* sender);
    // The tiles took another size for their captions.
    void TilesResized(TThumbail* sender);
    // A folder listing ended: done, stopped by Escape, replaced by another LoadFolder, ended
    // by ClearItems or by hiding the view.
    void LoadFinished(TThumbail* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The view shows that it holds the keyboard by a focus frame along its edge.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Each notch of the wheel moves the view one line of 50 pixels.
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class EventModifiers;
    // A file a folder listing tiled: its path and kind.
    struct ListedFile {
        QString Path;
        TImageFileType Kind = iftUnknown;
    };
    // A folder being listed: the names still to look at, and the files tiled (shared with the
    // reader of the tiles' pictures).
    struct FolderListing {
        QString Folder;
        QStringList Names;
        int Next = 0;
        std::shared_ptr<std::vector<ListedFile>> Files;
    };
    // What a loader leaves for reading tile pictures later, for tiles whose picture area is
    // `side` pixels: true with the graphic and the source's own size, false when the tile has
    // no picture. It holds (or shares) all it reads.
    using PictureSource = std::function<bool(int index, int side, QImage& graphic, int& width, int& height)>;

    void ItemMouseDown(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
    void ItemMouseMove(TThumbnailItem* item, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
    void ItemMouseUp(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
    void BoxMouseDown(QMouseEvent* event);
    void BoxMouseMove(QMouseEvent* event);
    void BoxMouseUp(QMouseEvent* event);
    // Shift and Ctrl as of the mouse event being handled; the keyboard's state outside one.
    bool ShiftHeld() const;
    bool CtrlHeld() const;
    void PopupAtCursor();
    void UpdateContentHeight();
    glimt::TileGrid Grid() const;
    // Tiles [first, last) that meet the viewport.
    std::pair<int, int> VisibleRange() const;
    // The first tile whose box meets the viewport, or -1.
    int FirstInSight() const;
    void PaintItem(QPainter& p, const TThumbnailItem& item, const QRect& box);
    // The selection flag drawn, counted.
    void SetFlag(TThumbnailItem& item, bool on);

    // Captions (see the class comment). The width file names wrap at: the tile width.
    int WrapWidth() const { return std::max(m_thumbnailSize, m_widestNeed); }
    // Measures one caption in the present font.
    void MeasureCaption(TThumbnailItem& item);
    // The lines a caption takes at `width` (1 for a caption the program made).
    int CaptionLineCount(const TThumbnailItem& item, int width) const;
    // Measures every caption anew.
    void MeasureCaptions();
    // Counts the lines of every file name at WrapWidth, unless they are counted there.
    void CountCaptionLines();
    // The widest need and the most lines of the captions as measured and counted.
    int WidestNeed() const;
    int MostLines() const;
    // The tile box the captions need: measured and counted as far as they are not yet.
    void FitCaptionBox();
    void ItemCaptionChanged(TThumbnailItem& item);
    // Sets the tile box from the measured captions; TilesResized when it changed (once a
    // loader is done, while one runs).
    void ApplyCaptionBox(int width, int rows);

    // The progress text of a loader, a few times a second at most.
    void ShowProgress(const QString& format, int i1, int i2);
    // Fits `graphic` into the tile's Bitmap.
    void FitGraphic(TThumbnailItem& item, const QImage& graphic, int pictureWidth, int pictureHeight) const;
    void TakeGraphic(TThumbnailItem& item, const QImage& graphic, int width, int height, bool fromSource);
    bool ReadPicture(TThumbnailItem& item);
    void DropPictures(int keepFirst, int keepLast);
    void ListSlice();
    // Ends a folder listing, with the final count in the status bar when `showCount`; then
    // LoadFinished.
    void StopListing(bool showCount);
    void BandMove(QPoint cursor);

    int m_thumbnailSize = 0;
    bool m_showCaption = false;
    // The tile box the captions gave.
    int m_tileWidth = 0;
    int m_captionRows = 1;
    // Every caption is measured in the present font (they are measured once captions show).
    bool m_captionsMeasured = false;
    // The widest need of the captions the program made.
    int m_widestNeed = 0;
    // The width the file names' lines are counted at (-1: not counted), and the most of them.
    int m_countWidth = -1;
    int m_mostLines = 1;
    // Caption widths by their shape (digits as the widest one), in the present font.
    QHash<QString, int> m_needByShape;
    QChar m_widestDigit;
    // Character widths of the present font.
    mutable std::unique_ptr<glimt::TCaptionFont> m_captionFont;
    int m_lineHeight = 0;
    int m_flagCount = 0;
    Qt::KeyboardModifiers m_eventMods;
    bool m_inMouseEvent = false;
    bool m_wheelDetached = false; // a button is down on empty space
    int m_wheelAngle = 0;         // wheel turn not yet worth a notch, in eighths of a degree
    int m_pressedItem = -1;       // the tile the button went down on, which takes its moves
    bool m_bandShown = false;
    QPoint m_bandEnd; // the band's other corner, content coordinates
    bool m_resizedWhileBusy = false;
    // Rows of tiles the band touched at its last move, [first, last] (empty when last < first).
    int m_bandRow0 = 0;
    int m_bandRow1 = -1;
    // The tile a run of size steps keeps in sight (-1: the one first in sight at the next step),
    // and the view scrolling itself to it (which is not the user's scrolling, that ends a run).
    int m_placeKept = -1;
    bool m_placing = false;
    std::vector<glimt::TListedIcon> m_listedIcons;
    PictureSource m_source;
    // Tiles whose pictures came from the source, in the order they were read.
    std::deque<int> m_readOrder;
    std::size_t m_pictureBytes = 0;
    bool m_paintQueued = false;
    std::unique_ptr<FolderListing> m_listing;
    QTimer* m_listTimer = nullptr;
    QElapsedTimer m_progressClock;
    // The colours of a paint: frames and captions, of unselected [0] and selected [1] tiles.
    QColor m_frameInk[2];
    QColor m_captionInk[2];
    // The text this view last wrote into the status bar.
    QString m_statusText;
};

// What a drag of tiles carries: the view it started from, whose SelectedIndices the drop
// target reads. Drops from other programs never carry it.
class TThumbnailDragData : public QMimeData {
    Q_OBJECT
public:
    explicit TThumbnailDragData(TThumbail* view);
    QPointer<TThumbail> View;
    // The view a drag of tiles started from, or null for any other drag (or a view since gone).
    static TThumbail* DraggedView(const QMimeData* data);
    // Serves a drag event (enter, move, drop) over a target of tiles: taken when it carries
    // tiles and `takesAt` agrees for the event's position in the target. A drop runs `dropped`
    // with the view once the platform's drag has ended (it may ask questions), unless
    // `context` is gone by then. True when the event was taken.
    static bool ServeDragEvent(QEvent* event, QObject* context, const std::function<bool(QPoint)>& takesAt,
                               const std::function<void(TThumbail&)>& dropped);
};

namespace glimt {
// The icons of a file that LoadExeIcons shows, in tile order: every icon the shell reports
// except groups the group reader refuses (more than MaxGroupImages images). Tile p stands for
// icon ListExeIcons(file)[p].Index.
std::vector<TListedIcon> ListExeIcons(const QString& fileName);
// The same for a file already read.
std::vector<TListedIcon> ListExeIcons(const TShellIcons& shell);

// Caption of an image's tile: width "x" height and the depth suffix (" - 256", " - XP" ...).
QString ImageTileCaption(const TmyImagePal& image);
} // namespace glimt

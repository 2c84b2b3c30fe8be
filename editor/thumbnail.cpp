#include "editor/thumbnail.h"

#include "editor/Artwork.h"

#include "engine/Errors.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/MyIcoIO.h"
#include "engine/ShellIcons.h"
#include "engine/myextract.h"
#include "engine/MyIcon.h"
#include "engine/Mypreview.h"
#include "engine/PictureThumbnail.h"
#include "engine/TypeCheck.h"
#include "engine/language.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Room a caption leaves beside its text in a tile of `width` pixels.
int CaptionRoom(int width)
{
    return width - 4;
}

// Overlapping or sharing an edge.
bool RectsTouch(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() + 1 && b.left() <= a.right() + 1 && a.top() <= b.bottom() + 1 && b.top() <= a.bottom() + 1;
}

} // namespace

namespace glimt {

std::vector<TListedIcon> ListExeIcons(const QString& fileName)
{
    TShellIcons shell;
    if (!shell.Load(fileName))
        return {};
    return ListExeIcons(shell);
}

std::vector<TListedIcon> ListExeIcons(const TShellIcons& shell)
{
    std::vector<TListedIcon> listed;
    const TExeIconFile* module = shell.Module();
    for (int i = 0; i < shell.Count(); ++i) {
        const int images = module ? module->ImageCount(module->FindGroup(QString::number(i))) : -1;
        if (images != 0)
            listed.push_back({i, images});
    }
    return listed;
}

QString ImageTileCaption(const TmyImagePal& image)
{
    static const char* const suffix[] = {" - 2", " - 16", " - 256", " - True", " - XP"};
    const int depths[] = {1, 4, 8, 24, 32};
    QString caption = QString::number(image.Width()) + QLatin1Char('x') + QString::number(image.Height());
    for (int i = 0; i < 5; ++i)
        if (depths[i] == image.BitDepth)
            caption += QLatin1String(suffix[i]);
    return caption;
}

} // namespace glimt

// The modifiers of the mouse event being handled, for the lifetime of one handler.
class EventModifiers {
public:
    EventModifiers(TThumbail& view, Qt::KeyboardModifiers mods) : m_view(view)
    {
        m_view.m_eventMods = mods;
        m_view.m_inMouseEvent = true;
    }
    ~EventModifiers() { m_view.m_inMouseEvent = false; }
    EventModifiers(const EventModifiers&) = delete;
    EventModifiers& operator=(const EventModifiers&) = delete;

private:
    TThumbail& m_view;
};

bool TThumbail::ShiftHeld() const
{
    return m_inMouseEvent ? m_eventMods.testFlag(Qt::ShiftModifier) : IsShiftDown();
}

bool TThumbail::CtrlHeld() const
{
    return m_inMouseEvent ? m_eventMods.testFlag(Qt::ControlModifier) : IsCtrlDown();
}

namespace {

// A file a folder listing tiled: its path and kind.
struct ListedFile {
    QString Path;
    TImageFileType Kind = iftUnknown;
};

} // namespace

// A folder being listed: the names still to look at, and the files tiled (shared with the
// reader of the tiles' pictures).
struct TThumbail::FolderListing {
    QString Folder;
    QStringList Names;
    int Next = 0;
    std::shared_ptr<std::vector<ListedFile>> Files;
};

TThumbail::TThumbail(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(50);
    setFocusPolicy(Qt::StrongFocus);
    RubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    RubberBand->hide();
    m_listTimer = new QTimer(this);
    m_listTimer->setSingleShot(true);
    m_listTimer->setInterval(0);
    m_lineHeight = fontMetrics().height();
    connect(m_listTimer, &QTimer::timeout, this, &TThumbail::ListSlice);
    LastSize = size();
}

TThumbail::~TThumbail()
{
    // Quietly: a view being destroyed tells nobody of its listing's end.
    m_listing.reset();
    delete RubberBand;
    RubberBand = nullptr;
    ClearItems();
}

QSize TThumbail::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(100 + frame, 30 + frame);
}

// --- tile boxes and captions --------------------------------------------------------------------

namespace glimt {

TileGrid::TileGrid(int parentWidth, int scrollBarWidth, int w, int h)
    : Width(w)
    , Height(h)
{
    const int a = parentWidth - scrollBarWidth - 4;
    Columns = std::max(1, a / (w + 5));
    Gap = (a - Columns * w) / Columns;
    Margin = Gap < 10 ? 5 : Gap / 2;
}

QPoint TileGrid::Position(int index) const
{
    return QPoint((index % Columns) * (Width + Gap) + Margin, (index / Columns) * (Height + 5) + 5);
}

int TileGrid::IndexAt(QPoint p, int count) const
{
    // Floor division, so that points left of or above the first tile find none.
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int column = floorDiv(p.x() - Margin, Width + Gap);
    const int row = floorDiv(p.y() - 5, Height + 5);
    if (column < 0 || column >= Columns || row < 0)
        return -1;
    const std::int64_t index = std::int64_t(row) * Columns + column;
    if (index >= count)
        return -1;
    const QPoint at = Position(int(index));
    return p.x() < at.x() + Width && p.y() < at.y() + Height ? int(index) : -1;
}

TCaptionFont::TCaptionFont(const QFont& font) : m_metrics(font)
{
}

std::vector<std::uint16_t> TCaptionFont::Ends(const QString& text)
{
    const qsizetype n = text.size();
    std::vector<std::uint16_t> ends(std::size_t(n), 0);
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        auto known = m_advance.constFind(code);
        if (known == m_advance.constEnd())
            known = m_advance.insert(code, pair ? m_metrics.horizontalAdvance(text.mid(i, 2)) : m_metrics.horizontalAdvance(text[i]));
        x += *known;
        const auto end = std::uint16_t(std::min<qreal>(65535, std::round(x * 4)));
        ends[std::size_t(i)] = end;
        if (pair)
            ends[std::size_t(++i)] = end;
    }
    return ends;
}

namespace {

bool BreaksAfter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

int WrapCaption(const QString& text, const std::vector<std::uint16_t>& ends, int room, std::vector<int>* lineEnds)
{
    const int n = int(std::min<std::size_t>(std::size_t(text.size()), ends.size()));
    const std::int64_t limit = std::int64_t(room) * 4;
    int lines = 0;
    int start = 0;
    while (start < n) {
        // The characters from `start` that fit: those ending within `limit` of the line's start.
        const std::int64_t base = start > 0 ? ends[std::size_t(start - 1)] : 0;
        const auto fits = std::upper_bound(ends.begin() + start, ends.begin() + n, base + limit,
                                           [](std::int64_t x, std::uint16_t end) { return x < std::int64_t(end); });
        int end = std::max(start + 1, int(fits - ends.begin()));
        // A line that leaves text for the next one ends after its last break, when it has one.
        if (end < n) {
            for (int k = end; k > start + 1; --k) {
                if (BreaksAfter(text[k - 1])) {
                    end = k;
                    break;
                }
            }
        }
        if (end < n && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            ++end;
        if (lineEnds)
            lineEnds->push_back(end);
        ++lines;
        start = end;
    }
    return lines;
}

} // namespace glimt

QSize TThumbail::TileSize() const
{
    if (!m_showCaption)
        return QSize(m_thumbnailSize, m_thumbnailSize);
    const int strip = std::max(20, m_captionRows * m_lineHeight + 4);
    return QSize(std::max(m_thumbnailSize, m_tileWidth), m_thumbnailSize + strip);
}

glimt::TileGrid TThumbail::Grid() const
{
    const QSize tile = TileSize();
    return glimt::TileGrid(width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent), tile.width(), tile.height());
}

QRect TThumbail::TileRect(int i) const
{
    return QRect(Grid().Position(i), TileSize());
}

QRect TThumbail::ItemRect(int i) const
{
    return TileRect(i).translated(0, -verticalScrollBar()->value());
}

int TThumbail::ItemAt(QPoint pos) const
{
    return Grid().IndexAt(pos + QPoint(0, verticalScrollBar()->value()), Count());
}

std::pair<int, int> TThumbail::VisibleRange() const
{
    if (Items.empty())
        return {0, 0};
    const glimt::TileGrid grid = Grid();
    const int stride = grid.Height + 5;
    const int top = verticalScrollBar()->value();
    const int row0 = std::max(0, (top - 5) / stride);
    const int row1 = std::max(0, (top + viewport()->height() - 5) / stride + 1);
    const std::int64_t first = std::int64_t(row0) * grid.Columns;
    const std::int64_t last = std::int64_t(row1) * grid.Columns;
    return {int(std::min<std::int64_t>(first, Count())), int(std::min<std::int64_t>(last, Count()))};
}

int TThumbail::FirstInSight() const
{
    const auto [first, last] = VisibleRange();
    for (int i = first; i < last; ++i)
        if (ItemRect(i).intersects(viewport()->rect()))
            return i;
    return -1;
}

void TThumbail::SetThumbnailSize(int size)
{
    // Steps of the size in a row keep one tile in sight: the one first in sight at the first
    // of them, so that the place does not creep back a row at every step.
    if (m_placeKept < 0 || m_placeKept >= Count())
        m_placeKept = FirstInSight();
    const int kept = m_placeKept;
    m_placing = true;
    m_thumbnailSize = size;
    FitCaptionBox();
    LayoutItems();
    if (kept >= 0)
        verticalScrollBar()->setValue(TileRect(kept).top() - 5);
    m_placing = false;
}

void TThumbail::SetShowCaption(bool show)
{
    m_showCaption = show;
    FitCaptionBox();
    LayoutItems();
}

int TThumbail::TileWidth() const
{
    return TileSize().width();
}

int TThumbail::CaptionRows() const
{
    return m_showCaption ? m_captionRows : 1;
}

void TThumbail::MeasureCaption(TThumbnailItem& item)
{
    item.m_captionNeed = 0;
    item.m_captionEnds.clear();
    item.m_captionLines = 0;
    if (item.Caption.isEmpty())
        return;
    if (!m_captionFont)
        m_captionFont = std::make_unique<glimt::TCaptionFont>(font());
    if (!item.FileName.isEmpty()) {
        // A file name wraps: where its characters end is kept, to break it at any width.
        item.m_captionEnds = m_captionFont->Ends(item.Caption);
        return;
    }
    // The program's captions differ mostly in their numbers: measured with the font's widest
    // digit in place of every digit, the captions of a list share a few widths, each measured
    // once, and none is wider than what is measured for it.
    if (m_widestDigit.isNull()) {
        const QFontMetrics fm = fontMetrics();
        m_widestDigit = QLatin1Char('0');
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(m_widestDigit))
                m_widestDigit = QChar(d);
    }
    QString shape = item.Caption;
    for (QChar& c : shape)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = m_widestDigit;
    auto known = m_needByShape.constFind(shape);
    if (known == m_needByShape.constEnd())
        known = m_needByShape.insert(shape, fontMetrics().horizontalAdvance(shape) + 6);
    item.m_captionNeed = *known;
}

int TThumbail::CaptionLineCount(const TThumbnailItem& item, int width) const
{
    // A caption the program made reads on one line: the tiles are as wide as it needs.
    if (item.FileName.isEmpty() || item.Caption.isEmpty())
        return 1;
    return glimt::WrapCaption(item.Caption, item.m_captionEnds, CaptionRoom(width));
}

void TThumbail::MeasureCaptions()
{
    for (const auto& item : Items)
        MeasureCaption(*item);
    m_widestNeed = WidestNeed();
    m_countWidth = -1;
    m_captionsMeasured = true;
}

void TThumbail::CountCaptionLines()
{
    const int width = WrapWidth();
    if (m_countWidth == width)
        return;
    // What the layout needs of every caption, from the measures: no text is measured again.
    int most = 1;
    for (const auto& item : Items) {
        item->m_captionLines = CaptionLineCount(*item, width);
        most = std::max(most, item->m_captionLines);
    }
    m_mostLines = most;
    m_countWidth = width;
}

int TThumbail::WidestNeed() const
{
    int widest = 0;
    for (const auto& item : Items)
        widest = std::max(widest, item->m_captionNeed);
    return widest;
}

int TThumbail::MostLines() const
{
    int lines = 1;
    for (const auto& item : Items)
        lines = std::max(lines, item->m_captionLines);
    return lines;
}

void TThumbail::FitCaptionBox()
{
    if (!m_showCaption) {
        ApplyCaptionBox(m_thumbnailSize, 1);
        return;
    }
    if (!m_captionsMeasured)
        MeasureCaptions();
    CountCaptionLines();
    ApplyCaptionBox(WrapWidth(), m_mostLines);
}

void TThumbail::FitTilesToCaptions()
{
    m_captionsMeasured = false;
    FitCaptionBox();
    LayoutItems();
}

void TThumbail::ApplyCaptionBox(int width, int rows)
{
    const bool changed = width != m_tileWidth || rows != m_captionRows;
    m_tileWidth = width;
    m_captionRows = rows;
    if (!changed)
        return;
    LayoutItems();
    // A loader tells once it is done.
    if (Busy)
        m_resizedWhileBusy = true;
    else
        emit TilesResized(this);
}

void TThumbail::ItemCaptionChanged(TThumbnailItem& item)
{
    const int oldNeed = item.m_captionNeed;
    const int oldLines = item.m_captionLines;
    item.m_captionNeed = -1;
    item.m_captionEnds.clear();
    item.m_captionLines = 0;
    if (!Busy)
        UpdateItem(item.Index);
    // Captions not shown yet are measured all at once when they show.
    if (!m_captionsMeasured)
        return;
    MeasureCaption(item);
    const int need = item.m_captionNeed;
    int widest = m_widestNeed;
    if (need > widest)
        widest = need;
    else if (oldNeed >= widest && need < oldNeed)
        widest = WidestNeed(); // it was the widest
    // File names wrap anew at another tile width.
    if (std::max(m_thumbnailSize, widest) != WrapWidth())
        m_countWidth = -1;
    m_widestNeed = widest;
    if (m_countWidth >= 0) {
        item.m_captionLines = CaptionLineCount(item, m_countWidth);
        // The most lines are counted again when this caption had them.
        if (oldLines >= m_mostLines && item.m_captionLines < oldLines)
            m_mostLines = MostLines();
        else
            m_mostLines = std::max(m_mostLines, item.m_captionLines);
    }
    if (m_showCaption)
        FitCaptionBox();
}

QStringList TThumbail::ShownCaption(int i) const
{
    const TThumbnailItem& item = *Items.at(std::size_t(i));
    if (item.Caption.isEmpty())
        return {};
    if (item.FileName.isEmpty())
        return {FitCaption(item.Caption)};
    if (!m_captionFont)
        m_captionFont = std::make_unique<glimt::TCaptionFont>(font());
    std::vector<int> ends;
    if (item.m_captionEnds.empty())
        glimt::WrapCaption(item.Caption, m_captionFont->Ends(item.Caption), CaptionRoom(TileWidth()), &ends);
    else
        glimt::WrapCaption(item.Caption, item.m_captionEnds, CaptionRoom(TileWidth()), &ends);
    QStringList lines;
    const int rows = CaptionRows();
    int start = 0;
    for (const int end : ends) {
        if (int(lines.size()) == rows - 1 && end < int(item.Caption.size())) {
            // The last line takes what is left, shortened with "...".
            lines.append(FitCaption(item.Caption.mid(start)));
            return lines;
        }
        lines.append(item.Caption.mid(start, end - start));
        start = end;
    }
    return lines;
}

QString TThumbail::FitCaption(const QString& text) const
{
    const QFontMetrics fm = fontMetrics();
    const int w = TileWidth();
    if (fm.horizontalAdvance(text) <= w)
        return text;
    QString t = text;
    const QString dots = QStringLiteral("...");
    while (!t.isEmpty()) {
        t.chop(1);
        if (fm.horizontalAdvance(t + dots) < w)
            break;
    }
    return t + dots;
}

void TThumbail::ScrollToItem(int i)
{
    if (i < 0 || i >= Count())
        return;
    // The margin is the gap between the tiles, so that a tile seen whole moves nothing.
    const QRect focus = TileRect(i).adjusted(0, -5, 0, 5);
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    if (focus.height() > height)
        bar->setValue(focus.center().y() - height / 2);
    else if (focus.top() < bar->value())
        bar->setValue(focus.top());
    else if (focus.bottom() > bar->value() + height)
        bar->setValue(focus.bottom() - height + 1);
}

void TThumbail::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_widestDigit = QChar();
        m_needByShape.clear();
        m_captionFont.reset();
        m_lineHeight = fontMetrics().height();
        FitTilesToCaptions();
    }
}

void TThumbail::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    viewport()->setBackgroundRole(enabled ? QPalette::Base : QPalette::Window);
    viewport()->update();
}

// --- contents --------------------------------------------------------------------------------

TThumbnailItem* TThumbail::AddItem()
{
    Items.push_back(std::make_unique<TThumbnailItem>(Count()));
    TThumbnailItem* item = Items.back().get();
    // A loader sizes and repaints the view once it is done (or once a slice of a listing is).
    if (!Busy) {
        UpdateContentHeight();
        UpdateItem(item->Index);
    }
    return item;
}

void TThumbail::ClearItems()
{
    if (m_listing) {
        // The listing's "Searching" text gives way to the count of the empty view.
        StopListing(false);
        SetStatusText(glimt::MsgI("msgObject", "%i1 objects", 0));
    }
    Items.clear();
    SelectedIndices.clear();
    m_flagCount = 0;
    m_source = nullptr;
    m_readOrder.clear();
    m_pictureBytes = 0;
    m_pressedItem = -1;
    m_bandRow0 = 0;
    m_bandRow1 = -1;
    m_placeKept = -1;
    // No caption to measure: the tiles added next are measured one by one while captions show.
    m_captionsMeasured = m_showCaption;
    m_widestNeed = 0;
    m_mostLines = 1;
    m_countWidth = WrapWidth();
    m_tileWidth = m_thumbnailSize;
    m_captionRows = 1;
    UpdateContentHeight();
    viewport()->update();
}

void TThumbail::SetItemCaption(int i, const QString& text)
{
    TThumbnailItem& item = *Items.at(std::size_t(i));
    if (text == item.Caption)
        return;
    item.Caption = text;
    ItemCaptionChanged(item);
}

void TThumbail::SetItemFileName(int i, const QString& path)
{
    TThumbnailItem& item = *Items.at(std::size_t(i));
    item.FileName = path;
    const int slash = int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    const QString name = path.mid(slash + 1);
    if (name == item.Caption)
        ItemCaptionChanged(item); // the same text now wraps as a file name
    else
        SetItemCaption(i, name);
}

void TThumbail::SetItemGraphic(int i, const QImage& graphic, int pictureWidth, int pictureHeight)
{
    TakeGraphic(*Items.at(std::size_t(i)), graphic, pictureWidth, pictureHeight, false);
}

void TThumbail::SelectIndex(int i)
{
    if (SelectionMode == TSelectMode::smNone)
        return;
    if (SelectionMode == TSelectMode::smSingle)
        ClearSelection();
    SelectItem(i);
}

void TThumbail::SetStatusText(const QString& text)
{
    if (!StatusBar)
        return;
    m_statusText = text;
    StatusBar->showMessage(text);
    StatusBar->repaint();
}

void TThumbail::TakeStatusText()
{
    if (StatusBar && !m_statusText.isEmpty() && StatusBar->currentMessage() == m_statusText)
        StatusBar->clearMessage();
    m_statusText.clear();
}

void TThumbail::ShowSelectionStatus()
{
    const int n = SelectedCount();
    if (n > 0)
        SetStatusText(glimt::MsgI("msgSelectedObject", "%i1 selected objects", n));
    else
        SetStatusText(glimt::MsgI("msgObject", "%i1 objects", Count()));
}

void TThumbail::BeginLoad()
{
    Busy = true;
    m_resizedWhileBusy = false;
    m_progressClock.start();
    setCursor(Qt::WaitCursor);
}

void TThumbail::EndLoad()
{
    Busy = false;
    unsetCursor();
    UpdateContentHeight();
    viewport()->update();
    if (m_resizedWhileBusy) {
        m_resizedWhileBusy = false;
        emit TilesResized(this);
    }
}

namespace {

// Busy from construction to destruction, so that an error leaving a loader ends it too.
class LoadGuard {
public:
    explicit LoadGuard(TThumbail& view) : m_view(view) { m_view.BeginLoad(); }
    ~LoadGuard() { m_view.EndLoad(); }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    TThumbail& m_view;
};

QString Progress(const QString& format, int i1, int i2)
{
    return glimt::ReplaceOnce(glimt::ReplaceOnce(format, QStringLiteral("%i1"), QString::number(i1)), QStringLiteral("%i2"),
        QString::number(i2));
}

QImage OverWhite(const TmyImagePal& image)
{
    QImage picture;
    TmyPreview::RenderToImage(image, picture, 0xFFFFFF);
    return picture;
}

// A picture whose pixels are opaque or fully transparent, shown over white.
QImage OverWhite(const TmyImage& image)
{
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.Height(); ++y) {
        const TmyPixel* src = image.Row(y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < image.Width(); ++x)
            out[x] = src[x].A == 0 ? qRgb(255, 255, 255) : qRgb(src[x].R, src[x].G, src[x].B);
    }
    return picture;
}

// The picture the shell shows for icon `index` of a file: its image nearest to 32x32, drawn at
// 32x32 with its alpha. A null picture when there is none.
QImage ShellPicture(const glimt::TShellIcons& shell, int index)
{
    QByteArray ico;
    std::unique_ptr<TmyIcon> icon;
    if (!shell.ImageFile(index, ico) || !TmyIcoIO(false).LoadFromBytes(icon, ico) || !icon || icon->Count() == 0)
        return QImage();
    const QImage picture = icon->Image(0).ToQImage();
    return picture.size() == QSize(32, 32) ? picture : picture.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void TThumbail::ShowProgress(const QString& format, int i1, int i2)
{
    // A status bar repaints at once for each text: while a loader runs, a few a second.
    if (!StatusBar || m_progressClock.elapsed() < 100)
        return;
    m_progressClock.restart();
    SetStatusText(Progress(format, i1, i2));
}

void TThumbail::LoadIconImages(const TmyIcon& icon)
{
    if (Busy)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    // The document may replace or change its icon before the tiles are painted.
    auto images = std::make_shared<const TmyIcon>(icon);
    const int n = images->Count();
    {
        LoadGuard busy(*this);
        ClearItems();
        Items.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            SetItemCaption(AddItem()->Index, glimt::ImageTileCaption(images->Image(i)));
            ShowProgress(progress, i + 1, n);
        }
        m_source = [images](int i, int, QImage& graphic, int&, int&) {
            if (i >= images->Count())
                return false;
            graphic = OverWhite(images->Image(i));
            return true;
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", n));
}

void TThumbail::LoadExeIcons(const QString& fileName)
{
    if (Busy)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    // The file is read and parsed once: for the listing now and for the pictures later.
    auto shell = std::make_shared<glimt::TShellIcons>();
    shell->Load(fileName);
    const int n = shell->Count();
    {
        LoadGuard busy(*this);
        ClearItems();
        m_listedIcons = glimt::ListExeIcons(*shell);
        Items.reserve(m_listedIcons.size());
        const QString iconFormat = glimt::Msg("msgIcon", "Icon %i1");
        int k = 0;
        for (const glimt::TListedIcon& icon : m_listedIcons) {
            ++k;
            QString caption = glimt::ReplaceOnce(iconFormat, QStringLiteral("%i1"), QString::number(k));
            if (icon.Images != -1)
                caption += QStringLiteral(" (") + QString::number(icon.Images) + QLatin1Char(')');
            SetItemCaption(AddItem()->Index, caption);
            ShowProgress(progress, k, n);
        }
        std::vector<int> shown;
        shown.reserve(m_listedIcons.size());
        for (const glimt::TListedIcon& icon : m_listedIcons)
            shown.push_back(icon.Index);
        m_source = [shell, shown = std::move(shown)](int i, int, QImage& graphic, int&, int&) {
            if (std::size_t(i) >= shown.size())
                return false;
            graphic = ShellPicture(*shell, shown[std::size_t(i)]);
            return !graphic.isNull();
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", n));
}

namespace {

// A GIF and the frames played from it for the tiles, which hold on to it.
struct GifTiles {
    std::shared_ptr<const glimt::GifPicture> Gif;
    glimt::GifFrameSequence Frames;
};

} // namespace

void TThumbail::LoadGifFrames(std::shared_ptr<const glimt::GifPicture> gif, bool overImpose)
{
    if (Busy || !gif)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    const int frames = int(gif->Frames.size());
    {
        LoadGuard busy(*this);
        ClearItems();
        Items.reserve(std::size_t(frames));
        const QString frameFormat = glimt::Msg("msgFrame", "Frame %i1");
        for (int i = 0; i < frames; ++i) {
            SetItemCaption(AddItem()->Index, glimt::ReplaceOnce(frameFormat, QStringLiteral("%i1"), QString::number(i + 1)));
            ShowProgress(progress, i + 1, frames);
        }
        // The frames are played onto a picture twice the tile's size (the tile smooths it
        // down), not onto the whole logical screen: a tile costs what it shows.
        const glimt::GifSampling sampling = glimt::GifSampling::Fitting(*gif, 2 * std::max(1, m_thumbnailSize - 10));
        auto tiles = std::make_shared<GifTiles>(GifTiles{gif, glimt::GifFrameSequence(*gif, overImpose, sampling)});
        m_source = [tiles](int i, int, QImage& graphic, int& width, int& height) {
            if (std::size_t(i) >= tiles->Gif->Frames.size())
                return false;
            graphic = OverWhite(tiles->Frames.Picture(i));
            width = tiles->Gif->ScreenWidth;
            height = tiles->Gif->ScreenHeight;
            return true;
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", frames));
}

void TThumbail::LoadFolder(const QString& folder)
{
    // Another folder replaces the one being listed; another loader is left alone.
    if (Busy && !m_listing)
        return;
    StopListing(false);
    ClearSelection();
    ClearItems();
    BeginLoad();
    // Escape stops this listing, not one from before it.
    glimt::InstallKeyStateFilter();
    glimt::KeyState().ForgetEscapeTap();
    m_listing = std::make_unique<FolderListing>();
    m_listing->Folder = folder;
    m_listing->Names = QDir(folder).entryList(QDir::Files, QDir::Name);
    m_listing->Files = std::make_shared<std::vector<ListedFile>>();
    m_source = [files = m_listing->Files](int i, int side, QImage& graphic, int& width, int& height) {
        if (std::size_t(i) >= files->size())
            return false;
        const ListedFile& file = (*files)[std::size_t(i)];
        if (file.Kind == iftIco) {
            // An icon the reader refuses leaves a blank tile with its file name.
            std::unique_ptr<TmyIcon> icon;
            if (!TmyIcoIO(false).LoadFromFile(icon, file.Path) || !icon || icon->Count() == 0)
                return false;
            graphic = OverWhite(icon->Image(0));
            return true;
        }
        graphic = glimt::ReadPictureThumbnail(file.Path, side, width, height);
        return !graphic.isNull();
    };
    SetStatusText(glimt::Msg("msgSearch", "Searching image files... Press Esc to stop"));
    m_listTimer->start();
}

void TThumbail::ListSlice()
{
    if (!m_listing)
        return;
    if (IsEscDown()) {
        StopListing(true);
        return;
    }
    FolderListing& listing = *m_listing;
    const QDir dir(listing.Folder);
    QElapsedTimer slice;
    slice.start();
    // A slice looks at files for a few milliseconds; the program's other events come between.
    while (listing.Next < listing.Names.size() && slice.elapsed() < 15) {
        const QString path = dir.filePath(listing.Names[listing.Next++]);
        TImageFileType type = iftUnknown;
        try {
            type = DetectImageFileType(path);
        } catch (const std::exception&) {
            type = iftUnknown;
        }
        if (type == iftIco || type == iftBmp || type == iftJpeg || type == iftPng || type == iftGif) {
            listing.Files->push_back({path, type});
            SetItemFileName(AddItem()->Index, path);
        }
    }
    UpdateContentHeight();
    viewport()->update();
    if (listing.Next >= listing.Names.size()) {
        StopListing(true);
        return;
    }
    SetStatusText(glimt::Msg("msgSearch", "Searching image files... Press Esc to stop"));
    m_listTimer->start();
}

void TThumbail::StopListing(bool showCount)
{
    if (!m_listing)
        return;
    m_listing.reset();
    m_listTimer->stop();
    EndLoad();
    if (showCount)
        SetStatusText(glimt::MsgI("msgObject", "%i1 objects", Count()));
    emit LoadFinished(this);
}

void TThumbail::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // A view put away (not one hidden with its minimized window) stops its listing, which
    // nobody sees, and takes its text out of the status bar.
    if (!event->spontaneous()) {
        StopListing(false);
        TakeStatusText();
    }
}

// --- pictures ---------------------------------------------------------------------------------

void TThumbail::FitGraphic(TThumbnailItem& item, const QImage& graphic, int pictureWidth, int pictureHeight) const
{
    item.PictureWidth = pictureWidth > 0 ? pictureWidth : graphic.width();
    item.PictureHeight = pictureHeight > 0 ? pictureHeight : graphic.height();
    const QSize fit = TThumbnailItem::FitSize(m_thumbnailSize, graphic.width(), graphic.height(), graphic.height(), graphic.width());
    if (fit.isEmpty())
        item.Bitmap = QImage();
    else
        item.Bitmap = graphic.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TThumbail::TakeGraphic(TThumbnailItem& item, const QImage& graphic, int width, int height, bool fromSource)
{
    if (item.m_fromSource)
        m_pictureBytes -= std::size_t(item.Bitmap.sizeInBytes());
    FitGraphic(item, graphic, width, height);
    item.m_pictureRead = true;
    item.m_fromSource = fromSource;
    if (fromSource) {
        m_pictureBytes += std::size_t(item.Bitmap.sizeInBytes());
        m_readOrder.push_back(item.Index);
    }
    UpdateItem(item.Index);
}

bool TThumbail::ReadPicture(TThumbnailItem& item)
{
    item.m_pictureRead = true;
    if (!m_source)
        return false;
    QImage graphic;
    int width = 0;
    int height = 0;
    bool read = false;
    try {
        read = m_source(item.Index, m_thumbnailSize, graphic, width, height);
    } catch (const std::exception&) {
        // A picture that cannot be read leaves its tile blank.
        read = false;
    }
    if (read)
        TakeGraphic(item, graphic, width, height, true);
    return read;
}

void TThumbail::DropPictures(int keepFirst, int keepLast)
{
    std::vector<int> kept;
    std::size_t left = m_readOrder.size();
    while (m_pictureBytes > PictureBudget && left-- > 0) {
        const int i = m_readOrder.front();
        m_readOrder.pop_front();
        if (i >= Count() || !Items[std::size_t(i)]->m_fromSource)
            continue;
        if (i >= keepFirst && i < keepLast) {
            kept.push_back(i);
            continue;
        }
        TThumbnailItem& item = *Items[std::size_t(i)];
        m_pictureBytes -= std::size_t(item.Bitmap.sizeInBytes());
        item.Bitmap = QImage();
        item.m_fromSource = false;
        item.m_pictureRead = false;
    }
    m_readOrder.insert(m_readOrder.end(), kept.begin(), kept.end());
}

const QImage& TThumbail::Picture(int i)
{
    TThumbnailItem& item = *Items.at(std::size_t(i));
    if (!item.m_pictureRead) {
        ReadPicture(item);
        DropPictures(i, i + 1);
    }
    return item.Bitmap;
}

// --- layout and painting --------------------------------------------------------------------

void TThumbail::LayoutItems()
{
    UpdateContentHeight();
    viewport()->update();
}

void TThumbail::UpdateContentHeight()
{
    const int content = Items.empty() ? 0 : Grid().ContentHeight(Count());
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void TThumbail::UpdateItem(int i)
{
    if (i < 0 || i >= Count())
        return;
    const QRect box = ItemRect(i);
    if (box.intersects(viewport()->rect()))
        viewport()->update(box);
}

void TThumbail::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (size() != LastSize) {
        LastSize = size();
        LayoutItems();
    }
    UpdateContentHeight();
}

void TThumbail::scrollContentsBy(int, int)
{
    // The user scrolling ends a run of size steps.
    if (!m_placing)
        m_placeKept = -1;
    if (m_bandShown)
        RubberBand->setGeometry(QRect(BandStart, m_bandEnd).normalized().translated(0, -verticalScrollBar()->value()));
    viewport()->update();
}

namespace {

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A caption's colour: the tile's own colour where that reads at 3:1 against the ground the
// caption is written on, else the first colour on the way from it towards the text colour (or
// black or white, when the text colour itself reads no better) that does.
QColor CaptionInk(const QColor& look, const QColor& text, const QColor& ground)
{
    constexpr double kReadable = 3.0;
    if (glimt::ContrastRatio(look, ground) >= kReadable)
        return look;
    QColor target = text;
    if (glimt::ContrastRatio(text, ground) < kReadable)
        target = ground.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kSteps = 32;
    for (int step = 1; step < kSteps; ++step) {
        const QColor ink = Mix(look, target, double(step) / kSteps);
        if (glimt::ContrastRatio(ink, ground) >= kReadable)
            return ink;
    }
    return target;
}

} // namespace

void TThumbail::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const auto [first, last] = VisibleRange();
    const QPalette& pal = palette();
    // Frames in the highlight (selected) or the tiles' grey; captions in the same colours made
    // to read on the view's ground (the window's colour while the view is disabled).
    const QColor ground = pal.color(viewport()->backgroundRole());
    m_frameInk[0] = glimt::TileInk(pal);
    m_frameInk[1] = isEnabled() ? pal.color(QPalette::Highlight) : m_frameInk[0];
    for (int selected = 0; selected < 2; ++selected)
        m_captionInk[selected] = CaptionInk(m_frameInk[selected], pal.color(QPalette::Text), ground);
    QElapsedTimer reading;
    reading.start();
    bool unread = false;
    for (int i = first; i < last; ++i) {
        const QRect box = ItemRect(i);
        if (!box.intersects(event->rect()))
            continue;
        TThumbnailItem& item = *Items[std::size_t(i)];
        if (!item.m_pictureRead && m_source) {
            // Pictures are read as their tiles come into sight, a paint's worth at a time.
            if (reading.elapsed() < PaintReadMs)
                ReadPicture(item);
            else
                unread = true;
        }
        PaintItem(p, item, box);
    }
    DropPictures(first, last);
    if (unread && !m_paintQueued) {
        m_paintQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_paintQueued = false;
            viewport()->update();
        });
    }
}

void TThumbail::PaintItem(QPainter& p, const TThumbnailItem& item, const QRect& box)
{
    p.save();
    p.translate(box.topLeft());
    const QPalette& pal = palette();
    p.setPen(QPen(m_frameInk[item.Selected ? 1 : 0], item.Selected ? 3 : 1));
    p.setBrush(Qt::white);
    const int w = box.width();
    const int h = box.height();
    // The picture area above the caption strip (the whole tile without one).
    const int strip = m_showCaption ? h - m_thumbnailSize : 0;
    const int ph = h - strip;
    if (m_showCaption) {
        if (item.Selected)
            p.drawRoundedRect(QRect(1, 1, w - 3, ph - 3), 5, 5);
        else
            p.drawRoundedRect(QRect(0, 0, w - 1, ph - 1), 5, 5);
        p.setPen(m_captionInk[item.Selected ? 1 : 0]);
        if (!isEnabled())
            p.fillRect(QRect(0, ph, w, strip), pal.color(QPalette::Window));
        const QFontMetrics fm = p.fontMetrics();
        int baseline = ph + 2 + fm.ascent();
        for (const QString& line : ShownCaption(item.Index)) {
            p.drawText(QPoint((w - fm.horizontalAdvance(line)) / 2, baseline), line);
            baseline += fm.height();
        }
    } else {
        if (item.Selected)
            p.drawRoundedRect(QRect(1, 1, w - 3, h - 3), 5, 5);
        else
            p.drawRoundedRect(QRect(0, 0, w - 1, h - 1), 5, 5);
    }
    if (!item.Bitmap.isNull()) {
        const QSize fit = TThumbnailItem::FitSize(m_thumbnailSize, item.Bitmap.width(), item.Bitmap.height(), item.PictureHeight, item.PictureWidth);
        const int x = (w - fit.width() - 10) / 2;
        const int y = (ph - fit.height() - 10) / 2;
        p.drawImage(QRect(x + 5, y + 5, fit.width(), fit.height()), item.Bitmap);
    }
    p.restore();
}

bool TThumbail::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A tile's hint is its caption.
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = ItemAt(help->pos());
        if (i >= 0 && !Items[std::size_t(i)]->Caption.isEmpty())
            QToolTip::showText(help->globalPos(), Items[std::size_t(i)]->Caption, viewport(), ItemRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- selection ---------------------------------------------------------------------------------

void TThumbail::SetFlag(TThumbnailItem& item, bool on)
{
    if (item.Selected == on)
        return;
    item.Selected = on;
    m_flagCount += on ? 1 : -1;
    UpdateItem(item.Index);
}

bool TThumbail::IsSelected(int i) const
{
    return i >= 0 && i < Count() && Items[std::size_t(i)]->m_committed;
}

int TThumbail::SelectionPos(int i) const
{
    if (!IsSelected(i))
        return -1;
    const auto at = std::find(SelectedIndices.begin(), SelectedIndices.end(), i);
    return at == SelectedIndices.end() ? -1 : int(at - SelectedIndices.begin());
}

void TThumbail::SelectItem(int i)
{
    if (i < 0 || i >= Count() || IsSelected(i))
        return;
    TThumbnailItem& item = *Items[std::size_t(i)];
    SetFlag(item, true);
    item.m_committed = true;
    if (!ShiftHeld())
        AnchorIndex = i;
    SelectedIndices.push_back(i);
}

void TThumbail::DeselectItem(int i)
{
    const int pos = SelectionPos(i);
    if (pos < 0)
        return;
    TThumbnailItem& item = *Items[std::size_t(i)];
    SetFlag(item, false);
    item.m_committed = false;
    SelectedIndices.erase(SelectedIndices.begin() + pos);
}

void TThumbail::ToggleItem(int i)
{
    if (IsSelected(i))
        DeselectItem(i);
    else
        SelectItem(i);
}

void TThumbail::ClearSelection()
{
    for (int i : SelectedIndices) {
        if (i >= 0 && i < Count()) {
            TThumbnailItem& item = *Items[std::size_t(i)];
            SetFlag(item, false);
            item.m_committed = false;
        }
    }
    SelectedIndices.clear();
}

void TThumbail::RebuildSelection()
{
    SelectedIndices.clear();
    for (const auto& item : Items) {
        item->m_committed = item->Selected;
        if (item->Selected)
            SelectedIndices.push_back(item->Index);
    }
}

// --- mouse on a tile ---------------------------------------------------------------------

void TThumbail::ItemMouseDown(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)
{
    const EventModifiers held(*this, mods);
    MouseIsDown = true;
    if (Busy)
        return;
    if (button == Qt::RightButton && RightClickSelects) {
        // The tile pointed at becomes the selection, as a click would make it, before the
        // menu opens at the release; a tile selected already keeps the selection as it is.
        if (SelectionMode == TSelectMode::smNone || item->Selected)
            return;
        ClearSelection();
        SelectItem(item->Index);
        emit OnItemClicked(this);
        ShowSelectionStatus();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    DownPos = QPoint(x, y);
    const int index = item->Index;
    switch (SelectionMode) {
    case TSelectMode::smNone:
        return;
    case TSelectMode::smSingle:
        ClearSelection();
        SelectItem(index);
        break;
    case TSelectMode::smMultiple:
        if (!CtrlHeld() && !IsSelected(index))
            ClearSelection();
        if (ShiftHeld()) {
            if (index > AnchorIndex)
                for (int i = AnchorIndex; i <= index; ++i)
                    SelectItem(i);
            else
                for (int i = AnchorIndex; i >= index; --i)
                    SelectItem(i);
        } else if (CtrlHeld() || !IsSelected(index)) {
            ToggleItem(index);
        }
        break;
    }
    ShowSelectionStatus();
    setFocus();
}

void TThumbail::ItemMouseMove(TThumbnailItem* item, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y)
{
    const EventModifiers held(*this, mods);
    if (!MouseIsDown || Busy || SelectionMode == TSelectMode::smNone || !buttons.testFlag(Qt::LeftButton))
        return;
    const bool far = DownPos.x() + 5 < x || x < DownPos.x() - 5 || DownPos.y() + 5 < y || y < DownPos.y() - 5;
    if (!far || !item->Selected || !CanDrag)
        return;
    MouseIsDown = false;
    emit OnStartDrag(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(new TThumbnailDragData(this));
    drag->exec(Qt::CopyAction);
}

void TThumbail::ItemMouseUp(TThumbnailItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods, int, int)
{
    const EventModifiers held(*this, mods);
    if (!MouseIsDown || Busy || SelectionMode == TSelectMode::smNone)
        return;
    MouseIsDown = false;
    const int index = item->Index;
    if (button == Qt::LeftButton) {
        emit OnItemClicked(this);
        // The click collapses a multiple selection to this tile after the event has fired
        // (when the tiles are still there).
        if (SelectionMode == TSelectMode::smMultiple && !CtrlHeld() && !ShiftHeld() && index < Count()) {
            ClearSelection();
            ToggleItem(index);
        }
    } else if (button == Qt::RightButton) {
        PopupAtCursor();
    }
}

void TThumbail::PopupAtCursor()
{
    if (PopupMenu)
        PopupMenu->popup(QCursor::pos());
}

// --- mouse on the view: to the tile under it or to the empty space ----------------------------

void TThumbail::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The first button down chooses what takes the mouse until every button is up again.
    if (event->buttons() == event->button() || m_pressedItem >= Count())
        m_pressedItem = ItemAt(pos);
    if (m_pressedItem >= 0) {
        const QPoint at = pos - ItemRect(m_pressedItem).topLeft();
        ItemMouseDown(Items[std::size_t(m_pressedItem)].get(), event->button(), event->modifiers(), at.x(), at.y());
    } else {
        BoxMouseDown(event);
    }
}

void TThumbail::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedItem >= 0 && m_pressedItem < Count()) {
        const QPoint at = event->position().toPoint() - ItemRect(m_pressedItem).topLeft();
        ItemMouseMove(Items[std::size_t(m_pressedItem)].get(), event->buttons(), event->modifiers(), at.x(), at.y());
    } else if (m_pressedItem < 0) {
        BoxMouseMove(event);
    }
}

void TThumbail::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressedItem;
    if (event->buttons() == Qt::NoButton)
        m_pressedItem = -1;
    if (pressed >= 0) {
        if (pressed < Count()) {
            const QPoint at = event->position().toPoint() - ItemRect(pressed).topLeft();
            ItemMouseUp(Items[std::size_t(pressed)].get(), event->button(), event->modifiers(), at.x(), at.y());
        }
    } else {
        BoxMouseUp(event);
    }
}

void TThumbail::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int i = ItemAt(event->position().toPoint());
    if (i < 0) {
        mousePressEvent(event);
        return;
    }
    // The release that follows belongs to the tile.
    m_pressedItem = i;
    emit OnItemDblClicked(this);
}

// --- mouse on empty space -------------------------------------------------------------------

void TThumbail::BoxMouseDown(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    setFocus();
    if (Items.empty())
        return;
    MouseIsDown = true;
    // The wheel rests until the button comes up, so that it cannot scroll a band away.
    m_wheelDetached = true;
    if (Busy || event->button() != Qt::LeftButton)
        return;
    ScrollLimit = verticalScrollBar()->maximum();
    switch (SelectionMode) {
    case TSelectMode::smNone:
        return;
    case TSelectMode::smSingle:
        if (!AlwaysSelected)
            ClearSelection();
        return;
    case TSelectMode::smMultiple:
        if (!CtrlHeld() && !ShiftHeld() && !AlwaysSelected)
            ClearSelection();
        BandStart = event->position().toPoint() + QPoint(0, verticalScrollBar()->value());
        m_bandEnd = BandStart;
        m_bandRow0 = 0;
        m_bandRow1 = -1;
        m_bandShown = true;
        RubberBand->setGeometry(QRect(event->position().toPoint(), QSize(0, 0)));
        RubberBand->raise();
        RubberBand->show();
        ShowSelectionStatus();
        return;
    }
}

void TThumbail::BoxMouseMove(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    if (!MouseIsDown || Busy || SelectionMode != TSelectMode::smMultiple || !event->buttons().testFlag(Qt::LeftButton)
        || !m_bandShown)
        return;
    QPoint p = event->position().toPoint();
    p.setX(std::clamp(p.x(), 0, viewport()->width() - 1));
    QScrollBar* bar = verticalScrollBar();
    if (p.y() < 0) {
        bar->setValue(bar->value() + p.y());
        p.setY(0);
    } else if (p.y() >= viewport()->height()) {
        bar->setValue(std::min(ScrollLimit, bar->value() + p.y() - viewport()->height() + 1));
        p.setY(viewport()->height() - 1);
    }
    m_bandEnd = p + QPoint(0, bar->value());
    RubberBand->setGeometry(QRect(BandStart, m_bandEnd).normalized().translated(0, -bar->value()));
    BandMove(m_bandEnd);
    ShowSelectionStatus();
}

void TThumbail::BandMove(QPoint cursor)
{
    const QRect band = QRect(BandStart, cursor).normalized();
    const int n = Count();
    if (n == 0)
        return;
    const glimt::TileGrid grid = Grid();
    const int stride = grid.Height + 5;
    // The rows whose tiles may touch the band (sharing an edge counts), one to spare each way.
    const int lastRow = grid.Rows(n) - 1;
    const int row0 = std::clamp((band.top() - 5 - grid.Height) / stride - 1, 0, lastRow);
    const int row1 = std::clamp((band.bottom() - 5) / stride + 1, 0, lastRow);
    const bool ctrl = CtrlHeld();
    // Tiles the band touches are flagged (with Ctrl: inverted); every other tile shows its
    // committed state, which only the tiles of the rows the band touched before can lack.
    const auto apply = [&](int r0, int r1) {
        for (int row = r0; row <= r1; ++row) {
            const int from = row * grid.Columns;
            const int to = std::min(n, from + grid.Columns);
            for (int i = from; i < to; ++i) {
                TThumbnailItem& item = *Items[std::size_t(i)];
                const QRect box(grid.Position(i), QSize(grid.Width, grid.Height));
                const bool committed = item.m_committed;
                SetFlag(item, RectsTouch(box, band) ? (ctrl ? !committed : true) : committed);
            }
        }
    };
    if (m_bandRow1 >= m_bandRow0)
        apply(std::min(m_bandRow0, lastRow), std::min(m_bandRow1, lastRow));
    apply(row0, row1);
    m_bandRow0 = row0;
    m_bandRow1 = row1;
}

void TThumbail::BoxMouseUp(QMouseEvent* event)
{
    const EventModifiers held(*this, event->modifiers());
    emit OnClick(this);
    if (!MouseIsDown)
        return;
    m_wheelDetached = false;
    MouseIsDown = false;
    if (Busy)
        return;
    if (event->button() == Qt::LeftButton) {
        if (SelectionMode == TSelectMode::smMultiple) {
            RubberBand->hide();
            m_bandShown = false;
            RebuildSelection();
            emit OnItemClicked(this);
            ShowSelectionStatus();
        }
    } else if (event->button() == Qt::RightButton) {
        PopupAtCursor();
    }
}

void TThumbail::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_wheelDetached)
        return;
    // One line of 50 pixels a notch (the scroll bar's own wheel handling would move several
    // lines); fine-grained wheels send parts of a notch.
    m_wheelAngle += event->angleDelta().y();
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->singleStep());
}

TThumbnailDragData::TThumbnailDragData(TThumbail* view)
    : View(view)
{
    setData(QStringLiteral("application/x-glimt-thumbnails"), QByteArray());
}

TThumbail* TThumbnailDragData::DraggedView(const QMimeData* data)
{
    const auto* own = qobject_cast<const TThumbnailDragData*>(data);
    return own ? own->View.data() : nullptr;
}

bool TThumbnailDragData::ServeDragEvent(QEvent* event, QObject* context, const std::function<bool(QPoint)>& takesAt,
                                        const std::function<void(TThumbail&)>& dropped)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QPointer<TThumbail> view = DraggedView(drop->mimeData());
    if (!view || !takesAt(drop->position().toPoint()))
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        QTimer::singleShot(0, context, [view, dropped] {
            if (view)
                dropped(*view);
        });
    }
    return true;
}

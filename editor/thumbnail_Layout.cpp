// The thumbnail view's layout: the grid of tiles, the tile box its captions need, measuring and
// wrapping the captions, scrolling.
#include "editor/thumbnail.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Room a caption leaves beside its text in a tile of `width` pixels.
int CaptionRoom(int width)
{
    return width - 4;
}

} // namespace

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

void TThumbail::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (size() != LastSize) {
        LastSize = size();
        // Another width deals the tiles into other rows: the next size step starts afresh.
        m_placeKept = -1;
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

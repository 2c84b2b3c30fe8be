#include "editor/thumbnailitem.h"

#include "editor/thumbnail.h"

#include <QFontMetrics>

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

QPoint TilePosition(int parentWidth, int scrollBarWidth, int w, int h, int index)
{
    return TileGrid(parentWidth, scrollBarWidth, w, h).Position(index);
}

} // namespace glimt

TThumbnailItem::TThumbnailItem(TThumbail* view, int size, int index)
    : Size(size)
    , Index(index)
    , m_view(view)
{
}

void TThumbnailItem::SetCaption(const QString& text)
{
    if (text == Caption)
        return;
    Caption = text;
    if (m_view)
        m_view->ItemCaptionChanged(this);
}

void TThumbnailItem::SetFileName(const QString& path)
{
    FileName = path;
    const int slash = int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    SetCaption(path.mid(slash + 1));
}

void TThumbnailItem::SetThumbnailSize(int n)
{
    Size = n;
}

void TThumbnailItem::SetShowCaption(bool b)
{
    ShowCaption = b;
}

void TThumbnailItem::SetEnabled(bool b)
{
    Enabled = b;
    update();
}

QFont TThumbnailItem::font() const
{
    return m_view ? m_view->font() : QFont();
}

int TThumbnailItem::CaptionRows() const
{
    return m_view ? m_view->CaptionRows() : 1;
}

int TThumbnailItem::CaptionHeight() const
{
    return std::max(20, CaptionRows() * QFontMetrics(font()).height() + 4);
}

QSize TThumbnailItem::size() const
{
    if (m_view)
        return m_view->TileSize();
    return ShowCaption ? QSize(Size, Size + CaptionHeight()) : QSize(Size, Size);
}

QRect TThumbnailItem::geometry() const
{
    return m_view ? m_view->TileRect(Index) : QRect(QPoint(0, 0), size());
}

void TThumbnailItem::update() const
{
    if (m_view)
        m_view->UpdateItem(Index);
}

namespace {

// Room a caption leaves beside its text in a tile of `width` pixels.
int CaptionRoom(int width)
{
    return width - 4;
}

bool BreaksAfter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

QStringList TThumbnailItem::CaptionLines(const QString& text, int width) const
{
    const QFontMetrics fm(font());
    const int room = CaptionRoom(width);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        // The longest run from `start` that fits (a run grows wider with every character),
        // found by halving; at least one character.
        qsizetype lo = start + 1, hi = n;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fm.horizontalAdvance(text.mid(start, mid - start)) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        qsizetype end = lo;
        // A line that leaves text for the next one ends after its last break, when it has one.
        if (end < n) {
            for (qsizetype k = end; k > start + 1; --k) {
                if (BreaksAfter(text[k - 1])) {
                    end = k;
                    break;
                }
            }
        }
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QStringList TThumbnailItem::ShownCaption() const
{
    const int rows = CaptionRows();
    QStringList lines = CaptionLines(Caption, width());
    if (lines.size() > rows) {
        // The last line takes what is left, shortened with "...".
        const QString rest = lines.mid(rows - 1).join(QString());
        lines = lines.mid(0, rows - 1);
        lines.append(FitCaption(rest));
    }
    return lines;
}

QSize TThumbnailItem::FitSize(int graphicWidth, int graphicHeight, int origH, int origW) const
{
    const int s = Size - 10;
    if (graphicWidth == 0 || graphicHeight == 0)
        return QSize(0, 0);
    int w, h;
    if (graphicHeight >= graphicWidth) {
        h = s;
        w = int(std::int64_t(graphicWidth) * s / graphicHeight);
    } else {
        w = s;
        h = int(std::int64_t(graphicHeight) * s / graphicWidth);
    }
    // A picture is never enlarged.
    if (s >= origH && s >= origW)
        return QSize(origW, origH);
    return QSize(w, h);
}

void TThumbnailItem::SetGraphic(const QImage& graphic, int pictureWidth, int pictureHeight)
{
    if (m_view)
        m_view->TakeGraphic(*this, graphic, pictureWidth, pictureHeight, false);
    else
        TThumbail::FitGraphic(*this, graphic, pictureWidth, pictureHeight);
}

QString TThumbnailItem::FitCaption(const QString& text) const
{
    const QFontMetrics fm(font());
    const int w = width();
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

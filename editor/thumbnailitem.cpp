#include "editor/thumbnailitem.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace glimt {

QPoint TilePosition(int parentWidth, int scrollBarWidth, int w, int h, int index)
{
    const int a = parentWidth - scrollBarWidth - 4;
    const int columns = std::max(1, a / (w + 5));
    const int gap = (a - columns * w) / columns;
    const int left = (index % columns) * (w + gap) + (gap < 10 ? 5 : gap / 2);
    const int top = (index / columns) * (h + 5) + 5;
    return QPoint(left, top);
}

} // namespace glimt

TThumbnailItem::TThumbnailItem(QWidget* parent, int size, int index)
    : QWidget(parent)
    , Index(index)
{
    SetThumbnailSize(size);
}

void TThumbnailItem::SetCaption(const QString& text)
{
    const bool changed = text != Caption;
    Caption = text;
    setToolTip(text);
    if (changed)
        emit CaptionChanged(this);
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
    Fit();
}

void TThumbnailItem::SetShowCaption(bool b)
{
    if (b == ShowCaption)
        return;
    ShowCaption = b;
    Fit();
}

void TThumbnailItem::SetCaptionBox(int minWidth, int rows)
{
    rows = std::max(1, rows);
    if (minWidth == MinWidth && rows == CaptionRows)
        return;
    MinWidth = minWidth;
    CaptionRows = rows;
    Fit();
}

int TThumbnailItem::CaptionHeight() const
{
    return std::max(20, CaptionRows * fontMetrics().height() + 4);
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
    QStringList lines = CaptionLines(Caption, width());
    if (lines.size() > CaptionRows) {
        // The last line takes what is left, shortened with "...".
        const QString rest = lines.mid(CaptionRows - 1).join(QString());
        lines = lines.mid(0, CaptionRows - 1);
        lines.append(FitCaption(rest));
    }
    return lines;
}

void TThumbnailItem::Fit()
{
    if (ShowCaption)
        resize(std::max(Size, MinWidth), Size + CaptionHeight());
    else
        resize(Size, Size);
    UpdatePosition();
}

void TThumbnailItem::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Fit();
        if (ShowCaption)
            emit CaptionChanged(this);
    }
}

void TThumbnailItem::SetEnabled(bool b)
{
    Enabled = b;
    setEnabled(b);
    update();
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
    PictureWidth = pictureWidth > 0 ? pictureWidth : graphic.width();
    PictureHeight = pictureHeight > 0 ? pictureHeight : graphic.height();
    const QSize fit = FitSize(graphic.width(), graphic.height(), graphic.height(), graphic.width());
    if (fit.isEmpty())
        Bitmap = QImage();
    else
        Bitmap = graphic.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

QString TThumbnailItem::FitCaption(const QString& text) const
{
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(text) <= width())
        return text;
    QString t = text;
    const QString dots = QStringLiteral("...");
    while (!t.isEmpty()) {
        t.chop(1);
        if (fm.horizontalAdvance(t + dots) < width())
            break;
    }
    return t + dots;
}

void TThumbnailItem::UpdatePosition()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Tiles live on the view's content widget, which the view scrolls; the grid follows the
    // width of the view itself.
    QWidget* view = parent;
    for (QWidget* w = parent; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(w)) {
            view = w;
            break;
        }
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    move(glimt::TilePosition(view->width(), bar, width(), height(), Index));
}

void TThumbnailItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor pen = Enabled && Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    p.setPen(QPen(pen, Selected ? 3 : 1));
    p.setBrush(Qt::white);
    const int w = width();
    const int h = height();
    // The picture area above the caption strip (the whole tile without one).
    const int strip = ShowCaption ? h - Size : 0;
    const int ph = h - strip;
    if (ShowCaption) {
        if (Selected)
            p.drawRoundedRect(QRect(1, 1, w - 3, ph - 3), 5, 5);
        else
            p.drawRoundedRect(QRect(0, 0, w - 1, ph - 1), 5, 5);
        p.setPen(pen);
        if (!Enabled)
            p.fillRect(QRect(0, ph, w, strip), pal.color(QPalette::Window));
        const QFontMetrics fm = p.fontMetrics();
        int baseline = ph + 2 + fm.ascent();
        for (const QString& line : ShownCaption()) {
            p.drawText(QPoint((w - fm.horizontalAdvance(line)) / 2, baseline), line);
            baseline += fm.height();
        }
    } else {
        if (Selected)
            p.drawRoundedRect(QRect(1, 1, w - 3, h - 3), 5, 5);
        else
            p.drawRoundedRect(QRect(0, 0, w - 1, h - 1), 5, 5);
    }
    if (!Bitmap.isNull()) {
        const QSize fit = FitSize(Bitmap.width(), Bitmap.height(), PictureHeight, PictureWidth);
        const int x = (w - fit.width() - 10) / 2;
        const int y = (ph - fit.height() - 10) / 2;
        p.drawImage(QRect(x + 5, y + 5, fit.width(), fit.height()), Bitmap);
    }
}

void TThumbnailItem::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MouseDown(this, e->button(), e->modifiers(), p.x(), p.y());
}

void TThumbnailItem::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MouseMove(this, e->buttons(), e->modifiers(), p.x(), p.y());
}

void TThumbnailItem::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MouseUp(this, e->button(), e->modifiers(), p.x(), p.y());
}

void TThumbnailItem::mouseDoubleClickEvent(QMouseEvent*)
{
    emit DblClick(this);
}

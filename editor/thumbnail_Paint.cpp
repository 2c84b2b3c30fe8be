// Painting the thumbnail view: the tiles in sight, their pictures read as they come into sight
// and kept within a budget, the colours of frames and captions, and the tiles' hints.
#include "editor/thumbnail.h"

#include "editor/Artwork.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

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

void TThumbail::UpdateItem(int i)
{
    if (i < 0 || i >= Count())
        return;
    const QRect box = ItemRect(i);
    if (box.intersects(viewport()->rect()))
        viewport()->update(box);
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
    if (hasFocus()) {
        // A frame of the highlight along the edge, so that a Tab into the view never lands on
        // an unmarked stop; an outline only, which leaves the tiles' colours as they are.
        p.setPen(QPen(pal.color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        const QRect edge = viewport()->rect();
        p.drawRect(edge.adjusted(0, 0, -1, -1));
        p.drawRect(edge.adjusted(1, 1, -2, -2));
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

void TThumbail::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TThumbail::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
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

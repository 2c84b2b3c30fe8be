/*
 * Draws the current brush's outline as a one-pixel ring, cuts a mouse-transparent window to that
 * ring and keeps the window over the canvas cell under the cursor. SetBrushShape renders the ring
 * with BrushOutlinePicture, turns it into the window mask with OutlineRegion, and stores Zoom,
 * HalfWidth and HalfHeight. Timer1Timer, or a direct FollowCursor call, then moves the window and
 * restacks it with StackOver. The tool window drives all this through the hook that
 * ConnectBrushOutline installs, which calls ShowOutline.
 */
#include "editor/formbrush.h"

#include "editor/EditorHost.h"
#include "editor/MyScroll.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// Each TfrmBrush constructor sets this, and frmBrush() reads it. A destructor clears it only if it
// still points at that window.
TfrmBrush* g_frmBrush = nullptr;

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// Fills the Zoom x Zoom square of every painted mask cell, offset by (OffsetX, OffsetY).
void DrawMaskAt(QImage& picture, int OffsetX, int OffsetY, const QImage& Mask, int Zoom, QRgb Colour)
{
    const QRect bounds = picture.rect();
    // Mask rows and columns past 255 are ignored.
    const int rows = std::min(Mask.height(), 255);
    const int cols = std::min(Mask.width(), 255);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // A mask pixel counts as painted when its red is 0; any other red leaves its cell
            // untouched.
            if (qRed(Mask.pixel(c, r)) != 0)
                continue;
            // Clipping to the picture keeps the scan-line writes inside it. A cell wholly outside
            // gives an empty rectangle, so the loops below do not run. Example: zoom 4, offset (1,
            // 1), cell (2, 1) fills x 9..12 and y 5..8.
            const QRect cell = QRect(OffsetX + c * Zoom, OffsetY + r * Zoom, Zoom, Zoom) & bounds;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                // The picture is Format_RGB32, so each scan line is a row of 32-bit QRgb values.
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                std::fill(line + cell.left(), line + cell.right() + 1, Colour);
            }
        }
    }
}

} // namespace

namespace glimt {

QImage BrushOutlinePicture(const QImage& mask, int zoom, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(kWhite);
    if (zoom > 1) {
        // Black copies are drawn one pixel diagonally off each side of the centre copy at (1, 1).
        // Erasing that centre copy in white then leaves a ring one pixel wide on every side,
        // corners included.
        for (const QPoint offset : {QPoint(0, 0), QPoint(2, 0), QPoint(0, 2), QPoint(2, 2)})
            DrawMaskAt(picture, offset.x(), offset.y(), mask, zoom, kBlack);
        DrawMaskAt(picture, 1, 1, mask, zoom, kWhite);
    }
    return picture;
}

QRegion OutlineRegion(const QImage& picture)
{
    // Runs of one row never abut and rows come in order, as QRegion::setRects wants them.
    std::vector<QRect> runs;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int x = 0;
        while (x < picture.width()) {
            // Alpha is masked off, so only the colour decides whether a pixel counts as white.
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && (line[x] & 0xFFFFFFu) != 0xFFFFFFu)
                ++x;
            // Example: a row reading white, black, black, white gives one run at x 1 with width 2.
            runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    if (!runs.empty())
        region.setRects(runs.data(), int(runs.size()));
    return region;
}

void ConnectBrushOutline(TfrmTools& tools, TfrmBrush& brush)
{
    // The QPointer turns the hook into a no-op once the brush window is deleted, even while the
    // tool window lives on.
    tools.BrushOutline = [window = QPointer<TfrmBrush>(&brush)](const QImage* mask, int zoom) {
        if (window)
            window->ShowOutline(mask, zoom);
    };
}

TBrushImage::TBrushImage(QWidget* parent) : QWidget(parent)
{
    // The ring picture is mostly transparent: what lies below must be painted first, or the
    // square shows whatever the screen held there before (another document's picture).
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBrushImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect() & Picture.rect();
    p.drawImage(r.topLeft(), Picture, r);
}

} // namespace glimt

TfrmBrush* frmBrush()
{
    return g_frmBrush;
}

TfrmBrush::TfrmBrush(QWidget* parent) : QWidget(parent)
{
    g_frmBrush = this;
    setObjectName(QStringLiteral("frmBrush"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(110, 81);
    Image1 = new glimt::TBrushImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 81, 81);
    // Zoom 1 draws no ring, so m_region stays empty and FollowCursor keeps the window hidden until
    // SetBrushShape gets a larger zoom.
    Image1->Picture = glimt::BrushOutlinePicture(QImage(), 1, Image1->size());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TfrmBrush::Timer1Timer);
    hide();
    // Until the first document window, a tick finds nothing to follow.
    Timer1->start();
}

TfrmBrush::~TfrmBrush()
{
    if (g_frmBrush == this)
        g_frmBrush = nullptr;
}

void TfrmBrush::SetBrushShape(const QImage& Mask, int Zoom)
{
    // Example: a 5 x 5 mask at zoom 4 gives HalfWidth = HalfHeight = (5 / 2) x 4 = 8.
    this->Zoom = std::clamp(Zoom, 1, 10);
    HalfWidth = (Mask.width() / 2) * this->Zoom;
    HalfHeight = (Mask.height() / 2) * this->Zoom;
    Image1->Picture = glimt::BrushOutlinePicture(Mask, this->Zoom, Image1->size());
    // The mask is rebuilt before the repaint, so the window's shape matches the new picture.
    BuildWindowRegion();
    Image1->update();
}

void TfrmBrush::BuildWindowRegion()
{
    // Image1 sits at (0, 0), so this translation keeps picture pixels and window pixels aligned.
    m_region = glimt::OutlineRegion(Image1->Picture).translated(Image1->pos());
    // An empty mask would show the whole window: at zoom 1 there is no ring, so no window.
    if (m_region.isEmpty())
        hide();
    else
        setMask(m_region);
}

void TfrmBrush::ShowOutline(const QImage* mask, int zoom)
{
    if (mask) {
        SetBrushShape(*mask, zoom);
        Timer1->start();
    } else {
        Timer1->stop();
        hide();
    }
}

void TfrmBrush::Timer1Timer()
{
    FollowCursor(m_heldCursor.value_or(QCursor::pos()));
}

void TfrmBrush::FollowCursor(QPoint cursor)
{
    glimt::IEditorHost* host = glimt::EditorHost();
    TfrmDesk* desk = host ? host->ActiveDesk() : nullptr;
    if (!desk || !desk->Image1 || !desk->ScrollBox1)
        return;
    const QWidget* canvas = desk->Image1;
    const QWidget* viewport = desk->ScrollBox1->viewport();
    // Only the part of the canvas that the scroll box's viewport shows counts. Both rectangles are
    // in global coordinates.
    const QRect visible = QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size())
                          & QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // The first column and row of the visible canvas count as outside.
    const bool inside = canvas->isVisible() && cursor.x() > visible.left() && cursor.x() < visible.left() + visible.width()
                        && cursor.y() > visible.top() && cursor.y() < visible.top() + visible.height();
    if (!inside || m_region.isEmpty() || !parentWidget()) {
        hide();
        return;
    }
    const QPoint pixel = canvas->mapFromGlobal(cursor);
    // Snaps to the top-left screen pixel of the zoomed cell under the cursor. Example: pixel (13,
    // 7) at zoom 4 gives (12, 4).
    const QPoint cellOrigin((pixel.x() / Zoom) * Zoom, (pixel.y() / Zoom) * Zoom);
    // The ring's cell (0, 0) starts at picture pixel (1, 1), hence the extra 1. With HalfWidth 8,
    // the brush's centre cell starts at picture pixel 9, which lands on cellOrigin.
    move(parentWidget()->mapFromGlobal(canvas->mapToGlobal(cellOrigin)) - QPoint(HalfWidth + 1, HalfHeight + 1));
    // The window is restacked on every placement, because the parent's children may have been
    // reordered since the last tick.
    StackOver(canvas);
    if (isHidden())
        show();
}

void TfrmBrush::StackOver(const QWidget* canvas)
{
    const QWidget* holder = canvas;
    // Climbs to the ancestor of the canvas that shares this window's parent.
    while (holder && holder->parentWidget() != parentWidget())
        holder = holder->parentWidget();
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype at = holder ? siblings.indexOf(const_cast<QWidget*>(holder)) : -1;
    if (at < 0) {
        raise();
        return;
    }
    // Children later in the list are drawn on top. Going under the first non-window widget after
    // the holder puts this window directly above the holder.
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        if (siblings[i] == this)
            return; // already right above it
        auto* w = qobject_cast<QWidget*>(siblings[i]);
        // Top-level windows among the children are not stacked with the other children, so they
        // are skipped.
        if (w && !w->isWindow()) {
            stackUnder(w);
            return;
        }
    }
    // Only windows follow the holder, so the topmost place is directly above it.
    raise();
}

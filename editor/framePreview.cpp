/*
 * Shows a rendered picture inside a scroll box and lets the user pan it by dragging. TPreviewImage
 * paints its QImage and reports mouse presses, moves and releases as signals with global
 * positions. Tpreview turns those signals into scroll bar changes. CenterPreview places the image
 * centred while it is smaller than the viewport, otherwise offset by the scroll values. It runs
 * after every render, scroll and viewport resize.
 */
#include "editor/framePreview.h"

#include "editor/MyScroll.h"
#include "engine/Mypreview.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimt {

TPreviewImage::TPreviewImage(QWidget* parent)
    : QWidget(parent)
{
    // Not marked as painting opaquely (see TDeskCanvas): a tool window moved over the preview
    // must stay painted over it.
    setMouseTracking(true);
}

void TPreviewImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), Picture, r);
}

void TPreviewImage::mousePressEvent(QMouseEvent* event)
{
    // Positions are global because the image itself moves while panning, so its local coordinates
    // would shift under a still mouse.
    emit MouseDown(event->button(), event->globalPosition().toPoint());
}

void TPreviewImage::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->globalPosition().toPoint());
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(event->button(), event->globalPosition().toPoint());
}

} // namespace glimt

Tpreview::Tpreview(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("preview1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new TMyScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The picture is panned with the mouse; the box is no stop of the keyboard.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(ScrollBox1);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    ScrollBox1->viewport()->installEventFilter(this);
    SetBoxColor(0xC0C0C0);

    Image1 = new glimt::TPreviewImage(ScrollBox1->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Preview"));
    // The starting picture is never seen: the widget is sized 0 x 0 until Render or Clear calls
    // PictureResized.
    Image1->Picture = QImage(256, 256, QImage::Format_RGB888);
    Image1->Picture.fill(Qt::white);
    Image1->resize(0, 0);

    connect(Image1, &glimt::TPreviewImage::MouseDown, this,
            [this](Qt::MouseButton button, QPoint screen) { Image1MouseDown(button, screen); });
    connect(Image1, &glimt::TPreviewImage::MouseMove, this, [this](QPoint screen) { Image1MouseMove(screen); });
    connect(Image1, &glimt::TPreviewImage::MouseUp, this, [this] { Image1MouseUp(); });
    // The image's place depends on the scroll values, so every scroll re-places it.
    connect(ScrollBox1, &TMyScrollBox::OnScroll, this, &Tpreview::CenterPreview);
}

void Tpreview::Render(const TmyImagePal& image, TColor background)
{
    // Rendering may change the picture's size, so the widget and the scroll box's content size
    // follow it.
    TmyPreview::RenderToImage(image, Image1->Picture, background);
    PictureResized();
    Image1->update();
    CenterPreview();
}

void Tpreview::Clear()
{
    Image1->Picture = QImage();
    PictureResized();
    Image1->update();
    CenterPreview();
}

void Tpreview::DrawPixel(int X, int Y, bool Blended, const TmyPixel& pixel)
{
    TmyPreview::PreviewPixel(X, Y, Image1->Picture, Blended, pixel);
    // Only that one pixel is repainted; the picture's size is unchanged.
    Image1->update(X, Y, 1, 1);
}

void Tpreview::SetBoxColor(TColor color)
{
    QPalette pal = ScrollBox1->viewport()->palette();
    // TColor keeps red in the low byte: 0x0000FF gives red 255, and 0xC0C0C0 gives an even grey.
    pal.setColor(QPalette::Window, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    ScrollBox1->viewport()->setPalette(pal);
}

void Tpreview::PictureResized()
{
    Image1->resize(Image1->Picture.size());
    ScrollBox1->SetContentSize(Image1->size());
}

void Tpreview::SetPanCursor(Qt::CursorShape cursor)
{
    // The bars show exactly when there is something to scroll.
    const bool scrollable =
        ScrollBox1->horizontalScrollBar()->maximum() > 0 || ScrollBox1->verticalScrollBar()->maximum() > 0;
    if (scrollable)
        Image1->setCursor(cursor);
    else
        Image1->unsetCursor();
}

void Tpreview::CenterPreview()
{
    const QWidget* vp = ScrollBox1->viewport();
    // Example: viewport 300 wide and image 200 wide gives left 50. Image 500 wide at scroll value
    // 120 gives left -120.
    const int left = std::max(0, (vp->width() - Image1->width()) / 2) - ScrollBox1->horizontalScrollBar()->value();
    const int top = std::max(0, (vp->height() - Image1->height()) / 2) - ScrollBox1->verticalScrollBar()->value();
    Image1->move(left, top);
}

void Tpreview::Image1MouseDown(Qt::MouseButton button, QPoint screen)
{
    if (button == Qt::LeftButton)
        Dragging = true;
    LastCursor = screen;
}

void Tpreview::Image1MouseMove(QPoint screen)
{
    SetPanCursor(Qt::OpenHandCursor);
    if (!Dragging)
        return;
    CursorPos = screen;
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    // Example: the mouse moving from x 100 to x 90 raises the scroll value by 10, so the picture
    // follows the mouse. QScrollBar clamps the value to its range.
    h->setValue(h->value() + LastCursor.x() - CursorPos.x());
    v->setValue(v->value() + LastCursor.y() - CursorPos.y());
    LastCursor = CursorPos;
}

void Tpreview::Image1MouseUp()
{
    // Releasing any button ends the pan.
    Dragging = false;
}

bool Tpreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) {
        // A viewport resize changes the scroll ranges and the centring room, so both are
        // recomputed. The event is then passed on unchanged.
        ScrollBox1->SetContentSize(Image1->size());
        CenterPreview();
    }
    return QFrame::eventFilter(watched, event);
}

// The document window's floating-selection layer: showing, drawing, moving and resizing it.
#include "editor/formDesk.h"

#include "editor/DeskRender.h"
#include "editor/DeskStatus.h"
#include "editor/EditorHost.h"
#include "editor/MyScroll.h"
#include "editor/SelectionDrop.h"
#include "engine/MyPainter.h"
#include "engine/Settings.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPalette>

using glimt::EditorHost;
using glimt::TMouseButton;
using glimt::TShiftState;
using glimt::ToolEngine;

namespace {

// Side of each square resize handle in pixels; PlaceHandles centres a handle on its point by
// offsetting half of it, 9 / 2 = 4.
constexpr int kHandleSize = 9;

// Draws a white, black-rimmed circle on the given face colour. CreateSelectionLayer draws it once
// and copies it into all eight handles.
QImage HandlePicture(const QColor& face)
{
    QImage img(kHandleSize, kHandleSize, QImage::Format_RGB32);
    img.fill(face);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0.5, 0.5, kHandleSize - 1, kHandleSize - 1));
    return img;
}

// The screen position of a layer event: where the mouse is for the layer's own events, the
// screen cursor for the main window's arrow-key moves.
QPoint CursorOf(QObject* sender, int X, int Y)
{
    // Only the layer named "ImgSel" has its local (X, Y) mapped to the screen; any other sender,
    // such as the main window during an arrow-key move, gets the current screen cursor.
    if (auto* layer = qobject_cast<QWidget*>(sender); layer && layer->objectName() == QLatin1String("ImgSel"))
        return layer->mapToGlobal(QPoint(X, Y));
    return QCursor::pos();
}

// Corner names count for both of their edges, so rpTopLeft is on the left and on the top.
// SelectionResizeStep uses these tests to pick which size components change and whether the
// position must shift.
bool OnLeftEdge(const QString& name)
{
    return name == QLatin1String("rpLeft") || name == QLatin1String("rpTopLeft") || name == QLatin1String("rpBottomLeft");
}

bool OnTopEdge(const QString& name)
{
    return name == QLatin1String("rpTop") || name == QLatin1String("rpTopLeft") || name == QLatin1String("rpTopRight");
}

bool OnRightEdge(const QString& name)
{
    return name == QLatin1String("rpRight") || name == QLatin1String("rpTopRight") || name == QLatin1String("rpBottomRight");
}

bool OnBottomEdge(const QString& name)
{
    return name == QLatin1String("rpBottom") || name == QLatin1String("rpBottomLeft") || name == QLatin1String("rpBottomRight");
}

} // namespace

void TfrmDesk::CreateSelectionLayer(QWidget* viewport)
{
    // The layer and the handles are children of the scroll box's viewport, and their positions are
    // compared directly with Image1's everywhere below.
    ImgSel = new glimt::TDeskCanvas(viewport);
    // CursorOf recognises the layer by this name.
    ImgSel->setObjectName(QStringLiteral("ImgSel"));
    ImgSel->setCursor(Qt::SizeAllCursor);
    connect(ImgSel, &glimt::TDeskCanvas::MouseDown, this,
        [this](TMouseButton b, TShiftState s, int x, int y) { ImgSelMouseDown(ImgSel, b, s, x, y); });
    connect(ImgSel, &glimt::TDeskCanvas::MouseMove, this,
        [this](TShiftState s, int x, int y) { ImgSelMouseMove(ImgSel, s, x, y); });
    connect(ImgSel, &glimt::TDeskCanvas::MouseUp, this,
        [this](TMouseButton b, TShiftState s, int x, int y) { ImgSelMouseUp(ImgSel, b, s, x, y); });

    const QImage picture = HandlePicture(palette().color(QPalette::Window));
    const struct {
        QWidget** field;
        const char* name;
        Qt::CursorShape cursor;
    } handles[] = {
        {&rpTop, "rpTop", Qt::SizeVerCursor}, {&rpLeft, "rpLeft", Qt::SizeHorCursor},
        {&rpBottom, "rpBottom", Qt::SizeVerCursor}, {&rpRight, "rpRight", Qt::SizeHorCursor},
        {&rpTopLeft, "rpTopLeft", Qt::SizeFDiagCursor}, {&rpTopRight, "rpTopRight", Qt::SizeBDiagCursor},
        {&rpBottomLeft, "rpBottomLeft", Qt::SizeBDiagCursor}, {&rpBottomRight, "rpBottomRight", Qt::SizeFDiagCursor},
    };
    // Every handle is wired to the same three rpBottomRight handlers with itself as the argument,
    // so which handle is dragged is known only from the object name set here.
    for (const auto& h : handles) {
        auto* handle = new glimt::TDeskCanvas(viewport);
        handle->setObjectName(QLatin1String(h.name));
        handle->SetCanvasSize(kHandleSize, kHandleSize);
        handle->Bitmap = picture;
        handle->setCursor(h.cursor);
        connect(handle, &glimt::TDeskCanvas::MouseDown, this, [this, handle] { rpBottomRightMouseDown(handle); });
        connect(handle, &glimt::TDeskCanvas::MouseMove, this, [this, handle] { rpBottomRightMouseMove(handle); });
        connect(handle, &glimt::TDeskCanvas::MouseUp, this, [this, handle] { rpBottomRightMouseUp(handle); });
        *h.field = handle;
    }
}

void TfrmDesk::ShowSelectionHandles()
{
    glimt::IToolEngine* tools = ToolEngine();
    // Nothing is shown without a tool engine or while its SelectionDocumentSlot is 0.
    if (!tools || tools->SelectionDocumentSlot() == 0)
        return;
    // Raised in this order, the layer first, so that the handles stack above it.
    for (QWidget* w : {static_cast<QWidget*>(ImgSel), rpTop, rpLeft, rpBottom, rpRight, rpTopLeft, rpTopRight, rpBottomLeft, rpBottomRight}) {
        w->show();
        w->raise();
    }
}

void TfrmDesk::HideSelectionHandles()
{
    for (QWidget* w : {static_cast<QWidget*>(ImgSel), rpTop, rpLeft, rpBottom, rpRight, rpTopLeft, rpTopRight, rpBottomLeft, rpBottomRight})
        w->hide();
    // Also shrinks the layer's canvas to 0 x 0.
    ImgSel->SetCanvasSize(0, 0);
}

void TfrmDesk::PlaceHandles()
{
    // Handles are centred on the corners and edge midpoints. Example: layer at (100, 50), 64 x 32,
    // a = 4: top-left goes to (96, 46), right to (160, 62), bottom to (128, 78).
    const int a = rpTopLeft->width() / 2;
    const QRect r = ImgSel->geometry();
    const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
    rpTopLeft->move(l - a, t - a);
    rpTopRight->move(l + w - a, t - a);
    rpBottomLeft->move(l - a, t + h - a);
    rpBottomRight->move(l + w - a, t + h - a);
    rpTop->move(l + w / 2 - a, t - a);
    rpBottom->move(l + w / 2 - a, t + h - a);
    rpLeft->move(l - a, t + h / 2 - a);
    rpRight->move(l + w - a, t + h / 2 - a);
}

void TfrmDesk::RefreshSelection()
{
    // A hidden layer is not redrawn; ShowSelectionHandles must run first.
    if (!ImgSel->isVisible())
        return;
    TmyImagePal* image = CurrentImage();
    glimt::IToolEngine* tools = ToolEngine();
    const TmyImagePal* selection = tools ? tools->SelectionImage() : nullptr;
    if (image && selection)
        RenderSelection(*image, *selection, tools->SelectionInFront(), false, ImgSel);
}

void TfrmDesk::RenderSelection(const TmyImagePal& image, const TmyImagePal& selection, bool inFront, bool Dragging,
    glimt::TDeskCanvas* target)
{
    // During a drag the pixels are drawn for SelDropOrigin, the place SelectionDragStep moves the
    // layer to right after this call, not for its current position.
    const QPoint o = Dragging ? SelDropOrigin : target->pos();
    QImage& bmp = target->Bitmap;
    // Keeps the bitmap the same size as the widget before pixels are written into it.
    if (bmp.size() != target->size())
        target->SetCanvasSize(target->width(), target->height());
    const QWidget* vp = ScrollBox1->viewport();
    // Floored at 1 so the divisions below cannot divide by zero.
    const int zoom = std::max<int>(1, Zoom);
    const QRgb face = palette().color(QPalette::Button).rgb();
    const glimt::Checkerboard board = glimt::Checkerboard::FromOptions();
    // Selection and image are blended when transparent selections are on or the selection lies
    // behind; otherwise the front selection pixel is taken as it is.
    const bool composite = Options().TransparentSelection || !inFront;
    // Only the part of the layer inside the viewport is drawn. A layer reaching past the top or
    // left starts at r = -o.y() or e = -o.x(); for o.y() = -10 the first 10 rows are skipped.
    const int rows = std::min(bmp.height(), vp->height() - o.y());
    const int cols = std::min(bmp.width(), vp->width() - o.x());
    const QRect canvas(Image1->pos(), Image1->size());
    for (int r = std::max(0, -o.y()); r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(bmp.scanLine(r));
        for (int e = std::max(0, -o.x()); e < cols; ++e) {
            // g, h are the pixel's position on the canvas in screen pixels; outside the canvas it
            // takes the button face colour.
            const int g = o.x() + e - canvas.x();
            const int h = o.y() + r - canvas.y();
            if (g < 0 || h < 0 || g >= canvas.width() || h >= canvas.height()) {
                line[e] = face;
                continue;
            }
            // Screen pixels map to cells by dividing by the zoom, clamped to the last cell; at
            // zoom 4, e = 13 gives column 3.
            const int sx = std::min(e / zoom, selection.Width() - 1);
            const int sy = std::min(r / zoom, selection.Height() - 1);
            const int ix = std::min(g / zoom, image.Width() - 1);
            const int iy = std::min(h / zoom, image.Height() - 1);
            const TmyPixel& s = selection.Pixel(sx, sy);
            const TmyPixel& i = image.Pixel(ix, iy);
            // upper is a copy, so compositing never touches the stored pixels; then it is mixed
            // over the checkerboard by its own alpha, with R in the low byte of TColor.
            TmyPixel upper = inFront ? s : i;
            const TmyPixel& lower = inFront ? i : s;
            if (composite)
                TmyPainter::CompositePixel(upper, lower, true);
            const TColor c = board.ColorAt(g, h);
            line[e] = qRgb(glimt::MixChannel(upper.R, std::uint8_t(c & 0xFF), upper.A),
                glimt::MixChannel(upper.G, std::uint8_t((c >> 8) & 0xFF), upper.A),
                glimt::MixChannel(upper.B, std::uint8_t((c >> 16) & 0xFF), upper.A));
        }
    }
    // The canvas edges in layer-local coordinates, passed in the callee's (X0, X1, Y1, Y0) order.
    DrawSelectionGrid(canvas.x() - o.x(), canvas.x() + canvas.width() - o.x(), canvas.y() + canvas.height() - o.y(),
        canvas.y() - o.y());
    // The grid and then the frame go over the fresh pixels, so the frame's XOR also crosses grid
    // lines. PlaceHandles follows so the handles track the layer.
    DrawSelectionFrame();
    PlaceHandles();
    target->update();
    // A drag redraws the preview itself once the layer has moved.
    if (!Dragging) {
        if (glimt::IEditorHost* host = EditorHost())
            host->ShowPreview(this);
    }
}

void TfrmDesk::DrawSelectionGrid(int X0, int X1, int Y1, int Y0)
{
    QImage& bmp = ImgSel->Bitmap;
    // Clipped to the bitmap first; the lines are then counted from the clipped X0 and Y0.
    X0 = std::max(X0, 0);
    Y0 = std::max(Y0, 0);
    X1 = std::min(X1, bmp.width());
    Y1 = std::min(Y1, bmp.height());
    // At zoom 1 every pixel would lie on a line, so the grid needs zoom 2 or more.
    if (!GridVisible || Zoom < 2 || X0 >= X1 || Y0 >= Y1)
        return;
    const int style = Options().GridStyle;
    // The solid style draws in pure red over a selection, not in the grid colour.
    const QRgb color = glimt::ToRgb32(style == 0 ? TColor(255) : Options().GridColor);
    auto put = [&](int x, int y) { reinterpret_cast<QRgb*>(bmp.scanLine(y))[x] = color; };
    for (int y = Y0; y < Y1; ++y) {
        // Lines fall every Zoom pixels. Style 0 draws full lines, style 1 every other pixel along
        // them, any other style only their crossings; at zoom 4 style 0 marks offsets 0, 4, 8 and
        // so on.
        const bool gridRow = (y - Y0) % Zoom == 0;
        for (int x = X0; x < X1; ++x) {
            const bool gridCol = (x - X0) % Zoom == 0;
            bool on = false;
            if (style == 0)
                on = gridRow || gridCol;
            else if (style == 1)
                on = (gridRow && (x - X0) % 2 == 0) || (gridCol && (y - Y0) % 2 == 0);
            else
                on = gridRow && gridCol;
            if (on)
                put(x, y);
        }
    }
}

void TfrmDesk::DrawSelectionFrame()
{
    QImage& bmp = ImgSel->Bitmap;
    if (bmp.isNull())
        return;
    // A dotted white line XORed onto the layer's edge pixels.
    const QRgb white = 0x00FFFFFF;
    // Only pixels with x + y even are flipped, which gives the dotted pattern; XOR inverts RGB and
    // alpha is forced opaque.
    auto flip = [&](int x, int y) {
        if ((x + y) % 2 == 0) {
            QRgb& px = reinterpret_cast<QRgb*>(bmp.scanLine(y))[x];
            px = (px ^ white) | 0xFF000000u;
        }
    };
    const int w = bmp.width();
    const int h = bmp.height();
    // The side loop skips the corners and the h > 1 and w > 1 tests skip a lone row or column,
    // because flipping a pixel twice would undo the XOR.
    for (int x = 0; x < w; ++x) {
        flip(x, 0);
        if (h > 1)
            flip(x, h - 1);
    }
    for (int y = 1; y + 1 < h; ++y) {
        flip(0, y);
        if (w > 1)
            flip(w - 1, y);
    }
}

void TfrmDesk::ResizeSelection(int W, int H)
{
    // W and H are in image cells, not screen pixels.
    if (glimt::IToolEngine* tools = ToolEngine())
        tools->ResizeSelection(W, H);
}

void TfrmDesk::ShowSelectionStatus()
{
    glimt::IEditorHost* host = EditorHost();
    if (!host)
        return;
    const int zoom = std::max<int>(1, Zoom);
    // Status values are in image cells: the offset from Image1 divided by the zoom. Example, zoom
    // 4: ImgSel x 140, Image1 x 100, width 64 give L = 10, W = 16, right edge 26.
    const int L = (ImgSel->x() - Image1->x()) / zoom;
    const int T = (ImgSel->y() - Image1->y()) / zoom;
    const int W = ImgSel->width() / zoom;
    const int H = ImgSel->height() / zoom;
    host->SetStatusText(0, glimt::RectStatusText(L, T, L + W, T + H, W, H));
}

void TfrmDesk::RefreshStatus()
{
    glimt::IEditorHost* host = EditorHost();
    if (!host)
        return;
    // A hidden layer clears status field 0.
    if (ImgSel->isHidden())
        host->SetStatusText(0, QString());
    else
        ShowSelectionStatus();
}

void TfrmDesk::ImgSelMouseDown(QObject* sender, TMouseButton button, TShiftState, int X, int Y)
{
    // Tool actions stay disabled from here until ImgSelMouseUp enables them again.
    ActivateDocument();
    glimt::IEditorHost* host = EditorHost();
    if (host)
        host->DisableToolActions();
    // SelOffset is the unsnapped layer offset from the canvas in pixels, which every drag step
    // adds to.
    SelOffset = ImgSel->pos() - Image1->pos();
    if (button == TMouseButton::Left) {
        SelDragging = true;
        SelDraggingOut = false;
        // The drop code moves the layer back here when a drag out finds no taker.
        SelDragStart = ImgSel->pos();
        LastCursor = CursorOf(sender, X, Y);
    } else if (button == TMouseButton::Right && host) {
        // The right button drops the selection through the host action.
        host->ExecuteAction(QStringLiteral("actDropSelection"));
    }
}

void TfrmDesk::ImgSelMouseMove(QObject* sender, TShiftState, int X, int Y)
{
    // The status follows the pointer even when nothing is dragged.
    ShowSelectionStatus();
    glimt::IEditorHost* host = EditorHost();
    // An event sent by the main window is an arrow-key move with (X, Y) as its step; it moves the
    // layer even without a mouse drag.
    const bool fromMain = host && sender && sender == host->MainWidget();
    if (!SelDragging && !fromMain)
        return;
    if (fromMain) {
        // An arrow-key move: the step is (X, Y) from wherever the cursor is.
        LastCursor = QCursor::pos();
        // With LastCursor set to the present cursor, the step in SelectionDragStep is exactly (X,
        // Y). fromMouse is false, so the scroll-box edge test is skipped.
        SelectionDragStep(LastCursor + QPoint(X, Y), false);
    } else {
        SelectionDragStep(CursorOf(sender, X, Y), true);
    }
}

void TfrmDesk::SelectionDragStep(QPoint cursor, bool fromMouse)
{
    // The scroll box's rectangle in screen coordinates, to match the screen cursor.
    const QRect box(ScrollBox1->mapToGlobal(QPoint(0, 0)), ScrollBox1->size());
    // With drag and drop switched off the layer stops at the scroll box's edge; with it on,
    // leaving the box turns the move into a drag that may end on another document or on the
    // work area, and coming back resumes the ordinary move.
    if (fromMouse && !box.contains(cursor)) {
        if (!Options().AllowDragAndDrop)
            return;
        SelDraggingOut = true;
    } else if (fromMouse && SelDraggingOut) {
        SelDraggingOut = false;
        ImgSel->setCursor(Qt::SizeAllCursor);
    }
    // Raw moves add up in SelOffset and only the shown position snaps to whole cells; integer
    // division truncates toward zero, so at zoom 4 the offset (10, -6) snaps to (8, -4).
    SelOffset += cursor - LastCursor;
    const int zoom = std::max<int>(1, Zoom);
    const QPoint snapped(SelOffset.x() / zoom * zoom, SelOffset.y() / zoom * zoom);
    SelDropOrigin = Image1->pos() + snapped;
    // The layer is redrawn only when the snapped position changes.
    if (SelDropOrigin != ImgSel->pos()) {
        TmyImagePal* image = CurrentImage();
        glimt::IToolEngine* tools = ToolEngine();
        const TmyImagePal* selection = tools ? tools->SelectionImage() : nullptr;
        if (image && selection)
            RenderSelection(*image, *selection, tools->SelectionInFront(), true, ImgSel);
    }
    ImgSel->move(SelDropOrigin);
    PlaceHandles();
    ScrollBox1->viewport()->update();
    if (glimt::IEditorHost* host = EditorHost())
        host->ShowPreview(this);
    LastCursor = cursor;
    // Outside the box, the cursor and status show what a drop here would hit.
    if (SelDraggingOut)
        SelectionDragOver(cursor);
}

void TfrmDesk::ImgSelMouseUp(QObject* sender, TMouseButton button, TShiftState, int X, int Y)
{
    SelDragging = false;
    // Only a left-button release ends a drag out with a drop.
    const bool draggedOut = SelDraggingOut && button == TMouseButton::Left;
    SelDraggingOut = false;
    ImgSel->setCursor(Qt::SizeAllCursor);
    glimt::IEditorHost* host = EditorHost();
    if (!host)
        return;
    host->EnableToolActions();
    // A selection that went to another document is not this window's to delete any more.
    if (draggedOut && SelectionDragDrop(CursorOf(sender, X, Y)))
        return;
    // A left release with the layer at zero width runs actnDel.
    if (button == TMouseButton::Left && ImgSel->width() <= 0)
        host->ExecuteAction(QStringLiteral("actnDel"));
}

void TfrmDesk::SelectionDragOver(QPoint cursor)
{
    const glimt::TSelectionDropTarget target = glimt::FindSelectionDropTarget(*this, cursor);
    // Forbidden cursor where nothing takes a drop, move cursor over a document or the work area.
    ImgSel->setCursor(target.kind == glimt::TSelectionDropTarget::None ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
    if (target.kind == glimt::TSelectionDropTarget::Desk) {
        // The status shows the drop point in the target document's cells at its own zoom;
        // canvasPos (40, 24) at zoom 4 shows "(10,6)".
        const int zoom = std::max<int>(1, target.desk->Zoom);
        if (glimt::IEditorHost* host = EditorHost())
            host->SetStatusText(0, QStringLiteral("(%1,%2)").arg(target.canvasPos.x() / zoom).arg(target.canvasPos.y() / zoom));
    }
}

bool TfrmDesk::SelectionDragDrop(QPoint cursor)
{
    const glimt::TSelectionDropTarget target = glimt::FindSelectionDropTarget(*this, cursor);
    bool taken = false;
    if (target.kind == glimt::TSelectionDropTarget::Desk) {
        glimt::MoveSelectionToDesk(target.desk->Tag, target.canvasPos.x(), target.canvasPos.y());
        taken = true;
    } else if (target.kind == glimt::TSelectionDropTarget::WorkArea) {
        // The work area may refuse the drop; only then does taken stay false here.
        taken = glimt::DropSelectionOnWorkArea();
    }
    if (!taken && ImgSel->isVisible()) {
        // A drag that found no taker leaves the layer where it was.
        SelOffset = SelDragStart - Image1->pos();
        ImgSel->move(SelDragStart);
        RefreshSelection();
        ScrollBox1->viewport()->update();
    }
    return taken;
}

void TfrmDesk::rpBottomRightMouseDown(QWidget*)
{
    SelResizing = true;
    LastCursor = QCursor::pos();
    // SelSize starts Zoom - 1 above the width, so flooring to whole cells keeps the size until the
    // pointer goes back a full cell. At zoom 4 and width 32 it is 35: +1 gives 36 (one cell more),
    // -3 stays 32, -4 gives 28.
    SelSize = QSize(ImgSel->width() + Zoom - 1, ImgSel->height() + Zoom - 1);
    // The floating selection is 1 to 256 cells in each direction.
    ImgSel->setMinimumSize(Zoom, Zoom);
    // Zoom * 257 - 1 floors to 256 cells: at zoom 4 the limit 1027 becomes 1024.
    ImgSel->setMaximumSize(Zoom * 257 - 1, Zoom * 257 - 1);
}

void TfrmDesk::rpBottomRightMouseMove(QWidget* handle)
{
    ShowSelectionStatus();
    if (!SelResizing)
        return;
    const QPoint c = QCursor::pos();
    // The pointer step since the last move in screen pixels; SelectionResizeStep works on deltas
    // only.
    const QPoint d = c - LastCursor;
    LastCursor = c;
    SelectionResizeStep(handle, d);
}

void TfrmDesk::SelectionResizeStep(QWidget* handle, QPoint delta)
{
    const QString name = handle->objectName();
    // Right and bottom handles add the step and left and top subtract it; corners do both of their
    // edges.
    if (OnRightEdge(name))
        SelSize.rwidth() += delta.x();
    if (OnLeftEdge(name))
        SelSize.rwidth() -= delta.x();
    if (OnBottomEdge(name))
        SelSize.rheight() += delta.y();
    if (OnTopEdge(name))
        SelSize.rheight() -= delta.y();
    const int zoom = std::max<int>(1, Zoom);
    auto constrain = [&](int v) { return std::clamp(v, ImgSel->minimumWidth(), ImgSel->maximumWidth()); };
    const int oldW = ImgSel->width();
    const int oldH = ImgSel->height();
    int w = oldW;
    int h = oldH;
    // Sizes change only when the floored value differs, clamped to the limits set on mouse down.
    if (SelSize.width() / zoom * zoom != oldW)
        w = constrain(SelSize.width() / zoom * zoom);
    if (SelSize.height() / zoom * zoom != oldH)
        h = std::clamp(SelSize.height() / zoom * zoom, ImgSel->minimumHeight(), ImgSel->maximumHeight());
    QPoint pos = ImgSel->pos();
    // Handles on the left or top edge keep the opposite edge in place.
    if (OnLeftEdge(name) && w != oldW)
        pos.rx() += (oldW - w) / zoom * zoom;
    if (OnTopEdge(name) && h != oldH)
        pos.ry() += (oldH - h) / zoom * zoom;
    ImgSel->move(pos);
    // The canvas is resized before the handles are placed, since PlaceHandles reads the layer's
    // geometry.
    ImgSel->SetCanvasSize(w, h);
    PlaceHandles();
    // Redraws the layer, and with it the preview.
    ResizeSelection(w / zoom, h / zoom);
}

void TfrmDesk::rpBottomRightMouseUp(QWidget*)
{
    SelResizing = false;
    // The size limits apply only during a resize and are lifted here.
    ImgSel->setMinimumSize(0, 0);
    ImgSel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

/*
 * The document window of one icon: a tool bar (image list, new and delete, zoom, grid, side bar),
 * a side bar of thumbnail tiles and a scroll box holding the zoomed canvas, centred with a bevel
 * around it. TDeskCanvas keeps an RGB32 bitmap that the render helpers draw into, paints only the
 * exposed part of it and turns mouse events into signals carrying button and Shift state. TfrmDesk
 * routes those signals through Image1MouseDown, Image1MouseMove and Image1MouseUp to the tool
 * engine, passing phase code 2 on a press, 1 on a move, 0 on a release and 3 on a cancelled
 * release, while Timer1 polls Escape and Shift until EndStroke. Before a press of a tool that
 * changes pixels, BeginImageChange pushes an undo snapshot and marks the document unsaved.
 * ActivateDocument keeps the host's active slot, menus and selection handles on this window, and
 * FormCloseQuery asks to save, then releases undo, tiles, icon and slot in that order.
 */
#include "editor/formDesk.h"

#include "editor/DeskRender.h"
#include "editor/DeskStatus.h"
#include "editor/EditorHost.h"
#include "editor/KeyState.h"
#include "editor/MyScroll.h"
#include "editor/Translate.h"
#include "editor/UserDialogs.h"
#include "editor/formbrush.h"
#include "editor/thumbnail.h"
#include "engine/FileNames.h"
#include "engine/Mypreview.h"
#include "engine/Settings.h"
#include "engine/language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using glimt::EditorHost;
using glimt::TMouseButton;
using glimt::TShiftState;
using glimt::ToolEngine;

namespace glimt {

TDeskCanvas::TDeskCanvas(QWidget* parent)
    : QWidget(parent)
{
    // Not marked as painting opaquely, although it does: Qt then repaints such a widget on its
    // own, over whatever lies above it that is not itself repainted (the brush ring, the
    // windows over a document's window), until the whole window is painted again.
    setMouseTracking(true);
    // A zero-sized bitmap until SetCanvasSize, so a paint before the first image draws nothing.
    Bitmap = QImage(0, 0, QImage::Format_RGB32);
}

void TDeskCanvas::SetCanvasSize(int width, int height)
{
    // Keeping the same size keeps the bitmap and its pixels, so cell-by-cell drawing updates it in
    // place; a new size gets a fresh bitmap whose pixels the full render in ShowImage then fills.
    if (Bitmap.width() != width || Bitmap.height() != height)
        Bitmap = QImage(width, height, QImage::Format_RGB32);
    resize(width, height);
}

void TDeskCanvas::Invalidate(const QRect& r)
{
    // Empty rectangles are neither counted nor posted, so callers may pass a union that stayed
    // empty.
    if (r.isEmpty())
        return;
    // Counters of posted repaints and their pixel area: a 10x20 rectangle adds 1 and 200; the
    // 64-bit product keeps a large area from overflowing int.
    ++Invalidations;
    InvalidatedArea += std::int64_t(r.width()) * r.height();
    update(r);
}

void TDeskCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // Copies only the exposed rectangle, from the same position of the bitmap, so the bitmap must
    // match the widget's size.
    p.drawImage(r.topLeft(), Bitmap, r);
}

namespace {

// Qt's buttons() already holds the pressed button on a press and no longer holds the released one
// on a release, so ssLeft and ssRight describe the buttons down after the event.
TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s = 0;
    if (e->modifiers().testFlag(Qt::ShiftModifier))
        s |= ssShift;
    if (e->buttons().testFlag(Qt::LeftButton))
        s |= ssLeft;
    if (e->buttons().testFlag(Qt::RightButton))
        s |= ssRight;
    return s;
}

// Every button that is neither left nor right, extra mouse buttons included, counts as Middle,
// which starts no painting.
TMouseButton ButtonOf(Qt::MouseButton b)
{
    if (b == Qt::LeftButton)
        return TMouseButton::Left;
    if (b == Qt::RightButton)
        return TMouseButton::Right;
    return TMouseButton::Middle;
}

} // namespace

void TDeskCanvas::mousePressEvent(QMouseEvent* e)
{
    // Qt reports a fractional position; it is rounded to a whole canvas pixel.
    const QPoint p = e->position().toPoint();
    emit MouseDown(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void TDeskCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MouseMove(ShiftOf(e), p.x(), p.y());
}

void TDeskCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MouseUp(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

} // namespace glimt

namespace {

QToolButton* MakeButton(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // The style's standard icon is used; when the style has none the short text stands in so the
    // button is not blank.
    b->setIcon(bar->style()->standardIcon(icon));
    if (b->icon().isNull())
        b->setText(text);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// Tools that change no pixels on a press: Selection, Text, Color Picker, Zoom.
bool ToolPushesUndo(std::uint8_t tool)
{
    return tool != 1 && tool != 3 && tool != 13 && tool != 14;
}

} // namespace

QString ColorDepthName(std::uint8_t depth)
{
    // Unknown depths give an empty name, so a list item then reads like "16x16 - ".
    switch (depth) {
    case 1: return glimt::Msg("msg2Col", "2 Colors");
    case 4: return glimt::Msg("msg16Col", "16 Colors");
    case 8: return glimt::Msg("msg256Col", "256 Colors");
    case 24: return glimt::Msg("msgTrueCol", "True Color");
    case 32: return glimt::Msg("msgTrauColAlpha", "True Color+Alpha");
    default: return QString();
    }
}

TfrmDesk::TfrmDesk(QWidget* parent)
    : QWidget(parent)
{
    // TranslateForm looks the window's texts up under this name.
    setObjectName(QStringLiteral("frmCanvas"));
    // The title is the file's path or the untitled name, never a text of a language file.
    setProperty(glimt::kRunTimeText, true);
    FormCreate();
}

TfrmDesk::~TfrmDesk() = default;

// Builds the layouts and controls first, then sets the empty-document state, then the side bar,
// translation and initial grid and side bar, and connects the signals last.
void TfrmDesk::FormCreate()
{
    glimt::InstallKeyStateFilter();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    coolLayout->addWidget(ToolBar1);
    outer->addWidget(CoolBar1);

    cmbImages = new QComboBox(ToolBar1);
    cmbImages->setObjectName(QStringLiteral("cmbImages"));
    cmbImages->setToolTip(QStringLiteral("Images"));
    // Its items are the icon's image formats.
    cmbImages->setProperty(glimt::kRunTimeItems, true);
    cmbImages->setMinimumWidth(161);
    // Wide enough for the longest image format and zoom of the lists, in any font.
    cmbImages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbImages->setMaxVisibleItems(10);
    ToolBar1->addWidget(cmbImages);
    btnNewImage = MakeButton(ToolBar1, "btnNewImage", QStringLiteral("Insert new image"), QStyle::SP_FileIcon, QStringLiteral("+"));
    btnDelImage = MakeButton(ToolBar1, "btnDelImage", QStringLiteral("Delete current image"), QStyle::SP_TrashIcon, QStringLiteral("-"));
    ToolBar1->addSeparator();
    btnZoomOut = MakeButton(ToolBar1, "btnZoomOut", QStringLiteral("Zoom Out"), QStyle::SP_ArrowDown, QStringLiteral("-"));
    cmbZoom = new QComboBox(ToolBar1);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setToolTip(QStringLiteral("Zoom"));
    cmbZoom->setMinimumWidth(58);
    cmbZoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ToolBar1->addWidget(cmbZoom);
    btnZoomIn = MakeButton(ToolBar1, "btnZoomIn", QStringLiteral("Zoom In"), QStyle::SP_ArrowUp, QStringLiteral("+"));
    ToolBar1->addSeparator();
    btnGrid = MakeButton(ToolBar1, "btnGrid", QStringLiteral("Show/Hide grid"), QStyle::SP_FileDialogDetailedView, QStringLiteral("#"));
    btnGrid->setCheckable(true);
    btnSideBar = MakeButton(ToolBar1, "btnSideBar", QStringLiteral("Show/Hide Side Bar"), QStyle::SP_FileDialogListView, QStringLiteral("|"));
    btnSideBar->setCheckable(true);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    pnlSideBar = new QWidget(this);
    pnlSideBar->setObjectName(QStringLiteral("pnlSideBar"));
    auto* sideLayout = new QVBoxLayout(pnlSideBar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(pnlSideBar);

    // The viewport, tool bar and cool bar are filtered in eventFilter: viewport resizes recentre
    // the canvas, moves over it clear the status text, and releases on any of them activate the
    // document.
    ScrollBox1 = new TMyScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    body->addWidget(ScrollBox1, 1);
    QWidget* viewport = ScrollBox1->viewport();
    viewport->setBackgroundRole(QPalette::Window);
    viewport->setAutoFillBackground(true);
    viewport->installEventFilter(this);
    viewport->setMouseTracking(true);
    CoolBar1->installEventFilter(this);
    ToolBar1->installEventFilter(this);

    // A sunken one-pixel box that CenterImage keeps just outside the canvas.
    Bevel1 = new QFrame(viewport);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setLineWidth(1);
    Image1 = new glimt::TDeskCanvas(viewport);
    Image1->setObjectName(QStringLiteral("Image1"));

    // Must come before the loop below, which installs drop handling on ImgSel.
    CreateSelectionLayer(viewport);
    // Tiles dragged out of a thumbnail view may be dropped on the canvas or on the layer.
    for (QWidget* target : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(ImgSel)}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The poll interval of Timer1Timer for Escape and Shift during a stroke, started by each press
    // and stopped by EndStroke.
    Timer1->setInterval(100);
    pmImages = new QMenu(this);
    pmImages->setObjectName(QStringLiteral("pmImages"));
    // The side bar's menu runs the main window's commands on this document.
    const struct {
        const char* item;
        const char* caption;
        const char* action;
    } items[] = {{"NewImage1", "New Image", "actnnewimage"}, {"DeleteImage1", "Delete Image", "actndelimage"}};
    for (const auto& item : items) {
        QAction* a = pmImages->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QString::fromLatin1(item.item));
        const QString action = QString::fromLatin1(item.action);
        // The action name is captured by value; the document is activated first so the host runs
        // the command on it.
        connect(a, &QAction::triggered, this, [this, action] {
            ActivateDocument();
            if (auto* host = EditorHost())
                host->ExecuteAction(action);
        });
    }

    // 1-4: zoom list, stroke state, empty document and history.
    Zoom = 10;
    // Item i-1 is zoom i, 100% to 1000%, which is why Zoom 10 goes with index 9 and cmbZoomChange
    // reads index + 1.
    for (int i = 1; i <= 10; ++i)
        cmbZoom->addItem(QString::number(i * 100) + QLatin1Char('%'));
    InStroke = false;
    // 2 means no stroke button: Timer1Timer stops at once and Image1MouseDown sets 0 for left, 1
    // for right.
    StrokeButton = 2;
    Saved = true;
    cmbZoom->setCurrentIndex(9);
    Closing = false;
    // The document starts with an empty icon and a zero-sized canvas until an image is loaded and
    // shown.
    Icon = std::make_unique<TmyIcon>();
    Image1->SetCanvasSize(0, 0);
    HideSelectionHandles();
    Undo = std::make_unique<tmyUndo>();
    SelDragging = false;

    Thumbnails = new TThumbail(pnlSideBar);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    // Tiles cannot be dragged out of the side bar, only one is selected at a time and one always
    // stays selected.
    Thumbnails->CanDrag = false;
    Thumbnails->SelectionMode = TSelectMode::smSingle;
    Thumbnails->SetShowCaption(true);
    Thumbnails->SetThumbnailSize(75);
    Thumbnails->setFrameShape(QFrame::NoFrame);
    Thumbnails->PopupMenu = pmImages;
    Thumbnails->AlwaysSelected = true;
    // The menu's commands act on the image the user points at: a right press makes it current.
    Thumbnails->RightClickSelects = true;
    sideLayout->addWidget(Thumbnails);
    // The side bar widens when the view's scroll bar comes and narrows when it goes, and
    // follows its tiles when a caption needs another width.
    Thumbnails->verticalScrollBar()->installEventFilter(this);
    // TilesResized and the scroll bar filter both feed SizeSideBar, keeping the bar as wide as the
    // tiles need.
    connect(Thumbnails, &TThumbail::TilesResized, this, [this] { SizeSideBar(); });
    connect(Thumbnails, &TThumbail::OnClick, this, [this] { ActivateDocument(); });
    // Clicking a tile makes its image current through the same path as choosing it in the list.
    connect(Thumbnails, &TThumbail::OnItemClicked, this, [this] {
        ActivateDocument();
        if (!Thumbnails->SelectedIndices.empty()) {
            cmbImages->setCurrentIndex(Thumbnails->SelectedIndices.front());
            cmbImagesChange();
        }
    });

    // Runs after every control has its object name, since translation finds them by name.
    glimt::TranslateForm(QStringLiteral("frmCanvas"), this);
    // With no image yet, SetGrid only refreshes the selection and SetSideBar only recentres.
    SetSideBar(Options().SidebarVisible);
    SetGrid(Options().GridVisible);
    // The window's first focus: given now, it is where the keyboard goes when the window is
    // first activated (else the first box of the tool bar would take it).
    DefaultFocus()->setFocus();

    // Image1 is passed as the sender so Image1MouseUp sends a release to the tool only for events
    // from the canvas.
    connect(Image1, &glimt::TDeskCanvas::MouseDown, this,
        [this](TMouseButton b, TShiftState s, int x, int y) { Image1MouseDown(Image1, b, s, x, y); });
    connect(Image1, &glimt::TDeskCanvas::MouseMove, this,
        [this](TShiftState s, int x, int y) { Image1MouseMove(Image1, s, x, y); });
    connect(Image1, &glimt::TDeskCanvas::MouseUp, this,
        [this](TMouseButton b, TShiftState s, int x, int y) { Image1MouseUp(Image1, b, s, x, y); });
    connect(Timer1, &QTimer::timeout, this, &TfrmDesk::Timer1Timer);
    connect(btnZoomOut, &QToolButton::clicked, this, &TfrmDesk::btnZoomOutClick);
    connect(btnZoomIn, &QToolButton::clicked, this, &TfrmDesk::btnZoomInClick);
    connect(cmbZoom, &QComboBox::activated, this, [this] {
        ActivateDocument();
        cmbZoomChange();
    });
    connect(cmbImages, &QComboBox::activated, this, [this] {
        ActivateDocument();
        cmbImagesChange();
    });
    connect(btnGrid, &QToolButton::clicked, this, [this] {
        ActivateDocument();
        SetGrid(!GridVisible);
    });
    connect(btnSideBar, &QToolButton::clicked, this, [this] {
        ActivateDocument();
        SetSideBar(!pnlSideBar->isVisible());
    });
    connect(btnNewImage, &QToolButton::clicked, this, [this] {
        ActivateDocument();
        if (auto* host = EditorHost())
            host->ExecuteAction(QStringLiteral("actnnewimage"));
    });
    connect(btnDelImage, &QToolButton::clicked, this, [this] {
        ActivateDocument();
        if (auto* host = EditorHost())
            host->ExecuteAction(QStringLiteral("actndelimage"));
    });
    // The canvas is placed by hand rather than scrolled, so every scroll repositions it and the
    // selection layer.
    connect(ScrollBox1, &TMyScrollBox::OnScroll, this, [this] {
        CenterImage();
        RefreshSelection();
    });
    // With no path yet the caption uses untitled number 0 until SetUntitled or SetFilePath is
    // called.
    UpdateCaption();
}

// --- file path and caption ----------------------------------------------------------------

void TfrmDesk::SetFilePath(const QString& path)
{
    // Stored as an absolute path; a real path clears the untitled number, so Caption shows the
    // path.
    m_filePath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!m_filePath.isEmpty())
        m_untitledNumber = 0;
    UpdateCaption();
}

void TfrmDesk::SetUntitled(int number)
{
    m_filePath.clear();
    m_untitledNumber = number;
    UpdateCaption();
}

QString TfrmDesk::Caption() const
{
    if (!m_filePath.isEmpty())
        return m_filePath;
    // For example "Untitled - 3" for number 3.
    return glimt::Msg("msgUntitled", "Untitled") + QStringLiteral(" - ") + QString::number(m_untitledNumber);
}

QString TfrmDesk::CaptionFileName() const
{
    // Only the file name part of a saved document; the untitled caption as it is otherwise.
    return m_filePath.isEmpty() ? Caption() : glimt::DisplayFileName(QFileInfo(m_filePath).fileName());
}

void TfrmDesk::UpdateCaption()
{
    setWindowTitle(glimt::DisplayFileName(Caption()));
}

TmyImagePal* TfrmDesk::CurrentImage()
{
    // Null once FormCloseQuery has released the icon.
    return Icon ? Icon->CurrentImage() : nullptr;
}

void TfrmDesk::BeginImageChange()
{
    // Does nothing without an image or once undo is released; otherwise the image is pushed before
    // it changes and the document is marked unsaved even if the tool then changes nothing.
    TmyImagePal* im = CurrentImage();
    if (!im || !Undo)
        return;
    Undo->Push(*im);
    Saved = false;
    if (glimt::IEditorHost* host = EditorHost())
        host->UpdateUndoActions();
}

// --- drawing ----------------------------------------------------------------------------------

void TfrmDesk::ShowImage(const TmyImagePal& image)
{
    // The busy state lasts for this whole redraw.
    const glimt::BusyGuard busy;
    // The canvas is the image scaled by Zoom: a 32x32 image at zoom 10 gives a 320x320 canvas.
    Image1->SetCanvasSize(image.Width() * Zoom, image.Height() * Zoom);
    // The grid is drawn after the render because it paints over the cells; the list and zoom
    // buttons follow the image's Zoom.
    RenderZoomed(image, Image1);
    DrawGrid();
    UpdateThumbnail();
    cmbZoom->setCurrentIndex(Zoom - 1);
    UpdateZoomButtons();
}

void TfrmDesk::RenderZoomed(const TmyImagePal& image, glimt::TDeskCanvas* target)
{
    // RenderZoomedImage returns the rectangle it drew, which is then posted for repaint.
    const QRect r = glimt::RenderZoomedImage(image, Zoom, glimt::Checkerboard::FromOptions(), target->Bitmap);
    target->Invalidate(r);
}

void TfrmDesk::DrawGrid()
{
    // Below zoom 2 a cell is one pixel and leaves no room for grid lines.
    if (!GridVisible || Zoom < 2)
        return;
    Image1->Invalidate(glimt::DrawGridLines(Image1->Bitmap, Zoom, glimt::CurrentGrid()));
}

void TfrmDesk::DrawCellAt(int X, int Y, bool Blended, const TmyPixel& pixel)
{
    // Blended mixes the pixel's alpha over the checkerboard, solid does not; grid lines are
    // redrawn on top either way.
    if (Blended)
        DrawCellBlended(X, Y, Image1, pixel);
    else
        DrawCellSolid(X, Y, Image1, pixel);
    DrawCellGrid(X, Y);
}

void TfrmDesk::DrawCells(const TmyImagePal& image, const QRect& cells)
{
    // Clipped to the image first: cells (-2,-2) to (2,2) on a 16x16 image become (0,0) to (2,2).
    const QRect r = cells & QRect(0, 0, image.Width(), image.Height());
    if (r.isEmpty() || !Image1)
        return;
    // The rule of the whole render: only 32 bits mix partial alpha over the board.
    const bool blended = image.BitDepth == 32;
    const glimt::Checkerboard checker = glimt::Checkerboard::FromOptions();
    const bool grid = GridVisible && Zoom >= 2;
    const glimt::TGridLook look = glimt::CurrentGrid();
    QImage& bitmap = Image1->Bitmap;
    QRect dirty;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const TmyPixel& p = image.Pixel(x, y);
            // Each cell's drawn rectangle is joined into one, so a whole area costs a single
            // repaint request.
            dirty |= blended ? glimt::DrawCellBlendedAt(bitmap, x, y, Zoom, checker, p)
                             : glimt::DrawCellSolidAt(bitmap, x, y, Zoom, checker, p);
            if (grid)
                dirty |= glimt::DrawCellGridAt(bitmap, x, y, Zoom, look);
        }
    }
    Image1->Invalidate(dirty);
}

void TfrmDesk::DrawCellBlended(int X, int Y, glimt::TDeskCanvas* target, const TmyPixel& pixel)
{
    target->Invalidate(glimt::DrawCellBlendedAt(target->Bitmap, X, Y, Zoom, glimt::Checkerboard::FromOptions(), pixel));
}

void TfrmDesk::DrawCellSolid(int X, int Y, glimt::TDeskCanvas* target, const TmyPixel& pixel)
{
    target->Invalidate(glimt::DrawCellSolidAt(target->Bitmap, X, Y, Zoom, glimt::Checkerboard::FromOptions(), pixel));
}

void TfrmDesk::DrawCellGrid(int X, int Y)
{
    if (!GridVisible || Zoom < 2)
        return;
    Image1->Invalidate(glimt::DrawCellGridAt(Image1->Bitmap, X, Y, Zoom, glimt::CurrentGrid()));
}

void TfrmDesk::CenterImage()
{
    SizeSideBar();
    // Guards the divisions below against a zero zoom.
    const int zoom = std::max<int>(1, Zoom);
    // The selection's offset on the canvas, snapped down to whole cells: at zoom 4 an offset of 10
    // becomes 8.
    QPoint sel = ImgSel->pos() - Image1->pos();
    sel = QPoint(sel.x() / zoom * zoom, sel.y() / zoom * zoom);

    // The scroll range must match the canvas before the scroll values are read.
    UpdateScrollRange();
    const QWidget* vp = ScrollBox1->viewport();
    // Centred when the viewport is wider, else placed at minus the scroll value: viewport 500 and
    // canvas 320 give 90; canvas 800 scrolled 100 gives -100.
    const int left = std::max(0, (vp->width() - Image1->width()) / 2) - ScrollBox1->horizontalScrollBar()->value();
    const int top = std::max(0, (vp->height() - Image1->height()) / 2) - ScrollBox1->verticalScrollBar()->value();
    Image1->move(left, top);
    // The selection layer keeps its cell offset from the moved canvas.
    ImgSel->move(sel + Image1->pos());
    // The bevel is the canvas's geometry grown by one pixel on every side.
    Bevel1->setGeometry(Image1->geometry().adjusted(-1, -1, 1, 1));
    PlaceHandles();
}

void TfrmDesk::SizeSideBar()
{
    if (!Thumbnails)
        return;
    // The tiles and their margin (88 for the 75-pixel tiles), and the thumbnail view's scroll
    // bar beside them while it shows.
    int w = Thumbnails->TileWidth() + 13;
    // isVisibleTo the view, so the scroll bar's width counts even while the side bar itself is
    // hidden.
    if (QScrollBar* bar = Thumbnails->verticalScrollBar(); bar->isVisibleTo(Thumbnails))
        w += bar->sizeHint().width();
    pnlSideBar->setFixedWidth(w);
}

void TfrmDesk::UpdateScrollRange()
{
    ScrollBox1->SetContentSize(Image1->size());
}

void TfrmDesk::ActivateDocument()
{
    glimt::IEditorHost* host = EditorHost();
    // Nothing while closing, and nothing when this window already holds the host's active slot; a
    // Tag of 0 never counts as active and always goes on.
    if (Closing || (host && host->ActiveSlot() == Tag && Tag != 0))
        return;
    // Inside an MDI area its sub-window becomes the active one, only when it is not already.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
            area->setActiveSubWindow(sub);
    }
    raise();
    glimt::IToolEngine* tools = ToolEngine();
    // The selection handles show only on the document that holds the tool engine's selection.
    if (tools && Tag != 0 && tools->SelectionDocumentSlot() == Tag)
        ShowSelectionHandles();
    else
        HideSelectionHandles();
    if (!host)
        return;
    host->SetActiveSlot(Tag);
    if (Undo)
        host->UpdateUndoActions();
    // Host menus, brush preview and window menu are refreshed only while an icon exists.
    if (Icon) {
        host->DocumentShown(this);
        host->UpdateImageNavActions();
        host->UpdateClipboardActions();
        if (tools)
            tools->UpdateBrushPreview();
        host->BuildWindowMenu();
    }
    RefreshStatus();
    // The keyboard goes to the thumbnails while the side bar shows, else to the scroll box.
    DefaultFocus()->setFocus();
}

QWidget* TfrmDesk::DefaultFocus() const
{
    // isHidden rather than isVisible, so the choice holds also while the window itself is not yet
    // shown.
    if (Thumbnails && !pnlSideBar->isHidden())
        return Thumbnails;
    return ScrollBox1;
}

void TfrmDesk::FillImageCombo(bool RefillThumbnails)
{
    // The list is cleared first, so it stays empty when there is no icon.
    cmbImages->clear();
    if (!Icon)
        return;
    // All at once: the list may hold tens of thousands of images.
    QStringList names;
    names.reserve(Icon->Count());
    for (int i = 0; i < Icon->Count(); ++i) {
        const TmyImagePal& im = Icon->Image(i);
        names.append(QString::number(im.Width()) + QLatin1Char('x') + QString::number(im.Height()) + QStringLiteral(" - ")
            + ColorDepthName(im.BitDepth));
    }
    cmbImages->addItems(names);
    // An empty icon leaves no item selected instead of a stale index.
    cmbImages->setCurrentIndex(Icon->Count() > 0 ? Icon->Current : -1);
    // A full reload of the tiles only when asked; otherwise only the current image's tile is
    // refreshed.
    if (RefillThumbnails)
        FillThumbnails();
    else
        UpdateThumbnail();
}

void TfrmDesk::SetGrid(bool Visible)
{
    // Grid lines are drawn into the bitmap, so hiding them needs a full re-render of the image,
    // while showing them only draws over it.
    GridVisible = Visible;
    btnGrid->setChecked(Visible);
    if (TmyImagePal* im = CurrentImage()) {
        if (Visible)
            DrawGrid();
        else
            ShowImage(*im);
    }
    RefreshSelection();
}

void TfrmDesk::SetSideBar(bool Visible)
{
    // The keyboard stays with the document: a side bar that hides with it hands it to the
    // canvas (Qt would give it to the next control, a box of the tool bar).
    const bool hadFocus = Thumbnails && pnlSideBar->isAncestorOf(QApplication::focusWidget());
    pnlSideBar->setVisible(Visible);
    if (hadFocus && !Visible)
        ScrollBox1->setFocus();
    btnSideBar->setChecked(Visible);
    CenterImage();
}

void TfrmDesk::UpdateZoomButtons()
{
    // Index 0 is 100% and 9 is 1000%, the ends of the zoom list.
    btnZoomOut->setEnabled(cmbZoom->currentIndex() > 0);
    btnZoomIn->setEnabled(cmbZoom->currentIndex() < 9);
}

void TfrmDesk::FillThumbnails()
{
    if (!Thumbnails || !Icon)
        return;
    // Loads every image as a tile, selects the list's current one and scrolls to it after
    // recentring for the new side bar width.
    Thumbnails->LoadIconImages(*Icon);
    Thumbnails->SelectIndex(cmbImages->currentIndex());
    CenterImage();
    Thumbnails->ScrollToItem(cmbImages->currentIndex());
}

void TfrmDesk::UpdateThumbnail()
{
    // Nothing until the tiles have a selection, and nothing when the current index lies outside
    // the tiles.
    if (!Thumbnails || Thumbnails->SelectedIndices.empty())
        return;
    const TmyImagePal* im = CurrentImage();
    const int index = Icon ? Icon->Current : -1;
    if (!im || index < 0 || index >= Thumbnails->Count())
        return;
    QImage picture;
    TmyPreview::RenderToImage(*im, picture, 0xFFFFFF);
    Thumbnails->SetItemGraphic(index, picture);
    Thumbnails->SetItemCaption(index, glimt::ImageTileCaption(*im));
    Thumbnails->ScrollToItem(index);
}

void TfrmDesk::cmbImagesChange()
{
    glimt::IEditorHost* host = EditorHost();
    // A change is always handled by the host's active document when there is one; this window then
    // does nothing itself.
    TfrmDesk* desk = host && host->ActiveDesk() ? host->ActiveDesk() : this;
    if (desk != this) {
        desk->cmbImagesChange();
        return;
    }
    if (!Icon || Icon->Count() == 0)
        return;
    const int index = cmbImages->currentIndex();
    if (index < 0 || index >= Icon->Count())
        return;
    glimt::IToolEngine* tools = ToolEngine();
    // A selection on this document belongs to the image being left, so it is dropped before
    // switching.
    if (tools && Tag != 0 && tools->SelectionDocumentSlot() == Tag)
        tools->DropSelection();
    if (Thumbnails) {
        Thumbnails->SelectIndex(index);
        Thumbnails->ScrollToItem(index);
    }
    Icon->Current = index;
    TmyImagePal& im = Icon->Image(index);
    // Each image keeps its own zoom, clamped to the list: a stored 0 shows at 1, a 12 at 10.
    Zoom = std::uint8_t(std::clamp<int>(im.Zoom, 1, 10));
    ShowImage(im);
    if (host)
        host->DocumentShown(this);
    // The history holds snapshots of one image, so switching images empties it.
    Undo->Clear();
    if (host)
        host->UpdateUndoActions();
    CenterImage();
    if (host)
        host->UpdateImageNavActions();
    if (tools)
        tools->UpdateBrushPreview();
    RefreshStatus();
}

void TfrmDesk::cmbZoomChange()
{
    // The selection's cell offset under the old zoom: 40 pixels at zoom 4 is cell 10, placed at 80
    // pixels after a change to zoom 8.
    const QPoint selCells((ImgSel->x() - Image1->x()) / Zoom, (ImgSel->y() - Image1->y()) / Zoom);
    Zoom = std::uint8_t(cmbZoom->currentIndex() + 1);
    TmyImagePal* im = CurrentImage();
    if (im) {
        // The new zoom is stored on the image so switching back to it restores it.
        im->Zoom = Zoom;
        ShowImage(*im);
    } else {
        UpdateZoomButtons();
    }
    ImgSel->move(selCells * Zoom + Image1->pos());
    CenterImage();
    // A floating selection stays floating on the same cell, drawn at the new cell size.
    if (glimt::IToolEngine* tools = ToolEngine()) {
        // The selection layer is redrawn at the new cell size without leaving its floating state.
        tools->ShowSelectionLayer(false);
        tools->UpdateBrushPreview();
    }
    UpdateZoomButtons();
}

void TfrmDesk::btnZoomOutClick()
{
    ActivateDocument();
    // Stops at 100%, the first item.
    if (cmbZoom->currentIndex() > 0) {
        cmbZoom->setCurrentIndex(cmbZoom->currentIndex() - 1);
        cmbZoomChange();
    }
}

void TfrmDesk::btnZoomInClick()
{
    ActivateDocument();
    // Stops at index 9, 1000%.
    if (cmbZoom->currentIndex() <= 8) {
        cmbZoom->setCurrentIndex(cmbZoom->currentIndex() + 1);
        cmbZoomChange();
    }
}

// --- mouse strokes ----------------------------------------------------------------------

void TfrmDesk::Image1MouseDown(QObject*, TMouseButton button, TShiftState shift, int X, int Y)
{
    // Started on every press, also one ignored below; EndStroke stops it.
    Timer1->start();
    glimt::IEditorHost* host = EditorHost();
    if (host)
        host->DisableToolActions();
    // A second button pressed during a stroke is ignored, also by a cancel already seen.
    if (InStroke)
        return;
    // A new stroke forgets a cancel and an Escape tap from the one before.
    StrokeCancelled = false;
    glimt::KeyState().ForgetEscapeTap();
    ActivateDocument();
    TmyImagePal* im = CurrentImage();
    if (!im)
        return;
    InStroke = true;
    // A copy of the image as the stroke began, kept until EndStroke.
    StrokeBackup = std::make_unique<TmyImagePal>(*im);
    const bool shiftHeld = (shift & glimt::ssShift) != 0;
    // A middle press holds the stroke, so no other press starts one until it ends, but sends
    // nothing to the tool and leaves StrokeButton at 2.
    if (button == TMouseButton::Middle)
        return;
    glimt::IToolEngine* tools = ToolEngine();
    // The snapshot comes before the tool's press event; without a tool engine a snapshot is still
    // taken.
    if (!tools || ToolPushesUndo(tools->CurrentTool()))
        BeginImageChange();
    StrokeButton = button == TMouseButton::Left ? 0 : 1;
    if (tools)
        tools->DispatchToolEvent(X, Y, StrokeButton, shiftHeld, 2);
}

void TfrmDesk::Image1MouseMove(QObject* sender, TShiftState shift, int X, int Y)
{
    // Kept for Timer1Timer, which replays a move at this position when Shift changes.
    LastMouse = QPoint(X, Y);
    // The brush outline follows at once instead of at its next tick.
    if (TfrmBrush* brush = frmBrush(); brush && brush->Timer1->isActive())
        brush->FollowCursor(Image1->mapToGlobal(QPoint(X, Y)));
    // Moves with a button held, or any move outside a stroke, reach the tool as phase 1; a move
    // with no button held during a stroke ends it as a release of the stroke's button.
    if ((shift & (glimt::ssLeft | glimt::ssRight)) != 0 || !InStroke) {
        if (glimt::IToolEngine* tools = ToolEngine())
            tools->DispatchToolEvent(X, Y, StrokeButton, (shift & glimt::ssShift) != 0, 1);
    } else {
        Image1MouseUp(sender, TMouseButton(StrokeButton), shift, X, Y);
    }
}

void TfrmDesk::Image1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int X, int Y)
{
    // Only the release of the button that started the stroke ends it. Another button's
    // release changes nothing: the tool keys stay locked and the timer keeps watching for
    // Escape and Shift until the stroke's own button comes up.
    if (InStroke && std::uint8_t(button) != StrokeButton)
        return;
    // Only releases from the canvas, and the timer's cancel, which passes Image1, send phase 0 or,
    // after Escape, 3.
    if (InStroke && sender == Image1) {
        if (glimt::IToolEngine* tools = ToolEngine())
            tools->DispatchToolEvent(X, Y, StrokeButton, (shift & glimt::ssShift) != 0, StrokeCancelled ? 3 : 0);
    }
    // Runs also outside a stroke, so tool actions are re-enabled and the timer stopped after an
    // ignored press.
    EndStroke();
}

void TfrmDesk::EndStroke()
{
    if (glimt::IEditorHost* host = EditorHost())
        host->EnableToolActions();
    // Resets the stroke button to 2, drops the backup and refreshes the current image's tile.
    if (InStroke) {
        StrokeButton = 2;
        InStroke = false;
        StrokeBackup.reset();
        UpdateThumbnail();
    }
    Timer1->stop();
}

void TfrmDesk::Timer1Timer()
{
    // Escape ends the stroke as a cancelled release at position 0,0; StrokeButton is then 2, so
    // the check below returns.
    if (IsEscapeDown()) {
        StrokeCancelled = true;
        Image1MouseUp(Image1, TMouseButton(StrokeButton), 0, 0, 0);
    }
    if (StrokeButton > 1)
        return;
    // A Shift change replays a move at the last position with the stroke's button, so a tool
    // reacts without the mouse moving; ShiftWasDown gives exactly one replay when Shift comes up.
    const TShiftState held = StrokeButton == 0 ? glimt::ssLeft : glimt::ssRight;
    if (IsShiftDown()) {
        ShiftWasDown = true;
        Image1MouseMove(Image1, TShiftState(held | glimt::ssShift), LastMouse.x(), LastMouse.y());
    } else if (ShiftWasDown) {
        ShiftWasDown = false;
        Image1MouseMove(Image1, held, LastMouse.x(), LastMouse.y());
    }
}

void TfrmDesk::ShowToolStatus(int AnchorX, int AnchorY, int X, int Y, std::uint8_t Button, std::uint8_t Tool)
{
    glimt::IEditorHost* host = EditorHost();
    if (!host)
        return;
    // Status field 0 gets the tool's read-out at the current zoom.
    host->SetStatusText(0, glimt::ToolStatusText(AnchorX, AnchorY, X, Y, Button, Tool, Zoom, CurrentImage()));
}

// --- closing ----------------------------------------------------------------------------------

bool TfrmDesk::FormCloseQuery()
{
    // A second close request after teardown is granted without asking again.
    if (Closing)
        return true;
    ActivateDocument();
    glimt::IEditorHost* host = EditorHost();
    if (!Saved) {
        const glimt::TAnswer answer
            = glimt::UserDialogs().YesNoCancel(glimt::MsgS("msgSave", "Save changes to %s1 ?", CaptionFileName()));
        if (answer == glimt::TAnswer::Cancel) {
            if (host)
                host->CloseRefused();
            return false;
        }
        if (answer == glimt::TAnswer::Yes) {
            if (host)
                host->ExecuteAction(QStringLiteral("actnSave"));
            // A save that was cancelled or failed keeps the window and its document.
            if (!Saved) {
                if (host)
                    host->CloseRefused();
                return false;
            }
        }
    }
    glimt::IToolEngine* tools = ToolEngine();
    // A selection held by this document is dropped before the document goes.
    if (tools && Tag != 0 && tools->SelectionDocumentSlot() == Tag)
        tools->DropSelection();
    if (TfrmBrush* brush = frmBrush())
        brush->hide();
    // Set before teardown so ActivateDocument and drops on the canvas do nothing from here on.
    Closing = true;
    // The tiles are emptied before the icon is released because painting a tile reads the icon's
    // images.
    Undo.reset();
    // The side bar reads the icon's images as its tiles are painted.
    if (Thumbnails)
        Thumbnails->ClearItems();
    Icon.reset();
    if (host)
        host->ReleaseDocumentWindow(Tag);
    return true;
}

void TfrmDesk::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TfrmDesk::Image1DragDrop(const TThumbail& Thumbnails)
{
    glimt::IEditorHost* host = EditorHost();
    if (host && !Closing)
        host->DropThumbnailOnDocument(Thumbnails, this);
}

bool TfrmDesk::eventFilter(QObject* watched, QEvent* event)
{
    // Drags onto the canvas or selection layer are accepted only while the window is not closing,
    // and a drop hands the source view to the host.
    if ((watched == Image1 || watched == ImgSel)
        && TThumbnailDragData::ServeDragEvent(
            event, this, [this](QPoint) { return !Closing; },
            [this](TThumbail& view) { Image1DragDrop(view); }))
        return true;
    if (Thumbnails && watched == Thumbnails->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        SizeSideBar();
    // The canvas is centred in the scroll box's client area, which changes size after the
    // window's own resize (scroll bars coming and going, the side bar's width).
    if (ScrollBox1 && watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        CenterImage();
    // Moving over the scroll box outside the canvas empties the read-out.
    if (ScrollBox1 && watched == ScrollBox1->viewport() && event->type() == QEvent::MouseMove) {
        if (glimt::IEditorHost* host = EditorHost())
            host->SetStatusText(0, QString());
    }
    // A release on the tool bars or on the viewport outside the canvas activates this document.
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == CoolBar1 || watched == ToolBar1 || (ScrollBox1 && watched == ScrollBox1->viewport())))
        ActivateDocument();
    return QWidget::eventFilter(watched, event);
}

void TfrmDesk::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The canvas is recentred for the new size and the selection redrawn when its layer shows.
    CenterImage();
    if (ImgSel->isVisible())
        RefreshSelection();
}

void TfrmDesk::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere on the window's own area activates the document after Qt's handling.
    QWidget::mousePressEvent(event);
    ActivateDocument();
}

// The thumbnail view: making and destroying it, its tiles' contents, its texts in the status
// bar and the busy state of its loaders. Layout and captions, painting and pictures, selection
// and mouse, and the loaders are in thumbnail_*.cpp.
#include "editor/thumbnail.h"

#include "engine/language.h"

#include <QHideEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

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

// --- status and loading --------------------------------------------------------------------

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

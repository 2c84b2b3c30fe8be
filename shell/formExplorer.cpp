#include "shell/formExplorer.h"

#include "editor/Translate.h"
#include "editor/thumbnail.h"
#include "shell/FolderModel.h"
#include "shell/formMain.h"

#include <algorithm>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHideEvent>
#include <QScrollBar>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The least height of the folder tree and of the thumbnails below it.
constexpr int kMinTreeHeight = 20;

} // namespace

TfrmExplorer::TfrmExplorer(TfrmMain* main) : QWidget(main, Qt::Tool), m_main(main)
{
    setObjectName(QStringLiteral("frmExplorer"));
    setWindowTitle(QStringLiteral("Explorer"));
    resize(238, 526);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(25);
    ToolBar1->setIconSize(QSize(16, 16));
    btnRefresh = new QToolButton(ToolBar1);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(QStringLiteral("Refresh"));
    btnRefresh->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh"), style()->standardIcon(QStyle::SP_BrowserReload)));
    btnFileName = new QToolButton(ToolBar1);
    btnFileName->setObjectName(QStringLiteral("btnFileName"));
    btnFileName->setToolTip(QStringLiteral("Show/Hide File Names"));
    btnFileName->setCheckable(true);
    btnFileName->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    tbSize = new QSlider(Qt::Horizontal, ToolBar1);
    tbSize->setObjectName(QStringLiteral("tbSize"));
    tbSize->setToolTip(QStringLiteral("Thumbnail Size"));
    tbSize->setRange(30, 200);
    tbSize->setValue(100);
    ToolBar1->addWidget(btnRefresh);
    ToolBar1->addWidget(btnFileName);
    ToolBar1->addWidget(tbSize);
    // The slider takes the room the buttons leave once the tool bar has laid them out.
    for (QWidget* w : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(btnRefresh), static_cast<QWidget*>(btnFileName)})
        w->installEventFilter(this);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    stTree = new QTreeView(Splitter1);
    stTree->setObjectName(QStringLiteral("stTree"));
    stTree->setHeaderHidden(true);
    stTree->setRootIsDecorated(false);
    // The user taking the tree in hand ends the bringing of a folder into view.
    stTree->installEventFilter(this);
    stTree->viewport()->installEventFilter(this);
    stTree->verticalScrollBar()->installEventFilter(this);

    pmExtract = new QMenu(this);
    pmExtract->setObjectName(QStringLiteral("pmExtract"));
    for (const char* name : {"actBatch1", "actBatch2"}) {
        if (QAction* a = m_main->Action(QString::fromLatin1(name)))
            pmExtract->addAction(a);
    }

    Thumbnails = new TThumbail(Splitter1);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->SetThumbnailSize(100);
    Thumbnails->CanDrag = true;
    Thumbnails->SelectionMode = TSelectMode::smMultiple;
    Thumbnails->StatusBar = m_main->statusBar();
    Thumbnails->PopupMenu = pmExtract;
    Splitter1->setSizes({176, 350});
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->installEventFilter(this);
    // A height the user gives the tree wins over one still waiting for room.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_pendingTreeHeight = 0; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);

    connect(btnRefresh, &QToolButton::clicked, this, &TfrmExplorer::btnRefreshClick);
    connect(btnFileName, &QToolButton::clicked, this, &TfrmExplorer::btnFileNameClick);
    connect(tbSize, &QSlider::valueChanged, this, &TfrmExplorer::tbSizeChange);
    connect(Thumbnails, &TThumbail::OnItemDblClicked, this, &TfrmExplorer::ThumbDblClick);
    // The tree reads the disk when it is first needed, so that an explorer shown at start-up
    // holds up nothing before the main window is painted.
    m_reveal = QDir::homePath();
    glimt::TranslateForm(this);
}

void TfrmExplorer::SaveDockRect()
{
    const QPoint topLeft = m_main->mapFromGlobal(frameGeometry().topLeft());
    DockRect = QRect(topLeft, frameGeometry().size());
}

QString TfrmExplorer::CurrentPath() const
{
    const QModelIndex index = stTree->currentIndex();
    return index.isValid() && m_model ? m_model->filePath(index) : QString();
}

glimt::TFolderModel* TfrmExplorer::FolderModel()
{
    if (!m_model)
        SetModel(new glimt::TFolderModel(style()->standardIcon(QStyle::SP_DirIcon), this));
    return m_model;
}

void TfrmExplorer::SetModel(glimt::TFolderModel* model)
{
    m_model = model;
    stTree->setModel(m_model);
    connect(stTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmExplorer::stTreeChange);
}

void TfrmExplorer::SelectFolder(const QString& folder)
{
    const QModelIndex index = FolderModel()->index(folder);
    if (!index.isValid())
        return;
    m_reveal = m_model->filePath(index);
    ApplyReveal();
}

void TfrmExplorer::QueueReveal()
{
    if (m_reveal.isEmpty() || m_revealQueued)
        return;
    m_revealQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_revealQueued = false;
        ApplyReveal();
    });
}

void TfrmExplorer::ApplyReveal()
{
    if (m_reveal.isEmpty() || !m_model)
        return;
    const QModelIndex index = m_model->index(m_reveal);
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!stTree->isExpanded(parent))
            stTree->expand(parent);
    }
    if (!stTree->isExpanded(index))
        stTree->expand(index);
    if (stTree->currentIndex() != index)
        stTree->setCurrentIndex(index);
    // In the middle of the tree: the folders around it and the first ones inside it are seen.
    stTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TfrmExplorer::SetTreeHeight(int height)
{
    m_pendingTreeHeight = std::max(kMinTreeHeight, height);
    ApplyTreeHeight();
}

int TfrmExplorer::TreeHeight() const
{
    return m_pendingTreeHeight > 0 ? m_pendingTreeHeight : Splitter1->sizes().value(0);
}

void TfrmExplorer::ApplyTreeHeight()
{
    // The splitter shares out what its parts are given in proportion to its own height: they
    // must add up to that height for the tree to get exactly its own.
    const int room = Splitter1->height() - Splitter1->handleWidth();
    if (m_pendingTreeHeight <= 0 || room < m_pendingTreeHeight + kMinTreeHeight)
        return;
    Splitter1->setSizes({m_pendingTreeHeight, room - m_pendingTreeHeight});
    m_pendingTreeHeight = 0;
}

bool TfrmExplorer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ToolBar1 || watched == btnRefresh || watched == btnFileName) {
        if (event->type() == QEvent::Resize)
            FitSizeSlider();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == Splitter1) {
        if (event->type() == QEvent::Resize)
            ApplyTreeHeight();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
        // The folder stays in the middle of a tree that got another size.
        if (watched == stTree->viewport())
            QueueReveal();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        m_reveal.clear();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmExplorer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SaveDockRect();
    if (m_showPending)
        return;
    // Shown, the tree holds the folders as they are now, also those made since it last read
    // them, and the folder is listed. Shown at start-up, all that waits until the main window
    // has been painted.
    m_showPending = true;
    m_main->AfterFirstPaint(this, [this] {
        m_showPending = false;
        if (!isVisible())
            return;
        ReadTree();
        ShowFolder(CurrentPath());
    });
}

void TfrmExplorer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden by its close box: View > Explorer follows. A window hidden with its minimized
    // main window stays checked.
    // Nothing is asked of a main window that is being destroyed.
    if (event->spontaneous() || frmMain() != m_main || m_main->isMinimized())
        return;
    QAction* action = m_main->Action(QStringLiteral("actExplorer"));
    if (action && action->isChecked())
        action->trigger();
}

void TfrmExplorer::FitSizeSlider()
{
    // Follows the tool bar's width and the buttons' (before the tool bar's first layout, when
    // the window is first shown, the buttons still have a widget's default width).
    tbSize->setFixedWidth(std::max(10, ToolBar1->width() - btnRefresh->width() - btnFileName->width() - 10));
}

void TfrmExplorer::stTreeChange()
{
    if (TreeChangeEnabled && isVisible())
        ShowFolder(CurrentPath());
}

void TfrmExplorer::ReadTree()
{
    QString path = m_reveal.isEmpty() ? CurrentPath() : m_reveal;
    // A folder removed since gives way to the nearest one above it.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        path = parent == path ? QString() : parent;
    }
    const bool wasEnabled = TreeChangeEnabled;
    TreeChangeEnabled = false;
    struct Enable {
        bool& flag;
        bool value;
        ~Enable() { flag = value; }
    } enable{TreeChangeEnabled, wasEnabled};
    glimt::TFolderModel* old = m_model;
    QItemSelectionModel* oldSelection = stTree->selectionModel();
    m_model = nullptr;
    FolderModel();
    // The view makes a selection model for the new model and leaves the old one to us.
    if (oldSelection)
        oldSelection->deleteLater();
    if (old)
        old->deleteLater();
    if (!path.isEmpty())
        SelectFolder(path);
}

void TfrmExplorer::btnRefreshClick()
{
    ReadTree();
    ShowFolder(CurrentPath());
}

void TfrmExplorer::btnFileNameClick()
{
    Thumbnails->SetShowCaption(!Thumbnails->ShowCaption());
    btnFileName->setChecked(Thumbnails->ShowCaption());
}

void TfrmExplorer::tbSizeChange()
{
    Thumbnails->SetThumbnailSize(tbSize->value());
}

void TfrmExplorer::ShowFolder(const QString& path)
{
    if (!Thumbnails)
        return;
    // The folder is listed behind the call. The tree and the tool bar stay usable meanwhile:
    // letters typed to find a folder keep reaching the tree, and another folder chosen replaces
    // the listing.
    ++FoldersLoaded;
    if (path.isEmpty())
        Thumbnails->ClearItems();
    else
        Thumbnails->LoadFolder(path);
}

void TfrmExplorer::ThumbDblClick()
{
    m_main->OpenExplorerSelection(*Thumbnails);
}

#include "editor/ToolFrame.h"
#include "shell/formExplorer.h"

#include "editor/ToolEngine.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"
#include "editor/thumbnail.h"
#include "engine/MyIcoIO.h"
#include "engine/PngCodec.h"
#include "engine/Settings.h"
#include "shell/FolderModel.h"
#include "shell/formBatch.h"
#include "shell/formMain.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QPointer>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QToolButton>
#include <QListWidget>
#include <QMenu>
#include <QTreeView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

class ExplorerTest : public glimt::test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_a = m_files.Write("a.ico", glimt::test::IconFileOf(1, {glimt::test::DibImage(16, 16, 32)}));
        m_b = m_files.Write("b.png", glimt::EncodePng(TmyImage(2, 3)));
        m_files.Write("c.txt", "not a picture");
    }

    // Shows the explorer on the test folder.
    TfrmExplorer* Show()
    {
        QAction* action = m_main->Action(QStringLiteral("actExplorer"));
        EXPECT_FALSE(action->isChecked());
        action->trigger();
        TfrmExplorer* explorer = m_main->ExplorerWindow();
        explorer->SelectFolder(QFileInfo(m_a).absolutePath());
        // The folder is listed behind the showing.
        EXPECT_TRUE(glimt::test::WaitFor([&] { return !explorer->Thumbnails->Busy; }));
        return explorer;
    }

    glimt::TToolFrame* Frame() const { return m_main->ToolFrame(TDockMngr::SlotExplorer); }

    // Ends the run with the settings as the program writes them and starts the next from them.
    void Restart()
    {
        const TOptions saved = Options();
        m_main.reset();
        Options() = saved;
        m_main = std::make_unique<TfrmMain>();
        ASSERT_TRUE(glimt::test::ShowFirstTime(*m_main));
    }
    glimt::test::TempFiles m_files;
    QString m_a, m_b;
};

} // namespace

TEST_F(ExplorerTest, ShowsTheFoldersPicturesAndHidingByItsCloseBoxUnchecksTheAction)
{
    TfrmExplorer* explorer = Show();
    EXPECT_TRUE(explorer->isVisible());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->Content(), explorer);
    EXPECT_TRUE(Frame()->isAncestorOf(explorer));
    ASSERT_EQ(explorer->Thumbnails->Count(), 2);
    EXPECT_EQ(explorer->Thumbnails->Items[0]->FileName, m_a);
    EXPECT_TRUE(explorer->stTree->isEnabled());

    // Refresh loads the folder once, not once more for the tree's own reselection.
    const int loads = explorer->FoldersLoaded;
    // What an earlier reading of the tree left for deletion goes first.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointer<QItemSelectionModel> oldSelection = explorer->stTree->selectionModel();
    const qsizetype selectionModels = explorer->findChildren<QItemSelectionModel*>().size();
    explorer->btnRefresh->click();
    EXPECT_EQ(explorer->FoldersLoaded, loads + 1);
    EXPECT_TRUE(explorer->TreeChangeEnabled);
    EXPECT_EQ(explorer->CurrentPath(), QFileInfo(m_a).absolutePath());
    // Each refresh leaves nothing behind.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldSelection.isNull());
    EXPECT_EQ(explorer->findChildren<glimt::TFolderModel*>().size(), 1);
    EXPECT_EQ(explorer->findChildren<QItemSelectionModel*>().size(), selectionModels);

    QTest::mouseClick(static_cast<QWidget*>(Frame()->Caption()->CloseButton), Qt::LeftButton);
    EXPECT_FALSE(m_main->Action(QStringLiteral("actExplorer"))->isChecked());
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    EXPECT_TRUE(explorer->isVisible());
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    EXPECT_FALSE(explorer->isVisible());
}

namespace {

// What the explorer had done when the main window's first paint was delivered.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(TfrmMain* main, TfrmExplorer* explorer) : m_main(main), m_explorer(explorer)
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;
    int foldersLoaded = -1;
    bool treeRead = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_main) {
            painted = true;
            foldersLoaded = m_explorer->FoldersLoaded;
            treeRead = m_explorer->stTree->model() != nullptr;
        }
        return false;
    }

private:
    TfrmMain* m_main;
    TfrmExplorer* m_explorer;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_was;
    QByteArray m_old;
};

} // namespace

// An explorer shown at start-up reads nothing of the disk, neither its tree nor its folder,
// before the main window has been painted; then it lists the folder, and its tree holds the
// folders alone.
TEST_F(ExplorerTest, AtStartUpTheWindowIsPaintedBeforeTheExplorerReadsTheDisk)
{
    const QString folder = QFileInfo(m_a).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    // The explorer starts in the home folder.
    const ScopedEnv home("HOME", QFile::encodeName(folder));
    m_main.reset();
    Options() = TOptions();
    Options().MainMaximized = false;
    Options().ExplorerVisible = true;
    m_main = std::make_unique<TfrmMain>();
    TfrmExplorer* explorer = m_main->ExplorerWindow();
    FirstPaintWatch watch(m_main.get(), explorer);
    ASSERT_TRUE(glimt::test::ShowFirstTime(*m_main));
    ASSERT_TRUE(glimt::test::WaitFor([&] { return explorer->FoldersLoaded > 0; }));
    ASSERT_TRUE(watch.painted);
    EXPECT_EQ(watch.foldersLoaded, 0);
    EXPECT_FALSE(watch.treeRead);

    EXPECT_EQ(explorer->FoldersLoaded, 1);
    EXPECT_EQ(explorer->CurrentPath(), folder);
    // The folder is listed behind the window.
    EXPECT_TRUE(glimt::test::WaitFor([&] { return !explorer->Thumbnails->Busy; }));
    EXPECT_EQ(explorer->Thumbnails->Count(), 2);
    const QModelIndex current = explorer->stTree->currentIndex();
    ASSERT_EQ(explorer->stTree->model()->rowCount(current), 1);
    EXPECT_EQ(explorer->stTree->model()->index(0, 0, current).data().toString(), QStringLiteral("sub"));
}

// A FIFO in the folder, or a link to one, gets no tile: listing the folder never waits on it.
TEST_F(ExplorerTest, AFifoInTheFolderGetsNoTile)
{
    ASSERT_TRUE(glimt::test::MakeFifo(m_files.Path("pipe.ico")));
    ASSERT_TRUE(QFile::link(m_files.Path("pipe.ico"), m_files.Path("link.png")));
    TfrmExplorer* explorer = Show();
    ASSERT_EQ(explorer->Thumbnails->Count(), 2);
    EXPECT_EQ(explorer->Thumbnails->Items[0]->FileName, m_a);
    EXPECT_EQ(explorer->Thumbnails->Items[1]->FileName, m_b);
}

TEST_F(ExplorerTest, ToolBarSetsCaptionsAndTileSizeAndFollowsTheWidth)
{
    TfrmExplorer* explorer = Show();
    EXPECT_FALSE(explorer->Thumbnails->ShowCaption());
    explorer->btnFileName->click();
    EXPECT_TRUE(explorer->Thumbnails->ShowCaption());
    EXPECT_TRUE(explorer->btnFileName->isChecked());
    explorer->tbSize->setValue(60);
    EXPECT_EQ(explorer->Thumbnails->ThumbnailSize(), 60);
    Frame()->resize(300, 500);
    ASSERT_TRUE(glimt::test::ServeQueued());
    const int wide = explorer->tbSize->width();
    Frame()->resize(200, 500);
    ASSERT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(explorer->ToolBar1->width(), explorer->width());
    EXPECT_EQ(explorer->tbSize->width(),
              explorer->ToolBar1->width() - explorer->btnRefresh->width() - explorer->btnFileName->width() - 10);
    EXPECT_LT(explorer->tbSize->width(), wide);

    // The layout goes into the settings and comes back from them.
    m_main->SaveLayout();
    EXPECT_TRUE(Options().ExplorerVisible);
    EXPECT_EQ(Options().ThumbSize, 60);
    EXPECT_TRUE(Options().ShowLabel);
    EXPECT_EQ(Options().ExplorerWidth, Frame()->width());
    Restart();
    EXPECT_TRUE(m_main->Action(QStringLiteral("actExplorer"))->isChecked());
    TfrmExplorer* again = m_main->ExplorerWindow();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->Thumbnails->ThumbnailSize(), 60);
    EXPECT_TRUE(again->Thumbnails->ShowCaption());
}

// The tree's height is the user's: it comes back from the settings as it was saved, run after
// run, whether the explorer was shown or not, and a taller or shorter explorer changes only the
// thumbnails' part.
TEST_F(ExplorerTest, TheTreeKeepsItsHeightFromRunToRun)
{
    auto restart = [this] {
        m_main->SaveLayout();
        Restart();
    };
    TfrmExplorer* explorer = Show();
    explorer->Splitter1->setSizes({150, explorer->Splitter1->height() - explorer->Splitter1->handleWidth() - 150});
    ASSERT_EQ(explorer->Splitter1->sizes().value(0), 150);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        restart();
        EXPECT_EQ(Options().TreeHeight, 150);
        TfrmExplorer* again = m_main->ExplorerWindow();
        ASSERT_TRUE(again->isVisible());
        EXPECT_EQ(again->Splitter1->sizes().value(0), 150);
    }
    Frame()->resize(Frame()->width(), Frame()->height() + 60);
    ASSERT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(m_main->ExplorerWindow()->Splitter1->sizes().value(0), 150);

    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    ASSERT_FALSE(m_main->ExplorerWindow()->isVisible());
    restart();
    restart();
    EXPECT_EQ(Options().TreeHeight, 150);
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    ASSERT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(m_main->ExplorerWindow()->Splitter1->sizes().value(0), 150);
}

TEST_F(ExplorerTest, DoubleClickOpensTheSelectionAndThePopUpPresetsTheBatchDialog)
{
    TfrmExplorer* explorer = Show();
    ASSERT_EQ(explorer->Thumbnails->Count(), 2);
    explorer->Thumbnails->ClearSelection();
    explorer->Thumbnails->SelectItem(0);
    emit explorer->Thumbnails->OnItemDblClicked(explorer->Thumbnails);
    ASSERT_EQ(m_main->DeskCount(), 1);
    EXPECT_EQ(m_main->Desk(1)->FilePath(), m_a);

    // Both tiles, pictures first: the batch dialog comes up in that mode with both files.
    explorer->Thumbnails->ClearSelection();
    explorer->Thumbnails->SelectItem(1);
    explorer->Thumbnails->SelectItem(0);
    QStringList listed;
    m_modals.Then([this] { return m_main->BatchDialog(); },
                  [&listed](QWidget* w) {
                      auto* dialog = static_cast<TfrmBatch*>(w);
                      EXPECT_TRUE(dialog->rbIconImage->isChecked());
                      listed = dialog->Files();
                      dialog->btnCancel->click();
                  });
    ASSERT_TRUE(explorer->pmExtract->actions().contains(m_main->Action(QStringLiteral("actBatch1"))));
    m_main->Action(QStringLiteral("actBatch1"))->trigger();
    EXPECT_EQ(listed, QStringList({m_b, m_a}));
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

namespace {

// Sends a drag's enter, move and drop of `data` to `target` at `pos`, as the platform would
// at the end of a drag; true when the target took the drop. The drop is served once queued
// events run.
bool SendDrop(QWidget* target, QPoint pos, const QMimeData& data)
{
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(glimt::test::ServeQueued());
    return enter.isAccepted() && drop.isAccepted();
}

// A point of the work area that no window covers.
QPoint EmptyWorkAreaPoint(QWidget* viewport)
{
    for (int y = 2; y < viewport->height(); y += 7)
        for (int x = 2; x < viewport->width(); x += 7)
            if (!viewport->childAt(x, y))
                return {x, y};
    ADD_FAILURE() << "the work area is covered";
    return {};
}

TEST_F(ExplorerTest, TilesDroppedOnTheEmptyWorkAreaOpenTheirFilesInSelectionOrder)
{
    TfrmExplorer* explorer = Show();
    ASSERT_EQ(explorer->Thumbnails->Count(), 2);
    QWidget* area = m_main->Panel1()->viewport();

    // Other drags are not the work area's: the main window's own file drop serves them.
    QMimeData plain;
    plain.setText(QStringLiteral("text"));
    EXPECT_FALSE(SendDrop(area, EmptyWorkAreaPoint(area), plain));

    explorer->Thumbnails->ClearSelection();
    explorer->Thumbnails->SelectItem(0);
    const TThumbnailDragData tiles(explorer->Thumbnails);
    EXPECT_TRUE(SendDrop(area, EmptyWorkAreaPoint(area), tiles));
    ASSERT_EQ(m_main->DeskCount(), 1);
    EXPECT_EQ(m_main->Desk(1)->FilePath(), m_a);

    // Over a document window's frame and bars the tiles are refused; its canvas takes them.
    TfrmDesk* desk = m_main->Desk(1);
    EXPECT_FALSE(SendDrop(area, desk->ToolBar1->mapTo(area, QPoint(2, 2)), tiles));
    EXPECT_EQ(m_main->DeskCount(), 1);

    // Files dragged from other programs still reach the main window's own drop through it.
    const QString other = m_files.Write("d.ico", glimt::test::IconFileOf(1, {glimt::test::DibImage(16, 16, 32)}));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(other)});
    EXPECT_TRUE(SendDrop(area, EmptyWorkAreaPoint(area), files));
    ASSERT_EQ(m_main->DeskCount(), 2);
    EXPECT_EQ(m_main->Desk(2)->FilePath(), other);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

TEST_F(ExplorerTest, ATileDroppedOnACanvasFloatsThereAsASquareSelection)
{
    TfrmExplorer* explorer = Show();
    ASSERT_TRUE(m_main->OpenDocumentFile(m_a));
    TfrmDesk* desk = m_main->ActiveDesk();
    ASSERT_NE(desk, nullptr);
    const TmyImagePal before = *desk->CurrentImage();
    desk->Saved = true;

    explorer->Thumbnails->ClearSelection();
    explorer->Thumbnails->SelectItem(1); // b.png, 2 x 3
    const TThumbnailDragData tiles(explorer->Thumbnails);
    QMimeData plain;
    EXPECT_FALSE(SendDrop(desk->Image1, QPoint(3, 3), plain));
    EXPECT_TRUE(SendDrop(desk->Image1, QPoint(3, 3), tiles));

    const tmyselection& s = *m_main->Tools()->Selection();
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.DocumentSlot, desk->Tag);
    // The 2 x 3 picture on a square canvas of its longer side (within the 16-wide image).
    EXPECT_EQ(s.Image.Width(), 3);
    EXPECT_EQ(s.Image.Height(), 3);
    EXPECT_EQ(s.Image.BitDepth, 32);
    EXPECT_TRUE(s.OriginalImage.SamePixels(s.Image));
    EXPECT_EQ(m_main->Tools()->CurrentTool(), glimt::toolSelection);
    EXPECT_FALSE(desk->ImgSel->isHidden());
    EXPECT_EQ(desk->ImgSel->pos(), desk->Image1->pos());
    // Floating, not yet merged: the document is as it was.
    EXPECT_TRUE(desk->CurrentImage()->SamePixels(before));
    EXPECT_TRUE(desk->Saved);

    // A file gone since the folder was listed gives its warning and leaves the selection alone.
    const TmyImagePal floating = s.Image;
    explorer->Thumbnails->ClearSelection();
    explorer->Thumbnails->SelectItem(0);
    ASSERT_TRUE(QFile::remove(m_a));
    EXPECT_TRUE(SendDrop(desk->ImgSel, QPoint(1, 1), tiles));
    EXPECT_EQ(m_dialogs.Texts(glimt::test::FakeDialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(s.Image.SamePixels(floating));
    EXPECT_EQ(s.DocumentSlot, desk->Tag);
}

} // namespace

namespace {

using glimt::test::WaitFor;

// The tree's row of `folder`, brought into view: selected, its folders above it and itself
// expanded, and seen whole in the tree.
bool FolderInView(TfrmExplorer* explorer, const QString& folder)
{
    auto* model = qobject_cast<glimt::TFolderModel*>(explorer->stTree->model());
    const QModelIndex index = model ? model->index(folder) : QModelIndex();
    if (!index.isValid() || explorer->stTree->currentIndex() != index || !explorer->stTree->isExpanded(index))
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!explorer->stTree->isExpanded(parent))
            return false;
    const QRect row = explorer->stTree->visualRect(index);
    return !row.isEmpty() && explorer->stTree->viewport()->rect().contains(row);
}

// The names of the folders the tree lists below `folder` (read from the disk when not yet).
QStringList SubfoldersListed(TfrmExplorer* explorer, const QString& folder)
{
    auto* model = qobject_cast<glimt::TFolderModel*>(explorer->stTree->model());
    const QModelIndex index = model->index(folder);
    // As a view showing the folder's branch asks for it.
    if (model->canFetchMore(index))
        model->fetchMore(index);
    QStringList names;
    for (int r = 0; r < model->rowCount(index); ++r)
        names << model->index(r, 0, index).data().toString();
    names.sort();
    return names;
}

} // namespace

// Folders made after the program started, while the explorer was hidden, are in the tree when
// it is shown; the folder it shows is selected, expanded and in view.
TEST_F(ExplorerTest, TheTreeShowsTheFoldersOfTheDiskAsTheyAreWhenItIsShown)
{
    const QString folder = QFileInfo(m_a).absolutePath() + QStringLiteral("/deep");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/first")));
    TfrmExplorer* explorer = m_main->ExplorerWindow();
    ASSERT_FALSE(explorer->isVisible());
    explorer->SelectFolder(folder);
    // The hidden tree has read the folder already.
    EXPECT_TRUE(WaitFor([&] { return SubfoldersListed(explorer, folder) == QStringList{QStringLiteral("first")}; }));
    EXPECT_EQ(SubfoldersListed(explorer, folder), QStringList{QStringLiteral("first")});
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/later")));

    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    ASSERT_TRUE(explorer->isVisible());
    EXPECT_TRUE(WaitFor([&] { return SubfoldersListed(explorer, folder) == QStringList({QStringLiteral("first"), QStringLiteral("later")}); }));
    EXPECT_EQ(SubfoldersListed(explorer, folder), QStringList({QStringLiteral("first"), QStringLiteral("later")}));
    EXPECT_TRUE(WaitFor([&] { return FolderInView(explorer, folder); }));
    EXPECT_EQ(explorer->CurrentPath(), folder);
}

// Refresh reads the disk again and keeps the folder selected, expanded and in view; a folder
// removed meanwhile gives way to the one above it.
TEST_F(ExplorerTest, RefreshReadsTheDiskAndKeepsTheFolderInView)
{
    TfrmExplorer* explorer = Show();
    const QString top = QFileInfo(m_a).absolutePath();
    const QString folder = top + QStringLiteral("/a/b/c");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/old")));
    explorer->SelectFolder(folder);
    EXPECT_TRUE(WaitFor([&] { return FolderInView(explorer, folder); }));
    EXPECT_TRUE(WaitFor([&] { return SubfoldersListed(explorer, folder) == QStringList{QStringLiteral("old")}; }));
    EXPECT_EQ(SubfoldersListed(explorer, folder), QStringList{QStringLiteral("old")});
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/new")));
    const int loads = explorer->FoldersLoaded;

    explorer->btnRefresh->click();
    EXPECT_EQ(explorer->CurrentPath(), folder);
    EXPECT_TRUE(WaitFor([&] { return SubfoldersListed(explorer, folder) == QStringList({QStringLiteral("new"), QStringLiteral("old")}); }));
    EXPECT_EQ(SubfoldersListed(explorer, folder), QStringList({QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_TRUE(WaitFor([&] { return FolderInView(explorer, folder); }));
    EXPECT_EQ(explorer->FoldersLoaded, loads + 1);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    explorer->btnRefresh->click();
    const QString above = top + QStringLiteral("/a/b");
    EXPECT_EQ(explorer->CurrentPath(), above);
    EXPECT_TRUE(WaitFor([&] { return FolderInView(explorer, above); }));
    EXPECT_EQ(explorer->Thumbnails->Count(), 0);
}

// Document windows tiled before the explorer appears are tiled again beside it; windows the
// user has moved since stay where they are.
TEST_F(ExplorerTest, TiledDocumentsMakeRoomForTheExplorerWhenItAppears)
{
    // Only the explorer is docked: the other tool windows, docked at the right edge, are hidden.
    for (const char* name : {"actnPreview", "actnColors", "actnTools"})
        if (QAction* a = m_main->Action(QString::fromLatin1(name)); a->isChecked())
            a->trigger();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(2, 3, 32)));
    QMdiArea* area = m_main->Panel1();
    const auto covered = [&] {
        const QRect explorer(area->viewport()->mapFrom(m_main.get(), Frame()->pos()), Frame()->size());
        int n = 0;
        for (QMdiSubWindow* sub : area->subWindowList())
            n += sub->geometry().intersects(explorer) ? 1 : 0;
        return n;
    };
    for (const char* tiling : {"actTile", "actTileVert", "actTileHoriz"}) {
        SCOPED_TRACE(tiling);
        m_main->Action(QString::fromLatin1(tiling))->trigger();
        ASSERT_EQ(area->subWindowList().front()->x(), 0);
        m_main->Action(QStringLiteral("actExplorer"))->trigger();
        ASSERT_TRUE(Frame()->isVisible());
        ASSERT_GT(m_main->DockMngr.DockedWidthLeft(), 0) << "the explorer docks at the left";
        EXPECT_EQ(covered(), 0);
        for (QMdiSubWindow* sub : area->subWindowList())
            EXPECT_GE(sub->x(), m_main->DockMngr.DockedWidthLeft());
        m_main->Action(QStringLiteral("actExplorer"))->trigger();
        ASSERT_FALSE(Frame()->isVisible());
    }

    // Tiled, then one window moved by the user: nothing is laid out again.
    m_main->Action(QStringLiteral("actTileVert"))->trigger();
    QMdiSubWindow* moved = area->subWindowList().front();
    moved->move(30, 40);
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    EXPECT_EQ(moved->pos(), QPoint(30, 40));
}

// The explorer's count covers the status bar's read-out only while the explorer is in use:
// once it is hidden, hovering a canvas shows the cell and a selection shows its rectangle.
TEST_F(ExplorerTest, TheCanvasReadOutShowsAgainAfterTheExplorer)
{
    TfrmExplorer* explorer = Show();
    QStatusBar* status = m_main->statusBar();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("2 objects"));
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    ASSERT_FALSE(explorer->isVisible());
    ASSERT_TRUE(m_main->OpenDocumentFile(m_a));
    TfrmDesk* desk = m_main->ActiveDesk();
    ASSERT_NE(desk, nullptr);

    desk->Image1MouseMove(desk->Image1, 0, 3 * desk->Zoom + 1, 5 * desk->Zoom + 1);
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_TRUE(m_main->StatusPanel()->isVisible());
    EXPECT_TRUE(m_main->StatusPanel()->text().startsWith(QStringLiteral("(3,5)"))) << m_main->StatusPanel()->text().toStdString();

    m_main->Action(QStringLiteral("actSelectAll"))->trigger();
    desk->ShowSelectionStatus();
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_TRUE(m_main->StatusPanel()->text().startsWith(QStringLiteral("(0,0)-(16,16)"))) << m_main->StatusPanel()->text().toStdString();
}

// The explorer's count is its own: hiding the explorer, by View > Explorer or by its close box,
// takes the count out of the status bar, also when the hiding ends a listing. A text another
// part of the program wrote since stays.
TEST_F(ExplorerTest, HidingTheExplorerTakesItsCountOutOfTheStatusBar)
{
    QStatusBar* status = m_main->statusBar();
    const struct {
        const char* name;
        std::function<void()> hide;
    } ways[] = {
        {"View > Explorer", [this] { m_main->Action(QStringLiteral("actExplorer"))->trigger(); }},
        {"close box", [this] { QTest::mouseClick(static_cast<QWidget*>(Frame()->Caption()->CloseButton), Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TfrmExplorer* explorer = Show();
        EXPECT_EQ(status->currentMessage(), QStringLiteral("2 objects"));
        way.hide();
        ASSERT_FALSE(explorer->isVisible());
        EXPECT_TRUE(status->currentMessage().isEmpty());
    }

    // Hidden while it lists: no count is left behind either.
    TfrmExplorer* explorer = Show();
    explorer->ShowFolder(QFileInfo(m_a).absolutePath());
    ASSERT_TRUE(explorer->Thumbnails->Busy);
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    EXPECT_FALSE(explorer->Thumbnails->Busy);
    EXPECT_TRUE(glimt::test::ServeQueued());
    EXPECT_TRUE(status->currentMessage().isEmpty());

    // What another part of the program shows in the status bar is not the explorer's.
    explorer = Show();
    status->showMessage(QStringLiteral("something else"));
    m_main->Action(QStringLiteral("actExplorer"))->trigger();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("something else"));
}

// The size slider spans the tool bar beside the two buttons (10 pixels to spare) from the first
// showing on, at start-up and through View > Explorer alike.
TEST_F(ExplorerTest, TheSizeSliderHasItsWidthWheneverTheExplorerIsShown)
{
    const auto spansTheToolBar = [](TfrmExplorer* explorer) {
        return explorer->tbSize->width()
            == explorer->ToolBar1->width() - explorer->btnRefresh->width() - explorer->btnFileName->width() - 10;
    };
    for (const bool atStartUp : {true, false}) {
        SCOPED_TRACE(atStartUp ? "at start-up" : "through View > Explorer");
        m_main.reset();
        Options() = TOptions();
        Options().MainMaximized = false;
        Options().ExplorerVisible = atStartUp;
        m_main = std::make_unique<TfrmMain>();
        ASSERT_TRUE(glimt::test::ShowFirstTime(*m_main));
        if (!atStartUp)
            m_main->Action(QStringLiteral("actExplorer"))->trigger();
        TfrmExplorer* explorer = m_main->ExplorerWindow();
        ASSERT_TRUE(explorer->isVisible());
        ASSERT_TRUE(glimt::test::ServeQueued());
        EXPECT_EQ(explorer->ToolBar1->width(), explorer->width());
        EXPECT_TRUE(spansTheToolBar(explorer)) << explorer->tbSize->width() << " in " << explorer->ToolBar1->width();
        EXPECT_GT(explorer->tbSize->width(), explorer->ToolBar1->width() / 2);
    }
}

// The folder is listed behind the window: meanwhile the tree and the tool bar stay in the user's
// hands (another folder chosen replaces the listing).
TEST_F(ExplorerTest, TheTreeAndTheToolBarStayEnabledWhileAFolderIsListed)
{
    TfrmExplorer* explorer = Show();
    explorer->ShowFolder(QFileInfo(m_a).absolutePath());
    ASSERT_TRUE(explorer->Thumbnails->Busy);
    for (QWidget* w : std::initializer_list<QWidget*>{explorer->stTree, explorer->ToolBar1, explorer->btnRefresh,
                                                      explorer->btnFileName, explorer->tbSize}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isEnabled());
    }
    EXPECT_TRUE(glimt::test::WaitFor([&] { return !explorer->Thumbnails->Busy; }));
    EXPECT_EQ(explorer->Thumbnails->Count(), 2);
}

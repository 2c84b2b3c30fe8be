#pragma once
#include <QRect>
#include <QWidget>

class QMenu;
class QSlider;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class TThumbail;
class TfrmMain;
namespace glimt {
class TFolderModel;
}

// The explorer: a tool window of the main window with a folder tree above thumbnails of the
// icon and picture files of the chosen folder. A double-click opens the selected files, the
// pop-up menu starts the two batch conversions on them. Made once by the main window, shown
// and hidden by View > Explorer.
class TfrmExplorer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExplorer(TfrmMain* main);

    TThumbail* Thumbnails = nullptr;
    // The window's rectangle in the main window's client coordinates (left, top, right, bottom).
    QRect DockRect;
    // False while the tree re-reads itself, so that its selection changes load nothing.
    bool TreeChangeEnabled = true;
    // How many folders have been loaded (each showing and each refresh loads one).
    int FoldersLoaded = 0;

    void SaveDockRect();
    // The height of the folder tree, in pixels. The tree keeps it when the explorer is made
    // taller or shorter (the thumbnails take the difference); one set before the explorer has
    // its size is given to the tree once it has room for it.
    void SetTreeHeight(int height);
    int TreeHeight() const;
    // The folder selected in the tree ("" when none).
    QString CurrentPath() const;
    // Selects `folder` in the tree (which loads it, as a click would), expanded and scrolled
    // into view; it keeps being brought into view when the tree changes its size, until the
    // user takes the tree in hand.
    void SelectFolder(const QString& folder);
    // The tree's folders, read from the disk the first time they are needed.
    glimt::TFolderModel* FolderModel();
    void stTreeChange();
    void btnRefreshClick();
    void btnFileNameClick();
    void tbSizeChange();
    // The size slider takes the tool bar's width less the two buttons and 10 pixels.
    void FitSizeSlider();
    void ShowFolder(const QString& path);
    void ThumbDblClick();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnFileName = nullptr;
    QSlider* tbSize = nullptr;
    QTreeView* stTree = nullptr;
    QSplitter* Splitter1 = nullptr;
    QMenu* pmExtract = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A new model reads the folders from the disk again; the current folder (or the nearest
    // folder above it that still exists) stays selected, expanded and in view. Its selection
    // loads nothing.
    void ReadTree();
    void SetModel(glimt::TFolderModel* model);
    void QueueReveal();
    void ApplyReveal();
    void ApplyTreeHeight();

    TfrmMain* m_main;
    glimt::TFolderModel* m_model = nullptr;
    // The folder the tree is being brought to ("" once the user acted on the tree).
    QString m_reveal;
    bool m_revealQueued = false;
    // A showing waits for the main window's first paint.
    bool m_showPending = false;
    // The tree height still to be given to the tree (0 once given).
    int m_pendingTreeHeight = 0;
};

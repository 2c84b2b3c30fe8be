#pragma once
#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <memory>

namespace glimt {

// The folders of the file system as a tree, for the explorer. The root folder "/" is the one
// top-level row; a folder's subfolders (hidden ones left out) are read from the disk the first
// time a view expands the folder or a path through it is asked for, and sorted by name as
// people sort names (case aside, numbers by value). Files are never looked at: a folder of
// thousands of pictures costs one pass over its names, with no file examined, and nothing is
// asked of the icon theme. What has been read stays as it was: a new model reads the disk anew.
class TFolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Every folder is drawn with `folderIcon`.
    explicit TFolderModel(const QIcon& folderIcon, QObject* parent = nullptr);
    ~TFolderModel() override;

    // The row of the folder `path` (absolute; "." and ".." are resolved, links are not), its
    // folders above read as needed; invalid when it is no folder. A folder asked for by its
    // path is listed even when it is hidden, or was made after its parent was read.
    QModelIndex index(const QString& path);
    QString filePath(const QModelIndex& index) const;
    // How many folders have had their subfolders read.
    int FoldersRead() const { return m_foldersRead; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A folder not yet read counts as having subfolders, so that it can be expanded.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(Node* node) const;
    void Read(Node* node);
    // Adds the folder `name` to the read folder `parent` in its sorted place.
    Node* Insert(Node* parent, const QString& name);

    std::unique_ptr<Node> m_root;
    QIcon m_folderIcon;
    int m_foldersRead = 0;
};

} // namespace glimt

/*
 * Builds the folder tree lazily. An invisible root node owns the single "/" node, and every Node
 * owns its children, points to its parent and knows its row among its siblings. Views drive
 * reading through hasChildren, canFetchMore and fetchMore, which reach Read at most once per node.
 * The path form of index() walks from "/" downward, reading each folder on the way and inserting
 * any name it does not find in its sorted place. Each model index carries its Node as the internal
 * pointer, and the root stands for the invalid index. No node is ever removed, so those pointers
 * last as long as the model.
 */
#include "shell/FolderModel.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace glimt {

// `read` is true once the subfolders have been listed, and the root is true from the start. `row`
// must equal the node's position in `parent->children`, because index() and IndexOf hand it to
// createIndex.
struct TFolderModel::Node {
    QString name;
    QString path;
    Node* parent = nullptr;
    int row = 0;
    bool read = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Only ASCII digits count, so other digits are left to the collator as text.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of digits (or of other characters) of `text` that starts at `from`.
QStringView Run(const QString& text, qsizetype from)
{
    // `from` must lie inside `text`. A run ends where digit-ness changes: in "ab12c", starting at
    // 2 gives "12".
    const bool digits = IsDigit(text[from]);
    qsizetype end = from;
    while (end < text.size() && IsDigit(text[end]) == digits)
        ++end;
    return QStringView(text).mid(from, end - from);
}

// Names as people sort them: letters in the user's language with case aside, runs of digits by
// their value ("b9" before "b10"); names that still compare equal keep a fixed order. The
// language's own collation does not know numbers in every environment (not in the C locale).
bool NameLess(const QString& a, const QString& b)
{
    // Made once for the current locale and shared by every comparison.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    qsizetype i = 0, j = 0;
    // Both names are compared run by run. Two digit runs compare by value; any other pair, even a
    // digit run against letters, goes to the collator.
    while (i < a.size() && j < b.size()) {
        QStringView x = Run(a, i), y = Run(b, j);
        i += x.size();
        j += y.size();
        int order = 0;
        if (IsDigit(x.front()) && IsDigit(y.front())) {
            // Leading zeros are dropped but one digit is kept, so "007" becomes "7". A shorter run
            // is then the smaller number ("9" before "10"), and runs of equal length compare digit
            // by digit.
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            order = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else {
            order = collator.compare(x, y);
        }
        if (order != 0)
            return order < 0;
    }
    // All runs so far were equal but one name has more left; the one that ran out first sorts
    // first.
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Names equal under the rules above, such as "a01" and "a1" or "A" and "a", fall back to plain
    // QString order, so the sort stays strict and repeatable.
    return a < b;
}

// Keeps the separator from doubling under "/": "/" and "usr" give "/usr", not "//usr".
QString ChildPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// The root counts as read so it is never fetched. Its one child "/" is unread, so expanding it
// lists the top-level folders.
TFolderModel::TFolderModel(const QIcon& folderIcon, QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()), m_folderIcon(folderIcon)
{
    m_root->read = true;
    auto top = std::make_unique<Node>();
    top->name = top->path = QStringLiteral("/");
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
}

TFolderModel::~TFolderModel() = default;

// The invalid index maps to the root, which Qt treats as the parent of the top-level rows.
TFolderModel::Node* TFolderModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex TFolderModel::IndexOf(Node* node) const
{
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

// The flag is set before listing. A folder that cannot be opened or has no subfolders still counts
// as read, and hasChildren then reports false for it.
void TFolderModel::Read(Node* node)
{
    if (node->read)
        return;
    node->read = true;
    ++m_foldersRead;
    QStringList names;
    // Only the folders: the entries' own types tell them apart, so no file is examined.
    QDirIterator it(node->path, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    // With no names no rows are announced, because beginInsertRows would get a last row of -1.
    if (names.isEmpty())
        return;
    std::sort(names.begin(), names.end(), NameLess);
    // All subfolders go in with a single notification, as rows 0 to n-1 in sorted order.
    beginInsertRows(IndexOf(node), 0, int(names.size()) - 1);
    node->children.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = ChildPath(node->path, name);
        child->parent = node;
        child->row = int(node->children.size());
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

// The binary search relies on the siblings already being sorted by NameLess. The new row lands
// before any name that compares equal to it.
TFolderModel::Node* TFolderModel::Insert(Node* parent, const QString& name)
{
    auto& siblings = parent->children;
    const auto before = [](const std::unique_ptr<Node>& n, const QString& v) { return NameLess(n->name, v); };
    const auto at = std::lower_bound(siblings.begin(), siblings.end(), name, before);
    const int row = int(at - siblings.begin());
    beginInsertRows(IndexOf(parent), row, row);
    auto child = std::make_unique<Node>();
    child->name = name;
    child->path = ChildPath(parent->path, name);
    child->parent = parent;
    Node* made = child.get();
    siblings.insert(siblings.begin() + row, std::move(child));
    // The insertion shifts every later sibling down one place, so their `row` fields are
    // renumbered to keep matching their positions.
    for (std::size_t r = std::size_t(row); r < siblings.size(); ++r)
        siblings[r]->row = int(r);
    endInsertRows();
    return made;
}

QModelIndex TFolderModel::index(const QString& path)
{
    if (path.isEmpty())
        return {};
    // A relative path is taken against the current folder. cleanPath only collapses "." and ".."
    // in the text, so links stay as written.
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (!QFileInfo(clean).isDir())
        return {};
    Node* node = m_root->children.front().get();
    // "/home/a" is walked as "home" and then "a". Each level is read before the lookup, so a name
    // missing from the disk listing (hidden, or made later) gets inserted.
    for (const QString& name : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Read(node);
        const auto found = std::find_if(node->children.begin(), node->children.end(),
                                        [&name](const std::unique_ptr<Node>& n) { return n->name == name; });
        // The match on the name is exact and case-sensitive.
        node = found != node->children.end() ? found->get() : Insert(node, name);
    }
    return IndexOf(node);
}

QString TFolderModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? NodeOf(index)->path : QString();
}

QModelIndex TFolderModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    // Only column 0 exists, so any other column gives an invalid index.
    if (column != 0 || row < 0 || std::size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex TFolderModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->parent);
}

int TFolderModel::rowCount(const QModelIndex& parent) const
{
    // Only items in column 0 have children.
    if (parent.column() > 0)
        return 0;
    return int(NodeOf(parent)->children.size());
}

int TFolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return NodeOf(index)->name;
    if (role == Qt::DecorationRole)
        return m_folderIcon;
    return {};
}

bool TFolderModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    // An unread folder claims children so that the view offers to expand it; after reading, the
    // real count decides.
    return !node->read || !node->children.empty();
}

bool TFolderModel::canFetchMore(const QModelIndex& parent) const
{
    return !NodeOf(parent)->read;
}

void TFolderModel::fetchMore(const QModelIndex& parent)
{
    Read(NodeOf(parent));
}

} // namespace glimt

#include "shell/FolderModel.h"

#include "tests/shell/ShellTestApp.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"

#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QStringList Rows(const glimt::TFolderModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r)
        names << model.index(r, 0, parent).data().toString();
    return names;
}

// Every row read so far knows its place: its row number and its parent lead back to it.
void ExpectConsistent(const glimt::TFolderModel& model, const QModelIndex& parent)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex child = model.index(r, 0, parent);
        ASSERT_TRUE(child.isValid());
        EXPECT_EQ(child.row(), r);
        EXPECT_EQ(model.parent(child), parent);
        EXPECT_FALSE(model.index(r, 1, parent).isValid());
        ExpectConsistent(model, child);
    }
    EXPECT_FALSE(model.index(model.rowCount(parent), 0, parent).isValid());
}

int Depth(const QString& path)
{
    return int(QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

} // namespace

// A folder of pictures among its subfolders: the tree holds the subfolders alone, in the order
// people sort names, and reads a folder only when its branch is opened or a path runs through it.
TEST(TFolderModel, ListsOnlyFoldersInNameOrderAndReadsWhatIsAskedFor)
{
    glimt::test::TempFiles files;
    const QString top = QFileInfo(files.Path(QStringLiteral("x"))).absolutePath();
    for (const char* name : {"b10", "b9", "A1", ".hidden/inner"})
        ASSERT_TRUE(QDir().mkpath(top + QLatin1Char('/') + QLatin1String(name)));
    for (int i = 0; i < 50; ++i)
        files.Write(QStringLiteral("picture%1.png").arg(i), "not really");
    ASSERT_TRUE(glimt::test::MakeFifo(files.Path(QStringLiteral("pipe.ico"))));
    ASSERT_TRUE(QFile::link(top + QStringLiteral("/A1"), top + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(top + QStringLiteral("/gone"), top + QStringLiteral("/dangling")));

    glimt::test::EnsureShellApplication();
    glimt::TFolderModel model(QIcon(QPixmap(16, 16)));
    ASSERT_EQ(Rows(model, {}), QStringList{QStringLiteral("/")});

    const QModelIndex folder = model.index(top);
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(model.filePath(folder), top);
    EXPECT_EQ(folder.data().toString(), QFileInfo(top).fileName());
    EXPECT_FALSE(folder.data(Qt::DecorationRole).value<QIcon>().isNull());
    // "/" and every folder above: the folder itself is not read yet.
    EXPECT_EQ(model.FoldersRead(), Depth(top));
    EXPECT_TRUE(model.hasChildren(folder));
    EXPECT_EQ(model.rowCount(folder), 0);
    ASSERT_TRUE(model.canFetchMore(folder));
    model.fetchMore(folder);
    EXPECT_EQ(model.FoldersRead(), Depth(top) + 1);
    EXPECT_EQ(Rows(model, folder), QStringList({QStringLiteral("A1"), QStringLiteral("b9"), QStringLiteral("b10"),
                                                QStringLiteral("linked")}));
    EXPECT_FALSE(model.canFetchMore(folder));
    const QModelIndex a1 = model.index(0, 0, folder);
    EXPECT_EQ(model.parent(a1), folder);
    EXPECT_TRUE(model.canFetchMore(a1));
    EXPECT_EQ(model.FoldersRead(), Depth(top) + 1);

    // A file, or nothing at all, has no row; a folder asked for by its path has one, also a
    // hidden one and one made after its parent was read, in its sorted place.
    EXPECT_FALSE(model.index(top + QStringLiteral("/picture1.png")).isValid());
    EXPECT_FALSE(model.index(top + QStringLiteral("/gone")).isValid());
    EXPECT_FALSE(model.index(QString()).isValid());
    ASSERT_TRUE(QDir().mkdir(top + QStringLiteral("/b2")));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QModelIndex b2 = model.index(top + QStringLiteral("/b2"));
    ASSERT_TRUE(b2.isValid());
    // Views hear of the new row where it goes.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), folder);
    EXPECT_EQ(inserted[0][1].toInt(), b2.row());
    EXPECT_EQ(inserted[0][2].toInt(), b2.row());
    EXPECT_EQ(b2.row(), 1);
    EXPECT_EQ(model.filePath(b2), top + QStringLiteral("/b2"));
    const QModelIndex inner = model.index(top + QStringLiteral("/.hidden/../.hidden/inner"));
    ASSERT_TRUE(inner.isValid());
    EXPECT_EQ(model.filePath(inner), top + QStringLiteral("/.hidden/inner"));
    QStringList rows = Rows(model, folder);
    EXPECT_TRUE(rows.removeOne(QStringLiteral(".hidden")));
    EXPECT_EQ(rows, QStringList({QStringLiteral("A1"), QStringLiteral("b2"), QStringLiteral("b9"),
                                 QStringLiteral("b10"), QStringLiteral("linked")}));
    EXPECT_EQ(model.index(top), folder);
    ExpectConsistent(model, {});
}

// A folder that has gone (or cannot be read) opens empty and stops offering to open.
TEST(TFolderModel, AFolderThatCannotBeReadOpensEmpty)
{
    glimt::test::TempFiles files;
    const QString gone = files.Path(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone + QStringLiteral("/sub")));
    glimt::TFolderModel model{QIcon()};
    const QModelIndex index = model.index(gone);
    ASSERT_TRUE(index.isValid());
    ASSERT_TRUE(QDir(gone).removeRecursively());
    model.fetchMore(index);
    EXPECT_EQ(model.rowCount(index), 0);
    EXPECT_FALSE(model.hasChildren(index));
    EXPECT_FALSE(model.canFetchMore(index));
}

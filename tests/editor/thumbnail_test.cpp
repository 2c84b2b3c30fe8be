#include "editor/thumbnail.h"

#include "engine/GifCodec.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "editor/Artwork.h"
#include "tests/support/DarkPalette.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QMouseEvent>
#include <QFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A shown view with `n` tiles of 100 pixels, no captions.
struct View {
    TThumbail view;
    explicit View(int n, TSelectMode mode = TSelectMode::smMultiple)
    {
        view.SelectionMode = mode;
        view.SetThumbnailSize(100);
        view.resize(400, 300);
        for (int i = 0; i < n; ++i)
            view.AddItem();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A point `offset` into tile i, in the viewport, with the tile scrolled into sight.
    QPoint at(int i, QPoint offset = QPoint(50, 50))
    {
        view.ScrollToItem(i);
        return view.ItemRect(i).topLeft() + offset;
    }
    void click(int i, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, at(i));
    }
};

std::vector<int> Flags(const TThumbail& v)
{
    std::vector<int> on;
    for (std::size_t i = 0; i < v.Items.size(); ++i)
        if (v.Items[i]->Selected)
            on.push_back(int(i));
    return on;
}

} // namespace

TEST(TThumbail, TilesFillColumnsWithTheGap)
{
    // 300 - 17 - 4 = 279: two columns of 100, gap 39, left margin 19.
    const glimt::TileGrid wide(300, 17, 100, 100);
    EXPECT_EQ(wide.Position(0), QPoint(19, 5));
    EXPECT_EQ(wide.Position(1), QPoint(158, 5));
    EXPECT_EQ(wide.Position(2), QPoint(19, 110));
    // 231 - 17 - 4 = 210: two columns, gap 5 below 10, so the margin is 5.
    const glimt::TileGrid tight(231, 17, 100, 120);
    EXPECT_EQ(tight.Position(1), QPoint(110, 5));
    EXPECT_EQ(tight.Position(3), QPoint(110, 130));
    // Too narrow for one tile: still one column.
    EXPECT_EQ(glimt::TileGrid(50, 17, 100, 100).Position(1), QPoint(5, 110));
}

TEST(TThumbnailItem, PicturesFitWithoutEnlarging)
{
    EXPECT_EQ(TThumbnailItem::FitSize(100, 32, 32, 32, 32), QSize(32, 32));
    EXPECT_EQ(TThumbnailItem::FitSize(100, 200, 100, 100, 200), QSize(90, 45));
    EXPECT_EQ(TThumbnailItem::FitSize(100, 100, 300, 300, 100), QSize(30, 90));
    EXPECT_EQ(TThumbnailItem::FitSize(100, 0, 10, 10, 0), QSize(0, 0));
    // A graphic decoded at a reduced scale fits by the source's size.
    EXPECT_EQ(TThumbnailItem::FitSize(100, 50, 25, 100, 200), QSize(90, 45));

    TThumbail view;
    view.SetThumbnailSize(100);
    view.AddItem();
    view.SetItemGraphic(0, QImage(200, 100, QImage::Format_RGB32));
    EXPECT_EQ(view.Items[0]->Bitmap.size(), QSize(90, 45));
    EXPECT_EQ(view.Items[0]->PictureWidth, 200);
}

TEST(TThumbail, CaptionsShortenWithDots)
{
    TThumbail view;
    view.SetThumbnailSize(75);
    EXPECT_EQ(view.FitCaption(QStringLiteral("16x16")), QStringLiteral("16x16"));
    const QString longName = QStringLiteral("a-very-long-file-name-of-an-icon.ico");
    const QString fitted = view.FitCaption(longName);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LT(view.fontMetrics().horizontalAdvance(fitted), view.TileWidth());
    EXPECT_TRUE(longName.startsWith(fitted.chopped(3)));

    view.AddItem();
    view.SetItemFileName(0, QStringLiteral("/some/folder/pic.png"));
    EXPECT_EQ(view.Items[0]->Caption, QStringLiteral("pic.png"));
    EXPECT_EQ(view.Items[0]->FileName, QStringLiteral("/some/folder/pic.png"));
    view.SetShowCaption(true);
    EXPECT_EQ(view.TileSize(), QSize(75, 95));
}

TEST(TThumbail, ClicksSelectByModeAndModifiers)
{
    View v(5);
    // Shift-click without an earlier click extends from tile 0.
    v.click(2, Qt::ShiftModifier);
    EXPECT_EQ(v.view.SelectedIndices, (std::vector<int>{0, 1, 2}));
    // Ctrl-click toggles one tile in and out.
    v.click(4, Qt::ControlModifier);
    EXPECT_EQ(v.view.SelectedIndices, (std::vector<int>{0, 1, 2, 4}));
    v.click(1, Qt::ControlModifier);
    EXPECT_EQ(v.view.SelectedIndices, (std::vector<int>{0, 2, 4}));
    // A plain click collapses the selection to its tile.
    v.click(2);
    EXPECT_EQ(v.view.SelectedIndices, std::vector<int>{2});
    EXPECT_EQ(Flags(v.view), std::vector<int>{2});

    View single(3, TSelectMode::smSingle);
    single.view.AlwaysSelected = true;
    single.click(1);
    single.click(2, Qt::ControlModifier);
    EXPECT_EQ(single.view.SelectedIndices, std::vector<int>{2});
    QTest::mouseClick(single.view.viewport(), Qt::LeftButton, {}, QPoint(390, 290));
    EXPECT_EQ(single.view.SelectedIndices, std::vector<int>{2}); // empty space keeps it

    View none(2, TSelectMode::smNone);
    none.click(1);
    EXPECT_TRUE(none.view.SelectedIndices.empty());
}

TEST(TThumbail, RubberBandReplacesAddsOrInverts)
{
    // Three tiles of 100 per row; a band from the top-left corner into the second tile
    // touches tiles 0 and 1. Tile 0 and tile 3 are selected before the band.
    struct Row {
        const char* name;
        Qt::KeyboardModifiers mods;
        std::vector<int> after;
    } rows[] = {
        {"plain band replaces", {}, {0, 1}},
        {"shift adds", Qt::ShiftModifier, {0, 1, 3}},
        {"ctrl inverts", Qt::ControlModifier, {1, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View v(5);
        v.view.SelectIndex(0);
        v.view.SelectIndex(3);
        const QPoint start(2, 2);
        const QPoint end(v.view.ItemRect(1).x() + 10, 20);
        QWidget* vp = v.view.viewport();
        QTest::mousePress(vp, Qt::LeftButton, row.mods, start);
        // QTest's moves carry no modifiers; the band reads them from the event.
        QMouseEvent move(QEvent::MouseMove, QPointF(end), vp->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton, row.mods);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, row.mods, end);
        EXPECT_EQ(v.view.SelectedIndices, row.after);
        EXPECT_EQ(Flags(v.view), row.after);
    }
}

TEST(TThumbail, IconImagesBecomeCaptionedTiles)
{
    TmyIcon icon;
    icon.AddImage(16, 16, 1);
    icon.AddImage(32, 48, 4);
    icon.AddImage(256, 256, 32);
    icon.Image(2).Fill(TmyPixel::CreateRGBA(255, 0, 0, 255));
    TThumbail view;
    view.SetShowCaption(true);
    view.SetThumbnailSize(75);
    view.LoadIconImages(icon);
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view.Items[0]->Caption, QStringLiteral("16x16 - 2"));
    EXPECT_EQ(view.Items[1]->Caption, QStringLiteral("48x32 - 16"));
    EXPECT_EQ(view.Items[2]->Caption, QStringLiteral("256x256 - XP"));
    EXPECT_EQ(view.Picture(2).size(), QSize(65, 65));
    EXPECT_EQ(view.Picture(2).pixel(30, 30), qRgb(254, 0, 0));
    EXPECT_FALSE(view.Busy);
    EXPECT_TRUE(view.SelectedIndices.empty());
}

TEST(TThumbail, FolderLoaderTilesIconsAndPicturesOnly)
{
    QTemporaryDir dir;
    TmyIcon icon;
    icon.AddImage(16, 16, 32).Fill(TmyPixel::CreateRGBA(0, 0, 255, 255));
    TmyIcoIO(false).SaveToFile(icon, dir.filePath(QStringLiteral("b.ico")), false);
    QImage(40, 20, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("a.png")));
    QFile text(dir.filePath(QStringLiteral("c.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile broken(dir.filePath(QStringLiteral("d.ico")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\0\0\1\0\5\0", 6)); // an icon header promising entries it lacks
    broken.close();

    QStatusBar status;
    TThumbail view;
    view.StatusBar = &status;
    view.SetThumbnailSize(100);
    // An Escape tapped a moment before (closing some dialog) does not stop the listing.
    glimt::InstallKeyStateFilter();
    QTest::keyClick(&status, Qt::Key_Escape);
    view.LoadFolder(dir.path());
    EXPECT_EQ(status.currentMessage(), QStringLiteral("Searching image files... Press Esc to stop"));
    ASSERT_TRUE(glimt::test::WaitFor([&] { return !view.Busy; }));
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view.Items[0]->Caption, QStringLiteral("a.png"));
    EXPECT_EQ(view.Picture(0).size(), QSize(40, 20));
    EXPECT_EQ(view.Items[1]->FileName, dir.filePath(QStringLiteral("b.ico")));
    EXPECT_EQ(view.Picture(1).pixel(8, 8), qRgb(0, 0, 254));
    EXPECT_TRUE(view.Picture(2).isNull()); // refused icon: a blank tile
    EXPECT_EQ(status.currentMessage(), QStringLiteral("3 objects"));
}

// What tile i of a view shows reads whole: every character of its caption, on lines no wider
// than the tile, within its caption strip.
void ExpectCaptionWhole(const TThumbail& view, int i)
{
    const TThumbnailItem& tile = *view.Items[std::size_t(i)];
    SCOPED_TRACE(tile.Caption.toStdString());
    const QStringList lines = view.ShownCaption(i);
    EXPECT_EQ(lines.join(QString()), tile.Caption);
    const QFontMetrics fm = view.fontMetrics();
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), view.TileWidth()) << line.toStdString();
    EXPECT_LE(int(lines.size()) * fm.height(), view.TileSize().height() - view.ThumbnailSize());
}

// File names too long for their tiles wrap onto more lines of the caption strip, at their
// separators where they can; every tile of the view takes as many lines as the longest needs,
// so that the rows of tiles stay even.
TEST(TThumbail, FileNamesWrapWholeAndEveryTileTakesTheLongestOnesLines)
{
    QTemporaryDir dir;
    const QStringList names = {QStringLiteral("a.png"), QStringLiteral("modern-uninstall-blue-full.png"),
                               QStringLiteral("averyveryverylongnamewithoutanybreakatall.png")};
    for (const QString& name : names)
        QImage(8, 6, QImage::Format_RGB32).save(dir.filePath(name));
    TThumbail view;
    view.resize(400, 300);
    view.SetThumbnailSize(100);
    view.SetShowCaption(true);
    view.LoadFolder(dir.path());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return !view.Busy; }));
    ASSERT_EQ(view.Count(), 3);
    const int rows = view.CaptionRows();
    EXPECT_GE(rows, 3);
    EXPECT_EQ(view.TileWidth(), 100);
    for (int i = 0; i < view.Count(); ++i)
        ExpectCaptionWhole(view, i);
    EXPECT_EQ(view.ShownCaption(0), QStringList{QStringLiteral("a.png")});
    // Broken after its separators: each line but the last ends in one.
    ASSERT_EQ(view.Items[2]->Caption, names[1]);
    const QStringList broken = view.ShownCaption(2);
    ASSERT_GE(broken.size(), 2);
    for (qsizetype i = 0; i + 1 < broken.size(); ++i)
        EXPECT_TRUE(broken[i].endsWith(QLatin1Char('-')) || broken[i].endsWith(QLatin1Char('.'))) << broken[i].toStdString();

    // Smaller tiles take more lines; without captions the tiles are square again.
    view.SetThumbnailSize(60);
    EXPECT_GT(view.CaptionRows(), rows);
    for (int i = 0; i < view.Count(); ++i)
        ExpectCaptionWhole(view, i);
    view.SetShowCaption(false);
    EXPECT_EQ(view.TileSize(), QSize(60, 60));
}

namespace {

// Where the characters of `text` end when each is `advance` pixels wide (quarter pixels), the
// two units of a character outside the basic plane ending together.
std::vector<std::uint16_t> EvenEnds(const QString& text, int advance)
{
    std::vector<std::uint16_t> ends;
    int x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            x += advance * 4;
        ends.push_back(std::uint16_t(x));
    }
    return ends;
}

QStringList Wrapped(const QString& text, const std::vector<std::uint16_t>& ends, int room)
{
    std::vector<int> lineEnds;
    const int lines = glimt::WrapCaption(text, ends, room, &lineEnds);
    EXPECT_EQ(lines, int(lineEnds.size()));
    QStringList out;
    int start = 0;
    for (int end : lineEnds) {
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

} // namespace

// A caption breaks after a separator where the line has one, else after the last character that
// fits; a character wider than the line takes a line of its own, and one of two units is never
// cut in half.
TEST(TThumbail, CaptionsWrapAfterSeparatorsAndKeepCharactersWhole)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* name;
        QString text;
        int room;
        QStringList lines;
    } rows[] = {
        {"after separators", QStringLiteral("holiday-at-sea.png"), 120, {"holiday-at-", "sea.png"}},
        {"no separator", QStringLiteral("abcdefghij"), 40, {"abcd", "efgh", "ij"}},
        {"wider than the line", QStringLiteral("abc"), 5, {"a", "b", "c"}},
        {"two units whole", QStringLiteral("a") + face + face + QStringLiteral("b"), 25, {"a" + face, face + "b"}},
        {"two units wider than the line", face + face, 5, {face, face}},
        {"empty", QString(), 50, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Wrapped(row.text, EvenEnds(row.text, 10), row.room), row.lines);
    }
    // Ends that reached their limit still wrap to an end.
    const QString longName(20000, QLatin1Char('w'));
    EXPECT_EQ(Wrapped(longName, EvenEnds(longName, 10), 100).join(QString()), longName);

    // Measured in a font: the ends grow with the text and end where the text does.
    TThumbail view;
    glimt::TCaptionFont font(view.font());
    const QString name = QStringLiteral("modern-uninstall-") + face + QStringLiteral(".png");
    const std::vector<std::uint16_t> ends = font.Ends(name);
    ASSERT_EQ(ends.size(), std::size_t(name.size()));
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
    EXPECT_EQ(ends[17], ends[18]) << "both units of the face end together";
    EXPECT_NEAR(ends.back() / 4.0, QFontMetricsF(view.font()).horizontalAdvance(name), 3.0);
}

// A caption the program changes after the view was filled (the image took another format)
// widens the tiles at once, and the view tells its owner.
TEST(TThumbail, ACaptionChangedAfterLoadingResizesTheTiles)
{
    TmyIcon icon;
    icon.AddImage(128, 128, 1);
    icon.AddImage(16, 16, 1);
    TThumbail view;
    view.SetShowCaption(true);
    view.SetThumbnailSize(75);
    view.LoadIconImages(icon);
    int resized = 0;
    QObject::connect(&view, &TThumbail::TilesResized, [&resized] { ++resized; });
    const int before = view.TileWidth();
    view.SetItemCaption(0, QStringLiteral("128x128 - 256"));
    EXPECT_EQ(resized, 1);
    EXPECT_GE(view.TileWidth(), before);
    for (int i = 0; i < view.Count(); ++i)
        ExpectCaptionWhole(view, i);
    view.SetItemCaption(0, QStringLiteral("128x128 - 256"));
    EXPECT_EQ(resized, 1) << "the same caption again changes nothing";
}

// A right press selects the tile it lands on before the menu opens only in a view that asks for
// it; every other view keeps selecting with the left button alone.
TEST(TThumbail, ARightPressSelectsOnlyInAViewThatAsksForIt)
{
    for (const bool asks : {false, true}) {
        SCOPED_TRACE(asks);
        View v(3, TSelectMode::smSingle);
        v.view.AlwaysSelected = true;
        v.view.RightClickSelects = asks;
        v.view.SelectIndex(0);
        std::vector<std::vector<int>> clicked;
        QObject::connect(&v.view, &TThumbail::OnItemClicked, [&](TThumbail* view) { clicked.push_back(view->SelectedIndices); });
        QWidget* vp = v.view.viewport();
        QTest::mousePress(vp, Qt::RightButton, {}, v.at(2));
        EXPECT_EQ(v.view.SelectedIndices, std::vector<int>{asks ? 2 : 0});
        EXPECT_EQ(clicked, asks ? std::vector<std::vector<int>>{{2}} : std::vector<std::vector<int>>{});
        QTest::mouseRelease(vp, Qt::RightButton, {}, v.at(2));
        // A right press on the selected tile keeps things as they are.
        QTest::mousePress(vp, Qt::RightButton, {}, v.at(2));
        QTest::mouseRelease(vp, Qt::RightButton, {}, v.at(2));
        EXPECT_EQ(clicked.size(), asks ? 1u : 0u);
    }
}

TEST(TThumbail, ScrollToItemShowsAFarTileAndLeavesASeenOneAlone)
{
    View v(12); // three tiles a row, four rows in a view of 300
    QScrollBar* bar = v.view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    v.view.ScrollToItem(11);
    const QRect seen = v.view.viewport()->rect();
    EXPECT_TRUE(seen.contains(v.view.ItemRect(11)));
    const int value = bar->value();
    v.view.ScrollToItem(10);
    EXPECT_EQ(bar->value(), value);
    v.view.ScrollToItem(0);
    EXPECT_EQ(bar->value(), 0);
}

TEST(TThumbail, ExecutableLoaderOnAFileWithoutIcons)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("x.exe")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ but nothing more");
    file.close();
    QStatusBar status;
    TThumbail view;
    view.StatusBar = &status;
    view.AddItem();
    view.LoadExeIcons(file.fileName());
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("0 objects"));
}

namespace {

// Four frames on a 3 x 2 screen, each a pixel of its own colour where the one before was.
std::shared_ptr<const glimt::GifPicture> FourFrames()
{
    auto gif = std::make_shared<glimt::GifPicture>();
    gif->ScreenWidth = 3;
    gif->ScreenHeight = 2;
    for (int k = 0; k < 4; ++k) {
        glimt::GifFrame frame;
        frame.Width = frame.Height = 1;
        frame.Indices = {std::uint8_t(k)};
        frame.Colors = {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 255, 0, 255),
                        TmyPixel::CreateRGBA(0, 0, 255, 255), TmyPixel::CreateRGBA(0, 0, 0, 255)};
        frame.Disposal = 1;
        gif->Frames.push_back(frame);
    }
    return gif;
}

} // namespace

TEST(TThumbail, GifLoaderMakesOneTilePerFrame)
{
    TThumbail view;
    view.SetThumbnailSize(100);
    view.LoadGifFrames(FourFrames(), true);
    ASSERT_EQ(view.Count(), 4);
    EXPECT_EQ(view.Items[3]->Caption, QStringLiteral("Frame 4"));
    EXPECT_EQ(view.Picture(0).size(), QSize(3, 2));
    EXPECT_EQ(view.Picture(2).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(view.Picture(2).pixel(2, 1), qRgb(255, 255, 255));
}

// What the tiles' pictures are read from is the view's: the document may replace its icon, and
// the frame picker let go of its GIF, between the loading and the painting.
TEST(TThumbail, TilesReadTheirPicturesFromWhatTheLoaderTook)
{
    auto icon = std::make_unique<TmyIcon>();
    icon->AddImage(2, 3, 32).Fill(TmyPixel::CreateRGBA(0, 255, 0, 255));
    icon->AddImage(4, 5, 32).Fill(TmyPixel::CreateRGBA(255, 0, 0, 255));
    TThumbail view;
    view.SetThumbnailSize(75);
    view.LoadIconImages(*icon);
    icon = std::make_unique<TmyIcon>();
    icon->AddImage(1, 1, 1);
    ASSERT_EQ(view.Count(), 2);
    EXPECT_EQ(view.Picture(1).size(), QSize(5, 4));
    EXPECT_EQ(view.Picture(1).pixel(0, 0), qRgb(254, 0, 0));

    auto gif = FourFrames();
    view.LoadGifFrames(gif, false);
    gif.reset();
    ASSERT_EQ(view.Count(), 4);
    EXPECT_EQ(view.Picture(3).pixel(0, 0), qRgb(0, 0, 0));
}

TEST(TThumbail, EachWheelNotchScrollsFiftyPixelsExceptWhileAButtonIsDownOnEmptySpace)
{
    View v(40);
    QScrollBar* bar = v.view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    const auto wheel = [&](QWidget* at, int angle) {
        QWheelEvent e(QPointF(5, 5), at->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, angle), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would make it a synthesized one, which stays
        // with its receiver): from a tile it climbs to the view.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(at, &e);
    };
    wheel(v.view.viewport(), -120);
    EXPECT_EQ(bar->value(), 50);
    wheel(v.view.viewport(), -240); // two notches
    EXPECT_EQ(bar->value(), 150);
    wheel(v.view.viewport(), 60); // half a notch waits for the other half
    EXPECT_EQ(bar->value(), 150);
    wheel(v.view.viewport(), 60);
    EXPECT_EQ(bar->value(), 100);

    // With a button down on empty space (a band may be dragged) the wheel rests.
    const QPoint empty(v.view.viewport()->width() - 3, 3);
    QTest::mousePress(v.view.viewport(), Qt::LeftButton, {}, empty);
    wheel(v.view.viewport(), -120);
    EXPECT_EQ(bar->value(), 100);
    QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, {}, empty);
    wheel(v.view.viewport(), -120);
    EXPECT_EQ(bar->value(), 150);
}

namespace {

// Tiles of `view` that hold a picture, and those whose boxes meet its viewport.
std::vector<int> Pictured(const TThumbail& view)
{
    std::vector<int> on;
    for (int i = 0; i < view.Count(); ++i)
        if (!view.Items[std::size_t(i)]->Bitmap.isNull())
            on.push_back(i);
    return on;
}

std::vector<int> InSight(const TThumbail& view)
{
    std::vector<int> seen;
    for (int i = 0; i < view.Count(); ++i)
        if (view.ItemRect(i).intersects(view.viewport()->rect()))
            seen.push_back(i);
    return seen;
}

} // namespace

// A view of ten thousand images makes no window per tile and renders only the pictures of the
// tiles it shows; past its budget it drops those out of sight and renders them again when they
// come back.
TEST(TThumbail, OnlyTheTilesInSightArePictured)
{
    TmyIcon icon;
    for (int i = 0; i < 10000; ++i)
        icon.AddImage(3, 2, 32).Fill(TmyPixel::CreateRGBA(0, 0, 255, 255));
    TThumbail view;
    view.SetShowCaption(true);
    view.SetThumbnailSize(75);
    view.resize(400, 300);
    view.LoadIconImages(icon);
    ASSERT_EQ(view.Count(), 10000);
    EXPECT_TRUE(Pictured(view).empty()) << "nothing is rendered before it is painted";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A paint reads for a limited time and leaves the rest to the next one, which it asks for.
    const auto picturedAfterPaint = [&](const std::vector<int>& expected) {
        view.viewport()->repaint();
        return glimt::test::WaitFor([&] { return Pictured(view) == expected; });
    };
    const std::vector<int> top = InSight(view);
    ASSERT_FALSE(top.empty());
    EXPECT_LT(top.size(), 20u);
    EXPECT_TRUE(picturedAfterPaint(top));
    EXPECT_EQ(view.Items[std::size_t(top.front())]->Bitmap.pixel(0, 0), qRgb(0, 0, 254));
    EXPECT_LT(view.findChildren<QWidget*>().size(), 10);

    // One picture's worth of budget: the pictures of the tiles seen before are dropped.
    view.PictureBudget = 1;
    view.ScrollToItem(9999);
    const std::vector<int> bottom = InSight(view);
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(bottom.back(), 9999);
    EXPECT_TRUE(picturedAfterPaint(bottom));
    view.ScrollToItem(0);
    EXPECT_TRUE(picturedAfterPaint(top));

    // A tile's hint is its caption.
    QHelpEvent hint(QEvent::ToolTip, view.ItemRect(3).center(), view.viewport()->mapToGlobal(view.ItemRect(3).center()));
    QApplication::sendEvent(view.viewport(), &hint);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("2x3 - XP"));
}

// A run of size steps, as a drag of the explorer's slider makes, keeps the user's place: the
// tile first in sight at its start stays in sight through the smallest size and the largest.
// Scrolling starts a new run from the tile then first in sight.
TEST(TThumbail, SizeStepsKeepTheTileFirstInSightInSight)
{
    TThumbail view;
    view.resize(300, 600);
    view.SetThumbnailSize(100);
    view.SetShowCaption(true);
    for (int i = 0; i < 5000; ++i)
        view.SetItemFileName(view.AddItem()->Index, QStringLiteral("/pictures/holiday-at-the-seaside-%1.png").arg(i));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto firstInSight = [&] {
        for (int i = 0; i < view.Count(); ++i)
            if (view.ItemRect(i).intersects(view.viewport()->rect()))
                return i;
        return -1;
    };
    const auto inSight = [&](int i) { return view.ItemRect(i).intersects(view.viewport()->rect()); };
    view.ScrollToItem(4999);
    const int kept = firstInSight();
    ASSERT_GT(kept, 4900);
    std::vector<int> sizes;
    for (int size = 99; size >= 30; --size)
        sizes.push_back(size);
    for (int size = 31; size <= 200; ++size)
        sizes.push_back(size);
    int lost = 0;
    for (const int size : sizes) {
        view.SetThumbnailSize(size);
        lost += inSight(kept) ? 0 : 1;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(inSight(kept));

    // The user scrolls up: the next steps keep the tile first in sight now.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() / 2);
    const int later = firstInSight();
    ASSERT_LT(later, kept);
    for (const int size : {150, 80, 40, 120})
        view.SetThumbnailSize(size);
    EXPECT_TRUE(inSight(later));
    EXPECT_FALSE(inSight(kept));
}

// Clicks and bands find their tiles in a scrolled view.
TEST(TThumbail, ABandInAScrolledViewSelectsTheTilesUnderIt)
{
    View v(40);
    QStatusBar status;
    v.view.StatusBar = &status;
    QScrollBar* bar = v.view.verticalScrollBar();
    bar->setValue(210); // rows 100 high and 5 apart: row 2 (tiles 6 to 8) starts at the top
    ASSERT_EQ(v.view.ItemRect(6).top(), 5);
    QWidget* vp = v.view.viewport();
    const QPoint end(v.view.ItemRect(7).x() + 10, 20);
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(end), vp->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    EXPECT_EQ(v.view.SelectedCount(), 2);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("2 selected objects"));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    EXPECT_EQ(v.view.SelectedIndices, (std::vector<int>{6, 7}));
    EXPECT_EQ(Flags(v.view), (std::vector<int>{6, 7}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, v.view.ItemRect(11).center());
    EXPECT_EQ(v.view.SelectedIndices, (std::vector<int>{6, 7, 11}));
}

namespace {

// Escape held (or not) as the listing asks.
class EscapeKey : public glimt::IKeyState {
public:
    Qt::KeyboardModifiers Modifiers() override { return {}; }
    bool EscapeDown() override { return Down; }
    bool Down = false;
};

QString PicturesFolder(QTemporaryDir& dir, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        QImage(2, 2, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("%1%2.png").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))));
    return dir.path();
}

} // namespace

// LoadFolder returns at once and the listing fills in behind it. Escape ends it with the count
// of what it listed; another folder, ClearItems and hiding the view end it too, and every end
// is told by LoadFinished; destroying the view ends it quietly. A view put away takes its own
// text out of the status bar.
TEST(TThumbail, AFolderIsListedBehindTheCallUntilEscapeOrAnotherFolder)
{
    QTemporaryDir first, second;
    PicturesFolder(first, QStringLiteral("a"), 30);
    PicturesFolder(second, QStringLiteral("b"), 3);
    EscapeKey esc;
    const glimt::ScopedKeyState installed(&esc);
    QStatusBar status;
    TThumbail view;
    view.StatusBar = &status;
    int finished = 0;
    QObject::connect(&view, &TThumbail::LoadFinished, [&finished] { ++finished; });

    view.LoadFolder(first.path());
    EXPECT_TRUE(view.Busy);
    EXPECT_TRUE(view.Listing());
    EXPECT_EQ(view.Count(), 0);
    esc.Down = true;
    ASSERT_TRUE(glimt::test::WaitFor([&] { return !view.Busy; }));
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("0 objects"));
    EXPECT_EQ(finished, 1);
    esc.Down = false;

    view.LoadFolder(first.path());
    view.LoadFolder(second.path());
    EXPECT_EQ(finished, 2) << "the listing replaced has ended";
    ASSERT_TRUE(glimt::test::WaitFor([&] { return !view.Busy; }));
    ASSERT_EQ(view.Count(), 3);
    EXPECT_TRUE(view.Items[0]->FileName.startsWith(second.path()));
    EXPECT_EQ(status.currentMessage(), QStringLiteral("3 objects"));
    EXPECT_EQ(finished, 3);

    view.LoadFolder(first.path());
    view.ClearItems();
    EXPECT_FALSE(view.Busy);
    EXPECT_EQ(finished, 4);
    EXPECT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(view.Count(), 0);

    // Hidden with its window minimized, the view lists on; put away, it stops and its text goes.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.LoadFolder(first.path());
    QHideEvent minimized;
    QSpontaneKeyEvent::setSpontaneous(&minimized);
    qApp->notify(&view, &minimized);
    EXPECT_TRUE(view.Busy);
    view.hide();
    EXPECT_FALSE(view.Busy);
    EXPECT_EQ(finished, 5);
    EXPECT_TRUE(status.currentMessage().isEmpty());
    EXPECT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(view.Count(), 0);
    // A text someone else wrote since stays.
    view.show();
    view.LoadFolder(second.path());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return !view.Busy; }));
    status.showMessage(QStringLiteral("not the view's"));
    view.hide();
    EXPECT_EQ(status.currentMessage(), QStringLiteral("not the view's"));

    auto* gone = new TThumbail;
    gone->StatusBar = &status;
    QObject::connect(gone, &TThumbail::LoadFinished, [&finished] { ++finished; });
    gone->LoadFolder(first.path());
    delete gone;
    EXPECT_TRUE(glimt::test::ServeQueued());
    EXPECT_EQ(finished, 6) << "the listing of the view that is gone ended quietly";
}

// A press on a tile and a move of more than 5 pixels with the button held drags the selection,
// in a view that allows it; a smaller move does not.
TEST(TThumbail, AMoveOfMoreThanFivePixelsDragsTheSelection)
{
    for (const bool canDrag : {false, true}) {
        SCOPED_TRACE(canDrag);
        View v(5);
        v.view.CanDrag = canDrag;
        std::vector<std::vector<int>> dragged;
        QObject::connect(&v.view, &TThumbail::OnStartDrag, [&](TThumbail* view) { dragged.push_back(view->SelectedIndices); });
        QWidget* vp = v.view.viewport();
        const auto moveTo = [&](QPoint p) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(vp, &move);
        };
        const QPoint down = v.at(1);
        QTest::mousePress(vp, Qt::LeftButton, {}, down);
        moveTo(down + QPoint(5, -5));
        EXPECT_TRUE(dragged.empty());
        // The drag's own loop, where the platform runs one, ends at the next release.
        bool released = false;
        const auto release = [&] {
            if (!released)
                QTest::mouseRelease(vp, Qt::LeftButton, {}, down + QPoint(6, 0));
            released = true;
        };
        if (canDrag)
            QTimer::singleShot(0, vp, release);
        moveTo(down + QPoint(6, 0));
        EXPECT_EQ(dragged, canDrag ? std::vector<std::vector<int>>{{1}} : std::vector<std::vector<int>>{});
        release();
    }
}

// Every caption, the selected tile's too, reads at 3:1 or more against the view's ground under a
// light and a dark palette.
TEST(TThumbail, CaptionsReadUnderLightAndDarkPalettes)
{
    // A dark scheme whose highlight is a deep blue that hardly stands out from its ground.
    QPalette deep = glimt::test::DarkPalette();
    deep.setColor(QPalette::Highlight, QColor(21, 83, 158));
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"light", QApplication::style()->standardPalette()},
                    {"dark", glimt::test::DarkPalette()},
                    {"dark with a deep highlight", deep}};
    for (const auto& row : palettes) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (selected ? ", selected" : ", not selected"));
            TThumbail view;
            view.setPalette(row.palette);
            view.SetShowCaption(true);
            view.SetThumbnailSize(75);
            view.resize(300, 200);
            view.AddItem();
            view.SetItemCaption(0, QStringLiteral("WWWW MMMM"));
            if (selected)
                view.SelectIndex(0);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            const QImage shot = view.viewport()->grab().toImage();
            const QRect strip = view.ItemRect(0).adjusted(0, 75, 0, 0);
            const QColor ground = row.palette.color(QPalette::Base);
            double best = 1.0;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x)
                    best = std::max(best, glimt::ContrastRatio(shot.pixelColor(x, y), ground));
            EXPECT_GE(best, 3.0);
        }
    }
}

// A Tab into the view shows where the keyboard went: a frame along its edge, gone with the
// focus.
TEST(TThumbail, TheViewHoldingTheKeyboardIsMarked)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* view = new TThumbail(&window);
    view->SetThumbnailSize(100);
    view->setGeometry(0, 30, 300, 200);
    view->AddItem();
    window.resize(300, 230);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    ASSERT_TRUE(glimt::test::WaitFor([&] { return before->hasFocus(); }));
    const QImage unfocused = view->viewport()->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(glimt::test::WaitFor([&] { return view->hasFocus(); }));
    const QImage focused = view->viewport()->grab().toImage();
    int marked = 0;
    for (int x = 0; x < focused.width(); ++x)
        for (const int y : {0, 1, focused.height() - 2, focused.height() - 1})
            marked += focused.pixel(x, y) != unfocused.pixel(x, y);
    EXPECT_GT(marked, focused.width());
    before->setFocus();
    ASSERT_TRUE(glimt::test::WaitFor([&] { return before->hasFocus(); }));
    EXPECT_EQ(view->viewport()->grab().toImage(), unfocused);
}

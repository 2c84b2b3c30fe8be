/*
 * Checks the properties dialog against what the icon writer really produces: the byte sizes it
 * reports, one row per image with a scaled picture, depth and dimensions, the name and folder
 * taken from the document's path, and rows rebuilt on each activation and freed on hiding. Each
 * test fills a TfrmDesk with images, hands it to the dialog with ShowFor, calls FormActivate so
 * the labels are filled, and then reads the labels and Rows().
 */
#include "editor/formProperties.h"

#include "editor/formDesk.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/Settings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

// A document window holding images of these sizes and depths, in this order.
struct Document {
    TfrmDesk desk;
    explicit Document(std::initializer_list<std::array<int, 3>> images)
    {
        for (const auto& [w, h, depth] : images)
            desk.Icon->AddImage(h, w, depth);
        desk.Icon->Current = 0;
    }
};

TEST(TfrmProperties, SizesCountTheBitmapFormHeaderAndDirectory)
{
    Document d({{32, 32, 32}, {16, 16, 1}});
    // Only 256 x 256 images are ever stored as PNG.
    for (bool compress : {false, true}) {
        // 32 x 32 at 32 bits: a 40-byte header, 32 * 32 * 4 = 4096 bytes of colour, and an AND
        // mask of 32 rows of 4 bytes = 128.
        EXPECT_EQ(glimt::StoredImageSize(d.desk.Icon->Image(0), compress), 40 + 4096 + 128);
        // 16 x 16 at 1 bit: the header, a two-entry palette of 8 bytes, 16 rows of 4 padded bytes
        // = 64 of colour, and a 64-byte mask.
        EXPECT_EQ(glimt::StoredImageSize(d.desk.Icon->Image(1), compress), 40 + 8 + 64 + 64);
        // The images' 4264 + 176 bytes, plus a 16-byte directory entry for each image and the
        // 6-byte file header.
        EXPECT_EQ(glimt::StoredIconSize(*d.desk.Icon, compress), 4264 + 176 + 2 * 16 + 6);
    }

    Document one({{32, 32, 32}});
    TfrmProperties dialog;
    dialog.ShowFor(&one.desk);
    dialog.FormActivate();
    // One image: 4264 + 16 + 6 = 4286.
    EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("Size: 4286 bytes"));
    EXPECT_EQ(dialog.lblImageNo->text(), QStringLiteral("Image Number: 1"));
    ASSERT_EQ(dialog.Rows().size(), 1u);
    EXPECT_EQ(dialog.Rows()[0].Size->text(), QStringLiteral("Size: 4264 bytes"));
    EXPECT_EQ(dialog.Rows()[0].Type->text(), QStringLiteral("Data Type: 32 bits"));
    EXPECT_EQ(dialog.Rows()[0].Dimension->text(), QStringLiteral("Dimension: 32 x 32"));
}

// Fifteen images as real icons hold them: 16, 24, 32, 48 and 256 at 4, 8 and 32 bits, with
// artwork that a PNG encoder cannot squeeze to nothing.
void FillLikeARealIcon(TmyIcon& icon)
{
    for (int depth : {32, 8, 4})
        for (int side : {256, 48, 32, 24, 16}) {
            TmyImagePal& image = icon.AddImage(side, side, depth);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Only a disc around the centre, with squared radius side * side / 5, is
                    // painted; the corners stay transparent.
                    const bool inside = (x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2) < side * side / 5;
                    const TmyPixel colour = TmyPixel::CreateRGBA(std::uint8_t(x * 255 / side), std::uint8_t(y * 255 / side),
                                                                 std::uint8_t((x ^ y) & 0xC0), 255);
                    // Paletted images hold only their palette's colours.
                    image.Pixel(x, y) = !inside ? TmyPixel{} : depth == 32 ? colour : image.Palette->Colors[std::size_t((x / 8 + y / 8) % (depth == 8 ? 256 : 16))];
                    if (depth == 32 && inside)
                        image.Pixel(x, y).A = std::uint8_t(128 + (x + y) % 128);
                }
        }
    icon.Current = 0;
}

// Restores the settings a test changes.
struct KeepOptions {
    TOptions saved = Options();
    // Puts back the copy taken at construction, so later tests see the old Compress value.
    ~KeepOptions() { Options() = saved; }
};

TEST(TfrmProperties, SizesAreWhatSavingWritesWithTheCompressionSetting)
{
    KeepOptions keep;
    glimt::test::TempFiles files;
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        Options().Compress = compress;
        // Saved, then opened again unchanged: the file's own size.
        TmyIcon made;
        FillLikeARealIcon(made);
        const QString path = files.Path(compress ? "compressed.ico" : "bitmaps.ico");
        // Saved and loaded into a new document, so the dialog measures what was read from disk,
        // not the icon built in memory.
        TmyIcoIO(false).SaveToFile(made, path, compress);
        TfrmDesk desk;
        ASSERT_TRUE(TmyIcoIO(false).LoadFromFile(desk.Icon, path));
        ASSERT_EQ(desk.Icon->Count(), 15);
        TfrmProperties dialog;
        dialog.ShowFor(&desk);
        dialog.FormActivate();
        EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("Size: %1 bytes").arg(QFileInfo(path).size()));
        EXPECT_EQ(glimt::StoredIconSize(*desk.Icon, compress), QFileInfo(path).size());

        // Each row: the PNG the writer makes of a 256 x 256 image when compressing, else the
        // bitmap form; the rows and the directory add up to the file.
        std::int64_t rows = 6 + 16 * 15;
        ASSERT_EQ(dialog.Rows().size(), 15u);
        for (int i = 0; i < 15; ++i) {
            const TmyImagePal& image = desk.Icon->Image(i);
            const bool png = compress && image.Width() == 256;
            // A 256-wide image costs its PNG bytes only when compressing; every other row is the
            // 40-byte header plus colour data plus mask.
            const std::int64_t size = png ? TmyIcoIO::PngByteSize(image)
                                          : 40 + TmyIcoIO::XorDataSize(image.Height(), image.Width(), image.BitDepth)
                                                + TmyIcoIO::AndMaskSize(image.Height(), image.Width());
            EXPECT_EQ(dialog.Rows()[std::size_t(i)].Size->text(), QStringLiteral("Size: %1 bytes").arg(size)) << i;
            rows += size;
        }
        // The 6-byte header, fifteen 16-byte entries and the rows together give the exact file
        // size.
        EXPECT_EQ(rows, QFileInfo(path).size());
        // The dialog changes nothing: the document keeps its order and stays saved as it was.
        EXPECT_EQ(TmyIcoIO(false).SaveToBytes(*desk.Icon, compress), glimt::test::ReadBytes(path));
    }
    // With compression the file is far smaller than its images as bitmaps.
    EXPECT_LT(QFileInfo(files.Path("compressed.ico")).size() * 2, QFileInfo(files.Path("bitmaps.ico")).size());
}

TEST(TfrmProperties, RowsShowEachImageScaledDownOnlyWhenLarger)
{
    // 256 x 256 is scaled to 85 x 85, and 200 x 100 keeps its ratio: 100 * 85 / 200 = 42.5, shown
    // as 42. The 48 and 3 x 2 images are smaller than the box and stay unscaled.
    Document d({{256, 256, 32}, {48, 48, 8}, {200, 100, 24}, {3, 2, 4}});
    TfrmProperties dialog;
    dialog.ShowFor(&d.desk);
    dialog.FormActivate();
    ASSERT_EQ(dialog.Rows().size(), 4u);
    struct Row {
        QSize picture;
        const char* dimension;
    } rows[] = {{{85, 85}, "Dimension: 256 x 256"}, {{48, 48}, "Dimension: 48 x 48"},
                {{85, 42}, "Dimension: 200 x 100"}, {{3, 2}, "Dimension: 3 x 2"}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TfrmProperties::TImageRow& row = dialog.Rows()[i];
        EXPECT_EQ(row.Picture->pixmap().size(), rows[i].picture);
        // Rows are 90 pixels apart, and each picture box is 85 square at x 10.
        EXPECT_EQ(row.Picture->geometry(), QRect(10, 90 * int(i), 85, 85));
        EXPECT_EQ(row.Picture->alignment(), Qt::AlignCenter);
        EXPECT_EQ(row.Dimension->text(), QString::fromLatin1(rows[i].dimension));
        EXPECT_EQ(row.Size->y(), 90 * int(i) + 50);
    }
    EXPECT_EQ(dialog.lblImageNo->text(), QStringLiteral("Image Number: 4"));
}

TEST(TfrmProperties, NameAndFolderComeFromThePathAndAnUntitledDocumentHasNoFolder)
{
    Document d({{16, 16, 32}});
    TfrmProperties dialog;
    dialog.ShowFor(&d.desk);
    // Made untitled after ShowFor: FormActivate reads the document again, so the labels follow the
    // change.
    d.desk.SetUntitled(3);
    dialog.FormActivate();
    EXPECT_EQ(dialog.lblName->text(), QStringLiteral("Name: ") + d.desk.Caption());
    EXPECT_EQ(dialog.lblLocation->text(), QStringLiteral("Location: "));

    const QString folder = QDir::tempPath() + QStringLiteral("/some folder");
    d.desk.SetFilePath(folder + QStringLiteral("/app.ico"));
    dialog.FormActivate();
    EXPECT_EQ(dialog.lblName->text(), QStringLiteral("Name: app.ico"));
    // The folder is shown with a trailing separator, in the platform's own separators.
    EXPECT_EQ(dialog.lblLocation->text(), QStringLiteral("Location: ") + QDir::toNativeSeparators(folder + '/'));
    EXPECT_EQ(dialog.lblLocation->toolTip(), dialog.lblLocation->text());
}

TEST(TfrmProperties, ShowingAgainRebuildsTheRowsAndHidingFreesThemAll)
{
    Document d({{16, 16, 32}, {32, 32, 8}, {48, 48, 4}});
    TfrmProperties dialog;
    dialog.ShowFor(&d.desk);
    const auto labels = [&] { return dialog.ScrollBox1->widget()->findChildren<QLabel*>().size(); };
    dialog.show();
    // Three rows of four labels each: picture, size, type and dimension.
    EXPECT_EQ(labels(), 12);
    // Activating again rebuilds the rows rather than adding a second set.
    dialog.FormActivate(); // activated again while shown
    EXPECT_EQ(labels(), 12);
    dialog.hide();
    EXPECT_EQ(labels(), 0);
    EXPECT_TRUE(dialog.Rows().empty());
    // With no document, showing the dialog builds no rows at all.
    dialog.ShowFor(nullptr);
    dialog.show();
    EXPECT_EQ(labels(), 0);
}

} // namespace

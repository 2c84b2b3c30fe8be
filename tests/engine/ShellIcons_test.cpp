/*
 * Exercises the shell-icon reader on executable modules built by ExeBuilder, on icon and cursor
 * files, on animated cursors built by Riff, and on plain files. ShellIconCount, ShellIconImageFile
 * and ShellIcon32 take a path, while TShellIcons loads a path or bytes once and then answers
 * Count, ImageFile, WholeIcon and Picture32 by index. Extracted results come back as one-image
 * icon files: OnlyImage unpacks them, and Normal makes module results comparable by clearing the
 * size field that extraction zeroes. The tests pin which image of a group is chosen, how bad
 * indexes and non-icon files fail, and that hostile headers and large mapped files still work.
 */
#include "engine/ShellIcons.h"

#include "engine/ByteReader.h"
#include "engine/myextract.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using glimt::test::DibImage;
using glimt::test::EntryFor;
using glimt::test::ExeBuilder;
using glimt::test::GroupResource;
using glimt::test::TempFiles;

namespace {

// The image data of a one-image icon file.
QByteArray OnlyImage(const QByteArray& ico)
{
    glimt::ByteReader r(ico);
    // Skips the reserved and type words of the icon header, then requires an image count of
    // exactly 1.
    r.Skip(4);
    EXPECT_EQ(r.U16(), 1);
    // Skips width, height, colour count, reserved byte, planes and bit count of the single
    // directory entry to reach its byte size and offset.
    r.Skip(8);
    const std::uint32_t size = r.U32();
    const std::uint32_t offset = r.U32();
    // 22 is the 6-byte header plus one 16-byte entry, so the image must start right after the
    // directory.
    EXPECT_EQ(offset, 22u);
    // The file must end exactly at the image's last byte; the sum is taken in 64 bits so that a
    // huge size cannot wrap around.
    EXPECT_EQ(std::uint64_t(ico.size()), std::uint64_t(offset) + size);
    return ico.mid(offset, size);
}

// Image bytes compared without the image-size field that extraction clears.
QByteArray Normal(QByteArray dib)
{
    // Bytes 20 to 23 of a BITMAPINFOHEADER hold the image-size field; data too short to reach it
    // is left unchanged.
    if (dib.size() >= 24)
        dib.replace(20, 4, QByteArray(4, '\0'));
    return dib;
}

// Builds an animated cursor: a RIFF file of form ACON holding one LIST of type fram, with one icon
// chunk per frame.
QByteArray Riff(const std::vector<QByteArray>& frames)
{
    glimt::ByteWriter list;
    list.Raw("fram", 4);
    for (const QByteArray& f : frames) {
        list.Raw("icon", 4);
        list.U32(std::uint32_t(f.size()));
        list.Raw(f);
        // RIFF chunks start on even offsets, so an odd-sized frame gets one pad byte that its size
        // field does not count.
        if (f.size() % 2)
            list.U8(0);
    }
    glimt::ByteWriter w;
    w.Raw("RIFF", 4);
    // The RIFF size counts everything after it: the ACON and LIST tags and the list size field, 12
    // bytes in all, plus the list itself.
    w.U32(std::uint32_t(list.Size() + 12));
    w.Raw("ACONLIST", 8);
    w.U32(std::uint32_t(list.Size()));
    w.Raw(list.Bytes());
    return w.Bytes();
}

} // namespace

TEST(ShellIcons, TheImageNearestTo32x32IsChosen)
{
    // The last DibImage argument differs between images, so two images of the same size and depth,
    // as in the tie row, still differ in bytes and the test can see which one was taken.
    const QByteArray s16 = DibImage(16, 16, 8, 1), s32x4 = DibImage(32, 32, 4, 2), s32x32 = DibImage(32, 32, 32, 3);
    const QByteArray s48 = DibImage(48, 48, 8, 4), s24 = DibImage(24, 24, 8, 5);
    // With an exact 32x32 size the deepest image wins and earlier entries win ties; otherwise the
    // nearest size wins, and at equal distance, as 16 and 48 both are from 32, the larger one
    // does.
    struct Row {
        const char* name;
        std::vector<QByteArray> images;
        QByteArray chosen;
    } rows[] = {
        {"exact size, deepest", {s16, s32x4, s32x32, s48}, s32x32},
        {"exact size, first of equals", {s32x4, DibImage(32, 32, 4, 9)}, s32x4},
        {"larger before smaller at the same distance", {s16, s48}, s48},
        {"nearest", {s16, s24, s48}, s24},
        {"only one", {s16}, s16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFiles tmp;
        ExeBuilder builder;
        std::vector<glimt::test::GroupEntry> entries;
        for (std::size_t i = 0; i < row.images.size(); ++i) {
            // Icon resource IDs start at 1, and each group entry points at the ID of its own
            // image.
            builder.AddIcon(std::uint16_t(i + 1), row.images[i]);
            entries.push_back(EntryFor(row.images[i], std::uint16_t(i + 1)));
        }
        builder.AddGroup(1, GroupResource(entries));
        QByteArray ico;
        // The same resources in 32-bit PE and in NE form must lead to the same choice.
        for (ExeBuilder::Format f : {ExeBuilder::Format::Pe32, ExeBuilder::Format::Ne}) {
            ASSERT_TRUE(glimt::ShellIconImageFile(tmp.Write("m.dll", builder.Build(f)), 0, ico));
            EXPECT_EQ(OnlyImage(ico), Normal(row.chosen));
        }
        ASSERT_TRUE(glimt::ShellIconImageFile(tmp.Write("i.ico", glimt::test::IconFileOf(1, row.images)), 0, ico));
        // Module extraction clears the image-size field, so module results are compared after
        // Normal, while an icon file's image must come back byte for byte.
        EXPECT_EQ(OnlyImage(ico), row.chosen);
    }
}

TEST(ShellIcons, CountsAndIconsOfEveryKindOfFile)
{
    const QByteArray a = DibImage(32, 32, 4, 1), b = DibImage(16, 16, 1, 2), c = DibImage(32, 32, 8, 3);
    std::vector<glimt::test::GroupEntry> big;
    ExeBuilder builder;
    builder.AddIcon(1, a).AddIcon(2, b).AddGroup(1, GroupResource({EntryFor(a, 1)})).AddGroup(2, GroupResource({EntryFor(b, 2)}));
    // A group of 60 entries, most naming icons the module lacks: it cannot be extracted, but
    // the shell still draws it from the one image it has.
    for (int i = 0; i < 60; ++i)
        big.push_back(EntryFor(c, std::uint16_t(i == 30 ? 3 : 100 + i)));
    builder.AddIcon(3, c).AddGroup(3, GroupResource(big));
    TempFiles tmp;
    const QString dll = tmp.Write("m.dll", builder.Build(ExeBuilder::Format::Pe32Plus));
    const QString ico = tmp.Write("i.ico", glimt::test::IconFileOf(1, {a, b}));
    const QString cur = tmp.Write("c.cur", glimt::test::IconFileOf(2, {b}));
    // Frame 0 is a cursor of a, and frame 1 an icon of b and c; the rows below expect frame 1 to
    // yield c, the 32x32 entry, over the 16x16 one.
    const QString ani = tmp.Write("a.ani", Riff({glimt::test::IconFileOf(2, {a}), glimt::test::IconFileOf(1, {b, c})}));
    const QString other = tmp.Write("o.txt", "not an icon at all");

    // The module counts all three groups, the oversized one included; an icon or cursor file
    // counts as one icon and an animated cursor as one per frame, while a non-icon, an empty icon
    // file or a missing path count as 0.
    EXPECT_EQ(glimt::ShellIconCount(dll), 3);
    EXPECT_EQ(glimt::ShellIconCount(ico), 1);
    EXPECT_EQ(glimt::ShellIconCount(cur), 1);
    EXPECT_EQ(glimt::ShellIconCount(ani), 2);
    EXPECT_EQ(glimt::ShellIconCount(other), 0);
    EXPECT_EQ(glimt::ShellIconCount(tmp.Write("empty.ico", glimt::test::IconFileOf(1, {}))), 0);
    EXPECT_EQ(glimt::ShellIconCount("/no/such/file.exe"), 0);
    glimt::TShellIcons loaded;
    ASSERT_TRUE(loaded.Load(dll));
    ASSERT_NE(loaded.Module(), nullptr);
    // Although ImageCount reports 0 for the 60-entry group, the rows below still expect
    // ShellIconImageFile to find that group's one present image.
    EXPECT_EQ(loaded.Module()->ImageCount(2), 0); // more than 50 images
    ASSERT_TRUE(loaded.Load(ani));
    // The animated cursor loads successfully but has no module behind it.
    EXPECT_EQ(loaded.Module(), nullptr);

    struct Row {
        const char* name;
        QString file;
        int index;
        QByteArray image; // empty: no icon
    } rows[] = {
        {"first group", dll, 0, Normal(a)},
        {"second group", dll, 1, Normal(b)},
        {"group too large to extract", dll, 2, Normal(c)},
        {"beyond the groups", dll, 3, {}},
        {"negative index", dll, -1, {}},
        {"icon file", ico, 0, a},
        {"icon file holds one icon", ico, 1, {}},
        {"cursor file", cur, 0, b},
        {"animated cursor, frame 0", ani, 0, a},
        {"animated cursor, frame 1", ani, 1, c},
        {"animated cursor beyond its frames", ani, 2, {}},
        {"not an icon", other, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray out;
        // The return value alone signals success, and out is checked only when an image is
        // expected.
        EXPECT_EQ(glimt::ShellIconImageFile(row.file, row.index, out), !row.image.isEmpty());
        if (!row.image.isEmpty()) {
            EXPECT_EQ(OnlyImage(out), row.image);
        }
    }
    // A cursor's image keeps the cursor's file type.
    QByteArray out;
    ASSERT_TRUE(glimt::ShellIconImageFile(cur, 0, out));
    // Bytes 2 and 3 of the icon header hold the file type, and 2 marks a cursor.
    EXPECT_EQ(out.mid(2, 2), QByteArray("\2\0", 2));
}

// What the extract roads take: an icon whole where it can be copied, else its 32x32 picture
// with what that picture shows of the icon.
TEST(ShellIcons, WholeIconsAreCopiedAsStoredAndPicturesTellWhatTheyShow)
{
    const QByteArray s48 = DibImage(48, 48, 32, 1), s32 = DibImage(32, 32, 32, 2), s16 = DibImage(16, 16, 4, 3);
    // This entry points at ID 99, which no icon resource has, so any group that names it has a
    // missing image.
    const glimt::test::GroupEntry missing = EntryFor(s16, 99);
    ExeBuilder builder;
    builder.AddIcon(1, s48).AddIcon(2, s32).AddIcon(3, s16);
    builder.AddGroup(1, GroupResource({EntryFor(s32, 2), EntryFor(s16, 3)}));
    builder.AddGroup(2, GroupResource({EntryFor(s48, 1), missing}));
    builder.AddGroup(3, GroupResource({missing, missing, missing}));
    glimt::TShellIcons dll;
    dll.LoadBytes(builder.Build(ExeBuilder::Format::Pe32));
    const QByteArray frame0 = glimt::test::IconFileOf(2, {s32}), frame1 = glimt::test::IconFileOf(1, {s16, s48});
    glimt::TShellIcons ani;
    ani.LoadBytes(Riff({frame0, frame1}));
    const QByteArray icoFile = glimt::test::IconFileOf(1, {s16});
    glimt::TShellIcons ico;
    ico.LoadBytes(icoFile);

    QByteArray group0;
    // The expected whole copy of group 0 comes from the module's own IconFile, so that row checks
    // WholeIcon against it.
    ASSERT_TRUE(dll.Module()->IconFile(0, group0));
    // Images counts a group's entries, present or missing, and Source is the size of the image the
    // picture is drawn from. A group with a missing image cannot be copied whole but is still
    // drawn from what it has, here the 48x48 image; frame 1 again shows 48 beating 16 at equal
    // distance from 32.
    struct Row {
        const char* name;
        const glimt::TShellIcons& icons;
        int index;
        QByteArray whole; // empty: cannot be copied whole
        int images;
        QSize source; // empty: nothing drawn
    } rows[] = {
        {"whole group", dll, 0, group0, 2, {32, 32}},
        {"group with a missing image", dll, 1, {}, 2, {48, 48}},
        {"group of missing images", dll, 2, {}, 3, {}},
        {"beyond the groups", dll, 3, {}, 0, {}},
        {"frame of one image", ani, 0, frame0, 1, {32, 32}},
        {"frame of two images", ani, 1, frame1, 2, {48, 48}},
        {"icon file", ico, 0, icoFile, 1, {16, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray whole;
        EXPECT_EQ(row.icons.WholeIcon(row.index, whole), !row.whole.isEmpty());
        EXPECT_EQ(whole, row.whole);
        const glimt::TShellPicture shown = row.icons.Picture32(row.index);
        EXPECT_EQ(shown.Images, row.images);
        EXPECT_EQ(shown.Source, row.source);
        EXPECT_EQ(shown.Picture.isNull(), row.source.isEmpty());
        if (!shown.Picture.isNull()) {
            // Every drawn picture is 32x32, even when its source is 16x16 or 48x48.
            EXPECT_EQ(shown.Picture.size(), QSize(32, 32));
        }
    }
}

TEST(ShellIcons, ALargeLibraryReadsFromDiskAsFromItsBytes)
{
    // Over a megabyte, so the file is mapped rather than read; what it yields outlives the
    // object that mapped it.
    ExeBuilder builder;
    std::vector<QByteArray> images;
    for (std::uint16_t g = 1; g <= 5; ++g) {
        // Each 256x256 32-bit image has 256*256*4 = 262,144 bytes of pixels, so five of them push
        // the module past 1 MiB, as the assert below checks.
        const QByteArray large = DibImage(256, 256, 32, std::uint8_t(g)), small = DibImage(32, 32, 8, std::uint8_t(g));
        builder.AddIcon(std::uint16_t(2 * g), large).AddIcon(std::uint16_t(2 * g + 1), small);
        builder.AddGroup(g, GroupResource({EntryFor(large, std::uint16_t(2 * g)), EntryFor(small, std::uint16_t(2 * g + 1))}));
        images.push_back(small);
    }
    const QByteArray bytes = builder.Build(ExeBuilder::Format::Pe32);
    ASSERT_GT(bytes.size(), 1 << 20);
    TempFiles tmp;
    const QString dll = tmp.Write("large.dll", bytes);

    std::vector<QByteArray> fromDisk;
    {
        // disk is destroyed at the end of this block, before the bytes it returned are compared,
        // so those bytes must not depend on its mapping.
        glimt::TShellIcons disk;
        ASSERT_TRUE(disk.Load(dll));
        ASSERT_EQ(disk.Count(), 5);
        for (int i = 0; i < disk.Count(); ++i) {
            QByteArray ico;
            EXPECT_TRUE(disk.ImageFile(i, ico));
            fromDisk.push_back(ico);
        }
    }
    glimt::TShellIcons memory;
    memory.LoadBytes(bytes);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QByteArray ico;
        ASSERT_TRUE(memory.ImageFile(i, ico));
        // Loading from disk and from memory must give identical bytes, and each group yields its
        // 32x32 image rather than the 256x256 one.
        EXPECT_EQ(fromDisk[std::size_t(i)], ico);
        EXPECT_EQ(OnlyImage(fromDisk[std::size_t(i)]), Normal(images[std::size_t(i)])) << "the image nearest to 32x32";
    }
}

TEST(ShellIcons, RealFiles)
{
    GLIMT_REQUIRE_TESTDATA();
    const QString ani = glimt::test::TestDataDir() + "/ani-kde/test.ani";
    EXPECT_EQ(glimt::ShellIconCount(ani), 3);
    QByteArray ico;
    // Index 2 is the third and last frame.
    EXPECT_TRUE(glimt::ShellIconImageFile(ani, 2, ico));
    for (const QString& stub : {QStringLiteral("/usr/share/nsis/Stubs/zlib-x86-ansi"), QStringLiteral("/usr/share/nsis/Stubs/zlib-amd64-unicode")}) {
        // These stub executables are optional system files, and any that are missing are skipped.
        if (!QFile::exists(stub))
            continue;
        SCOPED_TRACE(stub.toStdString());
        EXPECT_GE(glimt::ShellIconCount(stub), 1);
        EXPECT_TRUE(glimt::ShellIconImageFile(stub, 0, ico));
    }
}

TEST(ShellIcons, IconsAreDrawnAt32x32)
{
    const QByteArray deep = DibImage(32, 32, 32, 3);
    const QByteArray small = DibImage(16, 16, 4, 1);
    const QByteArray png = glimt::test::PngImage(256, 256);
    ExeBuilder builder;
    builder.AddIcon(1, small).AddIcon(2, deep).AddIcon(3, png);
    builder.AddGroup(1, GroupResource({EntryFor(small, 1), EntryFor(deep, 2)}));
    builder.AddGroup(2, GroupResource({EntryFor(small, 1)}));
    builder.AddGroup(3, GroupResource({EntryFor(png, 3)}));
    TempFiles tmp;
    const QString dll = tmp.Write("m.dll", builder.Build(ExeBuilder::Format::Pe32));

    // The 32x32 image as stored: rows bottom-up, B, G, R, A from the pattern of its data.
    const QImage exact = glimt::ShellIcon32(dll, 0);
    ASSERT_EQ(exact.size(), QSize(32, 32));
    // Bottom-up storage puts the first stored row at y = 31; the expected bytes step by 7: blue 3,
    // green 10 and red 17 for pixel 0, then 31, 38 and 45 for pixel 1.
    EXPECT_EQ(exact.pixel(0, 31), qRgba(14 + 3, 7 + 3, 3, 255));
    EXPECT_EQ(exact.pixel(1, 31), qRgba(std::uint8_t(42 + 3), std::uint8_t(35 + 3), 28 + 3, 255));

    // Group 1 holds only a 16x16 image, yet it still comes back at 32x32.
    EXPECT_EQ(glimt::ShellIcon32(dll, 1).size(), QSize(32, 32));
    // The 256x256 image stored as PNG is decoded and also comes back at 32x32.
    const QImage fromPng = glimt::ShellIcon32(dll, 2);
    ASSERT_EQ(fromPng.size(), QSize(32, 32));
    EXPECT_EQ(fromPng.pixel(16, 16), qRgba(10, 120, 230, 255));
    // Index 3 is past the three groups, and a file with no icons also gives a null image.
    EXPECT_TRUE(glimt::ShellIcon32(dll, 3).isNull());
    EXPECT_TRUE(glimt::ShellIcon32(tmp.Write("x.bin", "nothing"), 0).isNull());
}

TEST(ShellIcons, RealAnimatedCursorFramesAreDrawn)
{
    GLIMT_REQUIRE_TESTDATA();
    const QString ani = glimt::test::TestDataDir() + "/ani-kde/test.ani";
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const QImage frame = glimt::ShellIcon32(ani, j);
        ASSERT_EQ(frame.size(), QSize(32, 32));
        // The reference pictures of the frames agree wherever they are opaque.
        const QImage reference = QImage(glimt::test::TestDataDir() + QStringLiteral("/ani-kde/test_%1.png").arg(j + 1))
                                     .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(reference.size(), QSize(32, 32));
        int opaque = 0, differ = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (qAlpha(reference.pixel(x, y)) != 255)
                    continue;
                ++opaque;
                differ += frame.pixel(x, y) != reference.pixel(x, y);
            }
        }
        // At least one opaque pixel must exist, or a count of 0 differing pixels would prove
        // nothing.
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(differ, 0);
    }
}

TEST(ShellIcons, HostileDepthsAreComparedWithoutOverflow)
{
    // Bitmap headers with 65535 planes of 65535 bits, in a module's group and in an icon file.
    QByteArray odd = DibImage(32, 32, 8);
    // Bytes 12 to 15 of the bitmap header are its planes and bit-count words, set to match the
    // entry; their product, 65535 x 65535 = 4,294,836,225, is above the largest int.
    odd[12] = odd[13] = odd[14] = odd[15] = char(0xFF);
    auto entry = EntryFor(odd, 1);
    entry.planes = 0xFFFF;
    entry.bits = 0xFFFF;
    const QByteArray plain = DibImage(16, 16, 4);
    ExeBuilder builder;
    builder.AddIcon(1, odd).AddIcon(2, plain).AddGroup(1, GroupResource({EntryFor(plain, 2), entry}));
    TempFiles tmp;
    QByteArray ico;
    // Only success is checked: the odd depth must not stop the choice between the plain and odd
    // images from completing.
    EXPECT_TRUE(glimt::ShellIconImageFile(tmp.Write("m.dll", builder.Build(ExeBuilder::Format::Pe32)), 0, ico));
    EXPECT_TRUE(glimt::ShellIconImageFile(tmp.Write("i.ico", glimt::test::IconFileOf(1, {plain, odd})), 0, ico));
}

/*
 * Tests the batch conversion for its three modes: icons built from pictures, pictures taken out of
 * icons, and icons extracted from modules and icon or cursor files. Each fixture test makes an
 * "out" folder inside temporary files and runs a job through RunBatch. A RecordingLog turns every
 * report into one text line, so a test can compare the whole sequence of a run. Separate tests
 * cover the format order, unique and output names, write failures, stopping part way, load errors
 * by kind, and entries that are not regular files.
 */
#include "shell/BatchConvert.h"

#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/PngCodec.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WriteLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using glimt::TBatchFormat;
using glimt::TBatchJob;
using glimt::TBatchMode;
using glimt::test::DibImage;
using glimt::test::EntryFor;
using glimt::test::ExeBuilder;
using glimt::test::GroupResource;

namespace {

// Records what a run reports; Stop is pressed while file `stopDuring` (1-based) is processed.
class RecordingLog : public glimt::IBatchLog {
public:
    // Each report is a kind letter (S, W, E, P or M) followed by its text, so whole runs can be
    // compared as lists.
    QStringList Lines;
    // Counts StepProgress calls; the tests expect one per listed file, including files that fail.
    int Steps = 0;
    // Counters look like "1/2", so the default of 0 never matches "0/" and a run is not stopped.
    int StopDuring = 0;
    bool Stop = false;

    // Only the file name is kept, so expected lines do not depend on the temporary folder.
    void LogSuccess(const QString& name, const QString& reason) override { Lines << "S " + QFileInfo(name).fileName() + " " + reason; }
    void LogWarning(const QString& name, const QString& reason) override { Lines << "W " + QFileInfo(name).fileName() + " " + reason; }
    void LogError(const QString& name, const QString& reason) override { Lines << "E " + QFileInfo(name).fileName() + " " + reason; }
    void LogProcessing(const QString& counter, const QString& file) override
    {
        Lines << "P " + counter + " " + QFileInfo(file).fileName();
        // Matching on the "n/" prefix keeps "3/" from matching "13/20". Stop is raised while file
        // n is reported, so that file still finishes and the run ends after it.
        if (counter.startsWith(QString::number(StopDuring) + "/"))
            Stop = true;
    }
    void LogMessage(const QString& text) override { Lines << "M " + text; }
    void StepProgress() override { ++Steps; }
    bool ShouldStop() override { return Stop; }
};

// Encodes a picture of one opaque colour as PNG bytes.
QByteArray PngBytes(int w, int h)
{
    TmyImage image(h, w);
    image.Fill(TmyPixel::CreateRGBA(10, 200, 30, 255));
    return glimt::EncodePng(image);
}

// Each pair is a square size and a bit depth, added in order, filled with one opaque colour and
// saved as ICO bytes.
QByteArray IconBytes(const std::vector<std::pair<int, int>>& formats)
{
    TmyIcon icon;
    for (auto [size, depth] : formats) {
        TmyImagePal& image = icon.AddImage(size, size, depth);
        image.Fill(TmyPixel::CreateRGBA(200, 20, 30, 255));
    }
    return TmyIcoIO(false).SaveToBytes(icon, false);
}

class BatchTest : public ::testing::Test {
protected:
    // mkpath does nothing when the folder exists, so several jobs in one test share "out". Formats
    // are left empty for the caller to set.
    TBatchJob Job(TBatchMode mode, const QStringList& files)
    {
        QDir().mkpath(m_files.Path("out"));
        TBatchJob job;
        job.Mode = mode;
        job.Files = files;
        job.OutputFolder = m_files.Path("out");
        return job;
    }
    // Lists only files, sorted by name, so expected lists are alphabetical rather than in write
    // order.
    QStringList Output() const { return QDir(m_files.Path("out")).entryList(QDir::Files, QDir::Name); }

    // A failed load is recorded as a test failure and yields a null pointer, so callers assert
    // before using it.
    std::unique_ptr<TmyIcon> ReadIcon(const QString& name)
    {
        std::unique_ptr<TmyIcon> icon;
        EXPECT_TRUE(TmyIcoIO(false).LoadFromFile(icon, m_files.Path("out/" + name))) << name.toStdString();
        return icon;
    }

    glimt::test::TempFiles m_files;
    RecordingLog m_log;
};

} // namespace

TEST(BatchConvert, CheckedFormatsGoIntoTheIconFromFewestColoursAndLargestFirst)
{
    // Rows are depths 32, 8 and 4, and columns are sizes 16, 24, 32, 48 and 256, as the line
    // comments below show.
    bool checked[3][5] = {};
    checked[0][0] = checked[0][4] = true; // 32 bits: 16, 256
    checked[1][2] = true;                 // 8 bits: 32
    checked[2][3] = checked[2][1] = true; // 4 bits: 48, 24
    // Fewest colours first (4, then 8, then 32) and, within a depth, largest first: 48 before 24,
    // and 256 before 16.
    const std::vector<TBatchFormat> expected = {{48, 4}, {24, 4}, {32, 8}, {256, 32}, {16, 32}};
    EXPECT_EQ(glimt::CheckedFormats(checked), expected);
}

TEST(BatchConvert, UniqueNamesCountUpFromTwoAndOutputNamesGetOneSeparator)
{
    glimt::test::TempFiles files;
    const QString logo = files.Path("logo.ico");
    // A free name comes back unchanged.
    EXPECT_EQ(glimt::UniqueFileName(logo), logo);
    files.Write("logo.ico", "x");
    // Once the name is taken, " (2)" goes before the extension, and the next free number is used
    // after that.
    EXPECT_EQ(glimt::UniqueFileName(logo), files.Path("logo (2).ico"));
    files.Write("logo (2).ico", "x");
    EXPECT_EQ(glimt::UniqueFileName(logo), files.Path("logo (3).ico"));
    EXPECT_EQ(glimt::OutputFileName("/a/b", "c.ico"), QStringLiteral("/a/b/c.ico"));
    // The folder and the name are joined with exactly one slash, whether or not the folder already
    // ends in one.
    EXPECT_EQ(glimt::OutputFileName("/a/b/", "c.ico"), QStringLiteral("/a/b/c.ico"));
}

TEST_F(BatchTest, IconsFromPicturesHoldTheCheckedFormatsAndNeverOverwrite)
{
    const QString png = m_files.Write("logo.png", PngBytes(40, 20));
    // Thirty bytes of a PNG make a file that fails to load, giving the three-line error expected
    // below.
    const QString junk = m_files.Write("junk.png", PngBytes(4, 4).left(30));
    TBatchJob job = Job(TBatchMode::IconsFromImages, {png, junk});
    job.Formats = {{48, 4}, {16, 32}};
    // With logo.ico already taken, the new icon is written as "logo (2).ico".
    m_files.Write("out/logo.ico", "taken");

    EXPECT_TRUE(glimt::RunBatch(job, m_log));
    EXPECT_EQ(m_log.Lines, QStringList({"P 1/2 logo.png", "S logo (2).ico File created successfully", "P 2/2 junk.png",
                                        "E junk.png Invalid png file!\nThe file " + junk
                                            + " cannot be read.\nNot a valid PNG file: the file ends before its picture does",
                                        "M Operation completed!"}));
    // The failed file still counts as a step.
    EXPECT_EQ(m_log.Steps, 2);
    const auto icon = ReadIcon("logo (2).ico");
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->Count(), 2);
    // The icon holds the 16 x 16 32-bit image first, although the formats list 48 x 48 at 4 bits
    // first.
    EXPECT_EQ(icon->Image(0).Width(), 16);
    EXPECT_EQ(icon->Image(0).BitDepth, 32);
    EXPECT_EQ(icon->Image(1).Width(), 48);
    EXPECT_EQ(icon->Image(1).BitDepth, 4);

    // With no format checked nothing is written: an icon without images is no icon.
    job.Files = {png};
    // With logo.ico and logo (2).ico both present, the unchanged folder listing shows that this
    // run writes nothing.
    job.Formats.clear();
    m_log.Lines.clear();
    EXPECT_TRUE(glimt::RunBatch(job, m_log));
    EXPECT_EQ(m_log.Lines[1], QStringLiteral("E logo.png Cannot save file"));
    EXPECT_EQ(Output(), QStringList({"logo (2).ico", "logo.ico"}));
}

TEST_F(BatchTest, ImagesFromIconsAreNamedAfterSizeAndDepth)
{
    const QString app = m_files.Write("app.ico", IconBytes({{48, 32}, {32, 8}}));
    // Twelve bytes of an icon cannot be opened; the run logs it and goes on to app.ico.
    const QString bad = m_files.Write("bad.ico", IconBytes({{16, 4}}).left(12));
    TBatchJob job = Job(TBatchMode::ImagesFromIcons, {bad, app});
    job.OutputExtension = ".png";
    EXPECT_TRUE(glimt::RunBatch(job, m_log));
    // Output names are the base name, then _WxH-depth and the job's extension. Log lines follow
    // the icon's image order, while Output() is sorted.
    EXPECT_EQ(m_log.Lines, QStringList({"P 1/2 bad.ico", "E bad.ico Cannot open file", "P 2/2 app.ico",
                                        "S app_48x48-32.png File created successfully",
                                        "S app_32x32-8.png File created successfully", "M Operation completed!"}));
    EXPECT_EQ(Output(), QStringList({"app_32x32-8.png", "app_48x48-32.png"}));
}

TEST_F(BatchTest, ExtractingNumbersTheGroupsWithoutGapsAndCopiesIconFiles)
{
    // Three groups and, second in the module, one of 51 images that is skipped silently.
    ExeBuilder builder;
    const QByteArray a = DibImage(16, 16, 4, 1), b = DibImage(32, 32, 4, 2), c = DibImage(48, 48, 32, 3);
    builder.AddIcon(1, a).AddIcon(2, b).AddIcon(3, c);
    builder.AddGroup(1, GroupResource({EntryFor(a, 1)}));
    // This 51-image group is skipped with no log line and no file, and it uses up no number:
    // resource groups 3 and 4 are written as tool-2 and tool-3.
    builder.AddGroup(2, GroupResource(std::vector<glimt::test::GroupEntry>(51, EntryFor(a, 1))));
    builder.AddGroup(3, GroupResource({EntryFor(b, 2), EntryFor(a, 1)}));
    builder.AddGroup(4, GroupResource({EntryFor(c, 3)}));
    const QString exe = m_files.Write("tool.exe", builder.Build(ExeBuilder::Format::Pe32));
    const QString ico = m_files.Write("one.ico", IconBytes({{16, 32}}));
    // Icon and cursor files are copied with the suffix -0, and an animated cursor's frames are
    // numbered from 1.
    const QString cur = m_files.Write("two.cur", glimt::test::IconFileOf(2, {DibImage(16, 16, 4, 9)}));
    const QString text = m_files.Write("readme.txt", "no icons here");
    // An animated cursor's frame is copied as an icon of the same images.
    const QString ani = m_files.Write("busy.ani", glimt::test::AnimatedCursorOf({glimt::test::IconFileOf(2, {b})}));

    EXPECT_TRUE(glimt::RunBatch(Job(TBatchMode::ExtractFromResources, {exe, ico, cur, text, ani}), m_log));
    EXPECT_EQ(Output(), QStringList({"busy-1.ico", "one-0.ico", "tool-1.ico", "tool-2.ico", "tool-3.ico", "two-0.ico"}));
    EXPECT_TRUE(m_log.Lines.contains("S busy-1.ico File created successfully"));
    const auto frame = ReadIcon("busy-1.ico");
    ASSERT_TRUE(frame);
    std::unique_ptr<TmyIcon> expected;
    // The written frame must match the frame's images when they are loaded as an icon file.
    ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(expected, glimt::test::IconFileOf(1, {b})));
    EXPECT_EQ(frame->Image(0).BitDepth, 4);
    EXPECT_TRUE(frame->Image(0).SamePixels(expected->Image(0)));
    EXPECT_EQ(ReadIcon("tool-2.ico")->Count(), 2);
    EXPECT_EQ(ReadIcon("tool-3.ico")->Image(0).Width(), 48);
    EXPECT_EQ(ReadIcon("one-0.ico")->Count(), 1);
    // A file with no icons yields a warning, not an error.
    EXPECT_TRUE(m_log.Lines.contains("W readme.txt The file does not contain icons"));
    EXPECT_EQ(m_log.Lines.last(), QStringLiteral("M Operation completed!"));
}

TEST_F(BatchTest, FramesComeOutExactAndOnlyAnIconThatLosesSomethingWarnsSayingWhat)
{
    // Three 32-bit frames of partial alpha.
    std::vector<QByteArray> frames;
    for (int seed = 1; seed <= 3; ++seed) {
        TmyIcon icon;
        TmyImagePal& image = icon.AddImage(32, 32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(x * 8), std::uint8_t(y * 8), std::uint8_t(seed * 60),
                                                         std::uint8_t(1 + (x + y) * 4));
        frames.push_back(TmyIcoIO(false).SaveToBytes(icon, false));
    }
    const QString ani = m_files.Write("busy.ani", glimt::test::AnimatedCursorOf(frames));
    // A library whose first group has an entry naming an icon the module lacks (its 48 x 48
    // image is all that can be drawn), whose second has nothing that can be read, and whose
    // third is whole.
    const QByteArray big = DibImage(48, 48, 32, 1), small = DibImage(16, 16, 4, 2);
    ExeBuilder builder;
    builder.AddIcon(1, big).AddIcon(2, small);
    // Icon 9 is not in the module, so only the 48 x 48 image can be read for this group.
    builder.AddGroup(1, GroupResource({EntryFor(big, 1), EntryFor(small, 9)}));
    // This group can read nothing, so it is logged as an error and written as no file. It still
    // keeps its number, because the whole group after it becomes lib-3.
    builder.AddGroup(2, GroupResource({EntryFor(small, 9)}));
    builder.AddGroup(3, GroupResource({EntryFor(small, 2)}));
    const QString dll = m_files.Write("lib.dll", builder.Build(ExeBuilder::Format::Pe32));

    EXPECT_TRUE(glimt::RunBatch(Job(TBatchMode::ExtractFromResources, {ani, dll}), m_log));
    const QStringList expected = {
        "P 1/2 busy.ani",
        "S busy-1.ico File created successfully",
        "S busy-2.ico File created successfully",
        "S busy-3.ico File created successfully",
        "P 2/2 lib.dll",
        "W lib-1.ico Only one of its 2 images was taken. Its 48 x 48 image was scaled to 32 x 32.",
        "E lib-2.ico Cannot open file",
        "S lib-3.ico File created successfully",
        "M Operation completed!",
    };
    EXPECT_EQ(m_log.Lines, expected);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<TmyIcon> frame;
        ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(frame, frames[std::size_t(i)]));
        const auto written = ReadIcon("busy-" + QString::number(i + 1) + ".ico");
        ASSERT_TRUE(written);
        ASSERT_EQ(written->Count(), 1);
        EXPECT_TRUE(written->Image(0).SamePixels(frame->Image(0)));
    }
    const auto scaled = ReadIcon("lib-1.ico");
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Image(0).Width(), 32);
    EXPECT_EQ(scaled->Image(0).BitDepth, 32);
    EXPECT_EQ(Output(), QStringList({"busy-1.ico", "busy-2.ico", "busy-3.ico", "lib-1.ico", "lib-3.ico"}));
}

// Every mode logs why a write failed, and the run goes on. A file written whose folder could
// not be flushed is written: a warning says so, and nothing says the write failed.
TEST_F(BatchTest, AFailedWriteIsLoggedWithTheSystemsReason)
{
    const QString png = m_files.Write("logo.png", PngBytes(40, 20));
    const QString ico = m_files.Write("app.ico", IconBytes({{48, 32}}));
    const QByteArray image = DibImage(32, 32, 32, 1);
    const QString dll = m_files.Write(
        "lib.dll", ExeBuilder().AddIcon(1, image).AddGroup(1, GroupResource({EntryFor(image, 1)})).Build(ExeBuilder::Format::Pe32));
    // The expected error carries the system's text for EFBIG, the failure expected while `full` is
    // alive.
    const QString failed = "Cannot save file: " + QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        TBatchMode mode;
        QString file;
        // Extracting from an icon file logs a failure under the source name (app.ico) but writes
        // under the numbered one (app-0.ico).
        QString failed;  // the name a failure is logged under
        QString written; // the file written
    } rows[] = {
        {TBatchMode::IconsFromImages, png, "logo.ico", "logo.ico"},
        {TBatchMode::ImagesFromIcons, ico, "app_48x48-32.bmp", "app_48x48-32.bmp"},
        {TBatchMode::ExtractFromResources, ico, "app.ico", "app-0.ico"},
        // An icon group copied as stored.
        {TBatchMode::ExtractFromResources, dll, "lib-1.ico", "lib-1.ico"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written.toStdString());
        m_log.Lines.clear();
        // Each file is listed twice, and both attempts must log the same name, because a failed
        // write leaves the name free.
        TBatchJob job = Job(row.mode, {row.file, row.file});
        // Gives the icon-making row one format, 48 x 48 at 32 bits, to write.
        job.Formats = {{48, 32}};
        {
            // The limit is scoped to the run so the later writes and checks work normally.
            const glimt::test::WriteLimit full(1024);
            EXPECT_TRUE(glimt::RunBatch(job, m_log));
        }
        EXPECT_EQ(m_log.Lines.count("E " + row.failed + " " + failed), 2) << m_log.Lines.join('\n').toStdString();
        EXPECT_EQ(m_log.Lines.last(), QStringLiteral("M Operation completed!"));
        EXPECT_TRUE(Output().isEmpty());

        m_log.Lines.clear();
        job.Files = {row.file};
        {
            // Only the Replaced step fails with EIO, so the file is in place but unconfirmed. The
            // expected result is a warning alone, with no success or error line.
            const glimt::test::WriteSteps unflushed{{glimt::WriteStep::Replaced, EIO}};
            EXPECT_TRUE(glimt::RunBatch(job, m_log));
        }
        const QString warning = "W " + row.written + " The file \"" + m_files.Path("out/" + row.written)
                                + "\" was written, but the system could not confirm that it is safely on the disk: "
                                + QString::fromLocal8Bit(std::strerror(EIO));
        EXPECT_TRUE(m_log.Lines.contains(warning)) << m_log.Lines.join('\n').toStdString();
        EXPECT_TRUE(m_log.Lines.filter(QRegularExpression("^[SE] ")).isEmpty()) << m_log.Lines.join('\n').toStdString();
        EXPECT_EQ(Output(), QStringList{row.written});
        // The file is removed so the next row starts with an empty folder and can reuse the name.
        ASSERT_TRUE(QFile::remove(m_files.Path("out/" + row.written)));
    }
}

TEST_F(BatchTest, StopDuringTheThirdOfFiveFilesEndsAfterIt)
{
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files << m_files.Write(QString("i%1.ico").arg(i), IconBytes({{16, 32}}));
    m_log.StopDuring = 3;
    TBatchJob job = Job(TBatchMode::ImagesFromIcons, files);
    // A stopped run returns false and skips the completion message. The three outputs and three
    // steps show that files 4 and 5 were never touched.
    EXPECT_FALSE(glimt::RunBatch(job, m_log));
    EXPECT_EQ(Output(), QStringList({"i1_16x16-32.bmp", "i2_16x16-32.bmp", "i3_16x16-32.bmp"}));
    EXPECT_FALSE(m_log.Lines.contains("M Operation completed!"));
    EXPECT_EQ(m_log.Steps, 3);
}

// A picture that cannot be loaded is named in the failure with what is wrong with it, after its
// kind's own words.
TEST_F(BatchTest, LoadImageFileNamesTheFailureByKind)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QString error; // the first line
        QString cause; // the words of the last line, when the failure has one
    };
    const Row rows[] = {
        {"ok.png", PngBytes(3, 2), QString(), QString()},
        {"ok.ico", IconBytes({{16, 32}}), QString(), QString()},
        {"bad.png", PngBytes(3, 2).left(30), "Invalid png file!", "ends before its picture"},
        {"bad.bmp", QByteArray("BM") + QByteArray(20, 0), "Invalid bmp file!", "bitmap"},
        {"bad.gif", QByteArray("GIF89a") + QByteArray(4, 0), "Invalid gif file!", "GIF"},
        {"bad.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(8, 0), "Invalid jpg file!", "JPEG"},
        {"other.txt", "hello world!", "Unknown file type!", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The target starts as a 256 x 256 32-bit image, which is not the size of any row.
        TmyImagePal image(256, 256, 32);
        const QString path = m_files.Write(row.name, row.bytes);
        const QStringList lines = glimt::LoadImageFile(image, path).split('\n');
        EXPECT_EQ(lines.front(), row.error);
        if (row.cause.isEmpty()) {
            EXPECT_EQ(lines.size(), 1);
            continue;
        }
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1], "The file " + path + " cannot be read.");
        // The reason is only checked for a key word, ignoring case, not for its exact text.
        EXPECT_TRUE(lines[2].contains(row.cause, Qt::CaseInsensitive)) << lines[2].toStdString();
    }
}

// A FIFO among the files (or a folder, or a file gone since it was listed) is never read, in
// any mode: it fits no list, and a run that meets it logs it and goes on at once.
TEST_F(BatchTest, AFifoIsNeverReadAndTheRunGoesOn)
{
    const QString fifo = m_files.Path("pipe.ico");
    ASSERT_TRUE(glimt::test::MakeFifo(fifo));
    // A folder named like a picture shows that the extension alone does not make an entry fit.
    const QString folder = m_files.Path("folder.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ico = m_files.Write("one.ico", IconBytes({{16, 32}}));
    for (TBatchMode mode : {TBatchMode::IconsFromImages, TBatchMode::ImagesFromIcons, TBatchMode::ExtractFromResources}) {
        SCOPED_TRACE(int(mode));
        EXPECT_FALSE(glimt::FileFitsMode(mode, fifo));
        EXPECT_FALSE(glimt::FileFitsMode(mode, folder));
        EXPECT_TRUE(glimt::FileFitsMode(mode, ico));
        m_log.Lines.clear();
        TBatchJob job = Job(mode, {fifo, folder, ico});
        job.Formats = {{16, 32}};
        EXPECT_TRUE(glimt::RunBatch(job, m_log));
        ASSERT_GE(m_log.Lines.size(), 6);
        EXPECT_EQ(m_log.Lines.mid(0, 5), QStringList({"P 1/3 pipe.ico", "E pipe.ico Cannot open file", "P 2/3 folder.png",
                                                       "E folder.png Cannot open file", "P 3/3 one.ico"}));
        // The real icon after the two rejected entries is still converted, whatever the mode.
        EXPECT_TRUE(m_log.Lines[5].startsWith("S ")) << m_log.Lines[5].toStdString();
    }
    // Three entries per run over three modes makes nine steps; rejected entries count as well.
    EXPECT_EQ(m_log.Steps, 9);
}

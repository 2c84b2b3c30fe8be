#include "engine/AniCursor.h"

#include "engine/ByteReader.h"
#include "engine/MyIcoIO.h"
#include "engine/Prompts.h"
#include "engine/SafeFile.h"
#include "engine/ShellIcons.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ChunkBytes(const char* id, const QByteArray& data, std::int64_t statedDelta = 0)
{
    glimt::ByteWriter w;
    w.Raw(id, 4);
    w.U32(std::uint32_t(data.size() + statedDelta));
    w.Raw(data);
    if (data.size() % 2)
        w.U8(0);
    return w.Bytes();
}

QByteArray ListBytes(const char* type, const QByteArray& chunks, std::int64_t statedDelta = 0)
{
    return ChunkBytes("LIST", QByteArray(type, 4) + chunks, statedDelta);
}

QByteArray Riff(const QByteArray& chunks, std::int64_t statedDelta = 0)
{
    return ChunkBytes("RIFF", "ACON" + chunks, statedDelta);
}

const QByteArray kIcon1("\0\0\1\0\1\0first", 11);
const QByteArray kIcon2("\0\0\2\0\1\0second", 12);
const QByteArray kAnih = ChunkBytes("anih", QByteArray(36, '\0'));
const QByteArray kFrames = ListBytes("fram", ChunkBytes("icon", kIcon1) + ChunkBytes("icon", kIcon2));

} // namespace

TEST(AniCursor, FramesOfTheFramList)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool ok;
        std::vector<QByteArray> frames;
    } rows[] = {
        {"two frames after an odd-sized info list", Riff(ListBytes("INFO", ChunkBytes("INAM", "odd")) + kAnih + kFrames), true, {kIcon1, kIcon2}},
        {"RIFF size larger than the file", Riff(kAnih + kFrames, 1000), true, {kIcon1, kIcon2}},
        {"RIFF size smaller than the data", Riff(kAnih + kFrames, -qsizetype(kFrames.size())), true, {kIcon1, kIcon2}},
        {"info list that overstates its size by 2", Riff(ListBytes("INFO", ChunkBytes("INAM", "name"), 2) + kAnih + kFrames), true,
         {kIcon1, kIcon2}},
        {"frame cut short by the end of the file", Riff(kAnih + kFrames).left(kAnih.size() + kFrames.size() + 12 - 4), true, {kIcon1}},
        {"frame chunk larger than its list", Riff(ListBytes("fram", ChunkBytes("icon", kIcon1, 100))), true, {}},
        {"other chunks in the fram list are passed over", Riff(ListBytes("fram", ChunkBytes("junk", "x") + ChunkBytes("icon", kIcon2))),
         true, {kIcon2}},
        {"no fram list", Riff(kAnih), true, {}},
        {"list too short for its type", Riff(ChunkBytes("LIST", "fr") + kFrames), true, {kIcon1, kIcon2}},
        {"huge chunk size", Riff(ChunkBytes("anih", QByteArray(36, '\0'), 0x7FFFFFF0) + kFrames), true, {}},
        {"a RIFF palette", ChunkBytes("RIFF", "PAL data"), false, {}},
        {"too short", QByteArray("RIFF\0\0\0\0ACO", 11), false, {}},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QByteArray> frames;
        EXPECT_EQ(glimt::ReadAniFrames(row.bytes, frames), row.ok);
        EXPECT_EQ(frames, row.frames);
        // The same bytes read from a file, piece by piece.
        const QString path = dir.filePath(QStringLiteral("row.ani"));
        ASSERT_TRUE(glimt::test::WriteBytes(path, row.bytes));
        glimt::FileSource file(path);
        std::vector<QByteArray> fileFrames;
        EXPECT_EQ(glimt::ReadAniFrames(file, fileFrames), row.ok);
        EXPECT_EQ(fileFrames, row.frames);
        // Listed by where they lie: the same frames, and a last one marked when its chunk is
        // cut short.
        std::vector<glimt::AniFrame> ranges;
        glimt::MemorySource memory(row.bytes);
        EXPECT_EQ(glimt::ReadAniFrames(memory, ranges), row.ok);
        const bool cut = QByteArray(row.name).contains("cut short") || QByteArray(row.name).contains("larger than its list");
        ASSERT_EQ(ranges.size(), row.frames.size() + (cut ? 1 : 0));
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].CutShort, cut && i + 1 == ranges.size()) << i;
            if (!ranges[i].CutShort) {
                EXPECT_EQ(row.bytes.mid(qsizetype(ranges[i].Offset), qsizetype(ranges[i].Size)), row.frames[i]) << i;
            }
        }
    }
}

// An animated cursor of 900 MB (sparse) whose frames follow a chunk as large as the rest of the
// file: the walk reads the chunk headers on its way and the frames, not the file, and the
// desktop's list of its icons is made the same way.
TEST(AniCursor, LargeFileIsReadChunkByChunk)
{
    constexpr std::uint32_t gap = 900u << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.ani"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        glimt::ByteWriter head;
        head.Raw("RIFF", 4);
        head.U32(0);
        head.Raw("ACON", 4);
        head.Raw("junk", 4);
        head.U32(gap);
        f.write(head.Bytes());
        ASSERT_TRUE(f.resize(f.pos() + gap));
        ASSERT_TRUE(f.seek(f.size()));
        f.write(kAnih + kFrames);
    }
    glimt::FileSource file(path);
    std::vector<QByteArray> frames;
    ASSERT_TRUE(glimt::ReadAniFrames(file, frames));
    EXPECT_EQ(frames, (std::vector<QByteArray>{kIcon1, kIcon2}));
    EXPECT_LT(file.BytesRead(), 4 * glimt::FileSource::Window);

    glimt::test::HeapPeak heap;
    heap.Start();
    glimt::TShellIcons icons;
    ASSERT_TRUE(icons.Load(path));
    EXPECT_EQ(icons.Count(), 2);
    if (glimt::test::HeapPeak::Available()) {
        EXPECT_LT(heap.Peak(), std::size_t(1) << 20);
    }
}

TEST(AniCursor, RealAnimatedCursorHasThreeFrames)
{
    GLIMT_REQUIRE_TESTDATA();
    const QByteArray bytes = glimt::ReadWholeFile(glimt::test::TestDataDir() + "/ani-kde/test.ani");
    std::vector<QByteArray> frames;
    ASSERT_TRUE(glimt::ReadAniFrames(bytes, frames));
    ASSERT_EQ(frames.size(), 3u);
    for (const QByteArray& f : frames)
        EXPECT_TRUE(f.startsWith(QByteArray("\0\0\1\0", 4)) || f.startsWith(QByteArray("\0\0\2\0", 4)));
}

namespace {

class RecordedMessages : public glimt::SilentPrompts {
public:
    QStringList texts;
    void Message(glimt::TMsgKind, const QString& text) override { texts << text; }
};

// An animated cursor of 900 MB (sparse) whose one "icon" chunk runs from `frame` to the end of
// the file, or `past` bytes beyond it.
QString SparseAni(const QTemporaryDir& dir, const char* name, const QByteArray& frame, std::uint32_t past = 0)
{
    constexpr std::uint32_t size = 900u << 20;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray head = Riff(kAnih);
    glimt::ByteWriter w;
    w.Raw(head);
    w.Raw("LIST", 4);
    w.U32(size - std::uint32_t(head.size()) - 8);
    w.Raw("fram", 4);
    w.Raw("icon", 4);
    w.U32(size - std::uint32_t(head.size()) - 20 + past);
    w.Raw(frame);
    f.write(w.Bytes());
    return f.resize(size) ? path : QString();
}

} // namespace

// A frame is read where it lies in the file: a sparse cursor whose frame chunk claims the rest
// of its 900 MB costs what the frame's images cost, opened or drawn for a tile; a frame that is
// no icon, or whose chunk runs past the end of the file, is refused with a message that says so.
TEST(AniCursor, FrameIsReadWhereItsChunkLies)
{
    glimt::test::DibSpec dib;
    dib.Width = 3;
    dib.Height = 2;
    dib.Colors.assign(6, TmyPixel::CreateRGBA(10, 20, 30, 255));
    glimt::test::IcoBuilder ico(2);
    ico.AddDib(dib);
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray frame;
        std::uint32_t past;
        glimt::TWholeIconRead read;
        QString message; // followed by a new line and the file's name
    } rows[] = {
        {"icon.ani", ico.Build(), 0, glimt::TWholeIconRead::Read, {}},
        {"zeros.ani", QByteArray(), 0, glimt::TWholeIconRead::Refused, "Frame 1 is not an icon or a cursor."},
        {"past.ani", ico.Build(), 4096, glimt::TWholeIconRead::Refused, "Frame 1 runs past the end of the file."},
    };
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = SparseAni(dir, r.name, r.frame, r.past);
        ASSERT_FALSE(path.isEmpty());
        RecordedMessages prompts;
        glimt::ScopedPrompts scoped(&prompts);
        heap.Start();
        glimt::TShellIcons icons;
        ASSERT_TRUE(icons.Load(path));
        ASSERT_EQ(icons.Count(), 1);
        TmyIcoIO reader(true);
        std::unique_ptr<TmyIcon> icon;
        EXPECT_EQ(icons.ReadWholeIcon(0, reader, icon, path), r.read);
        QByteArray tile;
        EXPECT_EQ(icons.ImageFile(0, tile), r.read == glimt::TWholeIconRead::Read);
        if (glimt::test::HeapPeak::Available()) {
            EXPECT_LT(heap.Peak(), std::size_t(1) << 20);
        }
        if (r.message.isEmpty()) {
            EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('|').toStdString();
            ASSERT_TRUE(icon && icon->Count() == 1);
            EXPECT_EQ(icon->Kind, 1);
            EXPECT_EQ(icon->Image(0).Width(), 3);
            EXPECT_EQ(icon->Image(0).Pixel(2, 1), TmyPixel::CreateRGBA(10, 20, 30, 255));
        } else {
            EXPECT_EQ(prompts.texts, QStringList{r.message + QLatin1Char('\n') + QDir::toNativeSeparators(path)});
        }
    }
}

// The reader of an X display's clipboard against owners that answer, owners that never do and
// a display that is not there, on a virtual X server of the test's own.
#include "engine/ClipboardX11.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/WaitFor.h"
#include "tests/support/X11Display.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

using glimt::X11ClipboardReader;
using glimt::test::X11ClipboardOwner;
using Manner = X11ClipboardOwner::Manner;

// What a reader's callbacks delivered; they run on the reader's thread.
struct Answers {
    std::mutex mutex;
    int count = 0;
    std::optional<QList<QByteArray>> targets;
    std::optional<QByteArray> bytes;

    X11ClipboardReader::TargetsDone Targets()
    {
        return [this](const std::optional<QList<QByteArray>>& t) {
            std::lock_guard<std::mutex> lock(mutex);
            targets = t;
            ++count;
        };
    }
    X11ClipboardReader::DataDone Data()
    {
        return [this](const std::optional<QByteArray>& b) {
            std::lock_guard<std::mutex> lock(mutex);
            bytes = b;
            ++count;
        };
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !GLIMT_HAVE_XCB
        GTEST_SKIP() << "built without XCB";
#endif
        glimt::test::EnsureGuiApplication();
        m_display = std::make_unique<glimt::test::X11Display>();
        if (m_display->Name().isEmpty())
            GTEST_SKIP() << "Xvfb is needed";
    }
    const QByteArray& Display() const { return m_display->Name(); }

    std::unique_ptr<glimt::test::X11Display> m_display;
};

QByteArray Numbered(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + i / 251);
    return b;
}

TEST_F(X11Clipboard, AnAnsweringOwnerGivesItsFormatsAndTheirData)
{
    const QByteArray png = Numbered(300);
    X11ClipboardOwner owner(Display(), {{"image/png", png}, {"text/plain", "words"}}, Manner::Answers);
    ASSERT_TRUE(owner.Owns());
    X11ClipboardReader reader(Display());

    Answers formats;
    reader.AskTargets(20000, formats.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return formats.Count() == 1; }));
    ASSERT_TRUE(formats.targets);
    EXPECT_TRUE(formats.targets->contains("image/png"));
    EXPECT_TRUE(formats.targets->contains("text/plain"));

    const struct {
        const char* target;
        std::optional<QByteArray> bytes;
    } rows[] = {{"image/png", png}, {"text/plain", QByteArray("words")}, {"image/gif", std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        Answers data;
        reader.ReadTarget(row.target, 20000, data.Data());
        ASSERT_TRUE(glimt::test::WaitFor([&] { return data.Count() == 1; }));
        EXPECT_EQ(data.bytes, row.bytes);
    }
}

TEST_F(X11Clipboard, LargeDataComesInPieces)
{
    const QByteArray big = Numbered(100000);
    X11ClipboardOwner owner(Display(), {{"image/bmp", big}}, Manner::Answers, 4096);
    ASSERT_TRUE(owner.Owns());
    X11ClipboardReader reader(Display());
    Answers data;
    reader.ReadTarget("image/bmp", 20000, data.Data());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return data.Count() == 1; }));
    ASSERT_TRUE(data.bytes);
    EXPECT_EQ(data.bytes->size(), big.size());
    EXPECT_EQ(*data.bytes, big);
}

// A stopped owner: the questions return at once, the answer is "nothing" when the patience
// ends, and a reader can always be ended.
TEST_F(X11Clipboard, AnOwnerThatNeverAnswersHoldsUpNobody)
{
    X11ClipboardOwner owner(Display(), {{"image/png", Numbered(10)}}, Manner::Silent);
    ASSERT_TRUE(owner.Owns());
    {
        X11ClipboardReader patient(Display());
        Answers dropped;
        patient.AskTargets(600000, dropped.Targets());
        patient.ReadTarget("image/png", 600000, dropped.Data());
        // Ending the reader while it waits: its destructor returns, and no answer comes.
    }

    X11ClipboardReader reader(Display());
    Answers formats, data;
    reader.AskTargets(300, formats.Targets());
    reader.ReadTarget("image/png", 300, data.Data());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return formats.Count() == 1 && data.Count() == 1; }));
    EXPECT_FALSE(formats.targets);
    EXPECT_FALSE(data.bytes);
}

TEST_F(X11Clipboard, ANewerQuestionDropsTheOlderOne)
{
    X11ClipboardOwner silent(Display(), {{"image/png", Numbered(10)}}, Manner::Silent);
    X11ClipboardReader reader(Display());
    Answers older, newer;
    reader.AskTargets(600000, older.Targets());
    reader.AskTargets(200, newer.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return newer.Count() == 1; }));
    EXPECT_FALSE(newer.targets);

    // Another program takes the clipboard and answers: the next question reaches it.
    X11ClipboardOwner answering(Display(), {{"image/png", Numbered(10)}}, Manner::Answers);
    ASSERT_TRUE(answering.Owns());
    Answers latest;
    reader.AskTargets(20000, latest.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return latest.Count() == 1; }));
    ASSERT_TRUE(latest.targets);
    EXPECT_TRUE(latest.targets->contains("image/png"));
    EXPECT_EQ(older.Count(), 0);
}

TEST(X11ClipboardReader, WithoutADisplayEveryQuestionIsAnsweredWithNothing)
{
    glimt::test::EnsureGuiApplication();
    X11ClipboardReader reader(":65000");
    Answers formats, data;
    reader.AskTargets(600000, formats.Targets());
    reader.ReadTarget("image/png", 600000, data.Data());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return formats.Count() == 1 && data.Count() == 1; }));
    EXPECT_FALSE(formats.targets);
    EXPECT_FALSE(data.bytes);
}

} // namespace

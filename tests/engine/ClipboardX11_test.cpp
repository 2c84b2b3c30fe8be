// The reader of an X display's clipboard against owners that answer, owners that never do and
// a display that is not there, on a virtual X server of the test's own.
#if GLIMT_HAVE_XCB
#include "engine/ClipboardX11.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/WaitFor.h"
#include "tests/support/X11Display.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <vector>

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

// Questions are independent: several in flight at once each get their own answer, and one
// that a stopped owner held leaves the next owner's answers alone.
TEST_F(X11Clipboard, EachQuestionGetsItsOwnAnswer)
{
    auto silent = std::make_unique<X11ClipboardOwner>(Display(), QList<std::pair<QByteArray, QByteArray>>{{"image/png", "x"}},
                                                      Manner::Silent);
    ASSERT_TRUE(silent->Owns());
    X11ClipboardReader reader(Display());
    Answers held;
    reader.AskTargets(600000, held.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return silent->Requests() == 1; }));

    const QByteArray png = Numbered(300);
    X11ClipboardOwner answering(Display(), {{"image/png", png}, {"text/plain", "words"}}, Manner::Answers);
    ASSERT_TRUE(answering.Owns());
    silent.reset();
    Answers formats[2], pictures[2], text;
    for (Answers& f : formats)
        reader.AskTargets(20000, f.Targets());
    for (Answers& p : pictures)
        reader.ReadTarget("image/png", 20000, p.Data());
    reader.ReadTarget("text/plain", 20000, text.Data());
    ASSERT_TRUE(glimt::test::WaitFor([&] {
        return formats[0].Count() + formats[1].Count() + pictures[0].Count() + pictures[1].Count() + text.Count() == 5;
    }));
    for (Answers& f : formats) {
        ASSERT_TRUE(f.targets);
        EXPECT_TRUE(f.targets->contains("text/plain"));
    }
    for (Answers& p : pictures)
        EXPECT_EQ(p.bytes, png);
    EXPECT_EQ(text.bytes, QByteArray("words"));
    // The owner it went to gave the clipboard up without answering.
    ASSERT_TRUE(glimt::test::WaitFor([&] { return held.Count() == 1; }));
    EXPECT_FALSE(held.targets);
}

// Questions to an owner that never answers pile up only so far: past MaxInFlight, the answer
// is "nothing" at once.
TEST_F(X11Clipboard, QuestionsInFlightAreBounded)
{
    X11ClipboardOwner silent(Display(), {{"image/png", "x"}}, Manner::Silent);
    ASSERT_TRUE(silent.Owns());
    X11ClipboardReader reader(Display());
    Answers waiting, refused;
    for (int i = 0; i < X11ClipboardReader::MaxInFlight; ++i)
        reader.ReadTarget("image/png", 600000, waiting.Data());
    reader.AskTargets(600000, refused.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return refused.Count() == 1; }));
    EXPECT_FALSE(refused.targets);
    EXPECT_EQ(waiting.Count(), 0);
}

// A question given up frees its place at once, however long its patience: a stopped owner
// holds only the questions someone still waits for. Given up, a question is never answered.
TEST_F(X11Clipboard, AQuestionGivenUpFreesItsPlace)
{
    X11ClipboardOwner silent(Display(), {{"image/png", "x"}}, Manner::Silent);
    ASSERT_TRUE(silent.Owns());
    X11ClipboardReader reader(Display());
    constexpr int kMax = X11ClipboardReader::MaxInFlight;
    Answers given, waiting, refused;
    std::vector<X11ClipboardReader::QuestionId> asked;
    for (int i = 0; i < kMax; ++i) {
        asked.push_back(i % 2 ? reader.ReadTarget("image/png", 600000, given.Data())
                              : reader.AskTargets(600000, given.Targets()));
    }
    ASSERT_TRUE(glimt::test::WaitFor([&] { return silent.Requests() == kMax; }));
    EXPECT_EQ(std::set<X11ClipboardReader::QuestionId>(asked.begin(), asked.end()).size(), std::size_t(kMax));
    for (X11ClipboardReader::QuestionId id : asked)
        reader.GiveUp(id);

    for (int i = 0; i < kMax; ++i)
        reader.ReadTarget("image/png", 600000, waiting.Data());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return silent.Requests() == 2 * kMax; }));
    reader.AskTargets(600000, refused.Targets());
    ASSERT_TRUE(glimt::test::WaitFor([&] { return refused.Count() == 1; }));
    EXPECT_FALSE(refused.targets) << "the places are all taken again";
    EXPECT_EQ(given.Count(), 0);
    EXPECT_EQ(waiting.Count(), 0);
    reader.GiveUp(asked.front()); // given up twice: nothing happens
}

// Once another program takes the clipboard, the questions a stopped owner holds end with
// "nothing", and the places they took serve questions to the new owner: at once when a new
// question comes, and soon without one.
TEST_F(X11Clipboard, ANewOwnerEndsTheQuestionsToTheOldOne)
{
    constexpr int kMax = X11ClipboardReader::MaxInFlight;
    for (const bool askAtOnce : {true, false}) {
        SCOPED_TRACE(askAtOnce ? "a question comes at once" : "no question comes");
        auto silent = std::make_unique<X11ClipboardOwner>(
            Display(), QList<std::pair<QByteArray, QByteArray>>{{"image/png", "x"}}, Manner::Silent);
        ASSERT_TRUE(silent->Owns());
        X11ClipboardReader reader(Display());
        Answers held[kMax];
        for (int i = 0; i < kMax; ++i) {
            if (i % 2)
                reader.ReadTarget("image/png", 600000, held[i].Data());
            else
                reader.AskTargets(600000, held[i].Targets());
        }
        ASSERT_TRUE(glimt::test::WaitFor([&] { return silent->Requests() == kMax; }));

        // The stopped owner stays connected: only the change of owner can end its questions.
        X11ClipboardOwner answering(Display(), {{"image/png", "new"}, {"text/plain", "words"}}, Manner::Answers);
        ASSERT_TRUE(answering.Owns());
        auto heldCount = [&] {
            int n = 0;
            for (Answers& h : held)
                n += h.Count();
            return n;
        };
        if (askAtOnce) {
            Answers formats, data;
            reader.AskTargets(600000, formats.Targets());
            reader.ReadTarget("image/png", 600000, data.Data());
            ASSERT_TRUE(glimt::test::WaitFor([&] { return formats.Count() == 1 && data.Count() == 1; }));
            ASSERT_TRUE(formats.targets);
            EXPECT_TRUE(formats.targets->contains("text/plain"));
            EXPECT_EQ(data.bytes, QByteArray("new"));
        }
        ASSERT_TRUE(glimt::test::WaitFor([&] { return heldCount() == kMax; }));
        for (Answers& h : held) {
            EXPECT_FALSE(h.targets);
            EXPECT_FALSE(h.bytes);
        }
        EXPECT_EQ(silent->Requests(), kMax);
    }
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

#endif

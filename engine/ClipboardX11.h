#pragma once
// Built only where the program can run on an X display (GLIMT_HAVE_XCB).
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct _XDisplay;

namespace glimt {

// The name of the display an Xlib connection is on (Qt's, for one): what a reader of the same
// display connects to. Qt takes its display from "-display" or $DISPLAY and changes neither.
QByteArray DisplayNameOf(_XDisplay* display);

// Reads a selection of an X display (CLIPBOARD, or PRIMARY: the text last selected) over a
// connection and a thread of its own, so that an owner that never answers holds up nobody: the
// asking thread only queues the question and gets the answer through a callback. The program
// keeps one reader per selection, shared by everything that reads it.
//
// Questions are independent of one another: each is answered once, on the reader's thread,
// however many others are in flight, until the reader ends or its asker gives it up (questions
// still open then are never answered). Each has a patience: without a step of progress from the
// owner within it, the answer is "nothing". Large data comes in the incremental transfer of the
// X conventions (INCR); its patience runs anew with every piece. A question that the owner has
// not begun to answer when another program takes the selection is answered "nothing" then: the
// owner it went to no longer holds what was asked for, and may never answer (a stopped program).
// A transfer under way goes on to its end.
class X11ClipboardReader {
public:
    using TargetsDone = std::function<void(const std::optional<QList<QByteArray>>& targets)>;
    using DataDone = std::function<void(const std::optional<QByteArray>& bytes)>;
    // Names a question, for giving it up; never 0.
    using QuestionId = std::uint64_t;

    // The most data one answer may bring; more is refused rather than held.
    static constexpr std::int64_t MaxBytes = std::int64_t(256) << 20;
    // The most questions awaiting their owner at once; one more is answered "nothing" at once.
    static constexpr int MaxInFlight = 32;
    // How often the reader looks who owns the selection while questions wait for their owner.
    static constexpr int OwnerCheckMs = 250;

    // `display`: the X display's name; empty for $DISPLAY. `selection`: the name of the
    // selection read. The connection is made on the reader's thread; when it fails, every
    // question is answered with nothing.
    explicit X11ClipboardReader(const QByteArray& display = {}, const QByteArray& selection = "CLIPBOARD");
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The formats the owner offers (the names of its TARGETS).
    QuestionId AskTargets(int patienceMs, TargetsDone done);
    // The bytes of one target (a MIME type such as "image/png").
    QuestionId ReadTarget(const QByteArray& target, int patienceMs, DataDone done);
    // The asker no longer waits for the answer: the question is dropped and its place is free
    // for others. An answer already being delivered may still come. A question answered
    // already, or not known, is left alone.
    void GiveUp(QuestionId question);

private:
    struct Question {
        QuestionId id = 0;
        bool targets = false;
        QByteArray target;
        int patienceMs = 0;
        TargetsDone targetsDone;
        DataDone dataDone;
    };
    class Session;

    QuestionId Queue(Question question);
    void Run();

    QByteArray m_display;
    QByteArray m_selection;
    std::mutex m_mutex;
    std::deque<Question> m_queue;
    std::vector<QuestionId> m_givenUp;
    QuestionId m_lastId = 0;
    bool m_stop = false;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace glimt

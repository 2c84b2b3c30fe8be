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
// however many others are in flight, until the reader ends (questions still open then are
// never answered). Each has a patience: without a step of progress from the owner within it,
// the answer is "nothing". Large data comes in the incremental transfer of the X conventions
// (INCR); its patience runs anew with every piece.
class X11ClipboardReader {
public:
    using TargetsDone = std::function<void(const std::optional<QList<QByteArray>>& targets)>;
    using DataDone = std::function<void(const std::optional<QByteArray>& bytes)>;

    // The most data one answer may bring; more is refused rather than held.
    static constexpr std::int64_t MaxBytes = std::int64_t(256) << 20;
    // The most questions awaiting their owner at once; one more is answered "nothing" at once.
    static constexpr int MaxInFlight = 32;

    // `display`: the X display's name; empty for $DISPLAY. `selection`: the name of the
    // selection read. The connection is made on the reader's thread; when it fails, every
    // question is answered with nothing.
    explicit X11ClipboardReader(const QByteArray& display = {}, const QByteArray& selection = "CLIPBOARD");
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The formats the owner offers (the names of its TARGETS).
    void AskTargets(int patienceMs, TargetsDone done);
    // The bytes of one target (a MIME type such as "image/png").
    void ReadTarget(const QByteArray& target, int patienceMs, DataDone done);

private:
    struct Question {
        bool targets = false;
        QByteArray target;
        int patienceMs = 0;
        TargetsDone targetsDone;
        DataDone dataDone;
    };
    class Session;

    void Queue(Question question);
    void Run();

    QByteArray m_display;
    QByteArray m_selection;
    std::mutex m_mutex;
    std::deque<Question> m_queue;
    bool m_stop = false;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace glimt

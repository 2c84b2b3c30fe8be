#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace glimt::test {

// A virtual X server (Xvfb) of its own for the duration of a test, on a display number the
// server picks itself. Name() is empty when Xvfb is not installed or did not start: the test
// then skips. The server never resets: by default it would each time its last client leaves,
// and a program that connects in the middle of a reset is turned away (a test polling with
// short-lived clients while the program starts makes that likely on a loaded machine).
class X11Display {
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // ":N", or empty.
    const QByteArray& Name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

// Another program owning the CLIPBOARD of a display: it offers the formats given (name and
// bytes) and answers requests for them from a thread of its own, sending data larger than
// `pieceBytes` in pieces (the incremental transfer). A silent owner takes the clipboard and
// then never answers, as a stopped program; it still counts what reaches it.
class X11ClipboardOwner {
public:
    enum class Manner { Answers, Silent };
    X11ClipboardOwner(const QByteArray& display, QList<std::pair<QByteArray, QByteArray>> formats, Manner manner,
                      int pieceBytes = 1 << 20);
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    // True once it owns the clipboard.
    bool Owns() const { return m_owns; }
    // How many requests reached it.
    int Requests() const { return m_requests; }
    // How many requests for `target` reached it.
    int RequestsFor(const QByteArray& target) const;
    // How many windows its requests came from: one for each connection that asked.
    int Requestors() const;

private:
    struct State;
    void Serve(bool answer);

    std::unique_ptr<State> m_state;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_owns{false};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_targets;
    std::set<std::uint32_t> m_requestors;
    std::thread m_thread;
};

} // namespace glimt::test

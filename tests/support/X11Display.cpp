/*
 * Starts a private Xvfb server and reads back the display number it picks, and on destruction
 * stops it: terminate first, kill if it lingers. X11ClipboardOwner opens its own xcb connection,
 * makes a 1x1 window, interns its atoms and takes CLIPBOARD, then hands the connection to a thread
 * running Serve. That thread records each selection request (target name, requestor window) under
 * m_mutex for the counting getters, and when answering passes it to State::Request. Property
 * deletions on requestor windows drive the incremental transfers that State keeps in `transfers`.
 * Without XCB the owner is a stub that owns nothing and counts zero.
 */
#include "tests/support/X11Display.h"

#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#if GLIMT_HAVE_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

namespace glimt::test {

X11Display::X11Display()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // -displayfd: the server picks a free display and writes its number once it is ready.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("640x480x24")});
    if (!m_server.waitForStarted(10000))
        return;
    QByteArray out;
    // Reads stdout until the line carrying the number is complete, for at most 30 s; each wait
    // lasts 1 s so the deadline is rechecked, and a server that exits leaves the name empty.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!out.contains('\n') && std::chrono::steady_clock::now() < deadline) {
        m_server.waitForReadyRead(1000);
        out += m_server.readAllStandardOutput();
        if (m_server.state() != QProcess::Running)
            return;
    }
    bool ok = false;
    // Output such as "7\n" trims to 7 and gives ":7"; text that is not a number leaves the name
    // empty.
    const int number = out.trimmed().toInt(&ok);
    if (ok)
        m_name = ":" + QByteArray::number(number);
}

X11Display::~X11Display()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // A server that ignores termination for 5 s is killed.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

#if GLIMT_HAVE_XCB

struct X11ClipboardOwner::State {
    // One incremental transfer under way: the window and property the piece goes to, its type
    // atom, all the bytes, and how many have been written so far.
    struct Transfer {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        QByteArray data;
        int sent = 0;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t incr = 0;
    QList<std::pair<xcb_atom_t, QByteArray>> offered;
    int pieceBytes = 0;
    std::vector<Transfer> transfers;

    xcb_atom_t Intern(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* r
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        // A failed reply gives XCB_ATOM_NONE; the reply is heap memory the caller frees.
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return atom;
    }

    QByteArray Name(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        const QByteArray name = r ? QByteArray(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)) : QByteArray();
        std::free(r);
        return name;
    }

    void Notify(const xcb_selection_request_event_t& r, xcb_atom_t property)
    {
        // The requestor learns the outcome from this event: the property holding the answer, or
        // XCB_ATOM_NONE for a refusal.
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = property;
        xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    }

    void Request(const xcb_selection_request_event_t& r)
    {
        // A request that names no property gets its answer stored under the target atom.
        const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
        // The TARGETS answer lists TARGETS itself, then each offered atom in the given order, as
        // 32-bit values.
        if (r.target == targets) {
            std::vector<xcb_atom_t> list{targets};
            for (const auto& f : offered)
                list.push_back(f.first);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(list.size()), list.data());
            Notify(r, property);
            return;
        }
        for (const auto& f : offered) {
            if (f.first != r.target)
                continue;
            // Data above pieceBytes goes incrementally: the owner watches the requestor's property
            // changes, writes INCR holding the total size, and queues the transfer. Each deletion
            // of that property then brings the next piece.
            if (f.second.size() > pieceBytes) {
                const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &events);
                const std::uint32_t size = std::uint32_t(f.second.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, incr, 32, 1, &size);
                transfers.push_back({r.requestor, property, r.target, f.second, 0});
            } else {
                // Small enough: the whole data in one 8-bit property typed as the requested
                // target.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                    std::uint32_t(f.second.size()), f.second.constData());
            }
            Notify(r, property);
            return;
        }
        // A target that is not offered is refused.
        Notify(r, XCB_ATOM_NONE);
    }

    // The requestor took the last piece (deleted the property): the next one, or the empty
    // piece that ends the transfer.
    void PropertyDeleted(const xcb_property_notify_event_t& p)
    {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != p.window || it->property != p.atom)
                continue;
            // With pieceBytes 4 and 10 bytes, successive deletions write 4, 4 and 2 bytes (sent 4,
            // 8, 10), then a 0-byte piece that ends the transfer and removes it. The first
            // deletion is the requestor removing the INCR property. The erase is followed at once
            // by return, so the loop never uses the erased iterator.
            const int n = std::min(pieceBytes, int(it->data.size()) - it->sent);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8, std::uint32_t(n),
                                it->data.constData() + it->sent);
            it->sent += n;
            if (n == 0)
                transfers.erase(it);
            return;
        }
    }
};

X11ClipboardOwner::X11ClipboardOwner(const QByteArray& display, QList<std::pair<QByteArray, QByteArray>> formats,
                                     Manner manner, int pieceBytes)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.c = xcb_connect(display.constData(), nullptr);
    // On a failed connection no window is made, the thread never starts and Owns() stays false;
    // the destructor still disconnects.
    if (xcb_connection_has_error(s.c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(s.c)).data;
    s.window = xcb_generate_id(s.c);
    xcb_create_window(s.c, XCB_COPY_FROM_PARENT, s.window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    s.clipboard = s.Intern("CLIPBOARD");
    s.targets = s.Intern("TARGETS");
    s.incr = s.Intern("INCR");
    // Clamped to at least 1: a 0-byte piece would end a transfer before any data went.
    s.pieceBytes = std::max(1, pieceBytes);
    for (const auto& f : formats)
        s.offered.append({s.Intern(f.first), f.second});
    xcb_set_selection_owner(s.c, s.window, s.clipboard, XCB_CURRENT_TIME);
    // Ownership counts only when the server reports this window as owner.
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(s.c, xcb_get_selection_owner(s.c, s.clipboard), nullptr);
    m_owns = owner && owner->owner == s.window;
    std::free(owner);
    // Started last, once State is complete; from here on only this thread uses the connection
    // until the destructor joins it.
    m_thread = std::thread([this, manner] { Serve(manner == Manner::Answers); });
}

X11ClipboardOwner::~X11ClipboardOwner()
{
    // The thread checks m_stop after each poll, which waits at most 50 ms, so the join is quick.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_state->c)
        xcb_disconnect(m_state->c);
}

int X11ClipboardOwner::RequestsFor(const QByteArray& target) const
{
    // The serving thread appends to m_targets concurrently, hence the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_targets.count(target));
}

int X11ClipboardOwner::Requestors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_requestors.size());
}

void X11ClipboardOwner::Serve(bool answer)
{
    State& s = *m_state;
    while (!m_stop && !xcb_connection_has_error(s.c)) {
        pollfd fd{xcb_get_file_descriptor(s.c), POLLIN, 0};
        poll(&fd, 1, 50);
        while (xcb_generic_event_t* e = xcb_poll_for_event(s.c)) {
            // Masking off the top bit lets events delivered through send_event match too.
            switch (e->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST: {
                const auto& r = *reinterpret_cast<const xcb_selection_request_event_t*>(e);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Name asks the server for the atom's text, a round trip made while holding
                    // the lock.
                    m_targets.append(s.Name(r.target));
                    m_requestors.insert(r.requestor);
                }
                // Counted for a silent owner too, which answers nothing.
                ++m_requests;
                // A silent owner, as a stopped program, answers nothing.
                if (answer)
                    s.Request(r);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto& p = *reinterpret_cast<const xcb_property_notify_event_t*>(e);
                // Only deletions move a transfer on; other property changes are ignored.
                if (p.state == XCB_PROPERTY_DELETE)
                    s.PropertyDeleted(p);
                break;
            }
            default:
                break;
            }
            std::free(e);
        }
        // Sends the properties and notifications queued during this pass.
        xcb_flush(s.c);
    }
}

#else

// Without XCB every getter reports zero and no thread runs.
struct X11ClipboardOwner::State {};

X11ClipboardOwner::X11ClipboardOwner(const QByteArray&, QList<std::pair<QByteArray, QByteArray>>, Manner, int)
    : m_state(std::make_unique<State>())
{
}
X11ClipboardOwner::~X11ClipboardOwner() = default;
int X11ClipboardOwner::RequestsFor(const QByteArray&) const
{
    return 0;
}
int X11ClipboardOwner::Requestors() const
{
    return 0;
}
void X11ClipboardOwner::Serve(bool) {}

#endif

} // namespace glimt::test

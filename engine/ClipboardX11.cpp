#include "engine/ClipboardX11.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#if GLIMT_HAVE_XCB
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace glimt {

#if GLIMT_HAVE_XCB

namespace {

using Clock = std::chrono::steady_clock;

// Properties of our window that receive the owners' answers. Each question takes the next, so
// that the late answer of a dropped question does not land where a newer one is awaited.
constexpr int kPropertyCount = 8;
// Property data is fetched in pieces of this many 32-bit words.
constexpr std::uint32_t kPieceWords = 1u << 20;
// A TARGETS list longer than this is cut (no owner offers that many formats).
constexpr int kMaxTargets = 1024;

template <typename T>
struct Freed {
    T* p;
    explicit Freed(T* reply) : p(reply) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

struct X11ClipboardReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t selectionAtom = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t incr = 0;
    std::array<xcb_atom_t, kPropertyCount> properties{};
    int nextProperty = 0;

    Connection(const QByteArray& display, const QByteArray& selection)
    {
        int screenNumber = 0;
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (!Ok())
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i)
            xcb_screen_next(&it);
        if (it.rem <= 0 || !it.data) {
            Close();
            return;
        }
        window = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        std::vector<QByteArray> names = {selection, "TARGETS", "INCR"};
        for (int i = 0; i < kPropertyCount; ++i)
            names.push_back("GLIMT_SELECTION_" + QByteArray::number(i));
        std::vector<xcb_atom_t> atoms;
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const QByteArray& name : names)
            cookies.push_back(xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()));
        for (xcb_intern_atom_cookie_t cookie : cookies) {
            Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
            atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
        selectionAtom = atoms[0];
        targets = atoms[1];
        incr = atoms[2];
        for (int i = 0; i < kPropertyCount; ++i)
            properties[std::size_t(i)] = atoms[std::size_t(3 + i)];
        for (xcb_atom_t a : atoms) {
            if (a == XCB_ATOM_NONE)
                Close();
        }
    }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Ok() const { return c && !xcb_connection_has_error(c); }
    void Close()
    {
        if (c)
            xcb_disconnect(c);
        c = nullptr;
    }

    xcb_atom_t Intern(const QByteArray& name)
    {
        Freed<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_atom_t NextProperty()
    {
        const xcb_atom_t p = properties[std::size_t(nextProperty)];
        nextProperty = (nextProperty + 1) % kPropertyCount;
        return p;
    }

    // Reads a property of our window whole, piece by piece, deleting it once read. False when
    // the server gave no reply or the data would pass MaxBytes together with `out`.
    bool ReadProperty(xcb_atom_t property, xcb_atom_t& type, QByteArray& out)
    {
        std::uint32_t offset = 0;
        for (;;) {
            Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceWords), nullptr));
            if (!reply)
                return false;
            type = reply->type;
            const int length = xcb_get_property_value_length(reply.p);
            if (length < 0 || std::int64_t(out.size()) + length > MaxBytes)
                return false;
            out.append(static_cast<const char*>(xcb_get_property_value(reply.p)), length);
            if (reply->bytes_after == 0)
                return true;
            offset += std::uint32_t(length) / 4;
        }
    }

    // The names of a list of atoms (a TARGETS answer).
    QList<QByteArray> AtomNames(const QByteArray& list)
    {
        const int count = std::min(int(list.size() / 4), kMaxTargets);
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (int i = 0; i < count; ++i) {
            xcb_atom_t atom = 0;
            std::memcpy(&atom, list.constData() + 4 * i, 4);
            cookies.push_back(xcb_get_atom_name(c, atom));
        }
        QList<QByteArray> names;
        for (xcb_get_atom_name_cookie_t cookie : cookies) {
            Freed<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
            if (reply)
                names.append(QByteArray(xcb_get_atom_name_name(reply.p), xcb_get_atom_name_name_length(reply.p)));
        }
        return names;
    }
};

X11ClipboardReader::X11ClipboardReader(const QByteArray& display, const QByteArray& selection)
    : m_display(display), m_selection(selection)
{
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { Run(); });
}

X11ClipboardReader::~X11ClipboardReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    m_thread.join();
    for (int fd : m_wake) {
        if (fd >= 0)
            close(fd);
    }
}

void X11ClipboardReader::Queue(Question question)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(question));
    }
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
}

void X11ClipboardReader::Run()
{
    Connection x(m_display, m_selection);

    // The question of each kind being awaited: [0] the formats, [1] data.
    struct Awaited {
        Question question;
        xcb_atom_t target = 0;
        xcb_atom_t property = 0;
        bool incremental = false;
        QByteArray bytes;
        Clock::time_point deadline;
    };
    std::array<std::optional<Awaited>, 2> awaited;

    auto answer = [&](std::optional<Awaited>& slot, const std::optional<QByteArray>& bytes) {
        Question q = std::move(slot->question);
        slot.reset();
        if (q.targets) {
            std::optional<QList<QByteArray>> names;
            if (bytes && x.Ok())
                names = x.AtomNames(*bytes);
            q.targetsDone(names);
        } else {
            q.dataDone(bytes);
        }
    };
    auto renew = [](Awaited& a) { a.deadline = Clock::now() + std::chrono::milliseconds(a.question.patienceMs); };

    auto selectionNotify = [&](const xcb_selection_notify_event_t& n) {
        if (n.requestor != x.window || n.selection != x.selectionAtom)
            return;
        for (std::optional<Awaited>& slot : awaited) {
            if (!slot || slot->incremental || slot->target != n.target
                || (n.property != XCB_ATOM_NONE && n.property != slot->property))
                continue;
            if (n.property == XCB_ATOM_NONE) {
                answer(slot, std::nullopt); // the owner refused the format
                return;
            }
            xcb_atom_t type = XCB_ATOM_NONE;
            QByteArray bytes;
            if (!x.ReadProperty(slot->property, type, bytes)) {
                answer(slot, std::nullopt);
            } else if (type == x.incr) {
                // Reading (and so deleting) the INCR property asked the owner for the first piece.
                slot->incremental = true;
                renew(*slot);
            } else {
                answer(slot, bytes);
            }
            xcb_flush(x.c);
            return;
        }
        // The late answer of a dropped question: its data is not kept.
        if (n.property != XCB_ATOM_NONE && n.requestor == x.window) {
            xcb_delete_property(x.c, x.window, n.property);
            xcb_flush(x.c);
        }
    };

    auto propertyNotify = [&](const xcb_property_notify_event_t& n) {
        if (n.window != x.window || n.state != XCB_PROPERTY_NEW_VALUE)
            return;
        for (std::optional<Awaited>& slot : awaited) {
            if (!slot || !slot->incremental || slot->property != n.atom)
                continue;
            xcb_atom_t type = XCB_ATOM_NONE;
            QByteArray piece;
            if (!x.ReadProperty(slot->property, type, piece) || std::int64_t(slot->bytes.size()) + piece.size() > MaxBytes) {
                answer(slot, std::nullopt);
            } else if (piece.isEmpty()) {
                answer(slot, slot->bytes); // an empty piece ends the transfer
            } else {
                slot->bytes.append(piece);
                renew(*slot);
            }
            xcb_flush(x.c);
            return;
        }
    };

    for (;;) {
        std::deque<Question> fresh;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            fresh.swap(m_queue);
        }
        for (Question& q : fresh) {
            std::optional<Awaited>& slot = awaited[q.targets ? 0 : 1];
            slot.reset(); // a newer question drops the older one
            const xcb_atom_t target = !x.Ok() ? xcb_atom_t(XCB_ATOM_NONE) : q.targets ? x.targets : x.Intern(q.target);
            Awaited a;
            a.question = std::move(q);
            if (target == XCB_ATOM_NONE) {
                slot = std::move(a);
                answer(slot, std::nullopt);
                continue;
            }
            a.target = target;
            a.property = x.NextProperty();
            renew(a);
            xcb_delete_property(x.c, x.window, a.property);
            xcb_convert_selection(x.c, x.window, x.selectionAtom, a.target, a.property, XCB_CURRENT_TIME);
            xcb_flush(x.c);
            slot = std::move(a);
        }

        // Events xcb already read while waiting for replies are handled before waiting anew.
        while (x.Ok()) {
            xcb_generic_event_t* event = xcb_poll_for_event(x.c);
            if (!event)
                break;
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_NOTIFY:
                selectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(event));
                break;
            case XCB_PROPERTY_NOTIFY:
                propertyNotify(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }

        const Clock::time_point now = Clock::now();
        int timeoutMs = -1;
        for (std::optional<Awaited>& slot : awaited) {
            if (!slot)
                continue;
            if (!x.Ok() || slot->deadline <= now) {
                answer(slot, std::nullopt);
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(slot->deadline - now).count();
            timeoutMs = timeoutMs < 0 ? int(left) : std::min(timeoutMs, int(left));
        }

        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        if (m_wake[0] >= 0)
            fds[count++] = pollfd{m_wake[0], POLLIN, 0};
        if (x.Ok())
            fds[count++] = pollfd{xcb_get_file_descriptor(x.c), POLLIN, 0};
        if (count == 0) {
            // Without a wake pipe or a display there is nothing to wait on: a short sleep
            // keeps the loop from spinning while it answers every question with nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        poll(fds.data(), count, timeoutMs);
        if (m_wake[0] >= 0) {
            char drain[64];
            while (read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

#else // no XCB: there is no X display to read

struct X11ClipboardReader::Connection {};

X11ClipboardReader::X11ClipboardReader(const QByteArray& display, const QByteArray& selection)
    : m_display(display), m_selection(selection) {}
X11ClipboardReader::~X11ClipboardReader() = default;
void X11ClipboardReader::Queue(Question question)
{
    if (question.targets)
        question.targetsDone(std::nullopt);
    else
        question.dataDone(std::nullopt);
}
void X11ClipboardReader::Run() {}

#endif

void X11ClipboardReader::AskTargets(int patienceMs, TargetsDone done)
{
    Question q;
    q.targets = true;
    q.patienceMs = patienceMs;
    q.targetsDone = std::move(done);
    Queue(std::move(q));
}

void X11ClipboardReader::ReadTarget(const QByteArray& target, int patienceMs, DataDone done)
{
    Question q;
    q.target = target;
    q.patienceMs = patienceMs;
    q.dataDone = std::move(done);
    Queue(std::move(q));
}

} // namespace glimt

#include "engine/ClipboardX11.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace glimt {

namespace {

using Clock = std::chrono::steady_clock;

// Property data is fetched in pieces of this many 32-bit words.
constexpr std::uint32_t kPieceWords = 1u << 20;
// A TARGETS list longer than this is cut (no owner offers that many formats).
constexpr int kMaxTargets = 1024;

// Replies and events of xcb are malloc'ed and freed by their reader.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

} // namespace

QByteArray DisplayNameOf(_XDisplay* display)
{
    const char* name = display ? XDisplayString(display) : nullptr;
    return name ? QByteArray(name) : QByteArray();
}

// The reader's end of the X connection, on the reader's thread: its window, the questions that
// await their owner, and the events that answer them. Each question in flight receives its
// answer in a property of its own on our window, so that answers cannot be mixed up. A
// property given back is reused last, after all the others: an owner that answers after its
// question gave up most likely finds its property unused, and its answer is thrown away.
// Each question remembers the owner it went to; once another owns the selection, the questions
// that owner has not begun to answer end, and their places are free again.
class X11ClipboardReader::Session {
public:
    Session(const QByteArray& display, const QByteArray& selection)
    {
        int screenNumber = 0;
        m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i)
            xcb_screen_next(&it);
        if (it.rem <= 0 || !it.data)
            return;
        m_window = xcb_generate_id(m_c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, it.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_selection = Intern(selection);
        m_targets = Intern("TARGETS");
        m_incr = Intern("INCR");
        m_ok = m_selection != XCB_ATOM_NONE && m_targets != XCB_ATOM_NONE && m_incr != XCB_ATOM_NONE;
    }
    ~Session() { xcb_disconnect(m_c); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Connected() const { return m_ok && !xcb_connection_has_error(m_c); }
    int Descriptor() const { return xcb_get_file_descriptor(m_c); }

    // Sends the question to the owner, or answers "nothing" at once when it cannot be sent.
    void Ask(Question question)
    {
        InFlight q;
        q.question = std::move(question);
        // Questions to an owner that is gone give their places back before this one takes one.
        if (Connected())
            EndQuestionsToFormerOwners();
        q.target = !Connected() ? xcb_atom_t(XCB_ATOM_NONE)
                   : q.question.targets ? m_targets
                                        : Intern(q.question.target);
        q.property = q.target == XCB_ATOM_NONE ? xcb_atom_t(XCB_ATOM_NONE) : TakeProperty();
        if (q.property == XCB_ATOM_NONE) {
            Answer(q, std::nullopt);
            return;
        }
        Renew(q);
        xcb_delete_property(m_c, m_window, q.property);
        xcb_convert_selection(m_c, m_window, m_selection, q.target, q.property, XCB_CURRENT_TIME);
        // The owner as it stands right after the server passed the question on. Should the
        // selection change hands between the two, the question counts as one to the newer
        // owner and waits out its patience (or its asker) rather than end too early.
        q.owner = Owner().value_or(XCB_WINDOW_NONE);
        m_nextOwnerCheck = Clock::now() + std::chrono::milliseconds(OwnerCheckMs);
        m_inFlight.push_back(std::move(q));
    }

    // Drops a question in flight without an answer; its property is given back.
    void GiveUp(QuestionId id)
    {
        const auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                                     [id](const InFlight& q) { return q.question.id == id; });
        if (it == m_inFlight.end())
            return;
        m_free.push_back(it->property);
        m_inFlight.erase(it);
    }

    // While questions wait for their owner, looks every OwnerCheckMs whether it still owns the
    // selection. Returns the milliseconds until the next look, or -1 when nothing waits.
    int CheckOwnerDue()
    {
        if (!Connected() || std::none_of(m_inFlight.begin(), m_inFlight.end(), Waiting))
            return -1;
        const Clock::time_point now = Clock::now();
        if (now >= m_nextOwnerCheck) {
            EndQuestionsToFormerOwners();
            m_nextOwnerCheck = now + std::chrono::milliseconds(OwnerCheckMs);
            if (std::none_of(m_inFlight.begin(), m_inFlight.end(), Waiting))
                return -1;
        }
        return int(std::chrono::ceil<std::chrono::milliseconds>(m_nextOwnerCheck - now).count());
    }

    // Handles every event that has arrived, including those xcb read while it waited for a
    // reply.
    void HandleEvents()
    {
        if (!Connected())
            return;
        while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_c)}) {
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_NOTIFY:
                OnSelectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(event.get()));
                break;
            case XCB_PROPERTY_NOTIFY:
                OnPropertyNotify(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
                break;
            default:
                break;
            }
        }
        xcb_flush(m_c);
    }

    // Answers "nothing" to the questions whose patience has run out (all of them when the
    // connection broke). Returns the milliseconds until the next patience runs out, or -1 when
    // no question is in flight.
    int ExpireDue()
    {
        const Clock::time_point now = Clock::now();
        const bool connected = Connected();
        int nextMs = -1;
        for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
            if (!connected || it->deadline <= now) {
                it = Finish(it, std::nullopt);
                continue;
            }
            const int left = int(std::chrono::ceil<std::chrono::milliseconds>(it->deadline - now).count());
            nextMs = nextMs < 0 ? left : std::min(nextMs, left);
            ++it;
        }
        return nextMs;
    }

private:
    struct InFlight {
        Question question;
        xcb_atom_t target = XCB_ATOM_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        // The owner the question went to.
        xcb_window_t owner = XCB_WINDOW_NONE;
        bool incremental = false;
        QByteArray bytes;
        Clock::time_point deadline;
    };
    using Iterator = std::list<InFlight>::iterator;

    // The owner has not begun to answer (no transfer in pieces is under way).
    static bool Waiting(const InFlight& q) { return !q.incremental; }

    // The window that owns the selection (none when nobody does); no value when the server
    // gave no reply.
    std::optional<xcb_window_t> Owner()
    {
        XcbPtr<xcb_get_selection_owner_reply_t> reply{
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_selection), nullptr)};
        return reply ? std::optional<xcb_window_t>(reply->owner) : std::nullopt;
    }

    // Answers "nothing" to the questions that wait for an owner which no longer owns the
    // selection.
    void EndQuestionsToFormerOwners()
    {
        const std::optional<xcb_window_t> owner = Owner();
        if (!owner)
            return;
        for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
            if (Waiting(*it) && it->owner != *owner)
                it = Finish(it, std::nullopt);
            else
                ++it;
        }
    }

    xcb_atom_t Intern(const QByteArray& name)
    {
        XcbPtr<xcb_intern_atom_reply_t> reply{
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(name.size()), name.constData()), nullptr)};
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property no question in flight uses; none when MaxInFlight are in flight.
    xcb_atom_t TakeProperty()
    {
        if (m_free.empty() && m_made < MaxInFlight) {
            const xcb_atom_t made = Intern("GLIMT_SELECTION_" + QByteArray::number(m_made));
            if (made == XCB_ATOM_NONE)
                return XCB_ATOM_NONE;
            ++m_made;
            m_free.push_back(made);
        }
        if (m_free.empty())
            return XCB_ATOM_NONE;
        const xcb_atom_t p = m_free.front();
        m_free.pop_front();
        return p;
    }

    void Renew(InFlight& q) { q.deadline = Clock::now() + std::chrono::milliseconds(q.question.patienceMs); }

    // Reads a property of our window whole, piece by piece, deleting it once read. False when
    // the server gave no reply or the data would pass MaxBytes together with `out`.
    bool ReadProperty(xcb_atom_t property, xcb_atom_t& type, QByteArray& out)
    {
        std::uint32_t offset = 0;
        for (;;) {
            XcbPtr<xcb_get_property_reply_t> reply{xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceWords),
                nullptr)};
            if (!reply)
                return false;
            type = reply->type;
            const int length = xcb_get_property_value_length(reply.get());
            if (length < 0 || std::int64_t(out.size()) + length > MaxBytes)
                return false;
            out.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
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
            cookies.push_back(xcb_get_atom_name(m_c, atom));
        }
        QList<QByteArray> names;
        for (xcb_get_atom_name_cookie_t cookie : cookies) {
            XcbPtr<xcb_get_atom_name_reply_t> reply{xcb_get_atom_name_reply(m_c, cookie, nullptr)};
            if (reply)
                names.append(QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get())));
        }
        return names;
    }

    void Answer(InFlight& q, const std::optional<QByteArray>& bytes)
    {
        if (q.question.targets) {
            std::optional<QList<QByteArray>> names;
            if (bytes && Connected())
                names = AtomNames(*bytes);
            q.question.targetsDone(names);
        } else {
            q.question.dataDone(bytes);
        }
    }

    // Answers the question, gives its property back and forgets it.
    Iterator Finish(Iterator it, const std::optional<QByteArray>& bytes)
    {
        InFlight q = std::move(*it);
        it = m_inFlight.erase(it);
        m_free.push_back(q.property);
        Answer(q, bytes);
        return it;
    }

    void OnSelectionNotify(const xcb_selection_notify_event_t& n)
    {
        if (n.requestor != m_window || n.selection != m_selection)
            return;
        // A refusal names no property: it answers the oldest question for that target.
        const auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&n](const InFlight& q) {
            return !q.incremental && q.target == n.target
                   && (n.property == XCB_ATOM_NONE || n.property == q.property);
        });
        if (it == m_inFlight.end()) {
            // The late answer of a question that gave up: its data is not kept.
            if (n.property != XCB_ATOM_NONE)
                xcb_delete_property(m_c, m_window, n.property);
            return;
        }
        if (n.property == XCB_ATOM_NONE) {
            Finish(it, std::nullopt);
            return;
        }
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
        // A property that is not there (the late answer of another question removed it) is
        // no answer either.
        if (!ReadProperty(it->property, type, bytes) || type == XCB_ATOM_NONE) {
            Finish(it, std::nullopt);
        } else if (type == m_incr) {
            // Reading (and so deleting) the INCR property asked the owner for the first piece.
            it->incremental = true;
            Renew(*it);
        } else {
            Finish(it, bytes);
        }
    }

    void OnPropertyNotify(const xcb_property_notify_event_t& n)
    {
        if (n.window != m_window || n.state != XCB_PROPERTY_NEW_VALUE)
            return;
        const auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                                     [&n](const InFlight& q) { return q.incremental && q.property == n.atom; });
        if (it == m_inFlight.end())
            return;
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray piece;
        if (!ReadProperty(it->property, type, piece) || std::int64_t(it->bytes.size()) + piece.size() > MaxBytes) {
            Finish(it, std::nullopt);
        } else if (piece.isEmpty()) {
            Finish(it, it->bytes); // an empty piece ends the transfer
        } else {
            it->bytes.append(piece);
            Renew(*it);
        }
    }

    xcb_connection_t* m_c = nullptr;
    bool m_ok = false;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    std::list<InFlight> m_inFlight;
    std::deque<xcb_atom_t> m_free;
    int m_made = 0;
    Clock::time_point m_nextOwnerCheck;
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

X11ClipboardReader::QuestionId X11ClipboardReader::AskTargets(int patienceMs, TargetsDone done)
{
    Question q;
    q.targets = true;
    q.patienceMs = patienceMs;
    q.targetsDone = std::move(done);
    return Queue(std::move(q));
}

X11ClipboardReader::QuestionId X11ClipboardReader::ReadTarget(const QByteArray& target, int patienceMs, DataDone done)
{
    Question q;
    q.target = target;
    q.patienceMs = patienceMs;
    q.dataDone = std::move(done);
    return Queue(std::move(q));
}

void X11ClipboardReader::GiveUp(QuestionId question)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_givenUp.push_back(question);
    }
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
}

X11ClipboardReader::QuestionId X11ClipboardReader::Queue(Question question)
{
    QuestionId id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = question.id = ++m_lastId;
        m_queue.push_back(std::move(question));
    }
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    return id;
}

void X11ClipboardReader::Run()
{
    Session session(m_display, m_selection);
    for (;;) {
        std::deque<Question> fresh;
        std::vector<QuestionId> givenUp;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            fresh.swap(m_queue);
            givenUp.swap(m_givenUp);
        }
        // Given up before it was asked: never asked. Places given back come before new
        // questions take theirs.
        for (QuestionId id : givenUp) {
            const auto it = std::find_if(fresh.begin(), fresh.end(), [id](const Question& q) { return q.id == id; });
            if (it != fresh.end())
                fresh.erase(it);
            else
                session.GiveUp(id);
        }
        for (Question& q : fresh)
            session.Ask(std::move(q));
        // Before the events: what xcb reads while it waits for a reply stays in its queue,
        // which poll() below cannot see.
        const int checkMs = session.CheckOwnerDue();
        session.HandleEvents();
        int timeoutMs = session.ExpireDue();
        if (checkMs >= 0)
            timeoutMs = timeoutMs < 0 ? checkMs : std::min(timeoutMs, checkMs);

        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        if (m_wake[0] >= 0)
            fds[count++] = pollfd{m_wake[0], POLLIN, 0};
        else
            timeoutMs = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50); // no wake pipe: look again soon
        if (session.Connected())
            fds[count++] = pollfd{session.Descriptor(), POLLIN, 0};
        poll(fds.data(), count, timeoutMs);
        if (m_wake[0] >= 0) {
            char drain[64];
            while (read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

} // namespace glimt

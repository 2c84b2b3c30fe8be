/*
 * Helpers for tests of the engine's file writing: raw-name file queries, extended attributes and
 * ACL bytes, and code run in forked children. InChild returns a child's exit code. Unprivileged
 * drops root to kNobody in a child and pipes back its result lines. HeldWrite forks a writer whose
 * write-step hook blocks at a chosen step, so a test can act mid-write and then let the child
 * finish.
 */
#include "tests/support/SafeFileHelpers.h"

#include "engine/Errors.h"
#include "engine/FileNames.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace glimt::test {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList Entries(const QString& folder)
{
    QStringList names;
    for (const QByteArray& name : EntryNames(folder))
        names << FileNameFromBytes(name);
    return names;
}

struct stat Stat(const QString& path)
{
    struct stat st {};
    // A failed stat counts as a test failure naming the path, and the zeroed struct is still
    // returned.
    EXPECT_EQ(::stat(FileNameBytes(path).constData(), &st), 0) << path.toStdString();
    return st;
}

bool HardLink(const QString& from, const QString& to)
{
    return ::link(FileNameBytes(from).constData(), FileNameBytes(to).constData()) == 0;
}

QByteArray Attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(FileNameBytes(path).constData(), name, value.data(), std::size_t(value.size()));
    // At most 4096 bytes are read. A missing attribute or any error gives "(none)", so tests
    // compare one string.
    return n < 0 ? QByteArray("(none)") : value.left(qsizetype(n));
}

QByteArray AclBytes(std::initializer_list<AclEntry> entries)
{
    QByteArray acl;
    const auto put = [&acl](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((v >> (8 * i)) & 0xFF);
    };
    // All fields are little-endian: a 4-byte version 2, then per entry a 2-byte tag, a 2-byte
    // permission and a 4-byte id. One entry gives 4 + 8 = 12 bytes.
    put(2, 4); // version
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

bool SetAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(FileNameBytes(path).constData(), name, value.constData(), std::size_t(value.size()), 0) == 0;
}

int InChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    // The child leaves through _exit, skipping atexit handlers and gtest teardown. Only the low 8
    // bits of body's value reach the parent.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    // Returns -1 when fork or the wait fails, or when the child ended by a signal.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

QStringList Unprivileged(const std::function<QStringList()>& body)
{
    // Without root there is nothing to drop, so the body runs in this process.
    if (::geteuid() != 0)
        return body();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {QStringLiteral("no pipe")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        // Groups and gid change before uid, since after setuid the process could no longer change
        // them. Exit 3 marks a failed drop.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const QByteArray out = body().join(QLatin1Char('\n')).toUtf8();
        const bool sent = ::write(pipe[1], out.constData(), std::size_t(out.size())) == ssize_t(out.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(pipe[1]);
    QByteArray out;
    char buffer[4096];
    // read returns 0 only once every write end is closed, which is why the parent closed its copy
    // first.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, qsizetype(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit 3 (failed drop) or 4 (short write) fails the test, but whatever lines arrived are still
    // returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    // An empty output splits into one empty string.
    return QString::fromUtf8(out).split(QLatin1Char('\n'));
}

namespace {

// The child's side of a HeldWrite: the step it waits at, and its two pipes.
WriteStep g_holdAt = WriteStep::ContentWritten;
int g_reached = -1;
int g_go = -1;

int HoldAtStep(WriteStep step)
{
    // Every step other than the chosen one passes straight through.
    if (step == g_holdAt) {
        char c = 1;
        // Tells the parent the step was reached, then blocks until a byte arrives or the go pipe
        // closes. A failed write or read ends the child with 5.
        if (::write(g_reached, &c, 1) != 1 || ::read(g_go, &c, 1) < 0)
            ::_exit(5);
    }
    return 0;
}

} // namespace

HeldWrite::HeldWrite(WriteStep step, const std::function<void()>& write)
{
    int reached[2], go[2];
    // Without both pipes it gives up before forking.
    if (::pipe(reached) != 0)
        return;
    if (::pipe(go) != 0) {
        ::close(reached[0]);
        ::close(reached[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(reached[0]);
        ::close(go[1]);
        g_holdAt = step;
        g_reached = reached[1];
        g_go = go[0];
        // The hook is set only in the child, so the parent's own writes are never held.
        SetWriteStepHook(&HoldAtStep);
        // A thrown exception ends the child with 1 and a finished write with 0; Finish reads this
        // status.
        try {
            write();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(reached[1]);
    ::close(go[0]);
    m_go = go[1];
    pollfd wait{reached[0], POLLIN, 0};
    char c = 0;
    // Waits up to 20 seconds for the step. A child that exits first closes its end, read returns
    // 0, and m_held is false.
    m_held = m_pid > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(reached[0], &c, 1) == 1;
    ::close(reached[0]);
}

HeldWrite::~HeldWrite()
{
    // Destruction releases and reaps the child too, so a child is never left blocked at its step.
    Finish();
}

// Releases the child and reaps it, true only for exit status 0. A second call returns false
// because m_go and m_pid are reset.
bool HeldWrite::Finish()
{
    if (m_go >= 0) {
        // A byte, not only the close: a child forked later holds this end too.
        const char c = 1;
        (void)!::write(m_go, &c, 1);
        ::close(m_go);
        m_go = -1;
    }
    if (m_pid <= 0)
        return false;
    int status = 0;
    const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString Outcome(const std::function<void()>& write)
{
    // Only FileError becomes its text; any other exception propagates to the test.
    try {
        write();
    } catch (const glimt::FileError& e) {
        return e.Text();
    }
    return QStringLiteral("written");
}

} // namespace glimt::test

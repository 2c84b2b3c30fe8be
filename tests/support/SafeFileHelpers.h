#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine/SafeFile.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/types.h>

// Helpers of the tests of the safe writer: what a folder holds, who owns a file, its ACL, and
// running a write in a child process (killed at a step, or as an ordinary user).
namespace glimt::test {

// The system's text of `error`, as the writer's messages give it.
QString Reason(int error);

// The names in `folder`, hidden ones included, sorted: a temporary left behind shows here.
QStringList Entries(const QString& folder);

// The file's status (symbolic links followed); a failed look fails the test.
struct stat Stat(const QString& path);

// Makes `to` a second hard link of `from`.
bool HardLink(const QString& from, const QString& to);

// The value of the extended attribute `name` of `path`, or "(none)".
QByteArray Attribute(const QString& path, const char* name);

// One entry of a POSIX ACL as the system stores it in "system.posix_acl_access" and
// "system.posix_acl_default": a tag (AclUserObj ... AclOther), rwx bits (4, 2, 1) and the
// user or group id of the named tags.
enum AclTag : std::uint16_t {
    AclUserObj = 0x01,
    AclUser = 0x02,
    AclGroupObj = 0x04,
    AclGroup = 0x08,
    AclMask = 0x10,
    AclOther = 0x20,
};
struct AclEntry {
    AclTag tag;
    std::uint16_t perm;
    std::uint32_t id = ~std::uint32_t(0);
};
// The stored form of an ACL of `entries`, which must be in the system's order (by tag, then
// id).
QByteArray AclBytes(std::initializer_list<AclEntry> entries);
// Sets the extended attribute `name` of `path`; false (with errno) when the system refuses.
bool SetAttribute(const QString& path, const char* name, const QByteArray& value);

// Runs `body` in a child process; its exit status, or -1 when it ended otherwise (a child
// that a write step "kills" ends with status 0).
int InChild(const std::function<int()>& body);

// The user and group the tests drop to where permissions must apply.
constexpr uid_t kNobody = 65534;

// Runs `body` where permissions apply: when the tests run as root, whom they do not stop, in
// a child process as the user and group 65534; else here. What `body` returns comes back.
QStringList Unprivileged(const std::function<QStringList()>& body);

// A write running in a child process, held at a step: it holds what a running write holds
// there (its temporary, its backup) while the test looks at the folder, and goes on when told.
class HeldWrite {
public:
    // Starts `write` in a child and waits (up to 20 s) until it reaches `step`; Held() tells
    // whether it did.
    HeldWrite(WriteStep step, const std::function<void()>& write);
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;
    // Lets a child that is still held finish.
    ~HeldWrite();
    bool Held() const { return m_held; }
    // Lets the write go on; true when it finished without failing.
    bool Finish();

private:
    int m_pid = -1;
    int m_go = -1; // the write end of the pipe the child waits on
    bool m_held = false;
};

// The text of the glimt::FileError that `write` throws, or "written".
QString Outcome(const std::function<void()>& write);

} // namespace glimt::test

#pragma once
#include "engine/SafeFile.h"

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

namespace glimt::test {

// Makes every write of this process that would grow a file beyond `bytes` fail, as on a disk
// that is full: the system refuses it with EFBIG ("File too large") instead of the signal that
// would end the process. Everything is restored with the object.
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;
    ~WriteLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Makes steps of the safe writes started while the object lives fail with an errno value, or
// end the process there as a kill would (Crash: in a child process only, the test's own
// process has to go on).
class WriteSteps {
public:
    static constexpr int Crash = -1;
    WriteSteps(std::initializer_list<std::pair<WriteStep, int>> actions)
    {
        for (const auto& [step, action] : actions)
            s_actions[int(step)] = action;
        m_old = SetWriteStepHook(&Act);
    }
    WriteSteps(const WriteSteps&) = delete;
    WriteSteps& operator=(const WriteSteps&) = delete;
    ~WriteSteps()
    {
        SetWriteStepHook(m_old);
        std::fill(std::begin(s_actions), std::end(s_actions), 0);
    }

private:
    static int Act(WriteStep step)
    {
        const int action = s_actions[int(step)];
        if (action == Crash)
            ::_exit(0);
        return action;
    }
    static inline int s_actions[8] = {};
    WriteStepHook m_old = nullptr;
};

} // namespace glimt::test

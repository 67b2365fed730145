#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace testsupport {

// A disk that fills, for as long as it lives: lowers this process's file-size
// limit, so a write that would take any file past `bytes` writes what fits
// and then fails with EFBIG (the SIGXFSZ it raises is ignored meanwhile).
// Every file the process writes is limited, the process log too: tests set
// the limit above what that file will reach.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(uint64_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_signal_set = ::sigaction(SIGXFSZ, &ignore, &m_old_signal) == 0;
        m_limit_set = ::getrlimit(RLIMIT_FSIZE, &m_old_limit) == 0;
        EXPECT_TRUE(m_signal_set && m_limit_set);
        if (!m_limit_set) return;
        rlimit lower = m_old_limit;
        lower.rlim_cur = static_cast<rlim_t>(bytes);
        m_limit_set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
        EXPECT_TRUE(m_limit_set);
    }
    ~ScopedFileSizeLimit() {
        if (m_limit_set) ::setrlimit(RLIMIT_FSIZE, &m_old_limit);
        if (m_signal_set) ::sigaction(SIGXFSZ, &m_old_signal, nullptr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct sigaction m_old_signal {};
    rlimit m_old_limit{};
    bool m_signal_set = false;
    bool m_limit_set = false;
};

}  // namespace testsupport

#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace testsupport {

// A named pipe, for as long as it lives, with a writer that connects as soon
// as something opens it for reading and then closes at once. Code that opens
// it where it should not is not stuck in the open for ever: it reads an empty
// stream, so its test fails instead of hanging. A reader that opens it twice
// would wait for ever the second time: one pipe per case.
//
// WasOpened tells code that opened the pipe where it should only have looked
// at it, also when the writer above let it go on and nothing else showed.
class ScopedFifo {
public:
    explicit ScopedFifo(std::string path) : m_path(std::move(path)) {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        EXPECT_TRUE(m_made) << m_path;
        if (!m_made) return;
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_TRUE(m_watch >= 0 && ::inotify_add_watch(m_watch, m_path.c_str(), IN_OPEN) >= 0) << m_path;
        m_writer = std::thread([path = m_path] {
            // Waits here until a reader comes.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    }
    ~ScopedFifo() {
        if (m_watch >= 0) ::close(m_watch);
        if (!m_made) return;
        // A reader that does not wait releases a writer still waiting; held
        // until the join, so a writer that has not reached its open yet
        // finds it too.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0) ::close(fd);
        ::unlink(m_path.c_str());
    }
    ScopedFifo(const ScopedFifo&) = delete;
    ScopedFifo& operator=(const ScopedFifo&) = delete;

    const std::string& Path() const { return m_path; }

    // Whether anything opened the pipe so far. Exact, with no waiting: the
    // event is queued by the open itself, before the opener goes on. The
    // writer's own open only ends once a reader has come.
    bool WasOpened() {
        char events[4096];
        while (m_watch >= 0 && ::read(m_watch, events, sizeof events) > 0) m_opened = true;
        return m_opened;
    }

private:
    std::string m_path;
    bool m_made = false;
    int m_watch = -1;
    bool m_opened = false;
    std::thread m_writer;
};

}  // namespace testsupport

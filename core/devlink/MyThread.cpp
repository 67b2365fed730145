#include "MyThread.h"

namespace {
// The worker whose body runs on this thread, if any.
thread_local const MyThread* t_worker = nullptr;
}  // namespace

MyThread::~MyThread() {
    // Last resort only; derived classes stop in their own destructor.
    Stop();
}

void MyThread::Start() {
    if (m_running.load()) return;
    // Joins threads of an earlier run that a body ended itself.
    JoinBoth();
    // Set before either thread exists, so a body's first test already sees true.
    m_running.store(true);
    m_first = std::thread([this] {
        t_worker = this;
        Run();
    });
    m_second = std::thread([this] {
        t_worker = this;
        Run2();
    });
}

void MyThread::Stop() {
    m_running.store(false);
    // A thread cannot join itself: a body stopping its own object only clears
    // the flag, and the owner's next Start, Stop or destruction joins.
    if (t_worker == this) return;
    // Returns at once when stopped, unless a body that stopped its own
    // object is still on its way out: it must end before the owner goes on.
    JoinBoth();
}

void MyThread::JoinBoth() {
    if (m_first.joinable()) m_first.join();
    if (m_second.joinable()) m_second.join();
}

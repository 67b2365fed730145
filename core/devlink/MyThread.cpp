#include "MyThread.h"

MyThread::~MyThread() {
    // Last resort only; derived classes stop in their own destructor.
    Stop();
}

void MyThread::Start() {
    if (m_running.load()) return;
    // Joins threads of an earlier run whose bodies ended on their own.
    JoinBoth();
    // Set before either thread exists, so a body's first test already sees true.
    m_running.store(true);
    m_first = std::thread([this] { Run(); });
    m_second = std::thread([this] { Run2(); });
}

void MyThread::Stop() {
    if (!m_running.load()) return;
    m_running.store(false);
    JoinBoth();
}

void MyThread::JoinBoth() {
    const auto self = std::this_thread::get_id();
    // A thread cannot join itself; a body that stops its own object only clears the flag.
    if (m_first.joinable() && m_first.get_id() != self) m_first.join();
    if (m_second.joinable() && m_second.get_id() != self) m_second.join();
}

#pragma once

#include <atomic>
#include <thread>

// Base of every worker: one object owns two threads that start together and a
// running flag that both bodies poll. Start and Stop are called by the thread
// that controls the worker (the GUI thread), never by the worker's own threads.
//
// A derived class must call Stop() in its own destructor: by the time this
// base destructor runs, the derived members that Run/Run2 use are gone.
class MyThread {
public:
    MyThread() = default;
    MyThread(const MyThread&) = delete;
    MyThread& operator=(const MyThread&) = delete;
    virtual ~MyThread();

    // Sets the flag, then starts Run and Run2 on two new threads; nothing while running.
    virtual void Start();
    // Clears the flag and joins both threads; nothing while stopped. Called
    // from a body of this object it only clears the flag.
    virtual void Stop();
    // The body of the first thread; returns soon after IsRunning() turns false.
    virtual void Run() = 0;
    // The body of the second thread; the base's returns at once.
    virtual void Run2() {}

    bool IsRunning() const { return m_running.load(); }

private:
    void JoinBoth();

    std::atomic<bool> m_running{false};
    std::thread m_first;
    std::thread m_second;
};

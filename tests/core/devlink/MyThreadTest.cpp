#include "MyThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

namespace {

// Counts how often each body ran and on which threads; Run polls the flag.
class CountingWorker : public MyThread {
public:
    ~CountingWorker() override { Stop(); }
    void Run() override {
        sawRunningAtStart = IsRunning();
        runs.fetch_add(1);
        while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runReturned.store(true);
    }
    std::atomic<int> runs{0};
    std::atomic<bool> sawRunningAtStart{false};
    std::atomic<bool> runReturned{false};
};

// Waits until Run has begun `n` times in all.
void AwaitRuns(const CountingWorker& w, int n) {
    for (int i = 0; i < 1000 && w.runs.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class TwoBodies : public MyThread {
public:
    explicit TwoBodies(std::atomic<int>* finished) : finished_(finished) {}
    ~TwoBodies() override { Stop(); }
    void Run() override { Loop(); }
    void Run2() override { Loop(); }

private:
    void Loop() {
        while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A member the bodies use: stopping in this class's destructor keeps it alive.
        finished_->fetch_add(1);
    }
    std::atomic<int>* finished_;
};

TEST(MyThreadTest, StartIsIdempotentAndStopJoins) {
    CountingWorker w;
    w.Stop();  // stopped: returns at once
    w.Start();
    w.Start();  // running: no further thread
    EXPECT_TRUE(w.IsRunning());
    AwaitRuns(w, 1);  // a loaded machine may start the thread late
    w.Stop();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(w.runs.load(), 1);
    EXPECT_TRUE(w.sawRunningAtStart.load());
    // Stop returns only after Run returned (the base Run2 ended at once).
    EXPECT_TRUE(w.runReturned.load());
}

TEST(MyThreadTest, RestartGivesFreshThreadsThatSeeTheFlag) {
    CountingWorker w;
    w.Start();
    AwaitRuns(w, 1);
    w.Stop();
    w.runReturned = false;
    w.sawRunningAtStart = false;
    w.Start();
    AwaitRuns(w, 2);
    w.Stop();
    EXPECT_EQ(w.runs.load(), 2);
    EXPECT_TRUE(w.sawRunningAtStart.load());
    EXPECT_TRUE(w.runReturned.load());
}

TEST(MyThreadTest, DestroyingARunningWorkerEndsBothBodiesFirst) {
    std::atomic<int> finished{0};
    {
        TwoBodies w(&finished);
        w.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(finished.load(), 2);
}

}  // namespace

namespace {

// A body may end its own worker (a reader that sees its port vanish, say).
class SelfStopping : public MyThread {
public:
    ~SelfStopping() override { Stop(); }
    void Run() override { Stop(); }
};

TEST(MyThreadTest, BodyThatStopsItsOwnObject) {
    auto w = std::make_unique<SelfStopping>();
    w->Start();
    for (int i = 0; i < 1000 && w->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(w->IsRunning());
    w->Start();  // restartable, and the old threads are not left behind
    w.reset();   // nor when it goes
}

}  // namespace

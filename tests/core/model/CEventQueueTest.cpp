#include "CEventQueue.h"
#include "MsgInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A queue on a hand-driven millisecond clock.
class EventQueueTest : public ::testing::Test {
protected:
    uint32_t now = 50000;
    CEventQueue queue{[this] { return now; }};

    // An event whose burst starts at startUs; type tags it in the output.
    static std::shared_ptr<MsgInfo> WithBurst(uint32_t type, int64_t startUs)
    {
        auto e = std::make_shared<MsgInfo>();
        e->type = type;
        e->m_trigger = std::make_shared<TriggerData>();
        e->m_trigger->m_start_us = startUs;
        return e;
    }
    static std::shared_ptr<MsgInfo> NoBurst(uint32_t type)
    {
        auto e = std::make_shared<MsgInfo>();
        e->type = type;
        return e;
    }
    // A transmitter packet: no burst, its own start time.
    static std::shared_ptr<MsgInfo> FskPacket(uint32_t type, int64_t startUs)
    {
        auto e = NoBurst(type);
        e->m_packet_start_us = startUs;
        return e;
    }
    static std::vector<uint32_t> Types(const std::vector<std::shared_ptr<MsgInfo>>& events)
    {
        std::vector<uint32_t> t;
        for (const auto& e : events) {
            t.push_back(e->type);
        }
        return t;
    }
};

TEST_F(EventQueueTest, ReleasesAfterMoreThanOneSecond)
{
    EXPECT_TRUE(queue.TakeReady().empty());
    queue.Push(WithBurst(1, 100));
    EXPECT_EQ(1u, queue.Size());
    now += 1000;
    EXPECT_TRUE(queue.TakeReady().empty());
    now += 1;
    EXPECT_EQ(std::vector<uint32_t>{1}, Types(queue.TakeReady()));
    EXPECT_EQ(0u, queue.Size());
}

TEST_F(EventQueueTest, StampsTheQueueTick)
{
    auto e = NoBurst(1);
    now = 123456;
    queue.Push(e);
    EXPECT_EQ(123456, e->m_queue_tick);
}

TEST_F(EventQueueTest, OrdersBurstsByStartTimeAndLeavesOthersInPlace)
{
    struct Push {
        uint32_t type;
        int64_t start;  // < 0: no burst
        bool fskPacket = false;  // the start is the packet's own, no burst
    };
    struct Case {
        const char* name;
        std::vector<Push> pushes;
        std::vector<uint32_t> order;
    };
    const std::vector<Case> cases = {
        // An ASK event goes in front of an FSK response event that started later.
        {"EarlierBurstFirst", {{240, 5200000}, {4, 5000000}}, {4, 240}},
        {"EqualStartsKeepArrival", {{1, 7}, {2, 7}, {3, 7}}, {1, 2, 3}},
        // Events without a burst are passed over, not overtaken.
        {"NoBurstKeepsItsPlace", {{253, -1}, {5, 300}, {4, 200}}, {253, 4, 5}},
        {"NoBurstAppended", {{5, 300}, {256, -1}, {4, 100}}, {4, 5, 256}},
        {"LaterBurstAfterNoBurst", {{5, 300}, {256, -1}, {6, 400}}, {5, 256, 6}},
        // A transmitter packet decoded after the receiver's next request and
        // the ACK to it still goes where it was sent.
        {"FskPacketByItsStart", {{7, 1000}, {20, 90000}, {240, 150000}, {0x31, 40000, true}}, {7, 0x31, 20, 240}},
        {"BurstBeforeEarlierFskPacket", {{0x30, 500, true}, {7, 100}}, {7, 0x30}},
        {"FskPacketEqualStartAfterBurst", {{7, 500}, {0x31, 500, true}, {8, 500}}, {7, 0x31, 8}},
        {"FskPacketPassesNoBurst", {{253, -1}, {5, 300}, {0x30, 200, true}}, {253, 0x30, 5}},
    };
    for (const Case& c : cases) {
        CEventQueue q([this] { return now; });
        for (const Push& p : c.pushes) {
            q.Push(p.start < 0 ? NoBurst(p.type) : p.fskPacket ? FskPacket(p.type, p.start) : WithBurst(p.type, p.start));
        }
        now += 1001;
        // Each take releases the fronts that have waited; all have.
        EXPECT_EQ(c.order, Types(q.TakeReady())) << c.name;
        now -= 1001;
    }
}

TEST_F(EventQueueTest, ThreeEventsReleaseAFrontWithoutBurstAtOnce)
{
    queue.Push(NoBurst(253));
    queue.Push(NoBurst(256));
    EXPECT_TRUE(queue.TakeReady().empty());
    // Two without bursts wait; a third push releases the front at the next
    // take, and the next front is judged again with two left.
    queue.Push(WithBurst(4, 100));
    EXPECT_EQ(std::vector<uint32_t>{253}, Types(queue.TakeReady()));
    EXPECT_EQ(2u, queue.Size());

    // Three or more with burstless fronts drain until fewer than three wait
    // or the front has a burst.
    CEventQueue q([this] { return now; });
    q.Push(NoBurst(1));
    q.Push(NoBurst(2));
    q.Push(NoBurst(3));
    q.Push(NoBurst(4));
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), Types(q.TakeReady()));
    q.Push(WithBurst(5, 10));
    q.Push(NoBurst(6));
    // Queue: 3, 4, 5(burst), 6 -> 3 and 4 leave; front 5 has a burst.
    EXPECT_EQ((std::vector<uint32_t>{3, 4}), Types(q.TakeReady()));
    now += 1001;
    EXPECT_EQ((std::vector<uint32_t>{5, 6}), Types(q.TakeReady()));
}

TEST_F(EventQueueTest, ATimedTransmitterPacketInFrontWaitsItsSecond)
{
    // An event decoded later on the other stream may still belong before
    // it, so it is held like a burst event, not released as a time-out is.
    queue.Push(FskPacket(0x31, 500));
    queue.Push(NoBurst(253));
    queue.Push(NoBurst(256));
    EXPECT_TRUE(queue.TakeReady().empty());
    queue.Push(WithBurst(7, 400));
    now += 1001;
    EXPECT_EQ((std::vector<uint32_t>{7, 0x31, 253, 256}), Types(queue.TakeReady()));
}

TEST_F(EventQueueTest, AFrontWithAStartAlsoWaitsForBothStreamsToPassIt)
{
    struct Case {
        const char* name;
        int64_t start;  // < 0: no start
        std::optional<int64_t> through;
        uint32_t waited;
        bool released;
    };
    const Case cases[] = {
        {"decoded past it", 500, 600, 1001, true},
        {"decoded up to it", 500, 500, 1001, true},
        {"decoded, second not up", 500, 600, 1000, false},
        {"a stream behind it", 500, 499, 1001, false},
        {"a stream behind it up to the bound", 500, 0, CEventQueue::kLaggingStreamBoundMs, false},
        {"a stream behind it past the bound", 500, 0, CEventQueue::kLaggingStreamBoundMs + 1, true},
        {"no start: the second alone", -1, 0, 1001, true},
        {"no start, second not up", -1, 0, 1000, false},
        {"streams not tracked: the second alone", 500, std::nullopt, 1001, true},
    };
    for (const Case& c : cases) {
        CEventQueue q([this] { return now; });
        q.Push(c.start < 0 ? NoBurst(1) : WithBurst(1, c.start));
        now += c.waited;
        EXPECT_EQ(c.released, q.TakeReady(c.through).size() == 1) << c.name;
        now -= c.waited;
    }
}

TEST_F(EventQueueTest, AnEventDecodedLateOnTheOtherStreamStillGoesFirst)
{
    // The FSK stream's decoding lags two seconds: the ASK event waits past
    // its second until the FSK event sent before it has come.
    queue.Push(WithBurst(7, 2000000));
    now += 1001;
    EXPECT_TRUE(queue.TakeReady(1500000).empty());
    now += 999;
    queue.Push(FskPacket(0x31, 1800000));
    EXPECT_TRUE(queue.TakeReady(2100000).empty());
    // Burstless events behind a held front wait with it.
    queue.Push(NoBurst(253));
    queue.Push(NoBurst(256));
    now += 1001;
    EXPECT_EQ((std::vector<uint32_t>{0x31, 7, 253, 256}), Types(queue.TakeReady(2100000)));
}

TEST_F(EventQueueTest, TakeAllReleasesEverythingInOrderWhateverItsAge)
{
    queue.Push(WithBurst(5, 300));
    queue.Push(NoBurst(256));
    queue.Push(FskPacket(0x30, 100));
    queue.Push(WithBurst(4, 200));
    EXPECT_EQ((std::vector<uint32_t>{0x30, 4, 5, 256}), Types(queue.TakeAll()));
    EXPECT_EQ(0u, queue.Size());
    EXPECT_TRUE(queue.TakeAll().empty());
}

TEST_F(EventQueueTest, DoesNotStallWhenTheMillisecondCountWraps)
{
    now = 0xFFFFFF00u;
    queue.Push(WithBurst(1, 100));
    now += 0x80;  // still before the wrap
    EXPECT_TRUE(queue.TakeReady().empty());
    now = 1000 - 0x100;  // exactly 1000 ms after the stamp, past the wrap
    EXPECT_TRUE(queue.TakeReady().empty());
    ++now;
    EXPECT_EQ(std::vector<uint32_t>{1}, Types(queue.TakeReady()));
}

TEST_F(EventQueueTest, ClearEmptiesAndNullIsIgnored)
{
    queue.Push(nullptr);
    EXPECT_EQ(0u, queue.Size());
    queue.Push(NoBurst(1));
    queue.Push(WithBurst(2, 5));
    queue.Clear();
    EXPECT_EQ(0u, queue.Size());
    now += 5000;
    EXPECT_TRUE(queue.TakeReady().empty());
}

}  // namespace

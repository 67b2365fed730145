/*
 * Checks MsgInfo's value semantics. A default-built event is all zeros and empty strings, and
 * SetEventNumber writes only the id and the event group's first and last numbers. Copy assignment
 * shares the TriggerData burst through its shared_ptr instead of duplicating it, so the burst
 * outlives the event it was copied from.
 */
#include "EventCodes.h"
#include "MsgInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every nested record (common, event group, device, timing sample, timings, packet) must start
// zeroed, so a partly filled event never carries values from a default.
TEST(MsgInfo, NewEventIsAllDefaults)
{
    const MsgInfo e;
    EXPECT_EQ(0, e.id);
    EXPECT_EQ(0u, e.type);
    EXPECT_EQ(0u, e.m_direction);
    EXPECT_EQ(0, e.m_queue_tick);
    EXPECT_FALSE(e.m_trigger);
    EXPECT_TRUE(e.str.isEmpty());
    EXPECT_EQ(0, e.common.eventNumber);
    EXPECT_EQ("", e.common.logData);
    EXPECT_EQ(0, e.eventG.eventCount);
    EXPECT_EQ(0, e.eventG.failureCount);
    EXPECT_EQ(0, e.eventG.warningCount);
    EXPECT_EQ(0, e.eventG.FirstEventNumber);
    EXPECT_EQ(0, e.eventG.lastEventNumber);
    EXPECT_EQ("", e.eventG.phase);
    EXPECT_EQ("", e.device.serialNumber);
    EXPECT_EQ("", e.timingsample.time);
    EXPECT_EQ(0, e.timings.startTime);
    EXPECT_EQ(0, e.packet.numbytesInPacket);
}

// SetEventNumber returns its argument, stores it as the id, and widens it to 64 bits for both ends
// of the event range. Fields that already held values (eventNumber 42, eventCount 1) must come
// through unchanged.
TEST(MsgInfo, SetEventNumberSetsIdAndRangeOnly)
{
    struct Case {
        int32_t n;
        int64_t widened;
    };
    // INT32_MIN checks that the widening sign-extends: -2147483648 must stay negative in the
    // int64_t range fields and not turn into 2147483648.
    for (const Case c : {Case{7, 7}, Case{-1, -1}, Case{INT32_MIN, -2147483648LL}}) {
        MsgInfo e;
        e.common.eventNumber = 42;
        e.eventG.eventCount = 1;
        EXPECT_EQ(c.n, e.SetEventNumber(c.n));
        EXPECT_EQ(c.n, e.id);
        EXPECT_EQ(c.widened, e.eventG.FirstEventNumber);
        EXPECT_EQ(c.widened, e.eventG.lastEventNumber);
        EXPECT_EQ(42, e.common.eventNumber);
        EXPECT_EQ(1, e.eventG.eventCount);
    }
}

// Fills one field in each nested record, so that a member left out of the copy shows up as a
// failed expectation.
TEST(MsgInfo, CopySharesTheBurstAndKeepsItAlive)
{
    auto first = std::make_shared<MsgInfo>();
    first->m_trigger = std::make_shared<TriggerData>();
    first->m_trigger->m_start_us = 5000000;
    first->device.reserved1 = "r1";
    first->device.reserved2 = "r2";
    first->m_queue_tick = 99;
    first->m_direction = Direction::Rx;
    first->type = 4;
    first->str = QStringLiteral("ReceivedPower");
    first->timings.endTimeStamp = "x";

    MsgInfo copy;
    copy = *first;
    const TriggerData* burst = first->m_trigger.get();
    // Both events must point at the same TriggerData after assignment, which shows the burst is
    // shared and not deep-copied.
    EXPECT_EQ(burst, copy.m_trigger.get());
    // Dropping the only other owner leaves the copy as the burst's sole holder. The reads below
    // would touch freed memory if the copy held a raw pointer.
    first.reset();
    ASSERT_TRUE(copy.m_trigger);
    EXPECT_EQ(5000000, copy.m_trigger->m_start_us);
    EXPECT_EQ("r1", copy.device.reserved1);
    EXPECT_EQ("r2", copy.device.reserved2);
    EXPECT_EQ(99, copy.m_queue_tick);
    EXPECT_EQ(Direction::Rx, copy.m_direction);
    EXPECT_EQ(4u, copy.type);
    EXPECT_EQ(QStringLiteral("ReceivedPower"), copy.str);
    EXPECT_EQ("x", copy.timings.endTimeStamp);
}

}  // namespace

#pragma once

#include "EventCommon.h"
#include "PacketTiming.h"

#include <cstdint>
#include <memory>

// A detected Digital Ping: a steady carrier that lasted 50 to 200 ms. Made by
// the FSK reader thread, held by shared pointer, turned into an event by the
// data hub (which copies both sections).
struct DigitalPingInfo {
    EventCommon common;
    PacketTiming timing;

    // The record of a carrier from startTick to endTick (60 MHz ticks) whose
    // base period is basePeriod ticks per 16 cycles: "Digital Ping " and a
    // summary such as "62ms @ 174990HZ". A base period of 0 or less gives 0 Hz.
    static std::shared_ptr<DigitalPingInfo> FromCarrier(int64_t startTick, int64_t endTick,
                                                        int64_t basePeriod);
};

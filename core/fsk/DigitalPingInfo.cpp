/*
 * Builds a ping record from a carrier interval, converting ticks to microseconds and base period
 * to Hz, then filling summary text and timing fields.
 */
#include "DigitalPingInfo.h"

#include "FormatMicroseconds.h"
#include "StreamTimeBase.h"

#include <string>

std::shared_ptr<DigitalPingInfo> DigitalPingInfo::FromCarrier(int64_t startTick, int64_t endTick,
                                                               int64_t basePeriod)
{
    const int64_t d = timebase::TicksToUs(endTick - startTick);
    const int64_t hz = timebase::CarrierHz(basePeriod);

    auto ping = std::make_shared<DigitalPingInfo>();
    ping->common.eventNumber = 0;
    ping->common.typeString = "Digital Ping ";
    // Integer division truncates: 62,999 us still reads "62ms".
    ping->common.Summary = std::to_string(static_cast<int32_t>(d) / 1000) + "ms @ " +
                           std::to_string(static_cast<int32_t>(hz)) + "HZ";
    ping->common.logData = ping->common.typeString + ping->common.Summary;

    PacketTiming& t = ping->timing;
    // Holds the whole carrier duration, not a single bit's time.
    t.bitTimesUs = d;
    t.carrierCurrentHz = hz;
    t.duration = FormatMicroseconds(d);
    t.startTime = timebase::TicksToUs(startTick);
    t.startTimeStamp = FormatMicroseconds(t.startTime);
    t.endTime = timebase::TicksToUs(endTick);
    t.endTimeStamp = FormatMicroseconds(t.endTime);
    return ping;
}

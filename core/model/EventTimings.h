#pragma once

#include <cstdint>
#include <string>

// A second timing section (JSON section "timings"); the program's own events
// leave it at its defaults, only a read event file fills it. Fields mean what
// the PacketTiming fields of the same names mean.
struct EventTimings {
    std::string duration;
    int64_t endTime = 0;
    std::string endTimeStamp;
    int64_t startTime = 0;
    std::string startTimeStamp;

    std::string ToJson() const;
    // A text that is no JSON object leaves the section unchanged; a time
    // out of range is absent (jsonfields::TakeTime).
    void FromJson(const std::string& text);
};

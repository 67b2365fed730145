#pragma once

#include <cstdint>
#include <string>

// Counts and the range of event numbers an event stands for (JSON section
// "eventG"); the event tree's group rows add the counts up.
struct EventGroup {
    // 1 in every event the data hub makes.
    int64_t eventCount = 0;
    // 1 in a "ChecksumError" event.
    int64_t failureCount = 0;
    int64_t FirstEventNumber = 0;
    int64_t lastEventNumber = 0;
    // Set by nothing in the program; only a read event file fills it.
    std::string phase;
    // 1 in a "Proprietary" event.
    int64_t warningCount = 0;

    std::string ToJson() const;
    // A text that is no JSON object leaves the section unchanged; a count
    // out of range is absent (jsonfields::TakeCount).
    void FromJson(const std::string& text);
};

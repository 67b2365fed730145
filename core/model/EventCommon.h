#pragma once

#include <cstdint>
#include <string>

// Texts and number of an event (JSON section "common"). Texts are the
// system's 8-bit strings (ASCII, the em dash as the bytes A1 AA).
struct EventCommon {
    // The number the event tree gives the event; the data hub leaves it 0.
    int64_t eventNumber = 0;
    // The event text as written to the event log.
    std::string logData;
    // The detail text (for a packet: its summary).
    std::string Summary;
    // The name text (for a packet: its name).
    std::string typeString;

    std::string ToJson() const;
    // A text that is no JSON object leaves the section unchanged.
    void FromJson(const std::string& text);
};

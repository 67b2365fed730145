#pragma once

#include <cstdint>
#include <string>

// The timing of one burst, carried by every packet record, every event
// (JSON section "timing") and every Digital Ping. Microseconds on the
// burst's own clock; texts are FormatMicroseconds texts.
struct PacketTiming {
    // Burst length: end - start (the name is historical, not a bit time).
    int64_t bitTimesUs = 0;
    // Operating frequency in Hz handed to the decoder with the burst.
    int64_t carrierCurrentHz = 0;
    std::string duration;
    int64_t endTime = 0;
    std::string endTimeStamp;
    int64_t startTime = 0;
    std::string startTimeStamp;

    // Timing of a burst from startUs to endUs, all texts filled.
    static PacketTiming FromBurst(int64_t startUs, int64_t endUs, int64_t carrierHz);

    // The section's styled JSON document; 64-bit fields as whole integers.
    std::string ToJson() const;
    // Takes the members present with their exact JSON type; a text that is
    // no JSON object leaves the section unchanged; a start or end time out
    // of range is absent (jsonfields::TakeTime).
    void FromJson(const std::string& text);
};

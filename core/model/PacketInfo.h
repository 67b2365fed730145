#pragma once

#include <cstdint>
#include <string>

// The facts of one decode, carried by every packet record and every event
// (JSON section "packet"). A plain value: copied whole.
struct PacketInfo {
    // Filled by nothing in the program; carried and written with the rest.
    std::string dataPacketError;
    // Number of decoded bytes (the record's m_data_length).
    int64_t numbytesInPacket = 0;
    // The decoded bytes as upper-case hex pairs, each followed by a blank.
    std::string PacketData;
    // "NoError" when the decoder accepted the packet, "Error" otherwise.
    std::string Status;
    // ASK: preamble length as the ASK decoder counts it; FSK: 0.
    int64_t premambleCount = 0;
    // Percent; set only in an event's copy by the packet events.
    float controlErrorValue = 0.0f;
    // Operating frequency in Hz at a control error; event copies only.
    int32_t controlErrorFreq = 0;

    // The section's styled JSON document.
    std::string ToJson() const;
    // Takes the members present with their exact JSON type; a text that is
    // no JSON object leaves the section unchanged.
    void FromJson(const std::string& text);
};

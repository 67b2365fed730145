/*
 * Decodes the 16-bit received-power packet into a mode, a percentage, the watts of the given
 * maximum power and the time of day. Each forming of the summary stores the watts and calls the
 * clock again.
 */
#include "ReceivedPower1_2_2.h"

#include "PacketText.h"

#include <utility>

ReceivedPower1_2_2::ReceivedPower1_2_2(const PacketBytes& b, int64_t maxPower, ClockText clock) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_max_power = maxPower;
    // An empty clock falls back to the local wall clock, so m_clock is always callable.
    m_clock = clock ? std::move(clock) : ClockText(LocalClockText);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string ReceivedPower1_2_2::GetTypeString() const {
    return "ReceivedPower ";
}

std::string ReceivedPower1_2_2::GetSummary() const {
    const auto& p = m_data;
    // Indexed by the low three bits of b0, so every value has an entry; modes 3, 5, 6 and 7 add no
    // text.
    static const char* const kModes[] = {
        "Mode 0 (NormalMode_ResponseExpected); ",
        "Mode 1 (LightLoadCal_ResponseExpected); ",
        "Mode 2 (LoadConnectedCal_ResponseExpected); ",
        "",
        "Mode 4 (NormalMode_NoResponseExpected); ",
        "",
        "",
        "",
    };
    // b1 = 0x40 and b2 = 0x00 give 16384 / 32768 = 0.5, which reads "50% 7.5W" with a 15 W
    // maximum.
    const float fraction = static_cast<float>(p[1] * 256 + p[2]) / 32768.0f;
    m_power_watts = fraction * static_cast<float>(m_max_power);
    return std::string(kModes[p[0] & 0x07]) + FloatToText(fraction * 100.0f) + "% " +
           FloatToText(m_power_watts) + "W " + m_clock();
}

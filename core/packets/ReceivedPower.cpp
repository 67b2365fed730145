/*
 * Decodes the 8-bit received-power packet into a percentage and the watts of the maximum power
 * given at construction. Forming the summary stores the watts.
 */
#include "ReceivedPower.h"

#include "PacketText.h"

ReceivedPower::ReceivedPower(const PacketBytes& b, int64_t maxPower) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_max_power = maxPower;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string ReceivedPower::GetTypeString() const {
    return "ReceivedPower ";
}

std::string ReceivedPower::GetSummary() const {
    const auto& p = m_data;
    if (p[0] == 255) {
        return "the load does not contain a battery, or the Power Receiver is not able to obtain charge level data";
    }
    // b0 = 64 with a maximum of 15 W gives fraction 0.5 and the text "50% 7.5W".
    const float fraction = static_cast<float>(p[0]) / 128.0f;
    m_power_watts = fraction * static_cast<float>(m_max_power);
    return FloatToText(fraction * 100.0f) + "% " + FloatToText(m_power_watts) + "W";
}

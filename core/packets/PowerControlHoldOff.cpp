#include "PowerControlHoldOff.h"

#include "PacketText.h"

PowerControlHoldOff::PowerControlHoldOff(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string PowerControlHoldOff::GetTypeString() const {
    return "PowerControlHoldOff ";
}

std::string PowerControlHoldOff::GetSummary() const {
    const auto& p = m_data;
    return "PowerControlHoldOff " + IntToText(p[0]) + " ms";
}

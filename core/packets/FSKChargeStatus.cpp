/*
 * Turns the transmitter's charge status byte into a battery level text.
 */
#include "FSKChargeStatus.h"

#include "PacketText.h"

FSKChargeStatus::FSKChargeStatus(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKChargeStatus::GetTypeString() const {
    return "Charge Status ";
}

std::string FSKChargeStatus::GetSummary() const {
    const auto& p = m_data;
    // Values 0..100 are printed as the level itself, 254 and 255 have their own texts, and
    // 101..253 fall through to Reserved.
    if (p[0] <= 100) {
        return "Battery charge level:" + IntToText(p[0]);
    }
    if (p[0] == 254) {
        return "Battery level is temporarily not available";
    }
    if (p[0] == 255) {
        return " Device does not have a battery";
    }
    return "Reserved";
}

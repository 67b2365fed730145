/*
 * Formats a transmitter packet whose b0 selects one of three forms: inverter voltage, data stream
 * response or estimated K. GetTypeString and GetSummary switch on the same byte, so the label and
 * the value always agree.
 */
#include "FSKINVSDSRKEST.h"

#include "PacketText.h"

FSKINVSDSRKEST::FSKINVSDSRKEST(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKINVSDSRKEST::GetTypeString() const {
    switch (m_data[0]) {
    case 0: return "Inverter Voltage ";
    case 1: return "Simultaneous Data Stream Response ";
    case 2: return "Estimated K - KEST ";
    default: return "Reserved ";
    }
}

std::string FSKINVSDSRKEST::GetSummary() const {
    const auto& p = m_data;
    static const char* const kAnswers[] = {" ACK", " UNEXPECTED", " ERR_BUSY", " ERR_CRC"};
    switch (p[0]) {
    // This is a 14-bit count in 2 mV steps: b1 0x01 and b2 0x2C give 300, times 2 is 600mV.
    case 0: return IntToText(((p[1] & 0x3F) * 256 + p[2]) * 2) + "mV";
    // b2 bits 1..0 index the four answers, so every value has an entry.
    case 1: return "Stream Number" + ByteToLowerHex(p[1] & 0x0F) + kAnswers[p[2] & 0x03];
    case 2: return "The value of the estimated K by the Power Transmitter " + IntToText((p[1] & 0x0F) * 256 + p[2]);
    default: return "Reserved ";
    }
}

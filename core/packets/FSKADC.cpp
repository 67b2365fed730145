/*
 * Decodes the transmitter's auxiliary data control packet. b0 and b1 are read as one little-endian
 * word: the low five bits choose the operation and the upper eleven bits give the data length. The
 * payload flag is set before the summary is formed, so Payload is non-null.
 */
#include "FSKADC.h"

#include "PacketText.h"

#include <iterator>

FSKADC::FSKADC(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

const uint8_t* FSKADC::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string FSKADC::GetTypeString() const {
    return "Auxiliary Data Control ";
}

std::string FSKADC::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // b0 is the low byte, so b0 0x42 and b1 0x01 give 0x142, which is operation 2 (auth) with data
    // length 10.
    const unsigned word = p[0] + 256u * p[1];
    const unsigned operation = word & 0x1F;
    const std::string length = "data len " + IntToText(word >> 5);
    switch (operation) {
    case 0: return std::string("end") + kEmDash + "close the outgoing data transport stream to the Power Receiver;";
    case 2:
        return std::string("auth") + kEmDash +
               "open an authentication data transport stream to the Power Receiver;" + length;
    case 5: return std::string("rst") + kEmDash + "reset all incoming and outgoing data transport streams;";
    // Every operation other than 0, 2 and 5 is shown as prop, with the length appended.
    default:
        return std::string("prop") + kEmDash + "open a proprietary data transport stream to the Power Receiver;" +
               length;
    }
}

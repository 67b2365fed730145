/*
 * Decodes an auxiliary data control packet into a stream command text. The top three bits of b0
 * select the command, and the stream number is the high nibble of b1. The summary is formed only
 * while the payload flag is set.
 */
#include "SimultaneousAuxiliaryDataControl.h"

#include "PacketText.h"

#include <iterator>

SimultaneousAuxiliaryDataControl::SimultaneousAuxiliaryDataControl(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

const uint8_t* SimultaneousAuxiliaryDataControl::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string SimultaneousAuxiliaryDataControl::GetTypeString() const {
    return "SADC ";
}

std::string SimultaneousAuxiliaryDataControl::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    const std::string stream = IntToText(p[1] >> 4);
    switch (p[0] >> 5) {
    case 0: return " Reset All Stream";
    case 1: return " Reset Stream " + stream;
    case 2: return " Close and Abort Stream " + stream;
    // The CRC is printed as b2 then b3, four upper-case hex digits in all.
    case 3: return " Close and Complete Stream " + stream + " crc-16 " + ByteToUpperHex(p[2]) + ByteToUpperHex(p[3]);
    // The transfer size is big-endian: b2 = 0x01 and b3 = 0x00 give 256 bytes.
    case 4: return " Open Stream " + stream + " Transfer size in bytes " + IntToText(p[2] * 256 + p[3]);
    // Selectors 5 to 7 give an empty summary.
    default: return {};
    }
}

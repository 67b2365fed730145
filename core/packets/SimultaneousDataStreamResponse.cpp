/*
 * Decodes a data stream response into the stream number, taken from the high nibble of b1, and an
 * answer named by the top two bits of b2.
 */
#include "SimultaneousDataStreamResponse.h"

#include "PacketText.h"

#include <iterator>

SimultaneousDataStreamResponse::SimultaneousDataStreamResponse(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

const uint8_t* SimultaneousDataStreamResponse::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string SimultaneousDataStreamResponse::GetTypeString() const {
    return "SDSR ";
}

std::string SimultaneousDataStreamResponse::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    static const char* const kAnswers[] = {" ACK", " UNEXPECTED", " ERR_BUSY", " ERR_CRC"};
    // b2 >> 6 is always 0..3, which matches the table's four entries: b2 = 0xC0 gives " ERR_CRC".
    return "StreamNumber: " + IntToText(p[1] >> 4) + kAnswers[p[2] >> 6];
}

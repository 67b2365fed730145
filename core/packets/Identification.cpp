/*
 * Decodes the receiver identification packet into a version, manufacturer and device summary.
 * Building from packet bytes loads them, marks the payload present and forms the text. Forming the
 * summary also writes the three status texts, so Assign can copy them into a kept object without
 * forming the summary again.
 */
#include "Identification.h"

#include "PacketText.h"

#include <iterator>

Identification::Identification() = default;

Identification::Identification(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

void Identification::Assign(const Identification& source) {
    CopyPacketBytes(*this, source, kPayloadLength);
    m_version_text = source.m_version_text;
    m_manufacturer_text = source.m_manufacturer_text;
    m_device_text = source.m_device_text;
    m_has_payload = source.m_has_payload;
}

const uint8_t* Identification::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string Identification::GetTypeString() const {
    return "Identification ";
}

std::string Identification::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // These are the high and low nibbles of b0, so 0x12 gives version 1.2.
    const std::string major = IntToText(p[0] >> 4);
    const std::string minor = IntToText(p[0] & 0x0F);
    const std::string manufacturer = ByteToLowerHex(p[1]) + ByteToLowerHex(p[2]);
    // Bit 7 of b3 is the extension flag, reported last, and only the low seven bits join the
    // device id: b3 = 0x85 starts the device digits with 05 and gives Ext 1.
    const std::string device =
        ByteToLowerHex(p[3] & 0x7F) + ByteToLowerHex(p[4]) + ByteToLowerHex(p[5]) + ByteToLowerHex(p[6]);

    m_version_text = "v" + major + "." + minor;
    m_manufacturer_text = "Mfr=0x" + manufacturer;
    m_device_text = "Dev=0x" + device;
    return "Identification: " + major + "." + minor + ", " + "0x" + manufacturer + ", " + "0x" + device + ", " +
           "Ext " + IntToText(p[3] >> 7);
}

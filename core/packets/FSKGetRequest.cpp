/*
 * Formats a transmitter get request, naming the receiver data item it asks for.
 */
#include "FSKGetRequest.h"

#include "PacketText.h"

FSKGetRequest::FSKGetRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, false);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string FSKGetRequest::GetTypeString() const {
    return "GetRequest ";
}

std::string FSKGetRequest::GetSummary() const {
    const auto& p = m_data;
    // Only the low nibble of b1 selects the item, so b1 0x23 asks for PRx Charge Status; codes 0
    // and 5..15 are Reserved.
    switch (p[1] & 0x0F) {
    case 1: return "Power Loss Accounting Parameters";
    case 2: return "PRx Identification";
    case 3: return "PRx Charge Status (Refer to Qi Communications Protocol - CHS)";
    case 4: return "PRx Enabled Data Streams";
    default: return "Reserved";
    }
}

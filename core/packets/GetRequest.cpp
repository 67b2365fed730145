/*
 * Formats the receiver's get request, naming the transmitter data item asked for in b1.
 */
#include "GetRequest.h"

#include "PacketText.h"

GetRequest::GetRequest(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

std::string GetRequest::GetTypeString() const {
    return "GetRequest ";
}

std::string GetRequest::GetSummary() const {
    const auto& p = m_data;
    // The low five bits of b1 choose the item, so b1 0x27 asks for PTx Estimated K; codes 1, 8 and
    // 10..31 are Reserved.
    switch (p[1] & 0x1F) {
    case 0: return "PTx Extended Identification";
    case 2: return "PTx Inverter Voltage";
    case 3: return "PTx Power Loss Accounting Parameters";
    case 4: return "PTx Extended Capabilities";
    case 5: return "PTx Regulation Control Status";
    case 6: return "PTx Charge Status";
    case 7: return "PTx Estimated K";
    case 9: return "PTx Error Status";
    default: return "Reserved";
    }
}

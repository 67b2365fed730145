/*
 * Turns an FSK response-pattern record into a "Tx Pattern" event, naming the known pattern bytes
 * and falling back to hex text for the others.
 */
#include "PatternEvent.h"

#include "ByteHexText.h"
#include "CMsgData.h"
#include "EventCodes.h"
#include "MsgInfo.h"
#include "QiPhase.h"
#include "SystemText.h"

#include <string>

namespace {

// Names of the transmitter's 8-bit response patterns; others keep their hex.
const char* PatternName(uint8_t pattern) {
    switch (pattern) {
    case 0xF0: return "APP";
    case 0xFF: return "ACK";
    case 0xCC: return "ATN";
    case 0x00: return "NAK";
    case 0x88: return "MPP";
    case 0xBB: return "ND";
    default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<MsgInfo> MakePatternEvent(const CMsgData& record, int askPhase) {
    // The first data byte alone chooses both the name and the negotiation-only filter.
    const uint8_t pattern = record.m_data[0];
    if ((pattern == 0x00 || pattern == 0xBB) && askPhase != QiPhase::Negotiation) return nullptr;

    const char* name = PatternName(pattern);
    // An unknown pattern shows all m_data_length bytes as hex, not just the first one.
    const std::string text = name ? std::string(name) : ByteHexText(record.m_data, record.m_data_length);

    auto event = std::make_shared<MsgInfo>();
    event->type = EventType::TxPattern;
    event->m_direction = Direction::Tx;
    event->eventG.eventCount = 1;
    event->common.Summary = text;
    event->common.typeString = "Tx Pattern";
    // For example, 0xFF gives the logData "Tx Pattern: ACK".
    event->common.logData = event->common.typeString + ": " + text;
    event->str = SystemTextToQString("Pattern: " + text);
    // The packet info, timing and shared burst are taken from the record as they are.
    event->packet = record.m_packet_info;
    event->timing = record.m_timing;
    event->m_trigger = record.m_trigger;
    return event;
}

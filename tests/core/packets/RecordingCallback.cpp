/*
 * Turns each dispatcher callback into one Call appended to calls. Record slots keep the shared
 * record. Packet slots copy the packet's fields, because the reference ends with the call.
 */
#include "RecordingCallback.h"

namespace packettest {

void RecordingCallback::Record(int slot, std::shared_ptr<CMsgData> record) {
    Call call;
    call.slot = slot;
    call.record = std::move(record);
    calls.push_back(call);
}

void RecordingCallback::Packet(int slot, CMsgData& packet) {
    Call call;
    call.slot = slot;
    call.name = packet.GetTypeString();
    call.summary = packet.GetSummary();
    call.text = packet.m_text;
    call.header = packet.m_header;
    call.checksum = packet.m_checksum;
    call.dataLength = packet.m_data_length;
    call.kind = packet.m_kind;
    call.timing = packet.m_timing;
    call.info = packet.m_packet_info;
    call.trigger = packet.m_trigger;
    // The fields are copied before the hook runs, so the stored Call shows the packet as it
    // arrived. The hook still sees calls without this call, which is appended after it.
    if (during) {
        during(slot, packet);
    }
    calls.push_back(call);
}

}  // namespace packettest

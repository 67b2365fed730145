// The data hub's callback operations: one event per dispatched packet, with
// the statistics some packet kinds carry. They run on the GUI thread inside
// TakeEvents, under the dispatch mutex.
#include "CDataManager.h"

#include "AllPackets.h"
#include "CUtil.h"
#include "EventCodes.h"
#include "MsgInfo.h"
#include "PacketText.h"
#include "SystemText.h"

namespace {

// Reads a charge byte as a percentage: 0 to 100 stand as they are, any larger value (101 to 255)
// reads as 0.
double ChargePercent(uint8_t value) { return value <= 100 ? static_cast<double>(value) : 0.0; }

// A transmitter packet's event has no burst: it is ordered among the others
// by the start its record carries, not by when its decoder finished it.
void SetPacketStart(MsgInfo& event, const CMsgData& record) {
    // Only a transmitter record with no burst gets its start copied; every other event keeps the
    // start MsgInfo gives it.
    if (!record.m_trigger && static_cast<uint32_t>(record.m_kind) == Direction::Tx)
        event.m_packet_start_us = record.m_timing.startTime;
}

}  // namespace

// Builds the event but leaves queuing to the caller, which may change its text or packet fields
// before pushing it.
std::shared_ptr<MsgInfo> CDataManager::MakePacketEvent(CMsgData& packet, TextForm form) {
    const std::string name = packet.GetTypeString();
    const std::string detail = packet.GetSummary();
    // The frequency is the oldest carrier in the history, truncated to a whole number of hertz for
    // the text.
    const std::string hz = IntToText(static_cast<int32_t>(m_recent.OldestCarrier()));

    std::string text;
    // Example with name N, detail D and 127000 Hz: Plain gives "ND", Colon "N: D @127000HZ",
    // Frequency "ND @127000HZ".
    switch (form) {
    case TextForm::Plain: text = name + detail; break;
    case TextForm::Colon: text = name + ": " + detail + " @" + hz + "HZ"; break;
    case TextForm::Frequency: text = name + detail + " @" + hz + "HZ"; break;
    }

    auto event = std::make_shared<MsgInfo>();
    event->str = SystemTextToQString(text);
    event->type = packet.m_header;
    event->m_direction = static_cast<uint32_t>(packet.m_kind);
    event->eventG.eventCount = 1;
    event->common.logData = text;
    // Asked again: the ReceivedPower1_2_2 detail ends in the time of day.
    event->common.Summary = packet.GetSummary();
    event->common.typeString = packet.GetTypeString();
    event->packet = packet.m_packet_info;
    event->timing = packet.m_timing;
    event->m_trigger = packet.m_trigger;
    SetPacketStart(*event, packet);
    return event;
}

// Stamps the operating frequency on every call; with withValue the first data byte is read as a
// signed control error, so 0xFB becomes -5.
void CDataManager::SetControlErrorFields(MsgInfo& event, const CMsgData& packet, bool withValue) {
    event.packet.controlErrorFreq = static_cast<int32_t>(m_recent.OldestCarrier());
    if (withValue) event.packet.controlErrorValue = static_cast<float>(static_cast<int8_t>(packet.m_data[0]));
}

// A null record is ignored. The text is the name, a space and the record's data bytes in hex, and
// the event counts one failure when failure is set, one warning otherwise.
void CDataManager::QueueRecordEvent(const std::shared_ptr<CMsgData>& record, const char* name, bool failure) {
    if (!record) return;
    const std::string hex = CUtil::HexString(record->m_data, record->m_data_length);
    const std::string text = std::string(name) + " " + hex;

    auto event = std::make_shared<MsgInfo>();
    event->str = SystemTextToQString(text);
    event->type = EventType::ChecksumOrProprietary;
    event->m_direction = static_cast<uint32_t>(record->m_kind);
    event->eventG.eventCount = 1;
    if (failure) {
        event->eventG.failureCount = 1;
    } else {
        event->eventG.warningCount = 1;
    }
    event->common.logData = text;
    event->common.Summary = hex;
    event->common.typeString = name;
    event->packet = record->m_packet_info;
    event->timing = record->m_timing;
    event->m_trigger = record->m_trigger;
    SetPacketStart(*event, *record);
    m_events.Push(event);
}

void CDataManager::OnChecksumError(std::shared_ptr<CMsgData> record) {
    // A checksum error counts as a failure.
    QueueRecordEvent(record, "ChecksumError", true);
}

void CDataManager::OnProprietary(std::shared_ptr<CMsgData> record) {
    // A proprietary record counts only as a warning.
    QueueRecordEvent(record, "Proprietary", false);
}

void CDataManager::OnSignalStrength(SignalStrength& packet) {
    // The shown text appends "%" and the frequency as FloatToText writes it, while logData keeps
    // the plain name and detail.
    auto event = MakePacketEvent(packet, TextForm::Plain);
    const std::string nameAndDetail = event->common.logData;
    const float hz = static_cast<float>(m_recent.OldestCarrier());
    event->str = SystemTextToQString(nameAndDetail + "%" + FloatToText(hz) + "HZ");
    m_events.Push(event);
}

void CDataManager::OnEndPowerTransfer(EndPowerTransfer& packet) {
    // Every code makes an event, reserved ones too: a received packet never
    // vanishes from the views and the event file.
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
}

void CDataManager::OnPowerControlHoldOff(PowerControlHoldOff& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
}

void CDataManager::OnConfiguration(Configuration& packet) {
    // The Configuration's own event goes in before the two information events built after it.
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
    // Max power is the low six bits of the first byte halved: 0x2A gives 42, so 21.
    SetMaxPower((packet.m_data[0] & 0x3F) / 2);
    AddReceiverDeviceStatus(packet);
    AddPowerTransferContract(packet);
}

void CDataManager::OnIdentification(Identification& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
}

void CDataManager::OnExtendedIdentification(ExtendedIdentification& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
}

void CDataManager::OnReserved(CMsgData& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
}

void CDataManager::OnControlError(ControlError& packet) {
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    SetControlErrorFields(*event, packet, true);
    // The control-error statistic keeps the same signed byte as the event's value.
    m_control_error_value = static_cast<double>(static_cast<int8_t>(packet.m_data[0]));
    m_events.Push(event);
}

void CDataManager::OnReceivedPower(ReceivedPower& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Frequency));
    const uint8_t value = packet.m_data[0];
    // The ratio is the byte over 128: 64 gives 0.5, which GetReceivedPowerPercent shows as 50.
    m_received_power_ratio = static_cast<double>(static_cast<float>(value) / 128.0f);
    m_received_power_value = value;
    m_received_power_watts = static_cast<double>(packet.m_power_watts);
}

void CDataManager::OnChargeStatus(ChargeStatus& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
    // Only this packet sets the receiver charge; FSKChargeStatus sets the transmitter's.
    m_receiver_charge = ChargePercent(packet.m_data[0]);
}

void CDataManager::OnReceivedPower1_2_2(ReceivedPower1_2_2& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Frequency));
    // Bytes 1 and 2 form a big-endian 16-bit value over 32768: 0x40 0x00 gives 16384, a ratio of
    // 0.5.
    const int value = packet.m_data[1] * 256 + packet.m_data[2];
    m_received_power_ratio = static_cast<double>(static_cast<float>(value) / 32768.0f);
    m_received_power_value = value;
    m_received_power_watts = static_cast<double>(packet.m_power_watts);
}

void CDataManager::OnGeneralRequest(GeneralRequest& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnRenegotiate(Renegotiate& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnSpecificRequest(SpecificRequest& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
    // A guaranteed power of 0 or less leaves max power unchanged; a positive one is truncated, 7.5
    // giving 7.
    if (packet.m_guaranteed_power > 0.0f) SetMaxPower(static_cast<int64_t>(packet.m_guaranteed_power));
}

void CDataManager::OnFODStatus(FODStatus& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnWPIDMost(WPIDMost& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnWPIDLast(WPIDLast& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnReportPLA(REPORT_PLA& packet) {
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    SetControlErrorFields(*event, packet, false);
    m_events.Push(event);
    // Only when the top three bits of byte 0 are 001 do bytes 1 and 2 carry milliwatts: 0x13 0x88
    // is 5000, so 5 W.
    if ((packet.m_data[0] >> 5) == 1) {
        m_received_power_watts = (packet.m_data[1] * 256 + packet.m_data[2]) / 1000.0;
    }
}

void CDataManager::OnExControlError(ExControlError& packet) {
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    // This packet kind only gets the frequency stamp; its bytes set no control-error value or
    // statistic.
    SetControlErrorFields(*event, packet, false);
    m_events.Push(event);
}

void CDataManager::OnSimultaneousDataStreamResponse(SimultaneousDataStreamResponse& packet) {
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    SetControlErrorFields(*event, packet, false);
    m_events.Push(event);
}

void CDataManager::OnSimultaneousAuxiliaryDataControl(SimultaneousAuxiliaryDataControl& packet) {
    // Its first byte is an operation field, not a control error: only the
    // frequency is stamped, and the control-error statistic stays as it was.
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    SetControlErrorFields(*event, packet, false);
    m_events.Push(event);
}

void CDataManager::OnFSKDataNotAvailable(FSKDataNotAvailable& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnFSKIdentification(FSKIdentification& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
}

void CDataManager::OnFSKCapability(FSKCapability& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Colon));
    const int a = packet.m_data[0] & 0x3F;
    const int b = packet.m_data[1] & 0x3F;
    // Max power is the larger of the two 6-bit fields halved: fields 30 and 40 give 20.
    SetMaxPower((a > b ? a : b) / 2);
}

void CDataManager::OnFSKChargeStatus(FSKChargeStatus& packet) {
    m_events.Push(MakePacketEvent(packet, TextForm::Plain));
    // Same percentage rule as the receiver charge, kept in its own statistic.
    m_transmitter_charge = ChargePercent(packet.m_data[0]);
}

void CDataManager::OnOtherPacket(CMsgData& packet) {
    auto event = MakePacketEvent(packet, TextForm::Frequency);
    // Unrecognised packets still get the frequency form and stamp, so none goes missing from the
    // events.
    SetControlErrorFields(*event, packet, false);
    m_events.Push(event);
}

void CDataManager::AddReceiverDeviceStatus(Configuration& packet) {
    // Reads the interface's stored identification and configuration, not the packet passed in,
    // which only lends its timing.
    const Identification& id = m_interface.m_identification;
    const Configuration& config = m_interface.m_configuration;
    std::string summary = config.m_max_power_text;
    // Until an identification with a manufacturer text is stored, the summary is the max-power
    // text alone; after that it reads version, manufacturer, device and power joined by commas.
    if (!id.m_manufacturer_text.empty()) {
        summary = id.m_version_text + ", " + id.m_manufacturer_text + ", " + id.m_device_text + ", " + summary;
    }
    QueueInfoEvent(EventType::ReceiverDeviceStatus, "Receiver Device Status", summary, packet);
}

void CDataManager::AddPowerTransferContract(Configuration& packet) {
    // The contract text also comes from the interface's stored configuration rather than from the
    // packet.
    QueueInfoEvent(EventType::PowerTransferContract, "Power Transfer Contract",
                   m_interface.m_configuration.m_contract_text, packet);
}

void CDataManager::QueueInfoEvent(uint32_t type, const std::string& name, const std::string& summary,
                                  const Configuration& packet) {
    // The text is the name, " : " and the summary, for example "Power Transfer Contract : "
    // followed by the contract text.
    const std::string text = name + " : " + summary;
    auto event = std::make_shared<MsgInfo>();
    event->type = type;
    event->m_direction = Direction::None;
    event->str = SystemTextToQString(text);
    event->common.logData = text;
    event->common.Summary = summary;
    event->common.typeString = name;
    event->eventG.eventCount = 1;
    // Information of neither side: the Configuration's timing, no packet
    // facts and no burst. It stands right after the Configuration, however
    // late the Configuration was dispatched.
    event->timing = packet.m_timing;
    event->m_packet_start_us = packet.m_timing.startTime;
    m_events.Push(event);
}

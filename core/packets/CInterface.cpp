#include "CInterface.h"

#include "AllPackets.h"
#include "CallbackInterface.h"

#include <array>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace {

// The received-power classes also take the maximum power (and the clock);
// every other class is built from the bytes alone.
template <class Packet>
Packet Build(CInterface& self, const PacketBytes& bytes, const ClockText& clock) {
    if constexpr (std::is_same_v<Packet, ReceivedPower1_2_2>) {
        return Packet(bytes, self.GetMaxPower(), clock);
    } else if constexpr (std::is_same_v<Packet, ReceivedPower>) {
        return Packet(bytes, self.GetMaxPower());
    } else {
        return Packet(bytes);
    }
}

// The four packets the dispatcher keeps; every other class keeps nothing.
void Keep(CInterface&, const CMsgData&) {}
void Keep(CInterface& self, const Configuration& packet) { self.m_configuration.Assign(packet); }
void Keep(CInterface& self, const Identification& packet) { self.m_identification.Assign(packet); }
void Keep(CInterface& self, const ExtendedIdentification& packet) { self.m_extended_identification.Assign(packet); }
void Keep(CInterface& self, const FSKCapability& packet) { self.m_fsk_capability.Assign(packet); }

using Handler = void (*)(CInterface& self, const CMsgData& record, const ClockText& clock);

// Builds the row's packet, keeps it where the dispatcher keeps that class
// (before the callback, so the callback already finds it kept), completes it
// from the record and calls the row's operation.
template <class Packet, auto Slot>
void Deliver(CInterface& self, const CMsgData& record, const ClockText& clock) {
    Packet packet = Build<Packet>(self, record.m_data, clock);
    Keep(self, packet);
    packet.m_kind = record.m_kind;
    packet.m_timing = record.m_timing;
    packet.m_packet_info = record.m_packet_info;
    packet.m_trigger = record.m_trigger;
    (self.m_callback->*Slot)(packet);
}

struct Row {
    uint8_t header;
    Handler handler;
};

using CB = CallbackInterface;

// Packets of the power receiver (ASK).
const Row kReceiverRows[] = {
    {0x01, Deliver<SignalStrength, &CB::OnSignalStrength>},
    {0x02, Deliver<EndPowerTransfer, &CB::OnEndPowerTransfer>},
    {0x03, Deliver<ControlError, &CB::OnControlError>},
    {0x04, Deliver<ReceivedPower, &CB::OnReceivedPower>},
    {0x05, Deliver<ChargeStatus, &CB::OnChargeStatus>},
    {0x06, Deliver<PowerControlHoldOff, &CB::OnPowerControlHoldOff>},
    {0x07, Deliver<GeneralRequest, &CB::OnGeneralRequest>},
    {0x09, Deliver<Renegotiate, &CB::OnRenegotiate>},
    {0x15, Deliver<DataStreamResponse, &CB::OnOtherPacket>},
    {0x18, Deliver<CloakRequest, &CB::OnOtherPacket>},
    {0x19, Deliver<ExControlError, &CB::OnExControlError>},
    {0x20, Deliver<SpecificRequest, &CB::OnSpecificRequest>},
    {0x22, Deliver<FODStatus, &CB::OnFODStatus>},
    {0x28, Deliver<GetRequest, &CB::OnOtherPacket>},
    {0x29, Deliver<EnableDataStreams, &CB::OnOtherPacket>},
    {0x31, Deliver<ReceivedPower1_2_2, &CB::OnReceivedPower1_2_2>},
    {0x38, Deliver<SimultaneousDataStreamResponse, &CB::OnSimultaneousDataStreamResponse>},
    {0x48, Deliver<SimultaneousAuxiliaryDataControl, &CB::OnSimultaneousAuxiliaryDataControl>},
    {0x51, Deliver<Configuration, &CB::OnConfiguration>},
    {0x54, Deliver<WPIDMost, &CB::OnWPIDMost>},
    {0x55, Deliver<WPIDLast, &CB::OnWPIDLast>},
    {0x58, Deliver<REPORT_PLA, &CB::OnReportPLA>},
    {0x71, Deliver<Identification, &CB::OnIdentification>},
    {0x78, Deliver<PLAP, &CB::OnOtherPacket>},
    {0x81, Deliver<ExtendedIdentification, &CB::OnExtendedIdentification>},
    {0x84, Deliver<ExtendedPowerReceiverCapabilities, &CB::OnOtherPacket>},
};

// Packets of the power transmitter (FSK).
const Row kTransmitterRows[] = {
    {0x00, Deliver<FSKDataNotAvailable, &CB::OnFSKDataNotAvailable>},
    {0x01, Deliver<FSKErrorStatus, &CB::OnOtherPacket>},
    {0x1E, Deliver<FSKCLOAKRCS, &CB::OnOtherPacket>},
    {0x1F, Deliver<FSKChargeStatus, &CB::OnFSKChargeStatus>},
    {0x25, Deliver<FSKADC, &CB::OnOtherPacket>},
    {0x2E, Deliver<FSKGetRequest, &CB::OnOtherPacket>},
    {0x2F, Deliver<FSKEDS, &CB::OnOtherPacket>},
    {0x30, Deliver<FSKIdentification, &CB::OnFSKIdentification>},
    {0x31, Deliver<FSKCapability, &CB::OnFSKCapability>},
    {0x3F, Deliver<FSKINVSDSRKEST, &CB::OnOtherPacket>},
    {0x4F, Deliver<SimultaneousAuxiliaryDataControl, &CB::OnOtherPacket>},
    {0x5F, Deliver<FSKPLAP, &CB::OnOtherPacket>},
    {0x8F, Deliver<FSKXIDECAP, &CB::OnOtherPacket>},
};

using HandlerTable = std::array<Handler, 256>;

template <std::size_t N>
HandlerTable Index(const Row (&rows)[N]) {
    HandlerTable table{};
    for (const Row& row : rows) {
        table[row.header] = row.handler;
    }
    return table;
}

// Kind 1 is the transmitter (FSK); every other kind reads as the receiver.
Handler FindHandler(int kind, uint8_t header) {
    static const HandlerTable receiver = Index(kReceiverRows);
    static const HandlerTable transmitter = Index(kTransmitterRows);
    return (kind == 1 ? transmitter : receiver)[header];
}

}  // namespace

CInterface::CInterface(ClockText clock) : m_clock(clock ? std::move(clock) : ClockText(LocalClockText)) {}

void CInterface::Dispatch(std::shared_ptr<CMsgData> record) {
    if (m_callback == nullptr) {
        std::fputs("no callback,nothing to do\n", stdout);
        return;
    }
    if (!record) {
        return;  // nothing to report: there is no record to hand on
    }
    if (!IsValid(record) || !Accept(record)) {
        m_callback->OnChecksumError(record);
        return;
    }
    const Handler handler = FindHandler(record->m_kind, record->m_data[0]);
    if (handler == nullptr) {
        m_callback->OnProprietary(record);
        return;
    }
    handler(*this, *record, m_clock);
}

bool CInterface::Accept(std::shared_ptr<CMsgData>) {
    return true;
}

void CInterface::SetCallback(CallbackInterface* callback) {
    m_callback = callback;
}

void CInterface::Submit(std::shared_ptr<CMsgData> record) {
    Dispatch(std::move(record));
}

bool CInterface::IsValid(std::shared_ptr<CMsgData> record) {
    if (!record) {
        return false;
    }
    if (record->m_kind == 2 && record->m_data[0] == 0) {
        return false;
    }
    return record->m_packet_info.Status == "NoError";
}

void CInterface::Reset() {
    m_configuration.Assign(Configuration());
    m_identification.Assign(Identification());
    m_extended_identification.Assign(ExtendedIdentification());
    m_fsk_capability.Assign(FSKCapability());
}

void CInterface::SetMaxPower(int64_t watts) {
    m_max_power = static_cast<float>(watts);
}

int64_t CInterface::GetMaxPower() {
    return static_cast<int64_t>(m_max_power);
}

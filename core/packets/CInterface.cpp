/*
 * Routes each decoded record to the packet class named by its direction and header byte, and from
 * there to one callback operation. Two 256-entry tables, each built once from its rows, map a
 * header byte straight to a Deliver instance. An empty entry means OnProprietary. Dispatch drops
 * null records and sends records that fail IsValid or Accept to OnChecksumError before any lookup.
 * Deliver builds the packet, updates the kept copies, fills the packet in from the record and
 * calls the operation.
 */
#include "CInterface.h"

#include "AllPackets.h"
#include "CallbackInterface.h"
#include "EventCodes.h"
#include "QiHeaders.h"

#include <array>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace {

// The received-power classes also take the maximum power (and the clock);
// every other class is built from the bytes alone.
template <class Packet>
Packet Build(CInterface& self, const PacketBytes& bytes, const ClockText& clock) {
    // if constexpr picks the constructor at compile time, so the other classes need no constructor
    // that takes a power or a clock.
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
// Assign copies into the dispatcher's own member. The packet built in Deliver dies when Deliver
// returns, so only these copies outlive the call. Every other class binds to the CMsgData overload
// above.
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
    // These fields are set after Keep has run, so the kept copies are made before the packet takes
    // the record's kind, timing, facts and burst.
    packet.m_kind = record.m_kind;
    packet.m_timing = record.m_timing;
    packet.m_packet_info = record.m_packet_info;
    packet.m_trigger = record.m_trigger;
    (self.m_callback->*Slot)(packet);
}

// Pairs a header byte with its handler. Several headers reach OnOtherPacket, each through its own
// packet class.
struct Row {
    uint8_t header;
    Handler handler;
};

using CB = CallbackInterface;

// Packets of the power receiver (ASK).
const Row kReceiverRows[] = {
    {RxHeader::SignalStrength, Deliver<SignalStrength, &CB::OnSignalStrength>},
    {RxHeader::EndPowerTransfer, Deliver<EndPowerTransfer, &CB::OnEndPowerTransfer>},
    {RxHeader::ControlError, Deliver<ControlError, &CB::OnControlError>},
    {RxHeader::ReceivedPower, Deliver<ReceivedPower, &CB::OnReceivedPower>},
    {RxHeader::ChargeStatus, Deliver<ChargeStatus, &CB::OnChargeStatus>},
    {RxHeader::PowerControlHoldOff, Deliver<PowerControlHoldOff, &CB::OnPowerControlHoldOff>},
    {RxHeader::GeneralRequest, Deliver<GeneralRequest, &CB::OnGeneralRequest>},
    {RxHeader::Renegotiate, Deliver<Renegotiate, &CB::OnRenegotiate>},
    {RxHeader::DataStreamResponse, Deliver<DataStreamResponse, &CB::OnOtherPacket>},
    {RxHeader::CloakRequest, Deliver<CloakRequest, &CB::OnOtherPacket>},
    {RxHeader::ExControlError, Deliver<ExControlError, &CB::OnExControlError>},
    {RxHeader::SpecificRequest, Deliver<SpecificRequest, &CB::OnSpecificRequest>},
    {RxHeader::FODStatus, Deliver<FODStatus, &CB::OnFODStatus>},
    {RxHeader::GetRequest, Deliver<GetRequest, &CB::OnOtherPacket>},
    {RxHeader::EnableDataStreams, Deliver<EnableDataStreams, &CB::OnOtherPacket>},
    {RxHeader::ReceivedPower1_2_2, Deliver<ReceivedPower1_2_2, &CB::OnReceivedPower1_2_2>},
    {RxHeader::SimultaneousDataStreamResponse,
     Deliver<SimultaneousDataStreamResponse, &CB::OnSimultaneousDataStreamResponse>},
    {RxHeader::SimultaneousAuxiliaryDataControl,
     Deliver<SimultaneousAuxiliaryDataControl, &CB::OnSimultaneousAuxiliaryDataControl>},
    {RxHeader::Configuration, Deliver<Configuration, &CB::OnConfiguration>},
    {RxHeader::WPIDMost, Deliver<WPIDMost, &CB::OnWPIDMost>},
    {RxHeader::WPIDLast, Deliver<WPIDLast, &CB::OnWPIDLast>},
    {RxHeader::REPORT_PLA, Deliver<REPORT_PLA, &CB::OnReportPLA>},
    {RxHeader::Identification, Deliver<Identification, &CB::OnIdentification>},
    {RxHeader::PLAP, Deliver<PLAP, &CB::OnOtherPacket>},
    {RxHeader::ExtendedIdentification, Deliver<ExtendedIdentification, &CB::OnExtendedIdentification>},
    {RxHeader::ExtendedPowerReceiverCapabilities, Deliver<ExtendedPowerReceiverCapabilities, &CB::OnOtherPacket>},
};

// Packets of the power transmitter (FSK).
const Row kTransmitterRows[] = {
    {TxHeader::FSKDataNotAvailable, Deliver<FSKDataNotAvailable, &CB::OnFSKDataNotAvailable>},
    {TxHeader::FSKErrorStatus, Deliver<FSKErrorStatus, &CB::OnOtherPacket>},
    {TxHeader::FSKCLOAKRCS, Deliver<FSKCLOAKRCS, &CB::OnOtherPacket>},
    {TxHeader::FSKChargeStatus, Deliver<FSKChargeStatus, &CB::OnFSKChargeStatus>},
    {TxHeader::FSKADC, Deliver<FSKADC, &CB::OnOtherPacket>},
    {TxHeader::FSKGetRequest, Deliver<FSKGetRequest, &CB::OnOtherPacket>},
    {TxHeader::FSKEDS, Deliver<FSKEDS, &CB::OnOtherPacket>},
    {TxHeader::FSKIdentification, Deliver<FSKIdentification, &CB::OnFSKIdentification>},
    {TxHeader::FSKCapability, Deliver<FSKCapability, &CB::OnFSKCapability>},
    {TxHeader::FSKINVSDSRKEST, Deliver<FSKINVSDSRKEST, &CB::OnOtherPacket>},
    {TxHeader::SimultaneousAuxiliaryDataControl, Deliver<SimultaneousAuxiliaryDataControl, &CB::OnOtherPacket>},
    {TxHeader::FSKPLAP, Deliver<FSKPLAP, &CB::OnOtherPacket>},
    {TxHeader::FSKXIDECAP, Deliver<FSKXIDECAP, &CB::OnOtherPacket>},
};

using HandlerTable = std::array<Handler, 256>;

// A later row with the same header overwrites an earlier one. Headers that no row names stay null,
// which Dispatch reads as proprietary. A uint8_t header always indexes inside the 256 entries.
template <std::size_t N>
HandlerTable Index(const Row (&rows)[N]) {
    HandlerTable table{};
    for (const Row& row : rows) {
        table[row.header] = row.handler;
    }
    return table;
}

// Direction::Tx is the transmitter (FSK); every other kind reads as the receiver.
Handler FindHandler(int kind, uint8_t header) {
    // Each table is built once, on the first call, and C++ makes that initialisation thread-safe.
    // After that a lookup is a single array index.
    static const HandlerTable receiver = Index(kReceiverRows);
    static const HandlerTable transmitter = Index(kTransmitterRows);
    // Example: a kind of Direction::Rx or Direction::None both use the receiver table; only an
    // explicit Tx record is looked up among transmitter packets.
    return (kind == Direction::Tx ? transmitter : receiver)[header];
}

}  // namespace

// An empty clock is replaced with LocalClockText, so m_clock is never empty when
// ReceivedPower1_2_2 is built with it.
CInterface::CInterface(ClockText clock) : m_clock(clock ? std::move(clock) : ClockText(LocalClockText)) {}

void CInterface::Dispatch(std::shared_ptr<CMsgData> record) {
    // Tested before the null record, so even a null record prints the line when no callback is
    // set.
    if (m_callback == nullptr) {
        std::fputs("no callback,nothing to do\n", stdout);
        return;
    }
    if (!record) {
        return;  // nothing to report: there is no record to hand on
    }
    // IsValid runs first, so a derived Accept only ever sees records that passed the status and
    // header check.
    if (!IsValid(record) || !Accept(record)) {
        m_callback->OnChecksumError(record);
        return;
    }
    // Only records whose status is "NoError" reach this point. The first data byte selects the
    // row.
    const Handler handler = FindHandler(record->m_kind, record->m_data[0]);
    if (handler == nullptr) {
        m_callback->OnProprietary(record);
        return;
    }
    // m_clock is passed along for ReceivedPower1_2_2; every other builder ignores it.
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
    // Header 0 is refused only for receiver (ASK) records. A transmitter record with header 0 is
    // judged by its status alone.
    if (record->m_kind == Direction::Rx && record->m_data[0] == 0) {
        return false;
    }
    // The comparison is exact: any other status, an empty one included, fails.
    return record->m_packet_info.Status == "NoError";
}

void CInterface::Reset() {
    // Each kept packet is replaced by a default-built one. m_max_power and the callback stay as
    // they are.
    m_configuration.Assign(Configuration());
    m_identification.Assign(Identification());
    m_extended_identification.Assign(ExtendedIdentification());
    m_fsk_capability.Assign(FSKCapability());
}

void CInterface::SetMaxPower(int64_t watts) {
    m_max_power = static_cast<float>(watts);
}

int64_t CInterface::GetMaxPower() {
    // The cast truncates toward zero: a stored 7.9 would give 7. Whole values set through
    // SetMaxPower come back unchanged while they fit a float exactly.
    return static_cast<int64_t>(m_max_power);
}

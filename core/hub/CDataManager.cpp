/*
 * Feeds the ASK and FSK loops' bursts to their decoders, then, when the GUI thread takes events,
 * dispatches the decoded records under the dispatch mutex: ASK records and FSK non-responses go to
 * the interface, whose callbacks are this object's On methods, and FSK responses become pattern
 * events. Every event lands in the tick-stamped queue, which releases only what both streams have
 * decoded past, or everything at the end of a capture. Statistics live in atomics zeroed by Reset
 * and BeginCapture, while Clear empties queues, published times and packet counts between
 * acquisitions.
 */
#include "CDataManager.h"

#include "CMsgData.h"
#include "DigitalPingInfo.h"
#include "EventCodes.h"
#include "FormatMicroseconds.h"
#include "MsgInfo.h"
#include "PatternEvent.h"
#include "PulseRun.h"
#include "SystemText.h"
#include "TriggerData.h"

#include <algorithm>


CDataManager::CDataManager(ClockText clockText, TickClock tick)
    : m_interface(std::move(clockText)), m_events(std::move(tick)) {
    // Registers this object as the interface's callback, so submitting a record ends in one of the
    // On methods.
    m_interface.SetCallback(this);
    // Max power starts at 5 until a Configuration, SpecificRequest or FSKCapability packet sets
    // it.
    m_interface.SetMaxPower(5);
}

CDataManager::~CDataManager() = default;

int CDataManager::FeedAsk(const std::vector<PulseRun>& runs, const std::shared_ptr<TriggerData>& burst,
                          bool countFailures) {
    // The ASK decoder works at the oldest carrier in the frequency history, truncated to whole
    // hertz.
    return m_ask_filter.Process(runs, burst, OperatingFrequencyHz(), countFailures);
}

void CDataManager::FeedFsk(const std::vector<PulseRun>& transitions,
                           const std::shared_ptr<TriggerData>& burst) {
    // The FSK decoder takes the same operating frequency, narrowed to int.
    m_fsk_filter.Decode(transitions, burst, static_cast<int>(OperatingFrequencyHz()));
}

void CDataManager::PushFrequency(double first, int64_t carrierHz) {
    m_recent.Push(first, static_cast<double>(carrierHz));
}

int64_t CDataManager::OperatingFrequencyHz() const {
    return static_cast<int64_t>(m_recent.OldestCarrier());
}

void CDataManager::AddDigitalPing(const std::shared_ptr<DigitalPingInfo>& ping) {
    // A null ping makes no event.
    if (!ping) return;
    auto event = std::make_shared<MsgInfo>();
    event->str = SystemTextToQString(ping->common.logData);
    event->type = EventType::DigitalPing;
    event->common = ping->common;
    event->timing = ping->timing;
    // Ordered by when the carrier began, like the packets: a ping the FSK
    // loop reports late still goes before the receiver's first packet.
    event->m_packet_start_us = ping->timing.startTime;
    event->eventG.eventCount = 1;
    // Counted as one event of the transmitter side.
    event->m_direction = Direction::Tx;
    m_events.Push(event);
}

void CDataManager::AddCepTimeout(std::optional<int64_t> atUs) {
    auto event = std::make_shared<MsgInfo>();
    event->str = QStringLiteral("Violation: CEP Timeout");
    event->type = EventType::CepTimeout;
    event->common.typeString = "Violation";
    event->common.Summary = "CEP Timeout";
    event->common.logData = "Violation: CEP Timeout";
    event->eventG.eventCount = 1;
    // The time-out belongs to neither side, so it has no direction.
    event->m_direction = Direction::None;
    event->m_packet_start_us = atUs;
    m_events.Push(event);
}

void CDataManager::AddSignalLost(const std::string& port, int64_t startUs, int64_t lengthUs) {
    // The summary reads "<port> port, from <start> for <length>" with both times as
    // FormatMicroseconds writes them, and the log line puts "Signal Lost: " before it.
    const std::string summary =
        port + " port, from " + FormatMicroseconds(startUs) + " for " + FormatMicroseconds(lengthUs);
    auto event = std::make_shared<MsgInfo>();
    event->type = EventType::SignalLost;
    event->common.typeString = "Signal Lost";
    event->common.Summary = summary;
    event->common.logData = event->common.typeString + ": " + summary;
    event->str = SystemTextToQString(event->common.logData);
    event->eventG.eventCount = 1;
    // Besides the event itself, it counts as one warning.
    event->eventG.warningCount = 1;
    event->m_direction = Direction::None;
    // The span lost, placed among the packets where it began.
    event->timing = PacketTiming::FromBurst(startUs, startUs + lengthUs, 0);
    event->m_packet_start_us = startUs;
    m_events.Push(event);
}

// Zeroes the atomics the getters read and the ASK loop's DAC pacing; the ASK packet counts are
// left alone.
void CDataManager::ZeroStatistics() {
    m_received_power_ratio = 0.0;
    m_receiver_charge = 0.0;
    m_transmitter_charge = 0.0;
    m_received_power_value = 0;
    m_control_error_value = 0.0;
    m_received_power_watts = 0.0;
    m_ask_packet_count = 0;
    m_last_dac_adjust_tick = 0;
}

void CDataManager::Reset() {
    // Held for the whole reset so no dispatch or callback runs against a half-reset phase or
    // interface.
    std::lock_guard<std::mutex> lock(m_dispatch_mutex);
    m_ask_filter.ResetPhase();
    m_interface.Reset();
    ZeroStatistics();
}

void CDataManager::BeginCapture() {
    std::lock_guard<std::mutex> lock(m_dispatch_mutex);
    ZeroStatistics();
}

// Every ASK record is submitted before any FSK record, so within one call the interface sees them
// in that order.
void CDataManager::DispatchRecords() {
    std::lock_guard<std::mutex> lock(m_dispatch_mutex);
    std::shared_ptr<CMsgData> record;
    while (m_ask_filter.Pop(record)) m_interface.Submit(record);
    while (m_fsk_filter.Pop(record)) {
        if (record->m_is_response) {
            // A response record is read against the ASK decoder's current phase; when
            // MakePatternEvent yields nothing the record is dropped.
            if (auto event = MakePatternEvent(*record, m_ask_filter.Phase())) m_events.Push(event);
        } else {
            m_interface.Submit(record);
        }
    }
}

void CDataManager::NoteDecodedThrough(Stream stream, int64_t throughUs) {
    // Negative values are dropped, so only Clear can put a stream back to kNotPublished.
    if (throughUs >= 0) m_decoded_through_us[static_cast<int>(stream)] = throughUs;
}

std::optional<int64_t> CDataManager::DecodedThroughUs() const {
    const int64_t ask = m_decoded_through_us[static_cast<int>(Stream::Ask)].load();
    const int64_t fsk = m_decoded_through_us[static_cast<int>(Stream::Fsk)].load();
    // Example: ask 5000 and fsk 3000 give 3000; ask 5000 with fsk unpublished (-1) gives 0,
    // holding every event until the FSK loop reports.
    if (ask == kNotPublished && fsk == kNotPublished) return std::nullopt;
    // A stream not heard from yet has decoded nothing.
    return std::max<int64_t>(0, std::min(ask, fsk));
}

bool CDataManager::TakeEvents(std::vector<std::shared_ptr<MsgInfo>>& out, int) {
    // Read before dispatching: what a loop fed before publishing its time is
    // then among the records dispatched here.
    const std::optional<int64_t> through = DecodedThroughUs();
    DispatchRecords();
    out = m_events.TakeReady(through);
    // Always reports success; the int argument is ignored.
    return true;
}

void CDataManager::TakeAllEvents(std::vector<std::shared_ptr<MsgInfo>>& out) {
    // Passes no decoded time, so the queue gives up every held event.
    DispatchRecords();
    out = m_events.TakeAll();
}

void CDataManager::Clear() {
    // Empties events and unpublishes both streams, so no time from the last acquisition gates the
    // next one.
    m_events.Clear();
    for (std::atomic<int64_t>& through : m_decoded_through_us) through = kNotPublished;
    m_ask_filter.ClearOutput();
    ResetPacketCounts();
    std::shared_ptr<CMsgData> record;
    // FSK records still waiting are discarded, not dispatched, so none of them becomes an event.
    while (m_fsk_filter.Pop(record)) {
    }
    // Also forgets the frequency history, so OperatingFrequencyHz starts over.
    m_recent.Clear();
}

void CDataManager::ResetPacketCounts() {
    m_ask_filter.m_failure_count = 0;
    m_ask_filter.m_record_count = 0;
}

uint64_t CDataManager::GetPacketCounts() const {
    // Each count keeps its low 32 bits; example: 3 failures and 10 records give (3 << 32) + 10 =
    // 12884901898.
    const uint64_t failures = static_cast<uint64_t>(m_ask_filter.m_failure_count.load()) & 0xFFFFFFFFu;
    const uint64_t records = static_cast<uint64_t>(m_ask_filter.m_record_count.load()) & 0xFFFFFFFFu;
    return (failures << 32) + records;
}

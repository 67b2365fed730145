#pragma once

#include "CDataFilter.h"
#include "CEventQueue.h"
#include "CFskFilter.h"
#include "CInterface.h"
#include "CRecentValues.h"
#include "CallbackInterface.h"
#include "PacketClock.h"
#include "TickCount.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MsgInfo;
struct DigitalPingInfo;
struct PulseRun;
struct TriggerData;

// The data hub: where decoded traffic turns into events. Owns the ASK and FSK
// decoders, the dispatcher, the frequency history, the time-ordered event
// queue and the packet statistics.
//
// Threads:
// - ASK packet loop: FeedAsk, and the two DAC pacing fields;
// - FSK packet loop: FeedFsk, PushFrequency, AddDigitalPing;
// - ASK packet loop: AddSignalLost (only the ASK stream tells lost signal);
// - whichever packet loop raises the CEP time-out: AddCepTimeout, Reset;
// - GUI thread: TakeEvents (with every callback it causes), Clear,
//   BeginCapture, getters;
// - either loop: NoteDecodedThrough for its own stream.
// Dispatching, Reset and BeginCapture hold the dispatch mutex; the lock order
// is the packet flow's (a CEP time-out being raised), the dispatch mutex, then
// at most one queue mutex. Statistics are atomic so the getters read them
// without a lock.
class CDataManager final : public CallbackInterface {
public:
    // `clockText` ends ReceivedPower1_2_2 texts; `tick` stamps queued events
    // (both injectable for tests).
    explicit CDataManager(ClockText clockText = LocalClockText, TickClock tick = &TickCount);
    ~CDataManager();

    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    // Decodes one ASK burst; returns the byte count of the accepted packet, 0
    // when none.
    int FeedAsk(const std::vector<PulseRun>& runs, const std::shared_ptr<TriggerData>& burst,
                bool countFailures);
    void FeedFsk(const std::vector<PulseRun>& transitions, const std::shared_ptr<TriggerData>& burst);
    void PushFrequency(double first, int64_t carrierHz);
    void AddDigitalPing(const std::shared_ptr<DigitalPingInfo>& ping);
    // `atUs`: when the time-out happened on the stream's clock, which orders
    // the event among the others (none: it keeps its place of arrival).
    void AddCepTimeout(std::optional<int64_t> atUs = std::nullopt);
    // A warning event for signal the `port` ("ASK", "FSK") never delivered:
    // `lengthUs` from `startUs` on the stream's clock. ASK packet loop.
    void AddSignalLost(const std::string& port, int64_t startUs, int64_t lengthUs);

    // The two streams whose decoding the release of events waits for.
    enum class Stream { Ask, Fsk };
    // Publishes how far a stream is decoded: the stream time (us since the
    // capture started) before which every burst of it has been fed here.
    // Negative values (not settled) are ignored. From the first value on,
    // TakeEvents holds an event until both streams have passed its start (for
    // a few seconds at most): one decoded late on the other stream may still
    // belong before it.
    void NoteDecodedThrough(Stream stream, int64_t throughUs);

    // Forgets the ASK phase, the dispatcher's kept packets and the statistics
    // (not queued records or events, not the packet counts).
    void Reset();
    // A capture starts: the statistics (received power, charges, control
    // error) and the DAC pacing go back to what a CEP time-out leaves, so the
    // capture's files, charts and monitors show no value of an earlier one
    // until it measures its own. Before the packet loops take bursts.
    void BeginCapture();
    // Dispatches every decoded record, turns response patterns into
    // "Tx Pattern" events and replaces `out` with the released events.
    bool TakeEvents(std::vector<std::shared_ptr<MsgInfo>>& out, int unused = 0);
    // As TakeEvents, but releases every held event however young: the end of
    // a capture, once the packet loops have fed their last bursts (GUI thread).
    void TakeAllEvents(std::vector<std::shared_ptr<MsgInfo>>& out);
    // Empties the event queue, both decoders' output and the frequency
    // history, forgets the ASK phase, the streams' decoded times and zeroes
    // the packet counts, so nothing of one acquisition reaches the next.
    void Clear();
    // Zeroes the ASK packet counts (what the views count) and nothing else:
    // held records and events still go out. Any thread.
    void ResetPacketCounts();

    double GetRecentValue() const { return m_recent.OldestFirst(); }
    double GetOperatingFrequency() const { return m_recent.OldestCarrier(); }
    double GetReceivedPowerPercent() const { return m_received_power_ratio.load() * 100.0; }
    double GetReceivedPowerValue() const { return static_cast<double>(m_received_power_value.load()); }
    double GetReceivedPowerWatts() const { return m_received_power_watts.load(); }
    double GetControlError() const { return m_control_error_value.load(); }
    double GetReceiverCharge() const { return m_receiver_charge.load(); }
    double GetTransmitterCharge() const { return m_transmitter_charge.load(); }
    void SetMaxPower(int64_t watts) { m_interface.SetMaxPower(watts); }
    int64_t GetMaxPower() { return m_interface.GetMaxPower(); }
    // ASK decode failures in the high 32 bits, ASK records in the low 32.
    uint64_t GetPacketCounts() const;

    // The ASK decoder's QiPhase (QiPhase::None before its first packet).
    int AskPhase() const { return m_ask_filter.Phase(); }

    // CallbackInterface: one event per dispatched packet.
    void OnChecksumError(std::shared_ptr<CMsgData> record) override;
    void OnSignalStrength(SignalStrength& packet) override;
    void OnEndPowerTransfer(EndPowerTransfer& packet) override;
    void OnPowerControlHoldOff(PowerControlHoldOff& packet) override;
    void OnConfiguration(Configuration& packet) override;
    void OnIdentification(Identification& packet) override;
    void OnExtendedIdentification(ExtendedIdentification& packet) override;
    void OnReserved(CMsgData& packet) override;
    void OnControlError(ControlError& packet) override;
    void OnReceivedPower(ReceivedPower& packet) override;
    void OnChargeStatus(ChargeStatus& packet) override;
    void OnReceivedPower1_2_2(ReceivedPower1_2_2& packet) override;
    void OnGeneralRequest(GeneralRequest& packet) override;
    void OnRenegotiate(Renegotiate& packet) override;
    void OnSpecificRequest(SpecificRequest& packet) override;
    void OnFODStatus(FODStatus& packet) override;
    void OnWPIDMost(WPIDMost& packet) override;
    void OnWPIDLast(WPIDLast& packet) override;
    void OnReportPLA(REPORT_PLA& packet) override;
    void OnProprietary(std::shared_ptr<CMsgData> record) override;
    void OnExControlError(ExControlError& packet) override;
    void OnSimultaneousDataStreamResponse(SimultaneousDataStreamResponse& packet) override;
    void OnSimultaneousAuxiliaryDataControl(SimultaneousAuxiliaryDataControl& packet) override;
    void OnFSKDataNotAvailable(FSKDataNotAvailable& packet) override;
    void OnFSKIdentification(FSKIdentification& packet) override;
    void OnFSKCapability(FSKCapability& packet) override;
    void OnFSKChargeStatus(FSKChargeStatus& packet) override;
    void OnOtherPacket(CMsgData& packet) override;

    // The two information events that follow every Configuration.
    void AddReceiverDeviceStatus(Configuration& packet);
    void AddPowerTransferContract(Configuration& packet);

    // DAC pacing of the ASK packet loop (read and written only there, and
    // zeroed at the start of acquisition).
    std::atomic<int64_t> m_ask_packet_count{0};
    std::atomic<int64_t> m_last_dac_adjust_tick{0};

private:
    // How a packet's name N, detail D and the frequency F join into the text.
    enum class TextForm { Plain, Colon, Frequency };

    // The common steps: builds and queues the event of a packet object in the
    // given form; returns it so the caller can add its own fields first.
    std::shared_ptr<MsgInfo> MakePacketEvent(CMsgData& packet, TextForm form);
    // The two error events (refused and unknown records).
    void QueueRecordEvent(const std::shared_ptr<CMsgData>& record, const char* name, bool failure);
    void SetControlErrorFields(MsgInfo& event, const CMsgData& packet, bool withValue);
    // The receiver-status and contract events: "<name> : <summary>".
    void QueueInfoEvent(uint32_t type, const std::string& name, const std::string& summary,
                        const Configuration& packet);
    // Dispatches every decoded record of both decoders into the event queue.
    void DispatchRecords();
    void ZeroStatistics();
    // The time both streams are decoded through, none while neither has
    // published one.
    std::optional<int64_t> DecodedThroughUs() const;
    int64_t OperatingFrequencyHz() const;

    // Guards dispatching (callbacks included) against Reset.
    std::mutex m_dispatch_mutex;

    CInterface m_interface;
    CDataFilter m_ask_filter;
    CFskFilter m_fsk_filter;
    CRecentValues m_recent;
    CEventQueue m_events;
    // Per Stream; kNotPublished until a loop publishes.
    static constexpr int64_t kNotPublished = -1;
    std::atomic<int64_t> m_decoded_through_us[2] = {kNotPublished, kNotPublished};

    std::atomic<double> m_received_power_ratio{0.0};
    std::atomic<double> m_receiver_charge{0.0};
    std::atomic<double> m_transmitter_charge{0.0};
    std::atomic<int64_t> m_received_power_value{0};
    std::atomic<double> m_control_error_value{0.0};
    std::atomic<double> m_received_power_watts{0.0};
};

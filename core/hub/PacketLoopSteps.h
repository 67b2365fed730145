#pragma once

#include "SignalGap.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CDataManager;
class CThreadFSK;
class CTriggerCollector;
class SamplePortReader;
struct TriggerData;

// The per-pass work of the main window's two packet loops, without their
// sleeping, DAC writes and widgets, so tests and the loops share one path.

// Bursts with more runs than kMinAskRuns and fewer than kMaxAskRuns reach the
// ASK decoder; others are noise or a steady level.
constexpr size_t kMinAskRuns = 40;
constexpr size_t kMaxAskRuns = 500;

struct AskBurstOutcome {
    // The burst passed the run-count gate and was decoded.
    bool fed = false;
    // Byte count of the packet the decoder accepted, 0 when none.
    int bytes = 0;
    // Amplitude range of the trimmed burst (the DAC control's input).
    int range = 0;
    // The stream up to the burst's end was silent past the CEP time-out,
    // raised (hub reset and event queued) before the burst was decoded.
    bool cepTimeout = false;
};

// One ASK burst: run-count gate, pulse runs, FeedAsk, TrimTrigger.
AskBurstOutcome FeedAskBurst(CDataManager& hub, const std::shared_ptr<TriggerData>& burst);

// One FSK burst: slices bursts of more than 100 periods into level
// transitions and feeds 3..499 of them to the hub. True when fed (a packet is
// flowing).
bool FeedFskBurst(CDataManager& hub, const std::shared_ptr<TriggerData>& burst);

// The DAC control: keeps the ASK amplitude range inside 2800..3200 by steps
// of 10, the level clamped to 1500..2400.
struct DacStepResult {
    int64_t level = 0;
    // The amplitude was outside its window (the level is to be sent).
    bool changed = false;
};
DacStepResult DacStep(int64_t level, int range);

// Milliseconds of the stream without a packet after which the transmitter
// must have ended power transfer (the CEP time-out).
constexpr int64_t kCepTimeoutMs = 3500;

// The time-out is judged on the stream's own clock (milliseconds since the
// capture started), never on the computer's: a decoder that falls behind on
// a loaded machine must not see a silence the device never sent. A pass
// given kStreamClockUnsettled (decoding still behind the stream) judges
// nothing.
constexpr int64_t kStreamClockUnsettled = -1;

// The ASK stream's time (ms since the capture started) up to which every
// burst the cut made has been decoded and its packet noted, or
// kStreamClockUnsettled while bursts wait in the queue or in the ASK loop's
// hands (`askBusy`, raised before its pop and lowered once the packet is
// noted).
int64_t AskStreamNowMs(const CTriggerCollector& ask, const std::atomic<bool>& askBusy);
// The same time in microseconds.
int64_t AskStreamThroughUs(const CTriggerCollector& ask, const std::atomic<bool>& askBusy);

// The FSK stream's time (us since the capture started) before which every
// burst the demodulator finds has been fed (CThreadFSK::DecodedThroughUs), or
// kStreamClockUnsettled while bursts or pings wait in the reader's queue. For the FSK
// loop between its passes, when no burst is in its hands.
int64_t FskStreamThroughUs(const CThreadFSK& fsk);

// Whether packets flow, on the stream's clock (ms since the capture
// started), shared by both packet loops. Every question is asked of the
// stream's time, so the answers hold when a loop decodes late.
class PacketFlow {
public:
    // A packet was decoded that ended at `endUs`. The last packet's time
    // never goes back; a packet decoded late that ended before the CEP
    // time-out leaves the time-out standing; one more than kCepTimeoutMs
    // after the last begins a new flow (the ASK loop raises the time-out
    // before, RunAskBurst).
    void Note(int64_t endUs);
    // A transmitter's packet, as Note, except that one more than
    // kCepTimeoutMs after the last packet, the time-out not raised yet, is
    // left out: it answers a receiver packet the ASK loop has not noted yet,
    // which judges the silence before it (TimeOut) and then begins the flow.
    void NoteResponse(int64_t endUs);
    // A carrier that ended at `endUs` is a Digital Ping unless packets were
    // flowing then (a steady carrier is power transfer, not a ping): it ended
    // before the first packet, or more than kCepTimeoutMs after the last one
    // before it, raised or not.
    bool IsPing(int64_t endUs) const;
    // Raises the CEP time-out (once, whichever loop asks first) when the
    // stream at `streamNowMs` ran more than kCepTimeoutMs past the last
    // packet, or past the end of a signal gap that covered the silence (see
    // NoteGap); kStreamClockUnsettled judges nothing. The time-out is dated
    // when it happened: that time plus kCepTimeoutMs, which `raise` (if
    // given) gets under the lock, so what it does (the hub's reset) is done
    // before the other loop notes or judges again.
    bool TimeOut(int64_t streamNowMs, const std::function<void(int64_t atMs)>& raise = nullptr);
    // Signal the stream never delivered (blocks dropped or lost), in stream
    // order. Whether the receiver spoke in it is unknown, so a silence it
    // covers is judged from its end; a gap that began after the time-out was
    // due changes nothing. To be told before either loop can see the
    // stream's clock past the gap: the sample reader tells it as it finds it
    // (its worker thread), maybe before the packets ahead of it are noted.
    void NoteGap(const SignalGap& gap);
    // A new capture: no packet yet.
    void Reset();
    // The last packet's ms while packets flow, 0 before the first, minus the
    // time-out's ms after one.
    int64_t LastMs() const;

private:
    void NoteAt(int64_t endUs, bool response);
    // Where the silence since the last packet is judged from: its end, or
    // the end of the gaps that cover it in turn. Under the lock, while
    // packets flow.
    int64_t SilenceFromLocked() const;

    struct GapMs {
        int64_t start;
        int64_t end;
    };
    // Enough for any stall; a link that loses blocks all the time keeps the
    // newest.
    static constexpr size_t kMaxGaps = 64;

    mutable std::mutex m_mutex;
    int64_t m_first = 0;  // the flow's first packet, 0 before any
    int64_t m_last = 0;   // its last one, 0 once timed out
    int64_t m_timeout = 0;
    std::deque<GapMs> m_gaps;  // those that end after the last packet
};

// Hands the signal gaps a sample reader found (blocks dropped or lost) to
// the hub as warning events, one per gap. Returns how many. The stream's
// packet loop, once a pass, and the end of a capture.
int ReportSignalGaps(CDataManager& hub, SamplePortReader& reader);

struct FskPassOutcome {
    bool tookBurst = false;
    // This pass raised the CEP time-out (hub reset and event queued).
    bool cepTimeout = false;
};

// One pass of the FSK packet loop with the stream at `streamNowMs`: feeds
// the oldest burst, raises the CEP time-out once the stream ran 3.5 s past
// the last packet, reports the oldest Digital Ping unless packets flowed
// when it ended, and pushes the carrier frequency. `flow` is shared with the
// ASK loop.
FskPassOutcome RunFskPass(CDataManager& hub, CThreadFSK& reader, PacketFlow& flow, int64_t streamNowMs);

// The ASK packet loop's work on the burst it popped: raises the CEP time-out
// when the stream up to the burst's end was silent past it (every earlier
// burst is noted: the silence is known, and the next packet must not be
// decoded in the old flow's state), feeds the burst and notes its packet in
// `flow` (shared with the FSK loop).
AskBurstOutcome RunAskBurst(CDataManager& hub, PacketFlow& flow, const std::shared_ptr<TriggerData>& burst);

// The end of a capture, once both packet loops have stopped: feeds the hub
// every burst the sample readers cut and the loops had not yet taken, and
// the Digital Pings as a loop would (only while no packet flows), so their
// events exist before the hub is cleared. A receiver packet judges the
// silence before it as the ASK loop does (RunAskBurst); no DAC step: the
// device is being stopped. Returns the number of bursts fed.
int FeedLastBursts(CDataManager& hub, CTriggerCollector& ask, CThreadFSK& fsk, PacketFlow& flow);

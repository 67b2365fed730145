#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CDataManager;
class CThreadFSK;
class CTriggerCollector;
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

// Milliseconds without a packet after which the transmitter must have
// ended power transfer (the CEP time-out).
constexpr uint32_t kCepTimeoutMs = 3500;

struct FskPassOutcome {
    bool tookBurst = false;
    // This pass raised the CEP time-out (hub reset and event queued).
    bool cepTimeout = false;
};

// One pass of the FSK packet loop at `nowMs` (TickCount): feeds the oldest
// burst, reports the oldest Digital Ping only while no packet flows, raises
// the CEP time-out once 3.5 s after the last packet, and pushes the carrier
// frequency. `lastPacketMs` (0 = no packet flowing) is shared with the ASK
// loop.
FskPassOutcome RunFskPass(CDataManager& hub, CThreadFSK& reader, std::atomic<int64_t>& lastPacketMs,
                          uint32_t nowMs);

// The end of a capture, once both packet loops have stopped: feeds the hub
// every burst the sample readers cut and the loops had not yet taken, and
// the Digital Pings as a loop would (only while no packet flows), so their
// events exist before the hub is cleared. No DAC step and no CEP time-out:
// the device is being stopped. Returns the number of bursts fed.
int FeedLastBursts(CDataManager& hub, CTriggerCollector& ask, CThreadFSK& fsk, std::atomic<int64_t>& lastPacketMs,
                   uint32_t nowMs);

#include "PacketLoopSteps.h"

#include "CDataManager.h"
#include "CFskEdgeSlicer.h"
#include "CPulseExtractor.h"
#include "CThreadFSK.h"
#include "CTriggerCollector.h"
#include "PulseRun.h"
#include "TriggerData.h"

#include <algorithm>
#include <vector>

AskBurstOutcome FeedAskBurst(CDataManager& hub, const std::shared_ptr<TriggerData>& burst) {
    AskBurstOutcome outcome;
    if (!burst) return outcome;
    const size_t runs = burst->m_runs.size();
    if (runs <= kMinAskRuns || runs >= kMaxAskRuns) return outcome;

    CPulseExtractor extractor;
    const std::vector<PulseRun> pulses = extractor.ExtractTrigger(burst);
    outcome.fed = true;
    outcome.bytes = hub.FeedAsk(pulses, burst, true);
    extractor.TrimTrigger(burst, outcome.bytes);
    outcome.range = extractor.Range();
    return outcome;
}

bool FeedFskBurst(CDataManager& hub, const std::shared_ptr<TriggerData>& burst) {
    if (!burst || burst->m_samples.size() <= 100) return false;
    std::vector<PulseRun> transitions;
    CFskEdgeSlicer().Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
    if (transitions.size() <= 2 || transitions.size() >= 500) return false;
    hub.FeedFsk(transitions, burst);
    return true;
}

DacStepResult DacStep(int64_t level, int range) {
    DacStepResult result{level, false};
    if (range > 3200) {
        result.level += 10;
        result.changed = true;
    } else if (range < 2800) {
        result.level -= 10;
        result.changed = true;
    }
    result.level = std::clamp<int64_t>(result.level, 1500, 2400);
    return result;
}

int64_t AskStreamThroughUs(const CTriggerCollector& ask, const std::atomic<bool>& askBusy) {
    // Read in this order: a burst cut before `through` is then either still
    // queued, in the ASK loop's hands, or noted already.
    const int64_t through = ask.CutThroughUs();
    if (ask.QueuedCount() > 0 || askBusy.load()) return kStreamClockUnsettled;
    return through;
}

int64_t AskStreamNowMs(const CTriggerCollector& ask, const std::atomic<bool>& askBusy) {
    const int64_t through = AskStreamThroughUs(ask, askBusy);
    return through == kStreamClockUnsettled ? through : through / 1000;
}

int64_t FskStreamThroughUs(const CThreadFSK& fsk) {
    // Read in this order, as for ASK: a burst queued before `through` was
    // published is then still queued or fed already.
    const int64_t through = fsk.DecodedThroughUs();
    return fsk.QueuedPacketCount() > 0 ? kStreamClockUnsettled : through;
}

void NotePacket(std::atomic<int64_t>& lastPacketMs, int64_t endUs) {
    const int64_t ms = std::max<int64_t>(1, endUs / 1000);
    int64_t last = lastPacketMs.load();
    for (;;) {
        if (last > 0 && ms <= last) return;
        // Decoded late, from before the time-out: it does not restart the flow.
        if (last < 0 && ms <= -last) return;
        if (lastPacketMs.compare_exchange_weak(last, ms)) return;
    }
}

FskPassOutcome RunFskPass(CDataManager& hub, CThreadFSK& reader, std::atomic<int64_t>& lastPacketMs,
                          int64_t streamNowMs) {
    FskPassOutcome outcome;
    if (std::shared_ptr<TriggerData> burst = reader.PopPacket()) {
        outcome.tookBurst = true;
        if (FeedFskBurst(hub, burst)) NotePacket(lastPacketMs, burst->m_end_us);
    }

    if (auto ping = reader.PopDigitalPing()) {
        // While packets flow a steady carrier is power transfer, not a ping.
        if (lastPacketMs.load() <= 0) hub.AddDigitalPing(std::make_shared<DigitalPingInfo>(*ping));
    }

    int64_t last = lastPacketMs.load();
    if (streamNowMs != kStreamClockUnsettled && last > 0 && streamNowMs - last > kCepTimeoutMs &&
        lastPacketMs.compare_exchange_strong(last, -streamNowMs)) {
        // The exchange fails when a packet came meanwhile: no time-out then.
        hub.Reset();
        hub.AddCepTimeout();
        outcome.cepTimeout = true;
    }

    hub.PushFrequency(0.0, reader.CarrierFrequency());
    return outcome;
}

int FeedLastBursts(CDataManager& hub, CTriggerCollector& ask, CThreadFSK& fsk, std::atomic<int64_t>& lastPacketMs) {
    int fed = 0;
    while (std::shared_ptr<TriggerData> burst = ask.Pop()) {
        const AskBurstOutcome outcome = FeedAskBurst(hub, burst);
        fed += outcome.fed ? 1 : 0;
        if (outcome.bytes >= 1) NotePacket(lastPacketMs, burst->m_end_us);
    }
    for (;;) {
        std::shared_ptr<TriggerData> burst = fsk.PopPacket();
        std::shared_ptr<DigitalPingInfo> ping = fsk.PopDigitalPing();
        if (!burst && !ping) break;
        if (FeedFskBurst(hub, burst)) {
            ++fed;
            NotePacket(lastPacketMs, burst->m_end_us);
        }
        if (ping && lastPacketMs.load() <= 0) hub.AddDigitalPing(std::make_shared<DigitalPingInfo>(*ping));
    }
    return fed;
}

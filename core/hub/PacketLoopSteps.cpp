#include "PacketLoopSteps.h"

#include "CDataManager.h"
#include "CFskEdgeSlicer.h"
#include "CPulseExtractor.h"
#include "CThreadFSK.h"
#include "CTriggerCollector.h"
#include "PulseRun.h"
#include "SamplePortReader.h"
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
    return fsk.QueuedCount() > 0 ? kStreamClockUnsettled : through;
}

void PacketFlow::Note(int64_t endUs) { NoteAt(endUs, false); }

void PacketFlow::NoteResponse(int64_t endUs) { NoteAt(endUs, true); }

void PacketFlow::NoteAt(int64_t endUs, bool response) {
    const int64_t ms = std::max<int64_t>(1, endUs / 1000);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto forgetCoveredGaps = [this] {
        while (!m_gaps.empty() && m_gaps.front().end <= m_last) m_gaps.pop_front();
    };
    if (m_last > 0 && ms - SilenceFromLocked() <= kCepTimeoutMs) {
        m_last = std::max(m_last, ms);
        m_first = std::min(m_first, ms);
        forgetCoveredGaps();
        return;
    }
    // Past the time-out, not raised yet: the receiver's packet it answers
    // judges the silence.
    if (m_last > 0 && response) return;
    // Decoded late, from before the time-out: it does not restart the flow.
    if (m_last == 0 && m_timeout > 0 && ms <= m_timeout) return;
    // After the time-out; or a receiver packet past it unraised, which only
    // the capture's end feeds (the ASK loop raises it first).
    m_first = ms;
    m_last = ms;
    m_timeout = 0;
    forgetCoveredGaps();
}

int64_t PacketFlow::SilenceFromLocked() const {
    int64_t from = m_last;
    for (const GapMs& gap : m_gaps) {
        if (gap.start - from > kCepTimeoutMs) break;
        from = std::max(from, gap.end);
    }
    return from;
}

bool PacketFlow::IsPing(int64_t endUs) const {
    const int64_t ms = endUs / 1000;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_first == 0 || ms < m_first) return true;
    // Judged on when the carrier ended: the time-out was due by then, whether
    // or not the loop has raised it yet.
    if (m_last > 0) return ms - SilenceFromLocked() > kCepTimeoutMs;
    return ms > m_timeout;
}

bool PacketFlow::TimeOut(int64_t streamNowMs, const std::function<void(int64_t atMs)>& raise) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (streamNowMs == kStreamClockUnsettled || m_last <= 0 || streamNowMs - SilenceFromLocked() <= kCepTimeoutMs)
        return false;
    // It happened when the silence reached the time-out, however much later
    // the stream's clock says so.
    m_timeout = SilenceFromLocked() + kCepTimeoutMs;
    m_last = 0;
    if (raise) raise(m_timeout);
    return true;
}

void PacketFlow::NoteGap(const SignalGap& gap) {
    // Kept whether or not packets flow now: the loops may not have noted the
    // packets before it yet.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_gaps.size() == kMaxGaps) m_gaps.pop_front();
    m_gaps.push_back({gap.startUs / 1000, (gap.startUs + gap.lengthUs) / 1000});
}

void PacketFlow::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first = m_last = m_timeout = 0;
    m_gaps.clear();
}

int64_t PacketFlow::LastMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last > 0 ? m_last : -m_timeout;
}

namespace {

// The hub's reset and the event, dated when the time-out happened, under the
// flow's lock: the other loop's next packet is decoded after the reset.
bool RaiseCepTimeout(CDataManager& hub, PacketFlow& flow, int64_t streamNowMs) {
    return flow.TimeOut(streamNowMs, [&hub](int64_t atMs) {
        hub.Reset();
        hub.AddCepTimeout(atMs * 1000);
    });
}

}  // namespace

int ReportSignalGaps(CDataManager& hub, SamplePortReader& reader) {
    const std::vector<SignalGap> gaps = reader.TakeSignalGaps();
    for (const SignalGap& gap : gaps) hub.AddSignalLost(reader.StreamName(), gap.startUs, gap.lengthUs);
    return static_cast<int>(gaps.size());
}

FskPassOutcome RunFskPass(CDataManager& hub, CThreadFSK& reader, PacketFlow& flow, int64_t streamNowMs) {
    FskPassOutcome outcome;
    if (std::shared_ptr<TriggerData> burst = reader.PopPacket()) {
        outcome.tookBurst = true;
        if (FeedFskBurst(hub, burst)) flow.NoteResponse(burst->m_end_us);
    }

    // Before the ping: a time-out the stream has passed came before a ping
    // the loop takes only now. Its event stands at its own time.
    outcome.cepTimeout = RaiseCepTimeout(hub, flow, streamNowMs);

    if (auto ping = reader.PopDigitalPing()) {
        if (flow.IsPing(ping->timing.endTime)) hub.AddDigitalPing(std::make_shared<DigitalPingInfo>(*ping));
    }

    hub.PushFrequency(0.0, reader.CarrierFrequency());
    return outcome;
}

AskBurstOutcome RunAskBurst(CDataManager& hub, PacketFlow& flow, const std::shared_ptr<TriggerData>& burst) {
    if (!burst) return {};
    // The FSK loop may not have judged the silence yet (a stalled loop):
    // a packet ending it is noted only after the time-out.
    const bool cepTimeout = RaiseCepTimeout(hub, flow, burst->m_end_us / 1000);
    AskBurstOutcome outcome = FeedAskBurst(hub, burst);
    outcome.cepTimeout = cepTimeout;
    if (outcome.bytes >= 1) flow.Note(burst->m_end_us);
    return outcome;
}

int FeedLastBursts(CDataManager& hub, CTriggerCollector& ask, CThreadFSK& fsk, PacketFlow& flow) {
    int fed = 0;
    while (std::shared_ptr<TriggerData> burst = ask.Pop()) fed += RunAskBurst(hub, flow, burst).fed ? 1 : 0;
    for (;;) {
        std::shared_ptr<TriggerData> burst = fsk.PopPacket();
        std::shared_ptr<DigitalPingInfo> ping = fsk.PopDigitalPing();
        if (!burst && !ping) break;
        if (FeedFskBurst(hub, burst)) {
            ++fed;
            flow.Note(burst->m_end_us);
        }
        if (ping && flow.IsPing(ping->timing.endTime)) hub.AddDigitalPing(std::make_shared<DigitalPingInfo>(*ping));
    }
    return fed;
}

#include "CPulseExtractor.h"

#include "CUtil.h"
#include "PulseRun.h"
#include "TriggerData.h"

#include <algorithm>

namespace {

// Largest minus smallest value; a plain loop the compiler vectorises.
int RangeOf(const std::vector<int>& v) {
    if (v.empty())
        return 0;
    int lo = v[0];
    int hi = v[0];
    for (int x : v) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return hi - lo;
}

constexpr int kMinThreshold = 5;
// Raw samples kept per packet byte after decoding: one 11-bit byte at 20
// samples a bit.
constexpr int kSamplesPerByte = 220;

}  // namespace

CPulseExtractor::CPulseExtractor() {
    m_detector.SetThreshold(35);
}

int CPulseExtractor::Step(int value) {
    const int edge = m_detector.Step(value, m_counter);
    ++m_counter;
    m_last_edge = m_detector.LastEdge();
    return edge;
}

void CPulseExtractor::Cut::Append(std::vector<Cut>& cuts, int edge, int64_t edgeAt, size_t i,
                                  int64_t positionBase, int64_t& previousEdge, size_t& front) {
    Cut cut;
    cut.length = edgeAt - previousEdge;
    previousEdge = edgeAt;
    cut.level = edge > 0 ? 1 : 0;
    cut.position = positionBase + edgeAt;
    const size_t available = i + 1 - front;
    cut.take = cut.length > 0 ? std::min<size_t>(static_cast<size_t>(cut.length), available) : 0;
    cut.first = front;
    front += cut.take;
    cuts.push_back(cut);
}

size_t CPulseExtractor::CutRuns(const std::vector<int>& samples, int64_t positionBase, int64_t& previousEdge) {
    size_t front = 0;  // first unassigned sample
    for (size_t i = 0; i < samples.size(); ++i) {
        const int edge = m_detector.Step(samples[i], m_counter++);
        if (edge == 0)
            continue;
        m_last_edge = m_detector.LastEdge();
        Cut::Append(m_cuts, edge, m_last_edge, i, positionBase, previousEdge, front);
    }
    return front;
}

void CPulseExtractor::AppendRuns(const std::vector<int>& smooth, std::vector<PulseRun>& runs) const {
    for (const Cut& cut : m_cuts) {
        PulseRun run;
        run.m_length = cut.length;
        run.m_level = cut.level;
        run.m_position = cut.position;
        const auto first = smooth.begin() + static_cast<std::ptrdiff_t>(cut.first);
        run.m_samples.assign(first, first + static_cast<std::ptrdiff_t>(cut.take));
        runs.push_back(std::move(run));
    }
}

void CPulseExtractor::CutterPass(const std::vector<int>& samples, int64_t base, bool& burstOpen) {
    burstOpen = true;
    m_cuts.clear();
    m_smooth.clear();
    m_tail_size = 0;
    if (samples.empty())
        return;
    CUtil::Smooth5(samples, m_smooth, static_cast<int>(samples.size()));

    m_range = RangeOf(m_smooth);
    m_detector.SetThreshold(m_range / 80);
    if (m_detector.MinStep() < kMinThreshold)
        m_detector.SetThreshold(kMinThreshold);

    m_detector.Reserve(m_smooth.size());
    int64_t previousEdge = 0;
    const size_t front = CutRuns(m_smooth, base, previousEdge);

    const size_t unassigned = m_smooth.size() - front;
    m_tail_size = std::min(unassigned, kTailSamples);
    // An edge the finder has seen but not yet placed (it waits up to 200
    // samples for the other tracker) still belongs to the burst: closing
    // before it is decided would drop the burst's last run whenever a read
    // ends there, so that short reads lost packets that long reads kept.
    const bool edgePending = m_detector.FallDetected() || m_detector.RiseDetected();
    if (unassigned > kTailSamples && !edgePending)
        burstOpen = false;
    m_detector.ResetTrackers();
}

void CPulseExtractor::Extract(const std::vector<int>& samples, int64_t base, std::vector<PulseRun>& runs,
                              bool& burstOpen, std::vector<int>& tail) {
    CutterPass(samples, base, burstOpen);
    tail.assign(m_smooth.end() - static_cast<std::ptrdiff_t>(m_tail_size), m_smooth.end());
    AppendRuns(m_smooth, runs);
}

std::vector<PulseRun> CPulseExtractor::ExtractTrigger(const std::shared_ptr<TriggerData>& burst) {
    std::vector<PulseRun> runs;
    if (!burst || burst->m_samples.empty())
        return runs;
    burst->m_raw_samples = std::move(burst->m_samples);
    burst->m_samples.clear();
    CUtil::Smooth5(burst->m_raw_samples, burst->m_samples, static_cast<int>(burst->m_raw_samples.size()));

    // The plain edge position, not the refined one: the refined walk lands
    // half-way along the next plateau, which shifts every run by several
    // samples and turns some short packets into other bytes whose checksum
    // still holds.
    m_range = RangeOf(burst->m_samples);
    m_detector.SetThreshold(std::max(m_range / 60, kMinThreshold));

    m_detector.Reserve(burst->m_samples.size());
    runs.reserve(burst->m_runs.size() + 2);
    int64_t previousEdge = 0;
    m_cuts.clear();
    CutRuns(burst->m_samples, burst->m_start_us, previousEdge);
    AppendRuns(burst->m_samples, runs);

    // An edge the finder has seen but not yet decided closes the last run;
    // such runs hold no samples.
    auto close = [&](int64_t pos, uint8_t level) {
        PulseRun run;
        run.m_length = std::max<int64_t>(pos - previousEdge, 0);
        previousEdge = pos;
        run.m_level = level;
        run.m_position = burst->m_start_us + pos;
        runs.push_back(std::move(run));
    };
    if (m_detector.RiseDetected())
        close(m_detector.RisePosition(), 1);
    if (m_detector.FallDetected())
        close(m_detector.FallPosition(), 0);
    m_detector.ResetTrackers();
    return runs;
}

void CPulseExtractor::TrimTrigger(const std::shared_ptr<TriggerData>& burst, int bytes) {
    if (!burst || burst->m_samples.empty())
        return;
    const size_t target = static_cast<size_t>(kSamplesPerByte * std::max(bytes, 0) + kSamplesPerByte);
    // The padding zeros are no envelope: measured with the samples they
    // would bring the range down to 0 whenever a packet is shorter than its
    // byte count's target (a short preamble), and the DAC control would
    // chase a swing that isn't there.
    const size_t real = std::min(target, burst->m_raw_samples.size());
    burst->m_raw_samples.resize(real);
    m_range = RangeOf(burst->m_raw_samples);
    burst->m_raw_samples.resize(target, 0);
    m_detector.SetRefined(true);
    m_detector.ResetTrackers();
}

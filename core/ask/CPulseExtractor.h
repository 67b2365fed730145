#pragma once

#include "CEdgeDetector.h"

#include <cstdint>
#include <memory>
#include <vector>

struct PulseRun;
struct TriggerData;

// Turns envelope samples into pulse runs: smooths them, sets the edge
// threshold from their range and cuts a run at every edge the edge finder
// reports. One extractor serves one pass of the burst cutter or one burst of
// the packet loop, on the thread that created it.
class CPulseExtractor {
public:
    CPulseExtractor();

    // Feeds one sample with the running sample counter as its index.
    int Step(int value);

    // A cut of one sample sequence as a whole (the burst cutter itself cuts
    // the stream as it comes: CBurstCutter). `base` is the stream
    // index one before the first sample; each run's m_position is base plus
    // its closing edge's index. `burstOpen` is false when more than 200
    // samples follow the last edge and no further edge is pending; `tail` holds the samples no run took (the
    // last 200 of them at most). Runs and tail hold smoothed values.
    void Extract(const std::vector<int>& samples, int64_t base, std::vector<PulseRun>& runs,
                 bool& burstOpen, std::vector<int>& tail);

    // Unassigned samples beyond this after the last edge close the burst;
    // the tail keeps at most this many.
    static constexpr size_t kTailSamples = 200;

    // The packet loop's pass over one burst before decoding: moves m_samples
    // to m_raw_samples, smooths them again into m_samples and returns the
    // runs found there (m_position = m_start_us + edge index), plus a closing
    // run for an edge still pending at the end.
    std::vector<PulseRun> ExtractTrigger(const std::shared_ptr<TriggerData>& burst);

    // After decoding: cuts m_raw_samples to 220 x (bytes + 1) samples (one
    // 11-bit byte at 20 samples a bit per byte, zero-padded) and measures
    // the amplitude range (Range()) of the samples that were there.
    void TrimTrigger(const std::shared_ptr<TriggerData>& burst, int bytes);

    // Largest minus smallest sample of the last measurement.
    int Range() const { return m_range; }
    const CEdgeDetector& Detector() const { return m_detector; }

private:
    // One run of a cut: its samples are [first, first + take) of the
    // smoothed samples.
    struct Cut {
        int64_t length;
        int64_t position;
        size_t first;
        size_t take;
        uint8_t level;

        // Appends the run closed by an edge (edge > 0 rising) at `edgeAt`,
        // decided while stepping sample `i`; the run takes up to its length
        // of the unassigned samples from `front`, none when its length is
        // negative (an edge placed before the previous one).
        static void Append(std::vector<Cut>& cuts, int edge, int64_t edgeAt, size_t i,
                           int64_t positionBase, int64_t& previousEdge, size_t& front);
    };

    // Runs the edge finder over `samples`, cutting runs into m_cuts; returns
    // the index of the first sample no run took.
    size_t CutRuns(const std::vector<int>& samples, int64_t positionBase, int64_t& previousEdge);
    // Smooths, sets the cutter's threshold and cuts m_smooth; the shared
    // of Extract.
    void CutterPass(const std::vector<int>& samples, int64_t base, bool& burstOpen);
    // Appends m_cuts as runs holding their samples of `smooth`.
    void AppendRuns(const std::vector<int>& smooth, std::vector<PulseRun>& runs) const;

    int64_t m_counter = 0;
    int64_t m_last_edge = 0;
    CEdgeDetector m_detector;
    int m_range = 0;
    std::vector<Cut> m_cuts;
    std::vector<int> m_smooth;
    size_t m_tail_size = 0;
};

#pragma once

#include "CEdgeDetector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TriggerData;

// The burst cutter's work on the envelope stream, one sample at a time and
// each sample once, whatever the size of the reads that deliver them:
// five-point smoothing, an edge finder whose threshold follows the range of
// the samples around it, runs cut at every edge, runs grouped until a run
// longer than 30 samples (750 us) or a quiet stretch closes the group, and
// every group of 45 runs or more made into a burst.
//
// The edge threshold is the range / 80 (at least 5) of the smoothed samples
// from the start of the open group (or from the first sample no run took
// when none is open, at most 200 back) up to about 200 samples ahead: a
// burst's own swing inside it, the noise between bursts. It is set once per
// block of 32 samples, from the blocks' extremes, so that it costs next to
// nothing per sample. Looking ahead delays the cut by 200 samples and keeps
// the noise just before a burst from being cut into runs of its own.
//
// Between bursts, where the window holds nothing but noise (a range under
// 100 counts, while the device keeps a burst's swing near 3000), the edge
// finder rests; it starts afresh a window ahead of the next burst. Runs cut
// from noise never made a burst that decoded, and finding them was most of
// the cutter's work.
//
// Single-threaded (the sample reader's); buffers keep their storage, so
// that a pass every few milliseconds allocates only for the bursts it makes.
class CBurstCutter {
public:
    // Feeds `count` samples whose first has stream index `firstIndex`; the
    // bursts finished meanwhile are appended to `bursts`, oldest first.
    void Feed(const int* samples, size_t count, int64_t firstIndex,
              std::vector<std::shared_ptr<TriggerData>>& bursts);

    // Back to a fresh stream.
    void Reset();

    // Samples held between feeds (the open group, the quiet stretch after
    // the last edge, the look-ahead, the smoothing's window).
    size_t HeldCount() const {
        return m_smooth.size() - m_smooth_head + static_cast<size_t>(m_raw_count - m_smoothed);
    }

    static constexpr int64_t kBlock = 32;
    static constexpr int64_t kLookAheadBlocks = 6;
    static constexpr int64_t kQuiet = 200;        // unassigned samples that close a group
    // While no group is open and no edge is on its way, a window whose
    // range is below this holds only noise: the edge finder rests there.
    static constexpr int kIdleRange = 100;
    static constexpr int64_t kGapRun = 30;        // a longer run closes its group
    static constexpr size_t kMinBurstRuns = 45;   // smaller groups are not bursts
    // Samples of an open group kept: well above the longest packet a record
    // can hold (a 25-bit preamble and 50 bytes of 11 bits at 20 samples a
    // bit, 5 % slow, are about 12,100 samples); a longer group loses its
    // oldest runs.
    static constexpr int64_t kMaxGroupSamples = 16000;

private:
    struct Run {
        int64_t length;
        int64_t position;  // stream index of the closing edge, less one
        int64_t first;     // local index of its first sample
        int64_t take;      // samples it holds
        uint8_t level;
    };
    struct Extremes {
        int max;
        int min;
    };

    void Smooth(const int* samples, size_t count);
    // Steps every block whose look-ahead has arrived.
    void StepBlocks();
    // The range of the threshold window of `block`.
    int WindowRange(int64_t block);
    void SetThreshold(int range);
    void StepSample(int64_t j);
    void AddRun(int edge);
    void CloseGroup();
    std::shared_ptr<TriggerData> MakeBurst() const;
    // Local index of the first sample the threshold window and the runs
    // still need; never moves back.
    int64_t WindowStart() const {
        return m_group_head < m_group.size() ? m_group[m_group_head].first : m_front;
    }
    int SmoothAt(int64_t at) const { return m_smooth[static_cast<size_t>(at - m_smooth_base)]; }
    // Drops smoothed samples and block extremes before `at`.
    void Release(int64_t at);

    // Local indexes count the samples fed since the last Reset, from 0.
    int64_t m_index_offset = 0;  // stream index of local index 0
    bool m_started = false;
    int64_t m_raw_count = 0;
    std::vector<int> m_raw;  // the last four raw samples, then a feed's samples

    // Smoothed samples: m_smooth[k] has local index m_smooth_base + k;
    // entries before m_smooth_head are released.
    std::vector<int> m_smooth;
    size_t m_smooth_head = 0;
    int64_t m_smooth_base = 0;
    int64_t m_smoothed = 0;  // smoothed samples made
    int64_t m_stepped = 0;   // samples fed to the edge finder (whole blocks)

    // Extremes of each whole block of smoothed samples: m_blocks[k] is block
    // m_block_base + k.
    std::vector<Extremes> m_blocks;
    int64_t m_block_base = 0;
    // The threshold window's extremes over blocks [m_window_from, m_window_to].
    int64_t m_window_from = -1;
    int64_t m_window_to = -1;
    Extremes m_window{0, 0};

    CEdgeDetector m_detector;
    int m_threshold = 0;
    bool m_resting = false;  // quiet blocks went by unstepped
    int64_t m_previous_edge = 0;
    int64_t m_front = 0;  // first sample no run has taken
    std::vector<Run> m_group;
    size_t m_group_head = 0;  // runs before it were dropped from an overlong group
    // Where the current Feed puts finished bursts.
    std::vector<std::shared_ptr<TriggerData>>* m_out = nullptr;
};

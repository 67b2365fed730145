#pragma once

#include "CEdgeDetector.h"
#include "CPulseExtractor.h"

#include <cstdint>
#include <vector>

// The burst cutter's pass over its pending samples: the same runs, tail and
// open flag as CPulseExtractor::Extract from a new extractor, with the runs
// as cuts into the smoothed samples instead of copies.
//
// A pass carries either all its samples (a burst still open from its start)
// or its last 200 (the tail) to the next one, which smooths them afresh and
// finds their edges again from a new edge finder. Repeating that for every
// short read made the cutter spend most of its time on carried samples. So
// each pass also keeps what the next one would find over either carry: the
// edge finder, runs and counters just before the last two samples (the only
// ones whose smoothing changes once more samples follow). For the tail, a
// second edge finder starts where the tail starts, fed as the next pass
// will feed it; once it decides exactly as the pass's own finder (usually
// within some tens of samples of noise) it stops and only follows its edges.
// A pass that begins with such a carry, and whose threshold comes out the
// same, continues from there.
//
// Single-threaded: the sample reader's thread; buffers are kept between
// passes, so that a pass every few milliseconds allocates nothing.
class CCutterPass {
public:
    using Cut = CPulseExtractor::Cut;

    // `samples` start at stream index base + 1. `continues` says that they
    // begin with what the last pass carried (false after a Clear).
    void Run(const std::vector<int>& samples, int64_t base, bool continues, bool& burstOpen);

    const std::vector<Cut>& Cuts() const { return m_cuts; }
    const std::vector<int>& Smoothed() const { return m_smooth; }
    size_t TailSize() const { return m_tail_size; }
    int Threshold() const { return m_detector.MinStep(); }

private:
    // What a new pass over a carry would have found just before the carry's
    // last two samples.
    struct Resume {
        bool valid = false;
        int64_t base = 0;  // the next pass's base
        int threshold = 0;
        CEdgeDetector detector;
        std::vector<Cut> cuts;  // the tail's; the full carry's are a prefix of m_cuts
        size_t cutCount = 0;
        int64_t previousEdge = 0;
        size_t front = 0;
        size_t next = 0;  // first sample still to be stepped
    };
    // The second edge finder, started where the tail starts.
    struct Shadow {
        CEdgeDetector detector;
        std::vector<Cut> cuts;
        int64_t previousEdge = 0;
        size_t front = 0;
        bool joined = false;  // decides as m_detector does from here on
    };

    void StepShadow(int value, size_t i, size_t offset, int64_t positionBase);

    CEdgeDetector m_detector;
    std::vector<Cut> m_cuts;
    std::vector<int> m_smooth;
    size_t m_tail_size = 0;
    Resume m_whole;
    Resume m_tail;
    Shadow m_shadow;
};

#include "CCutterPass.h"

#include <algorithm>

void CCutterPass::StepShadow(int value, size_t i, size_t offset, int64_t positionBase) {
    Shadow& s = m_shadow;
    const size_t k = i - offset;
    const int edge = s.detector.Step(value, static_cast<int64_t>(k));
    if (edge != 0)
        Cut::Append(s.cuts, edge, s.detector.LastEdge(), k, positionBase, s.previousEdge, s.front);
}

void CCutterPass::Run(const std::vector<int>& samples, int64_t base, bool continues, bool& burstOpen) {
    burstOpen = true;
    m_tail_size = 0;
    m_smooth.clear();
    const size_t n = samples.size();
    if (n == 0) {
        m_cuts.clear();
        m_whole.valid = false;
        m_tail.valid = false;
        return;
    }
    CPulseExtractor::CutterSmooth(samples, m_smooth);
    const int threshold = CPulseExtractor::CutterThreshold(m_smooth);

    size_t i = 0;  // next sample to step; its index is i
    int64_t previousEdge = 0;
    size_t front = 0;  // first unassigned sample
    auto usable = [&](const Resume& r) {
        return continues && r.valid && r.base == base && r.threshold == threshold && n >= r.next + 2;
    };
    auto resume = [&](const Resume& r) {
        m_detector.AssignShifted(r.detector, 0);
        previousEdge = r.previousEdge;
        front = r.front;
        i = r.next;
    };
    if (usable(m_whole)) {
        resume(m_whole);
        m_cuts.resize(m_whole.cutCount);
    } else if (usable(m_tail)) {
        resume(m_tail);
        m_cuts = m_tail.cuts;
    } else {
        m_detector.Restart();
        m_detector.SetRefined(false);
        m_detector.SetThreshold(threshold);
        m_cuts.clear();
    }
    m_whole.valid = false;
    m_tail.valid = false;
    m_detector.Reserve(n);

    const int* s = m_smooth.data();
    auto stepMain = [&](size_t k) {
        const int edge = m_detector.Step(s[k], static_cast<int64_t>(k));
        if (edge != 0)
            Cut::Append(m_cuts, edge, m_detector.LastEdge(), k, base, previousEdge, front);
        return edge;
    };

    constexpr size_t kTail = CPulseExtractor::kTailSamples;
    if (n < kTail) {
        // Shorter than a tail: nothing worth keeping.
        for (; i < n; ++i)
            stepMain(i);
    } else {
        // The last two samples are smoothed differently once more follow:
        // what a carry keeps is the state before them.
        const size_t keepAt = n - 2;
        const size_t offset = n - kTail;  // where the tail starts
        const int64_t tailBase = base + static_cast<int64_t>(offset);
        // The next pass smooths the tail's first two samples as a start.
        const int* x = samples.data() + offset;
        const int head0 = static_cast<int>((3.0 * x[0] + 2.0 * x[1] + x[2] - x[4]) / 5.0);
        const int head1 = static_cast<int>((4.0 * x[0] + 3.0 * x[1] + 2.0 * x[2] + x[3]) / 10.0);
        auto shadowValue = [&](size_t k) { return k == offset ? head0 : k == offset + 1 ? head1 : s[k]; };

        Shadow& sh = m_shadow;
        sh.detector.Restart();
        sh.detector.SetRefined(false);
        sh.detector.SetThreshold(threshold);
        sh.cuts.clear();
        sh.previousEdge = 0;
        sh.front = 0;
        sh.joined = false;
        // A resumed pass may start inside the tail: the second finder
        // catches up alone.
        for (size_t k = offset; k < i; ++k)
            StepShadow(shadowValue(k), k, offset, tailBase);

        for (; i < offset; ++i)
            stepMain(i);
        for (; i < keepAt; ++i) {
            const int edge = stepMain(i);
            if (!sh.joined) {
                StepShadow(shadowValue(i), i, offset, tailBase);
                // Joined once both finders are in the same state over the
                // same history, the tail's first two samples (smoothed
                // apart) no longer in it.
                sh.joined = (sh.detector.Kept() == 0 || sh.detector.OldestIndex() >= 2) &&
                            sh.detector.SameAsShifted(m_detector, -static_cast<int64_t>(offset));
            } else if (edge != 0) {
                Cut::Append(sh.cuts, edge, m_detector.LastEdge() - static_cast<int64_t>(offset), i - offset, tailBase,
                       sh.previousEdge, sh.front);
            }
        }

        m_whole.valid = true;
        m_whole.base = base;
        m_whole.threshold = threshold;
        m_whole.detector.AssignShifted(m_detector, 0);
        m_whole.cutCount = m_cuts.size();
        m_whole.previousEdge = previousEdge;
        m_whole.front = front;
        m_whole.next = keepAt;

        m_tail.valid = true;
        m_tail.base = tailBase;
        m_tail.threshold = threshold;
        if (sh.joined)
            m_tail.detector.AssignShifted(m_detector, -static_cast<int64_t>(offset));
        else
            m_tail.detector.AssignShifted(sh.detector, 0);
        m_tail.cuts = sh.cuts;
        m_tail.previousEdge = sh.previousEdge;
        m_tail.front = sh.front;
        m_tail.next = keepAt - offset;

        for (; i < n; ++i)
            stepMain(i);
    }

    const size_t unassigned = n - front;
    m_tail_size = std::min(unassigned, kTail);
    // An edge the finder has seen but not yet placed (it waits up to 200
    // samples for the other tracker) still belongs to the burst: closing
    // before it is decided would drop the burst's last run whenever a read
    // ends there, so that short reads lost packets that long reads kept.
    const bool edgePending = m_detector.FallDetected() || m_detector.RiseDetected();
    if (unassigned > kTail && !edgePending)
        burstOpen = false;
    m_detector.ResetTrackers();
}

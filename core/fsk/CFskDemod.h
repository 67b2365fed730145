#pragma once

#include "CKMeans.h"
#include "CMeanDeviation.h"

#include <atomic>
#include <cstdint>
#include <array>
#include <memory>
#include <utility>
#include <vector>

struct TriggerData;
class TriggerFskCallback;

// Turns the stream of FSK carrier-period samples (ticks of 60 MHz per 16
// carrier cycles; a period P is a carrier of timebase::CarrierHz(P)) into carrier
// intervals and FSK bursts, reported through TriggerFskCallback.
//
// Work happens per window of 64 samples: a line fit and a standard deviation
// decide whether the window is a steady carrier inside the frequency band;
// windows of a tracked carrier are despiked, split into two period levels by
// 2-means and sliced sample by sample into bursts.
//
// Thread: every call but CarrierHz comes from the one thread that feeds the
// samples (the FSK reader thread); CarrierHz may be read from any thread.
class CFskDemod {
public:
    // Takes the frequency band from the settings (m_min_freq, m_max_freq);
    // a limit of 0 or less is replaced by its default (110 kHz, 400 kHz).
    CFskDemod();
    // The band in Hz given directly, with the same defaults for limits <= 0.
    CFskDemod(int minFreqHz, int maxFreqHz);
    ~CFskDemod();

    CFskDemod(const CFskDemod&) = delete;
    CFskDemod& operator=(const CFskDemod&) = delete;

    // A new frequency band, as the constructor takes it; from the feeding
    // thread, best before Reset (a tracked carrier keeps its windows).
    void SetBand(int minFreqHz, int maxFreqHz);

    // Not owned; may be null (findings are then lost).
    void SetCallback(TriggerFskCallback* callback) { m_callback = callback; }

    // The polarity stamped on every burst finished from now on: 1 when the
    // transmitter's modulation lengthens the carrier period (the unmodulated
    // carrier is the low level), 0 when it shortens it. Any thread.
    void SetPolarity(int polarity) { m_polarity.store(polarity != 0 ? 1 : 0, std::memory_order_relaxed); }
    int Polarity() const { return m_polarity.load(std::memory_order_relaxed); }
    // The polarity to use: the one learnt from the receiver's Configuration
    // (1 or -1; 0 while none is known) before the one the user assumes.
    static int PolarityOf(int learnt, bool assumed);

    // One period sample and the absolute tick at its end. Returns 0.
    int Feed(int32_t sample, int64_t tick);

    // Forgets the tracked carrier, both windows and the learnt depth and
    // drops the burst under construction. The level references, deviation
    // accumulators, pre-buffer and counters stay.
    void Reset();

    // The burst under construction (possibly empty); the demodulator then
    // starts without one.
    std::shared_ptr<TriggerData> TakePacket();

    // Frequency in Hz of the window that started the latest carrier; 0 until
    // a carrier was seen or after Reset.
    int64_t CarrierHz() const { return m_carrier_hz.load(std::memory_order_relaxed); }

    // The current period levels (0 until the first carrier window) and
    // whether a burst is being built.
    int64_t HighLevel() const { return m_high_dev.Reference(); }
    int64_t LowLevel() const { return m_low_dev.Reference(); }
    bool BuildingBurst() const { return m_in_burst != 0; }

    // The stream tick before which no burst reported from now on can start:
    // the start of the burst under construction, or else that of the first
    // sample not yet sliced, less the pre-buffer a burst beginning there
    // would take in. `fedTick`: the end of the samples fed so far.
    int64_t SettledTick(int64_t fedTick) const;

    int64_t MinimumPeriod() const { return m_min_period; }
    int64_t MaximumPeriod() const { return m_max_period; }

    // The window steps, exposed because their results are the contract the
    // slicer depends on; all are pure functions of their input.
    // Intercept of the least-squares line through (i, window[i]).
    static double FitLine(const std::vector<int32_t>& window);
    // Sample standard deviation around the truncated mean.
    static double StdDev(const std::vector<int32_t>& window);
    // Samples more than `threshold` from the last accepted one become the
    // running mean of the input so far. Returns how many did.
    static size_t Despike(const std::vector<int32_t>& in, std::vector<int32_t>& out,
                          int64_t threshold = kMinSpikeTicks);
    // The smallest jump taken for a spike; deeper modulation raises it
    // (SpikeThreshold).
    static constexpr int64_t kMinSpikeTicks = 200;
    // The modulation depth in ticks learnt from the two levels of the last
    // window that held both, 0 until one did.
    int64_t LearntDepth() const { return m_depth; }
    // Jumps larger than this are spikes: 200 ticks, or half as much again as
    // the learnt depth, so that a modulation step is never flattened.
    int64_t SpikeThreshold() const;
    // (high, low) period levels by 2-means; (0, 0) for no samples.
    std::pair<int64_t, int64_t> TwoLevels(const std::vector<int32_t>& samples);

    // The first and the last index (inclusive) of a burst's modulation: of
    // the samples nearer the level that is not the carrier's, two in a row
    // at either end; the carrier's level is the one its tail lies at. The
    // whole burst when it holds no such samples or its levels are one.
    static std::pair<size_t, size_t> ModulatedRange(const std::vector<int32_t>& samples,
                                                    std::pair<int64_t, int64_t> levels);

    // One sample of a carrier window against the current levels: 0 nothing,
    // 1 a burst began, 2 a burst ended (and was reported).
    int Slice(int32_t x, int64_t tick);
    void SetLevels(int64_t high, int64_t low);

private:
    void ProcessWindow(int64_t startTick);
    void LearnDepth(const std::vector<int32_t>& window, std::pair<int64_t, int64_t> levels);
    void EndCarrier();
    bool HoldsCarrierLevel();
    bool CarrierMoved(int64_t hz);
    void ResetPacket();
    void FinishBurst(int32_t x, int64_t tick);
    // The periods the pre-buffer holds, in ticks.
    int64_t PreBufferSum() const;

    CMeanDeviation m_high_dev;
    CMeanDeviation m_low_dev;
    // The last kPreBufferSize samples sliced, oldest at m_pre_start.
    std::array<int32_t, 50> m_pre_buffer{};
    size_t m_pre_start = 0;
    size_t m_pre_count = 0;
    // The tick before which the burst under construction cannot start.
    int64_t m_burst_start_tick = 0;
    // Where its triggering sample stands the second time.
    size_t m_repeat_index = 0;
    int64_t m_slice_counter = 0;
    std::shared_ptr<TriggerData> m_burst;
    int m_carrier = 0;
    int64_t m_carrier_start = 0;
    int64_t m_carrier_end = 0;
    int64_t m_base_period = 0;
    int64_t m_start_hz = 0;
    std::atomic<int64_t> m_carrier_hz{0};
    std::atomic<int> m_polarity{0};
    int64_t m_window_start = 0;
    int64_t m_max_period = 0;
    int64_t m_min_period = 0;
    int m_slice = 0;
    std::vector<int32_t> m_window;
    std::vector<int32_t> m_previous;
    int64_t m_last_low = 0;
    int64_t m_depth = 0;
    int m_in_burst = 0;
    TriggerFskCallback* m_callback = nullptr;

    CKMeans m_kmeans{1, 2};
    std::vector<double> m_points;      // scratch for TwoLevels
    std::vector<int32_t> m_despiked;   // scratch for ProcessWindow
};

#include "CFskDemod.h"

#include "AppParams.h"
#include "StreamTimeBase.h"
#include "TriggerData.h"
#include "TriggerFskCallback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr size_t kWindowSize = 64;
constexpr double kTicksPerSecond16 = static_cast<double>(timebase::kFskSampleTicksHz);
// A carrier sample this close to the base period extends a carrier's span.
constexpr int64_t kSpanTolerance = 10;
constexpr int64_t kFrequencyStep = 5000;
// A burst longer than this cannot be a Qi packet (the longest is under
// 11,000 samples); dropping it keeps memory bounded on garbage input.
constexpr size_t kMaxBurstSamples = 65536;
// Levels this close are one level (a steady carrier's noise).
constexpr int64_t kSameLevelTicks = 20;
// Samples each level needs before a window's levels tell the depth; the
// shortest run of modulation is a half bit of 4 samples.
constexpr int kMinLevelSamples = 4;
// Samples at a finished burst's end that tell the carrier's level; a burst
// ends with more than 50 of them.
constexpr size_t kTailSamples = 16;

int64_t PeriodOf(int freqHz, int fallbackHz)
{
    const int hz = freqHz > 0 ? freqHz : fallbackHz;
    return timebase::kFskSampleTicksHz / hz;
}

}  // namespace

CFskDemod::CFskDemod()
    : CFskDemod(AppParams::Instance()->MinFreqOrDefault(), AppParams::Instance()->MaxFreqOrDefault())
{
}

CFskDemod::CFskDemod(int minFreqHz, int maxFreqHz)
{
    SetBand(minFreqHz, maxFreqHz);
    m_window.reserve(kWindowSize);
    m_previous.reserve(2 * kWindowSize);
    Reset();
}

CFskDemod::~CFskDemod() = default;

void CFskDemod::SetBand(int minFreqHz, int maxFreqHz)
{
    m_max_period = PeriodOf(minFreqHz, AppParams::kDefaultMinFreq);
    m_min_period = PeriodOf(maxFreqHz, AppParams::kDefaultMaxFreq);
}

int CFskDemod::PolarityOf(int learnt, bool assumed)
{
    if (learnt == 0)
        return assumed ? 1 : 0;
    return learnt == -1 ? 0 : 1;
}

void CFskDemod::Reset()
{
    m_carrier = 0;
    m_carrier_start = 0;
    m_carrier_end = 0;
    m_start_hz = 0;
    m_carrier_hz.store(0, std::memory_order_relaxed);
    m_slice = 0;
    m_depth = 0;
    m_window.clear();
    m_previous.clear();
    ResetPacket();
}

void CFskDemod::ResetPacket()
{
    m_burst.reset();
    m_in_burst = 0;
}

std::shared_ptr<TriggerData> CFskDemod::TakePacket()
{
    std::shared_ptr<TriggerData> burst = m_burst;
    ResetPacket();
    return burst;
}

double CFskDemod::FitLine(const std::vector<int32_t>& window)
{
    const double n = static_cast<double>(window.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < window.size(); ++i) {
        const double x = static_cast<double>(i);
        const double y = window[i];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double den = n * sxx - sx * sx;
    if (den == 0.0)
        return window.empty() ? 0.0 : window[0];
    return (sxx * sy - sx * sxy) / den;
}

double CFskDemod::StdDev(const std::vector<int32_t>& window)
{
    if (window.size() < 2)
        return 0.0;
    double sum = 0;
    for (int32_t v : window)
        sum += v;
    const double n = static_cast<double>(window.size());
    const int64_t mean = static_cast<int64_t>(sum / n);
    double sq = 0;
    for (int32_t v : window) {
        const double d = static_cast<double>(v - mean);
        sq += d * d;
    }
    return std::sqrt(sq / (n - 1));
}

size_t CFskDemod::Despike(const std::vector<int32_t>& in, std::vector<int32_t>& out,
                          int64_t threshold)
{
    out.clear();
    size_t replaced = 0;
    if (in.empty())
        return replaced;
    out.push_back(in[0]);
    int32_t ref = in[0];
    int64_t sum = in[0];
    for (size_t i = 1; i < in.size(); ++i) {
        sum += in[i];
        if (std::llabs(static_cast<int64_t>(in[i]) - ref) > threshold) {
            out.push_back(static_cast<int32_t>(sum / static_cast<int64_t>(i + 1)));
            ++replaced;
        } else {
            out.push_back(in[i]);
            ref = in[i];
        }
    }
    return replaced;
}

std::pair<int64_t, int64_t> CFskDemod::TwoLevels(const std::vector<int32_t>& samples)
{
    if (samples.empty())
        return {0, 0};
    m_points.assign(samples.begin(), samples.end());
    m_kmeans.Run(m_points.data(), static_cast<int>(m_points.size()));
    const double a = m_kmeans.Centre(0)[0];
    const double b = m_kmeans.Centre(1)[0];
    const double high = a > b ? a : b;
    const double low = a > b ? b : a;
    return {static_cast<int64_t>(high), static_cast<int64_t>(low)};
}

void CFskDemod::SetLevels(int64_t high, int64_t low)
{
    m_high_dev.SetReference(static_cast<int32_t>(high));
    m_low_dev.SetReference(static_cast<int32_t>(low));
}

bool CFskDemod::HoldsCarrierLevel()
{
    // The line fit of a window that holds modulation is pulled by its bit
    // pattern (by 12 kHz at 360 kHz and a depth of 75 ticks; out of the band
    // at 360 kHz and 255 ticks), but the unmodulated carrier is still one of
    // the window's two levels.
    const std::pair<int64_t, int64_t> levels = TwoLevels(m_window);
    for (int64_t level : {levels.first, levels.second}) {
        if (level <= 0)
            continue;
        const int64_t levelHz = static_cast<int64_t>(kTicksPerSecond16 / static_cast<double>(level));
        if (std::llabs(levelHz - m_start_hz) < kFrequencyStep)
            return true;
    }
    return false;
}

bool CFskDemod::CarrierMoved(int64_t hz)
{
    // The carrier has moved only when neither level lies near where it
    // started.
    return std::llabs(hz - m_start_hz) >= kFrequencyStep && !HoldsCarrierLevel();
}

void CFskDemod::EndCarrier()
{
    m_carrier = 0;
    m_start_hz = 0;
    int64_t sum = 0;
    for (int32_t s : m_window) {
        if (std::llabs(s - m_base_period) > kSpanTolerance)
            break;
        sum += s;
    }
    m_carrier_end += sum;
    if (m_callback)
        m_callback->OnCarrierInterval(m_carrier_start, m_carrier_end, m_base_period);
    ResetPacket();
}

int CFskDemod::Feed(int32_t sample, int64_t tick)
{
    m_window.push_back(sample);
    if (m_window.size() == kWindowSize) {
        const double p = FitLine(m_window);
        const int64_t sd = static_cast<int64_t>(StdDev(m_window));
        const bool steady = sd < 300;
        const bool inBand = static_cast<double>(m_min_period) < p && p < static_cast<double>(m_max_period);
        // A tracked carrier modulated deeply near a band limit keeps its
        // windows while its own level is still one of theirs.
        const bool carrierWindow = steady && (inBand || (m_carrier && HoldsCarrierLevel()));
        if (carrierWindow && !m_carrier) {
            const int64_t hz = static_cast<int64_t>(kTicksPerSecond16 / p);
            m_carrier = 1;
            m_start_hz = hz;
            m_carrier_hz.store(hz, std::memory_order_relaxed);
            m_base_period = static_cast<int64_t>(p);
            m_carrier_start = tick;
            m_slice = 1;
            // The carrier began before this window: walk back over the
            // samples at the base period, this window's and the one before.
            m_previous.insert(m_previous.end(), m_window.begin(), m_window.end());
            int64_t sum = 0;
            for (auto it = m_previous.rbegin(); it != m_previous.rend(); ++it) {
                if (std::llabs(*it - m_base_period) > kSpanTolerance)
                    break;
                sum += *it;
            }
            m_carrier_start -= sum;
            m_carrier_end = tick + sum + 64;
        } else if (carrierWindow) {
            const int64_t hz = static_cast<int64_t>(kTicksPerSecond16 / p);
            if (CarrierMoved(hz)) {
                // Another carrier: no interval is reported, but a burst under
                // construction must not be spliced onto what follows.
                m_start_hz = 0;
                m_carrier = 0;
                m_slice = 0;
                m_previous.clear();
                m_window.clear();
                ResetPacket();
            } else {
                m_carrier_end = tick;
            }
        } else {
            m_slice = 0;
            if (m_carrier)
                EndCarrier();
        }
        m_previous.swap(m_window);
        m_window.clear();
        if (m_slice)
            ProcessWindow(m_window_start);
    }
    if (m_window.size() == 1)
        m_window_start = tick;
    return 0;
}

int64_t CFskDemod::SpikeThreshold() const
{
    return std::max(kMinSpikeTicks, m_depth + m_depth / 2);
}

void CFskDemod::LearnDepth(const std::vector<int32_t>& window, std::pair<int64_t, int64_t> levels)
{
    // Only a window that holds both levels for a while tells the depth: a
    // spike or two make a level of their own, and a steady carrier splits
    // into two levels no further apart than its noise.
    const int64_t depth = levels.first - levels.second;
    if (depth <= kSameLevelTicks)
        return;
    int nearHigh = 0;
    for (int32_t x : window)
        nearHigh += std::llabs(x - levels.first) < std::llabs(x - levels.second);
    const int nearLow = static_cast<int>(window.size()) - nearHigh;
    if (std::min(nearHigh, nearLow) >= kMinLevelSamples)
        m_depth = depth;
}

void CFskDemod::ProcessWindow(int64_t startTick)
{
    const std::pair<int64_t, int64_t> raw = TwoLevels(m_previous);
    LearnDepth(m_previous, raw);
    // Nothing flattened: the window's levels are those just found.
    std::pair<int64_t, int64_t> levels =
        Despike(m_previous, m_despiked, SpikeThreshold()) > 0 ? TwoLevels(m_despiked) : raw;
    if (levels.first - levels.second <= kSameLevelTicks)
        levels.second = levels.first - 30;
    SetLevels(levels.first, levels.second);
    int64_t t = startTick;
    for (int32_t x : m_despiked) {
        Slice(x, t);
        t += x;
    }
}

int64_t CFskDemod::SettledTick(int64_t fedTick) const
{
    if (m_in_burst && m_burst)
        return m_burst_start_tick;
    const int64_t next = m_window.empty() ? fedTick : m_window_start - m_window.front();
    return next - PreBufferSum();
}

int64_t CFskDemod::PreBufferSum() const
{
    // Summed when asked (once a block, once a burst), not kept per sample.
    int64_t sum = 0;
    for (size_t i = 0; i < m_pre_count; ++i)
        sum += m_pre_buffer[(m_pre_start + i) % m_pre_buffer.size()];
    return sum;
}

int CFskDemod::Slice(int32_t x, int64_t tick)
{
    ++m_slice_counter;
    if (m_pre_count < m_pre_buffer.size()) {
        m_pre_buffer[(m_pre_start + m_pre_count++) % m_pre_buffer.size()] = x;
    } else {
        m_pre_buffer[m_pre_start] = x;
        m_pre_start = (m_pre_start + 1) % m_pre_buffer.size();
    }

    const int32_t dH = m_high_dev.Add(x);
    const int32_t dL = m_low_dev.Add(x);
    if (m_high_dev.Reference() == 0 || m_low_dev.Reference() == 0)
        return 0;

    if (m_in_burst) {
        if (dL > dH && m_slice_counter - m_last_low > 50) {
            FinishBurst(x, tick);
            return 2;
        }
        if (dL < dH)
            m_last_low = m_slice_counter;
        m_burst->m_samples.push_back(x);
        if (m_burst->m_samples.size() > kMaxBurstSamples)
            ResetPacket();
        return 0;
    }
    if (dL < dH - 5) {
        m_in_burst = 1;
        m_last_low = m_slice_counter;
        m_burst = std::make_shared<TriggerData>();
        m_burst->m_samples.reserve(2048);
        for (size_t i = 0; i < m_pre_count; ++i)
            m_burst->m_samples.push_back(m_pre_buffer[(m_pre_start + i) % m_pre_buffer.size()]);
        m_repeat_index = m_burst->m_samples.size();
        m_burst->m_samples.push_back(x);
        // The start of its first sample (x stands in the pre-buffer too):
        // FinishBurst stamps no earlier start.
        m_burst_start_tick = tick - PreBufferSum();
        m_pre_start = 0;
        m_pre_count = 0;
        return 1;
    }
    return 0;
}

void CFskDemod::FinishBurst(int32_t x, int64_t tick)
{
    TriggerData& burst = *m_burst;
    burst.m_samples.push_back(x);
    const std::pair<int64_t, int64_t> levels = TwoLevels(burst.m_samples);
    burst.m_high_period = levels.first;
    burst.m_low_period = levels.second;
    burst.m_polarity = Polarity();

    // The burst keeps unmodulated carrier before and after the modulation
    // (the decoder needs the lead-in), but the packet's times are those of
    // its modulation. Sample i ends where the samples after it begin; the
    // triggering sample stands twice and lasted once.
    const std::vector<int32_t>& s = burst.m_samples;
    const std::pair<size_t, size_t> modulated = ModulatedRange(s, levels);
    const size_t first = std::min(modulated.first, s.size() - 1);
    const size_t last = std::min(modulated.second, s.size() - 1);
    int64_t endTick = tick;
    int64_t startTick = tick;
    for (size_t i = s.size(); i-- > 0;) {
        if (i == last)
            endTick = startTick;
        if (i != m_repeat_index)
            startTick -= s[i];
        if (i == first)
            break;
    }
    burst.m_end_us = timebase::TicksToUs(endTick);
    burst.m_start_us = timebase::TicksToUs(startTick);
    if (m_callback)
        m_callback->OnPacket(m_burst);
    ResetPacket();
}

std::pair<size_t, size_t> CFskDemod::ModulatedRange(const std::vector<int32_t>& samples,
                                                    std::pair<int64_t, int64_t> levels)
{
    const std::pair<size_t, size_t> whole{0, samples.empty() ? 0 : samples.size() - 1};
    if (samples.size() < kTailSamples || levels.first - levels.second <= kSameLevelTicks)
        return whole;
    // A burst ends only after more than 50 samples of carrier, so its tail
    // tells which level is the carrier's, whichever way the transmitter
    // modulates.
    int64_t tail = 0;
    for (size_t i = samples.size() - kTailSamples; i < samples.size(); ++i)
        tail += samples[i];
    tail /= static_cast<int64_t>(kTailSamples);
    const bool carrierHigh = std::llabs(tail - levels.first) <= std::llabs(tail - levels.second);
    const int64_t carrier = carrierHigh ? levels.first : levels.second;
    const int64_t modulation = carrierHigh ? levels.second : levels.first;
    auto isModulated = [&](size_t i) {
        return std::llabs(samples[i] - modulation) < std::llabs(samples[i] - carrier);
    };
    // Two samples in a row, so that a lone noisy sample is not taken for
    // modulation (its shortest run is four samples).
    size_t first = samples.size();
    for (size_t i = 0; i + 1 < samples.size() && first == samples.size(); ++i) {
        if (isModulated(i) && isModulated(i + 1))
            first = i;
    }
    if (first == samples.size())
        return whole;
    size_t last = first + 1;
    for (size_t i = samples.size() - 1; i > first + 1; --i) {
        if (isModulated(i) && isModulated(i - 1)) {
            last = i;
            break;
        }
    }
    return {first, last};
}

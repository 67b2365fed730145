// Throughput of the FSK path: device blocks through the sample reader's
// parser and demodulator, the edge slicer and the decoder, in samples per
// second. Real time is 8,000 (128 kHz) to 22,500 (360 kHz) samples a second.

#include "BlockEncoder.h"
#include "CFskEdgeSlicer.h"
#include "CFskFilter.h"
#include "CMsgData.h"
#include "CThreadFSK.h"
#include "FskGenerator.h"
#include "PerfSupport.h"
#include "PulseRun.h"
#include "TriggerData.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// `rounds` rounds of traffic at `hz`, each a Digital Ping and six
// transmitter packets over steady carrier, with modest noise.
std::vector<uint8_t> Traffic(double hz, int rounds, size_t* sampleCount, double* signalSeconds)
{
    siggen::FskShape shape;
    shape.carrierHz = hz;
    shape.depthTicks = 75;
    shape.noiseTicks = 3.0;
    siggen::FskGenerator gen(shape, 5);
    std::vector<uint16_t> samples;
    for (int r = 0; r < rounds; ++r) {
        gen.AppendCarrierOff(100, samples);
        gen.AppendCarrier(65, samples);
        gen.AppendCarrierOff(100, samples);
        gen.AppendCarrier(100, samples);
        for (int p = 0; p < 6; ++p) {
            gen.AppendPacket({0x31, 0x0A, 0x0F, 0x02, 0x36}, samples);
            gen.AppendCarrier(90, samples);
        }
    }
    *sampleCount = samples.size();
    *signalSeconds = static_cast<double>(gen.ElapsedTicks()) / 60e6;
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    return encoder.Encode(samples, 256);
}

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One pass over the stream as the program runs it: reads of 4 KiB, and
// after each read the packet loop's work on every queued burst.
int64_t Decode(const std::vector<uint8_t>& bytes)
{
    CThreadFSK reader;
    CFskEdgeSlicer slicer;
    CFskFilter filter;
    std::vector<PulseRun> transitions;
    int64_t records = 0;
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        reader.Consume(bytes.data() + at, std::min<size_t>(4096, bytes.size() - at));
        while (std::shared_ptr<TriggerData> burst = reader.PopPacket()) {
            if (burst->m_samples.size() <= 100)
                continue;
            transitions.clear();
            slicer.Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
            if (transitions.size() > 2 && transitions.size() < 500)
                filter.Decode(transitions, burst, static_cast<int>(reader.CarrierFrequency()));
        }
        reader.PopDigitalPing();
        std::shared_ptr<CMsgData> record;
        while (filter.Pop(record))
            ++records;
    }
    return records;
}

void BM_FskDecode(benchmark::State& state)
{
    const double hz = static_cast<double>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    size_t samples = 0;
    double seconds = 0;
    const std::vector<uint8_t> bytes = Traffic(hz, rounds, &samples, &seconds);
    const long rssBefore = MaxRssKb();
    int64_t records = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(records = Decode(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(samples));
    state.counters["records"] = static_cast<double>(records);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
    // Peak memory growth while decoding, beyond the generated stream.
    state.counters["rss_growth_kb"] = static_cast<double>(MaxRssKb() - rssBefore);
}

BENCHMARK(BM_FskDecode)
    ->ArgNames({"hz", "rounds"})
    ->Args({128000, 10})
    ->Args({175000, 10})
    ->Args({360000, 10})
    ->Args({360000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunBenchmarks(argc, argv); }

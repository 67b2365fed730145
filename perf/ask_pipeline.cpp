// Speed of the ASK path: sample blocks through the block parser and burst
// cutter, then pulse extraction and the decoder for every burst, as the
// packet loop does. Arguments: the noise (standard deviation in sample
// counts on a 3000-count swing; the simulated device's default is 12, so 10
// and 12 are the typical stream) and the samples per read (200 is what a
// 5 ms reader gets in real time; a reader that falls behind, or a replay,
// reads whole blocks). Reports samples per second; real time is 40,000.

#include "AskGenerator.h"
#include "AskPacket.h"
#include "BlockEncoder.h"
#include "CDataFilter.h"
#include "CMsgData.h"
#include "CPulseExtractor.h"
#include "CThread2K.h"
#include "PerfSupport.h"
#include "QiBytes.h"
#include "TriggerData.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// One second of a charging session in power transfer: a Control Error
// every 250 ms, a Received Power once, moderate noise, the rest idle.
std::vector<uint8_t> SessionSecond(double noise) {
    siggen::AskGenerator gen(3);
    std::vector<uint16_t> samples;
    for (int k = 0; k < 4; ++k) {
        siggen::AskPacket p;
        p.bytes = k == 2 ? siggen::QiPacketBytes(0x04, {0x80}) : siggen::QiPacketBytes(0x03, {0x05});
        p.preambleBits = 11;
        p.noise = noise;
        p.riseSamples = 1;
        gen.Append(p, samples);
        gen.AppendIdle(10000 - samples.size() % 10000, p.idleLevel, noise, samples);
    }
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    return enc.Encode(samples, 256);
}

struct Path {
    CThread2K reader;
    CDataFilter filter;
    int64_t packets = 0;
    int64_t bursts = 0;

    void Read(const uint8_t* bytes, size_t size) {
        if (reader.Consume(bytes, size) > 0)
            reader.Collector().Process();
        while (std::shared_ptr<TriggerData> burst = reader.Collector().Pop()) {
            ++bursts;
            const size_t n = burst->m_runs.size();
            if (n <= 40 || n >= 500)
                continue;
            CPulseExtractor extractor;
            const auto runs = extractor.ExtractTrigger(burst);
            extractor.TrimTrigger(burst, filter.Process(runs, burst, 0, true));
        }
        std::shared_ptr<CMsgData> record;
        while (filter.Pop(record))
            ++packets;
    }
};

void BM_AskSession(benchmark::State& state) {
    const auto bytes = SessionSecond(static_cast<double>(state.range(0)));
    const size_t step = 2 * static_cast<size_t>(state.range(1));
    Path path;
    size_t maxPending = 0;
    int64_t seconds = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += step) {
            path.Read(bytes.data() + at, std::min(step, bytes.size() - at));
            maxPending = std::max(maxPending, path.reader.Collector().PendingCount() + path.reader.Collector().HeldCount());
        }
        ++seconds;
    }
    path.reader.TakeDisplaySamples();
    state.counters["samples/s"] = benchmark::Counter(40000.0 * static_cast<double>(seconds), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsRate);
    const double signalSeconds = static_cast<double>(std::max<int64_t>(seconds, 1));
    state.counters["packets/s_signal"] = static_cast<double>(path.packets) / signalSeconds;
    state.counters["bursts/s_signal"] = static_cast<double>(path.bursts) / signalSeconds;
    // Bounded state: what the cutter holds between reads never grows with
    // the stream.
    state.counters["max_held"] = static_cast<double>(maxPending);
}
BENCHMARK(BM_AskSession)
    ->ArgNames({"noise", "read"})
    ->ArgsProduct({{0, 10, 12, 40}, {200, 4096}})
    ->Unit(benchmark::kMillisecond);

// The decoder alone on one burst's runs.
void BM_AskDecoder(benchmark::State& state) {
    siggen::AskGenerator gen(5);
    siggen::AskPacket p;
    p.bytes = siggen::QiPacketBytes(0x81, {1, 2, 3, 4, 5, 6, 7, 8});
    p.noise = 40;
    const auto samples = gen.Generate(p);
    auto burst = std::make_shared<TriggerData>();
    burst->m_samples.assign(samples.begin(), samples.end());
    burst->m_range = 3000;
    CPulseExtractor extractor;
    const auto runs = extractor.ExtractTrigger(burst);
    CDataFilter filter;
    std::shared_ptr<CMsgData> record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.Process(runs, burst, 0, true));
        filter.Pop(record);
    }
}
BENCHMARK(BM_AskDecoder);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunBenchmarks(argc, argv); }

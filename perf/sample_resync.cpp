// Cost of finding the sample blocks again, per second of ASK port stream
// (about 80,000 bytes, whole blocks) fed in reads of the given size (400 bytes is what a 5 ms
// reader gets in real time).
//
// - crafted: every block's head is a plausible empty block that follows
//   the last one, and its 8192 bytes behind hold a plausible 8192-byte head
//   at every fourth offset, so the parser searches a whole block of
//   candidates before each true head;
// - garbage: random bytes, where a plausible head is rare;
// - clean: device blocks, no search at all.
// Reports the CPU time per stream second and the bytes dropped per second.

#include "PerfSupport.h"
#include "SampleBlock.h"
#include "SampleBlockParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr size_t kStreamSecondBytes = 80000;

struct NullSink : SampleBlockParser::Sink {
    uint64_t heads = 0;
    void OnHead(uint32_t, uint32_t) override { ++heads; }
    void OnSamples(const uint8_t*, size_t) override {}
    void OnBlockEnd() override {}
};

void AppendU32(uint32_t v, std::vector<uint8_t>& out) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Crafted(size_t bytes) {
    std::vector<uint8_t> out;
    for (uint32_t counter = 0; out.size() < bytes; ++counter) {
        AppendU32(0, out);  // an empty block that follows the last one
        AppendU32(counter, out);
        for (size_t i = 0; i < SampleBlockParser::kMaxBlockBytes / 4; ++i)
            AppendU32(SampleBlockParser::kMaxBlockBytes, out);
    }
    return out;
}

std::vector<uint8_t> Garbage(size_t bytes) {
    std::mt19937 random(24);
    std::vector<uint8_t> out(bytes);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

std::vector<uint8_t> Clean(size_t bytes) {
    std::vector<uint8_t> out;
    const std::vector<uint16_t> samples(160, 2000);
    for (uint32_t counter = 0; out.size() < bytes; ++counter)
        siggen::AppendBlockBytes(counter, samples.data(), samples.size(), out);
    return out;
}

void Run(benchmark::State& state, const std::vector<uint8_t>& stream) {
    const size_t read = static_cast<size_t>(state.range(0));
    SampleBlockParser parser(SampleBlockParser::Value::Counter);
    NullSink sink;
    int64_t seconds = 0;
    size_t maxHeld = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += read) {
            parser.Feed(stream.data() + at, std::min(read, stream.size() - at), sink);
            maxHeld = std::max(maxHeld, parser.HeldBytes());
        }
        ++seconds;
    }
    const double s = static_cast<double>(std::max<int64_t>(seconds, 1));
    state.counters["dropped/s_stream"] = static_cast<double>(parser.DroppedBytes()) / s;
    // What the parser holds between reads stays bounded by a block or so.
    state.counters["max_held"] = static_cast<double>(maxHeld);
}

void BM_ResyncCrafted(benchmark::State& state) { Run(state, Crafted(kStreamSecondBytes)); }
void BM_ResyncGarbage(benchmark::State& state) { Run(state, Garbage(kStreamSecondBytes)); }
void BM_CleanStream(benchmark::State& state) { Run(state, Clean(kStreamSecondBytes)); }

BENCHMARK(BM_ResyncCrafted)->ArgName("read")->Arg(400)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResyncGarbage)->ArgName("read")->Arg(400)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanStream)->ArgName("read")->Arg(400)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunBenchmarks(argc, argv); }

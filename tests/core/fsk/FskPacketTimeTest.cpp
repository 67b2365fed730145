#include "AppParams.h"
#include "FskGenerator.h"
#include "FskPipeline.h"
#include "QiBytes.h"
#include "ScopedParams.h"
#include "StreamTimeBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Where the modulation of one item lies in the generated stream, in ticks
// of the device's clock: the start of its first modulated sample (the first
// bit edge) and the end of its last one (the last bit edge; a last bit at
// the carrier's level merges into the carrier and has no edge of its own).
struct Span {
    int64_t first = -1;
    int64_t last = -1;
};

Span ModulatedSpan(const std::vector<uint16_t>& samples, size_t from, size_t to, uint16_t carrier)
{
    Span span;
    int64_t tick = 0;
    for (size_t i = 0; i < to; ++i) {
        if (i >= from && samples[i] != carrier) {
            if (span.first < 0)
                span.first = tick;
            span.last = tick + samples[i];
        }
        tick += samples[i];
    }
    return span;
}

struct Link {
    double hz;
    int depth;
    bool longer;
};

std::string Name(const Link& l)
{
    return std::to_string(static_cast<int>(l.hz / 1000)) + " kHz, depth " + std::to_string(l.depth) +
           (l.longer ? ", longer" : ", shorter");
}

}  // namespace

// A packet's and a response's times are those of their modulation, not of
// the unmodulated lead-in and tail the burst keeps around it: within one
// sample period and the step of the device's millisecond clock, which
// stamps the blocks.
TEST(FskPacketTime, StartAndEndAreTheFirstAndLastBitEdges)
{
    // 110 kHz is the default band's edge, where a carrier is tracked only
    // once modulation pulls a window inside: a band around every carrier.
    const testsupport::ScopedParams restore;
    AppParams::Instance()->m_min_freq = 100000;
    AppParams::Instance()->m_max_freq = 400000;
    const std::vector<uint8_t> identification = siggen::QiPacketBytes(0x30, {0x12, 0x00, 0x4C});
    for (double hz : {110000.0, 128000.0, 175000.0, 205000.0, 360000.0})
        for (int depth : {45, 255})
            for (bool longer : {false, true}) {
                const Link link{hz, depth, longer};
                SCOPED_TRACE(Name(link));
                siggen::FskShape shape;
                shape.carrierHz = hz;
                shape.depthTicks = depth;
                shape.shorterWhenModulated = !longer;
                siggen::FskGenerator gen(shape, 5);
                const uint16_t carrier = siggen::FskGenerator::PeriodTicks(hz);

                std::vector<uint16_t> samples;
                gen.AppendCarrierOff(100, samples);
                gen.AppendCarrier(300, samples);
                const size_t packetAt = samples.size();
                gen.AppendPacket(identification, samples);
                gen.AppendCarrier(50, samples);
                const size_t ackAt = samples.size();
                gen.AppendResponse(0xFF, samples);
                gen.AppendCarrier(50, samples);
                const size_t nakAt = samples.size();
                gen.AppendResponse(0x00, samples);
                const size_t nakEnd = samples.size();
                gen.AppendCarrier(50, samples);
                gen.AppendCarrierOff(100, samples);

                const Span spans[] = {ModulatedSpan(samples, packetAt, ackAt, carrier),
                                      ModulatedSpan(samples, ackAt, nakAt, carrier),
                                      ModulatedSpan(samples, nakAt, nakEnd, carrier)};

                const FskOutcome out = RunFskStream(samples, 256, 0, longer ? 1 : 0);
                ASSERT_EQ(out.records.size(), 3u);
                const int64_t toleranceUs =
                    timebase::TicksToUs(carrier + depth) + timebase::TicksToUs(timebase::kTicksPerMs);
                for (size_t i = 0; i < 3; ++i) {
                    SCOPED_TRACE("item " + std::to_string(i));
                    const PacketTiming& t = out.records[i]->m_timing;
                    const int64_t wantStart = timebase::TicksToUs(spans[i].first);
                    const int64_t wantEnd = timebase::TicksToUs(spans[i].last);
                    EXPECT_LE(std::llabs(t.startTime - wantStart), toleranceUs)
                        << "start " << t.startTime << " bit edge " << wantStart;
                    EXPECT_LE(std::llabs(t.endTime - wantEnd), toleranceUs)
                        << "end " << t.endTime << " bit edge " << wantEnd;
                    EXPECT_EQ(t.bitTimesUs, t.endTime - t.startTime);
                }
            }
}

/*
 * Generates FSK sessions and Digital Pings, runs them through RunFskStream and checks what comes
 * out. Links builds a grid of carrier, depth, modulation direction and polarity source, plus a few
 * noisy, drifting, byte-split cases. Session turns each link into three packets and an ACK. The
 * first test checks every record's bytes, status and carrier in sending order. The second checks
 * that only carrier bursts of ping length become pings, with their frequency and duration.
 */
#include "CFskDemod.h"
#include "FskGenerator.h"
#include "FskPipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<uint8_t> kIdentification = {0x30, 0x13, 0x00, 0x2A, 0x09};
const std::vector<uint8_t> kCapability = {0x31, 0x0A, 0x0F, 0x02, 0x36};
// This is kIdentification with its last byte one higher, so the decoder still returns these bytes
// but marks the record's status Error.
const std::vector<uint8_t> kBadChecksum = {0x30, 0x13, 0x00, 0x2A, 0x0A};

// Where the polarity comes from: learnt from a Configuration packet
// (m_detected_polarity) or, while none was learnt, the setting m_Polarity.
enum class PolaritySource { Learnt, Setting };

struct Link {
    double hz;
    int depth;
    // The transmitter's modulation lengthens the period: polarity 1.
    bool longer;
    PolaritySource source;
    double noise = 0.0;
    double driftHzPerSecond = 0.0;
    size_t readSize = 0;
};

std::string Name(const Link& l)
{
    return std::to_string(static_cast<int>(l.hz)) + " Hz, depth " + std::to_string(l.depth) +
           (l.longer ? ", longer" : ", shorter") +
           (l.source == PolaritySource::Learnt ? ", learnt" : ", setting") + ", noise " +
           std::to_string(l.noise) + ", drift " + std::to_string(l.driftHzPerSecond) +
           ", reads " + std::to_string(l.readSize);
}

// The polarity the packet loop hands to the reader.
int Polarity(const Link& l)
{
    if (l.source == PolaritySource::Learnt)
        return CFskDemod::PolarityOf(l.longer ? 1 : -1, !l.longer);  // the setting must not matter
    // 0 stands for nothing learnt, so here only the setting tells the direction.
    return CFskDemod::PolarityOf(0, l.longer);
}

// Three packets and an ACK, each after steady carrier.
FskOutcome Session(const Link& l)
{
    siggen::FskShape shape;
    shape.carrierHz = l.hz;
    shape.depthTicks = l.depth;
    shape.shorterWhenModulated = !l.longer;
    shape.noiseTicks = l.noise;
    // Hz per second as ticks per second at this carrier: dP = -P^2 / 960e6 df.
    const double period = 960e6 / l.hz;
    // Positive drift shortens the period. At 128 kHz the period is 7500 ticks, so 1000 Hz/s gives
    // -7500 * 7500 / 960e6 * 1000, about -58.6 ticks per second.
    shape.driftTicksPerSecond = -period * period / 960e6 * l.driftHzPerSecond;
    siggen::FskGenerator gen(shape, 11);
    std::vector<uint16_t> samples;
    gen.AppendCarrierOff(100, samples);
    gen.AppendCarrier(300, samples);
    gen.AppendPacket(kIdentification, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendPacket(kCapability, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendPacket(kBadChecksum, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendResponse(0xFF, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendCarrierOff(100, samples);
    // Blocks of 256 samples; the link's readSize decides how the reads cut them.
    return RunFskStream(samples, 256, l.readSize, Polarity(l));
}

std::vector<Link> Links()
{
    std::vector<Link> links;
    for (double hz : {128000.0, 175000.0, 360000.0})
        for (int depth : {45, 75, 135, 255})
            for (bool longer : {false, true})
                for (PolaritySource source : {PolaritySource::Learnt, PolaritySource::Setting})
                    links.push_back({hz, depth, longer, source});
    // Modest noise (3 ticks), a drifting operating frequency, reads that cut
    // blocks anywhere.
    for (double hz : {128000.0, 175000.0, 360000.0})
        for (double drift : {-1000.0, 1000.0})
            links.push_back({hz, 75, false, PolaritySource::Learnt, 3.0, drift, 7});
    return links;
}

TEST(FskRoundTrip, PacketsAndAcknowledgeDecodeToTheirBytes)
{
    for (const Link& l : Links()) {
        SCOPED_TRACE(Name(l));
        const FskOutcome out = Session(l);
        // The records come out in sending order: two good packets, the bad-checksum packet, then
        // the ACK.
        ASSERT_EQ(out.records.size(), 4u);
        EXPECT_EQ(RecordBytes(*out.records[0]), kIdentification);
        EXPECT_EQ(out.records[0]->m_packet_info.Status, "NoError");
        EXPECT_EQ(RecordBytes(*out.records[1]), kCapability);
        EXPECT_EQ(out.records[1]->m_packet_info.Status, "NoError");
        EXPECT_EQ(RecordBytes(*out.records[2]), kBadChecksum);
        EXPECT_EQ(out.records[2]->m_packet_info.Status, "Error");
        EXPECT_EQ(RecordBytes(*out.records[3]), std::vector<uint8_t>{0xFF});
        EXPECT_TRUE(out.records[3]->m_is_response);
        for (const auto& r : out.records)
            EXPECT_NEAR(r->m_timing.carrierCurrentHz, l.hz, 1500);
        // The carrier runs unbroken from the 300 ms lead-in to the end, far longer than 200 ms, so
        // it must not be taken for a ping.
        EXPECT_TRUE(out.pings.empty());
    }
}

TEST(FskRoundTrip, DigitalPingsOf50To200Milliseconds)
{
    struct Ping {
        double ms;
        bool seen;
    } pings[] = {{45, false}, {52, true}, {65, true}, {195, true}, {205, false}};
    for (double hz : {128000.0, 175000.0, 360000.0}) {
        for (const Ping& p : pings) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, " + std::to_string(p.ms) + " ms");
            siggen::FskShape shape;
            shape.carrierHz = hz;
            siggen::FskGenerator gen(shape);
            std::vector<uint16_t> samples;
            gen.AppendCarrierOff(100, samples);
            gen.AppendCarrier(p.ms, samples);
            gen.AppendCarrierOff(100, samples);
            const FskOutcome out = RunFskStream(samples);
            ASSERT_EQ(out.pings.size(), p.seen ? 1u : 0u);
            EXPECT_TRUE(out.records.empty());
            if (!p.seen)
                continue;
            // The expected frequency is 960 MHz divided by the whole-tick period the generator
            // uses, so it can differ slightly from hz itself.
            const int64_t hzSeen = 960000000 / siggen::FskGenerator::PeriodTicks(hz);
            EXPECT_EQ(out.pings[0]->timing.carrierCurrentHz, hzSeen);
            // The measured length must be within 1 ms of the carrier time asked for.
            EXPECT_NEAR(out.pings[0]->timing.bitTimesUs, p.ms * 1000, 1000);
        }
    }
}

}  // namespace

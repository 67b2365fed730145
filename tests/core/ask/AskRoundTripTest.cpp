#include "AskGenerator.h"
#include "AskPacket.h"
#include "AskTestSignals.h"
#include "BlockEncoder.h"
#include "CMsgData.h"
#include "QiBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

using asktest::AskPipeline;
using asktest::Hex;

namespace {

// Every receiver packet kind, in the order of a Qi session (ping,
// identification and configuration, negotiation, power transfer, end), so
// that the decoder's phase check accepts each of them.
struct Kind {
    uint8_t header;
    std::vector<uint8_t> message;
};

const std::vector<Kind>& SessionKinds() {
    static const std::vector<Kind> kinds = {
        {0x01, {0x80}},
        {0x71, {0x12, 0x00, 0x5A, 0x81, 0x02, 0x03, 0x04}},
        {0x81, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {0x51, {0x0A, 0x00, 0x00, 0x01, 0x00}},
        {0x06, {0x05}},
        {0x20, {0x00, 0x0A}},
        {0x22, {0x01, 0x32}},
        {0x07, {0x31}},
        {0x09, {0x00}},
        {0x54, {0x11, 0x22, 0x33, 0x44, 0x55}},
        {0x55, {0x66, 0x77, 0x88, 0x99, 0xAA}},
        {0x15, {0x01}},
        {0x18, {0x00}},
        {0x28, {0x01, 0x02}},
        {0x29, {0x03, 0x04}},
        {0x38, {0x01, 0x02, 0x03}},
        {0x48, {0x01, 0x02, 0x03, 0x04}},
        {0x58, {0x01, 0x02, 0x03, 0x04, 0x05}},
        {0x78, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
        {0x84, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {0x03, {0x10}},
        {0x03, {0xF0}},
        {0x19, {0x00}},
        {0x04, {0x80}},
        {0x31, {0x01, 0x80, 0x00}},
        {0x05, {0x64}},
        {0x02, {0x01}},
    };
    return kinds;
}

struct Shape {
    double noise;
    double deviation;
    int preamble;
    double rise;
};

struct Tally {
    int decoded = 0;
    int lost = 0;
    int wrong = 0;
};

struct Sent {
    std::vector<uint8_t> bytes;
    int64_t startUs, endUs;  // first and last edge of the packet
};

// Sends one session of every kind with the shape and pacing given and
// tallies, per header, what came out for each packet: a record of its bytes
// ("NoError"), a record of other bytes reported as good (wrong), or neither
// (lost). Records are matched to packets by their burst's time. A good
// record that lies on no packet counts as wrong for the pacing's row "--".
void RunSession(const Shape& shape, size_t bytesPerRead, uint32_t seed, std::map<std::string, Tally>& table,
                const std::string& pacingName) {
    siggen::AskGenerator gen(seed);
    std::mt19937 pick(seed);
    std::vector<uint16_t> samples;
    std::vector<Sent> sent;
    for (const Kind& k : SessionKinds()) {
        siggen::AskPacket p;
        p.bytes = siggen::QiPacketBytes(k.header, k.message);
        p.preambleBits = shape.preamble;
        p.bitRateDeviation = shape.deviation;
        p.noise = shape.noise;
        p.riseSamples = shape.rise;
        p.leadSamples = 100 + pick() % 400;
        p.trailSamples = 200 + pick() % 400;
        const int64_t from = static_cast<int64_t>(samples.size() + p.leadSamples);
        gen.Append(p, samples);
        const int64_t to = static_cast<int64_t>(samples.size() - p.trailSamples);
        sent.push_back({p.bytes, 25 * from, 25 * to});
    }
    // Idle after the session, so that the last burst is closed too.
    gen.AppendIdle(1000, 3500, shape.noise, samples);
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    const auto bytes = enc.Encode(samples, 256);

    AskPipeline pipe;
    pipe.Feed(bytes, bytesPerRead);
    const auto records = pipe.TakeRecords();

    // Each record belongs to the packet whose first edge lies nearest its
    // burst's start.
    std::vector<int> good(sent.size(), 0), bad(sent.size(), 0);
    for (const auto& rec : records) {
        size_t best = 0;
        for (size_t i = 1; i < sent.size(); ++i)
            if (std::llabs(sent[i].startUs - rec->m_timing.startTime) <
                std::llabs(sent[best].startUs - rec->m_timing.startTime))
                best = i;
        if (rec->m_packet_info.Status != "NoError")
            continue;
        if (std::llabs(sent[best].startUs - rec->m_timing.startTime) > 3000) {
            ++table["-- " + pacingName].wrong;
            continue;
        }
        if (Hex(rec->m_data, rec->m_data_length) == Hex(sent[best].bytes))
            ++good[best];
        else
            ++bad[best];
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "%02X %s", sent[i].bytes[0], pacingName.c_str());
        Tally& t = table[key];
        if (bad[i])
            ++t.wrong;
        else if (good[i])
            ++t.decoded;
        else
            ++t.lost;
    }
}

}  // namespace

// Clean generated packets of every receiver kind, preambles of 11 to 25
// bits, bit rates off by up to 4 %, moderate noise and edge ramps, read in
// any pacing from one word to whole streams: every packet comes out with
// its bytes, nothing else comes out.
TEST(AskRoundTripTest, EveryKindUnderEveryPacing) {
    const std::vector<Shape> shapes = {
        {0, 0, 11, 0},     {0, 0.04, 25, 0},    {0, -0.04, 11, 2},  {40, 0, 25, 1},
        {40, 0.04, 11, 3}, {40, -0.04, 17, 0}, {120, 0.02, 11, 2}, {120, -0.03, 25, 1},
    };
    struct Pacing {
        const char* name;
        size_t bytesPerRead;
        std::vector<size_t> shapes;  // one word a read costs a cut per word: fewer shapes
    };
    const std::vector<size_t> all{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<Pacing> pacings = {
        {"1 word", 2, {5}},       {"7 samples", 14, {1, 6}}, {"150 samples", 300, all},
        {"450 samples", 900, all}, {"4096 samples", 8192, all}, {"whole", 0, all},
    };
    std::map<std::string, Tally> table;
    uint32_t seed = 7;
    for (const Pacing& p : pacings)
        for (size_t s : p.shapes)
            RunSession(shapes[s], p.bytesPerRead, seed++, table, p.name);

    std::ostringstream report;
    Tally total;
    for (const auto& row : table) {
        report << row.first << ": " << row.second.decoded << "/" << row.second.lost << "/" << row.second.wrong << "\n";
        total.decoded += row.second.decoded;
        total.lost += row.second.lost;
        total.wrong += row.second.wrong;
    }
    RecordProperty("table", report.str());
    if (total.lost || total.wrong)
        std::printf("header pacing: decoded/lost/wrong\n%s", report.str().c_str());
    EXPECT_EQ(total.lost, 0);
    EXPECT_EQ(total.wrong, 0);
    EXPECT_GT(total.decoded, 0);
}

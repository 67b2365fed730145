/*
 * Checks how Scenario parses JSON text, how ScenarioPlayer streams its samples and how
 * RawDumpSource replays recorded blocks. FromText unrolls repeats into one flat step list and
 * starts each error with the path of the part it refuses. Take appends ASK and FSK samples up to
 * an absolute time in ticks, 60000 to the millisecond. The tests therefore compare sample counts
 * and tick sums against that time. RawDumpSource feeds the same Take interface from encoded
 * blocks.
 */
#include "DefaultScenario.h"
#include "QiBytes.h"
#include "RawDumpSource.h"
#include "SampleBlock.h"
#include "BlockEncoder.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

// Ticks in one millisecond. A 60000-tick FSK sample is one millisecond without carrier, and each
// ASK sample spans 1500 ticks, which is 40 per millisecond.
constexpr std::uint64_t kMs = 60000;

std::uint64_t Sum(const std::vector<std::uint16_t>& v) {
    // The 64-bit start value makes the whole sum 64-bit. A 30000 ms FSK stream sums to about 1.8e9
    // ticks.
    return std::accumulate(v.begin(), v.end(), std::uint64_t{0});
}

}  // namespace

TEST(ScenarioTest, ParsesStepsRepeatsAndPackets) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(Scenario::FromText(R"({"loop": false, "fsk": {"depth": 135, "polarity": "longer"},
        "steps": [ {"op": "ping", "ms": 65, "hz": 175000},
                   {"op": "repeat", "count": 2, "steps": [{"op": "ask", "header": 3, "message": [250]},
                                                          {"op": "gap", "ms": 5}]},
                   {"op": "fsk", "header": 48, "message": [1], "badChecksum": true},
                   {"op": "response", "pattern": "ND"} ]})",
                                   s, &error))
        << error;
    EXPECT_FALSE(s.loop);
    EXPECT_EQ(s.fskDepthTicks, 135);
    EXPECT_FALSE(s.fskShorterWhenModulated);
    // The repeat is unrolled into 7 steps: ping at 0, then ask and gap at 1 and 2, ask and gap
    // again at 3 and 4, fsk at 5 and response at 6.
    ASSERT_EQ(s.steps.size(), 7u);
    EXPECT_EQ(s.steps[0].kind, ScenarioStep::Kind::Ping);
    // The last byte is the XOR of the header and message: 0x03 ^ 250.
    EXPECT_EQ(s.steps[3].bytes, (std::vector<std::uint8_t>{0x03, 250, 0x03 ^ 250}));
    EXPECT_EQ(s.steps[5].bytes.size(), 5u) << "message padded to the header's length";
    // badChecksum makes the last byte differ from the checksum of the padded header and message.
    EXPECT_NE(s.steps[5].bytes.back(), siggen::QiChecksum({0x30, 1, 0, 0}));
    EXPECT_EQ(s.steps[6].pattern, 0x55);
}

TEST(ScenarioTest, RefusesBadScenariosWithTheStepNamed) {
    struct Case { const char* text; const char* where; };
    const Case cases[] = {
        {"[1, 2]", "scenario"},
        {"{\"steps\": []}", "steps"},
        {"{\"steps\": [{\"op\": \"gap\", \"ms\": 0}]}", "steps"},
        {"{\"steps\": [{\"op\": \"dance\"}]}", "steps[0]"},
        {"{\"steps\": [{\"op\": \"gap\", \"ms\": 5}, {\"op\": \"ask\", \"header\": 300}]}", "steps[1]"},
        {"{\"steps\": [{\"op\": \"ask\", \"header\": 1, \"message\": [1, -2]}]}", "steps[0]"},
        {"{\"steps\": [{\"op\": \"response\", \"pattern\": \"MAYBE\"}]}", "steps[0]"},
        {"{\"steps\": [{\"op\": \"carrier\", \"ms\": \"long\"}]}", "steps[0]"},
        {"{\"steps\": [{\"op\": \"carrier\", \"ms\": 5, \"hz\": 5}]}", "steps[0]"},
        {"{\"steps\": [{\"op\": \"repeat\", \"count\": 2, \"steps\": [{\"op\": \"x\"}]}]}", "steps[0].steps[0]"},
        {"{\"fsk\": {\"polarity\": \"up\"}, \"steps\": [{\"op\": \"gap\", \"ms\": 5}]}", "fsk"},
        {"{\"steps\": ", "scenario"},
    };
    for (const Case& c : cases) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(Scenario::FromText(c.text, s, &error)) << c.text;
        // rfind at position 0 passes only when the error text starts with the expected path. So a
        // nested failure has to name "steps[0].steps[0]", not just "steps".
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(ScenarioPlayerTest, StreamsStayAlignedAndTakeIsPieceIndependent) {
    const Scenario s = DefaultScenario();
    // Both players are built alike, so any difference in output comes from how Take is called.
    ScenarioPlayer whole(s, 3), pieces(s, 3);
    std::vector<std::uint16_t> askA, fskA, askB, fskB;
    const std::uint64_t end = 30000 * kMs;  // beyond one pass: the loop restarts
    whole.Take(end, askA, fskA);
    // The clock advances in 7 ms steps, and the last step is clamped to end. Each call passes an
    // absolute time, not a duration.
    for (std::uint64_t t = 7 * kMs; t < end + 7 * kMs; t += 7 * kMs) pieces.Take(std::min(t, end), askB, fskB);
    EXPECT_EQ(askA, askB);
    EXPECT_EQ(fskA, fskB);
    // Every sample taken ends by the time asked for, and neither stream
    // falls behind the other by more than one sample.
    EXPECT_LE(askA.size() * 1500, end);
    // Together with the line above, this pins the ASK count to floor(end / 1500): 1.8e9 / 1500 =
    // 1,200,000 samples.
    EXPECT_GT(askA.size() * 1500 + 1500, end);
    EXPECT_LE(Sum(fskA), end);
    // The FSK tick sum may trail end by less than one no-carrier sample.
    EXPECT_GT(Sum(fskA) + 60000, end);
}

TEST(ScenarioPlayerTest, NoCarrierPictureAndNonLoopingEnd) {
    Scenario s;
    ASSERT_TRUE(Scenario::FromText(R"({"loop": false, "ask": {"noise": 0}, "fsk": {"noise": 0},
        "steps": [{"op": "ping", "ms": 65, "hz": 175000}, {"op": "off", "ms": 100}]})",
                                   s, nullptr));
    ScenarioPlayer p(s, 1);
    std::vector<std::uint16_t> ask, fsk;
    p.Take(2000 * kMs, ask, fsk);
    // The ping: 65 ms of 175 kHz, then one 60000-tick sample a millisecond.
    std::size_t carrier = 0;
    while (carrier < fsk.size() && fsk[carrier] == 5486) ++carrier;
    // The ping lasts 3,900,000 ticks. 710 samples of 5486 reach only 3,895,060 and 711 reach
    // 3,900,546, so the carrier fills 711 samples.
    EXPECT_EQ(carrier, 711u);
    for (std::size_t i = carrier; i < fsk.size(); ++i) ASSERT_EQ(fsk[i], 60000);
    EXPECT_EQ(ask.front(), ScenarioPlayer::IdleLevel(3000));
    EXPECT_EQ(ask.back(), ScenarioPlayer::kNoCarrierLevel);
    // 2000 ms at 40 samples a millisecond. The non-looping scenario keeps sending the no-carrier
    // level after its last step.
    EXPECT_EQ(ask.size(), 80000u);

    p.Restart();
    std::vector<std::uint16_t> again, fskAgain;
    p.Take(10 * kMs, again, fskAgain);
    // After Restart the first 10 ms, 400 ASK samples, repeat the first pass exactly.
    EXPECT_EQ(again, std::vector<std::uint16_t>(ask.begin(), ask.begin() + 400));
}

TEST(ScenarioPlayerTest, LoopOfHoldsShorterThanASampleEndsWithoutCarrier) {
    Scenario s;
    ASSERT_TRUE(Scenario::FromText(R"({"steps": [{"op": "gap", "ms": 0.4}, {"op": "gap", "ms": 0.4},
                                                 {"op": "gap", "ms": 0.4}]})",
                                   s, nullptr));
    ScenarioPlayer p(s, 1);
    std::vector<std::uint16_t> ask, fsk;
    p.Take(50 * kMs, ask, fsk);  // would never return if the loop spun
    // Each 0.4 ms hold is shorter than an FSK sample, yet 50 ms still give exactly fifty
    // no-carrier samples.
    EXPECT_EQ(fsk, std::vector<std::uint16_t>(50, 60000));
}

TEST(ScenarioPlayerTest, DefaultSessionHasItsPacketsAndFitsTheCepTimeout) {
    const Scenario s = DefaultScenario();
    std::vector<std::uint8_t> askHeaders, fskHeaders;
    int responses = 0;
    double silence = 0;
    for (const ScenarioStep& step : s.steps) {
        if (step.kind == ScenarioStep::Kind::Ask) askHeaders.push_back(step.bytes[0]);
        if (step.kind == ScenarioStep::Kind::Fsk) fskHeaders.push_back(step.bytes[0]);
        if (step.kind == ScenarioStep::Kind::Response) ++responses;
        if (step.kind == ScenarioStep::Kind::Off) silence = std::max(silence, step.ms);
        if (step.kind == ScenarioStep::Kind::Ask || step.kind == ScenarioStep::Kind::Fsk) {
            // Each receiver packet's last byte must equal the checksum of all the bytes before it.
            EXPECT_EQ(siggen::QiChecksum({step.bytes.begin(), step.bytes.end() - 1}), step.bytes.back());
        }
    }
    for (std::uint8_t h : {0x01, 0x71, 0x81, 0x51, 0x07, 0x20, 0x03, 0x31, 0x05, 0x02})
        EXPECT_NE(std::find(askHeaders.begin(), askHeaders.end(), h), askHeaders.end()) << int(h);
    EXPECT_EQ(fskHeaders, (std::vector<std::uint8_t>{0x30, 0x31}));
    EXPECT_GT(responses, 3);
    // At least one off step must be longer than 3500 ms.
    EXPECT_GT(silence, 3500);
    EXPECT_EQ(std::count(askHeaders.begin(), askHeaders.end(), 0x03), 48);
}

TEST(RawDumpSourceTest, SkipsTheHeaderAndLoops) {
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    std::vector<std::uint8_t> body = enc.Encode({100, 200, 300}, 2);
    std::vector<std::uint8_t> withHeader(RawDumpSource::kHeaderSize, 0);
    std::memcpy(withHeader.data(), "Vedeze", 6);
    withHeader.insert(withHeader.end(), body.begin(), body.end());
    // The same samples come back with or without the header in front of the blocks.
    EXPECT_EQ(RawDumpSource::SamplesOf(withHeader), (std::vector<std::uint16_t>{100, 200, 300}));
    EXPECT_EQ(RawDumpSource::SamplesOf(body), (std::vector<std::uint16_t>{100, 200, 300}));

    std::vector<std::uint8_t> truncated = body;
    truncated.resize(truncated.size() - 1);
    // Cut short by one byte, the last block no longer parses, and only the first block's samples
    // remain.
    EXPECT_EQ(RawDumpSource::SamplesOf(truncated), (std::vector<std::uint16_t>{100, 200}));

    RawDumpSource source;
    std::string error;
    ASSERT_TRUE(source.LoadBytes(withHeader, {}, &error)) << error;
    std::vector<std::uint16_t> ask, fsk;
    source.Take(5 * 1500, ask, fsk);
    // Five samples of 1500 ticks run past the three recorded ones, so the source loops back to
    // 100.
    EXPECT_EQ(ask, (std::vector<std::uint16_t>{100, 200, 300, 100, 200}));
    source.Take(3 * kMs, ask, fsk);
    // After the first Take of 7500 ticks there are no FSK samples, since one would need 60000.
    // Taking up to 3 ms then appends exactly three.
    EXPECT_EQ(fsk, (std::vector<std::uint16_t>{60000, 60000, 60000})) << "no FSK dump: no carrier";

    // Three bytes hold no block, so loading them fails and the error is filled in.
    EXPECT_FALSE(source.LoadBytes({1, 2, 3}, {}, &error));
    EXPECT_FALSE(error.empty());
}

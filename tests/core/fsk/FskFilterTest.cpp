#include "ByteHexText.h"
#include "CFskEdgeSlicer.h"
#include "CFskFilter.h"
#include "CMsgData.h"
#include "FskPacketCheck.h"
#include "PulseRun.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Transitions whose runs have the given lengths. Levels alternate from
// firstLevel; positions start at 10.
std::vector<PulseRun> Transitions(const std::vector<int>& runs, int firstLevel = 1)
{
    std::vector<PulseRun> out;
    int64_t at = 10;
    int level = firstLevel;
    auto add = [&] {
        PulseRun t;
        t.m_length = at;
        t.m_position = at;
        t.m_level = static_cast<uint8_t>(level);
        out.push_back(t);
        level ^= 1;
    };
    add();
    for (int r : runs) {
        at += r;
        add();
    }
    return out;
}

std::vector<int> Repeat(int length, int count)
{
    return std::vector<int>(static_cast<size_t>(count), length);
}

// Runs of the bi-phase code at a bit period of 32: ONE = 16 + 16, ZERO = 32.
void AppendBits(std::vector<int>& runs, const std::vector<int>& bits)
{
    for (int b : bits) {
        if (b) {
            runs.push_back(16);
            runs.push_back(16);
        } else {
            runs.push_back(32);
        }
    }
}

// The runs of a packet as the decoder reads them at polarity 0: one lead
// run, then the first byte's data bits (the decoder seeds the start bit),
// parity and stop, the further bytes framed whole, and idle ONEs.
std::vector<int> PacketRuns(const std::vector<uint8_t>& bytes, bool badParity = false)
{
    std::vector<int> runs = {32};
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<int> bits;
        if (i > 0)
            bits.push_back(0);
        int parity = 0;
        for (int b = 0; b < 8; ++b) {
            bits.push_back((bytes[i] >> b) & 1);
            parity ^= (bytes[i] >> b) & 1;
        }
        bits.push_back(badParity ? parity ^ 1 : parity);
        bits.push_back(1);
        AppendBits(runs, bits);
    }
    AppendBits(runs, {1, 1, 1, 1, 1});
    return runs;
}

std::shared_ptr<TriggerData> Burst(int64_t polarity = 0)
{
    auto burst = std::make_shared<TriggerData>();
    burst->m_start_us = 1000000;
    burst->m_end_us = 1004500;
    burst->m_polarity = polarity;
    return burst;
}

std::vector<std::shared_ptr<CMsgData>> DecodeAll(CFskFilter& filter,
                                                 const std::vector<PulseRun>& transitions,
                                                 std::shared_ptr<TriggerData> burst = Burst())
{
    filter.Decode(transitions, burst, 175000);
    std::vector<std::shared_ptr<CMsgData>> out;
    std::shared_ptr<CMsgData> record;
    while (filter.Pop(record))
        out.push_back(record);
    return out;
}

std::vector<uint8_t> Bytes(const CMsgData& record)
{
    return std::vector<uint8_t>(record.m_data, record.m_data + record.m_data_length);
}

TEST(CFskFilter, BitPeriodFollowsTheRunLengthsAndIsKeptOtherwise)
{
    CFskFilter filter;
    EXPECT_EQ(filter.BitPeriod(), 32.0);
    struct Step {
        std::vector<int> runs;
        double period;
    } steps[] = {
        {{4, 8, 4, 8, 5}, 8.0},
        {{50, 60, 2, 12}, 8.0},    // nothing near 4, 8, 16 or 32: kept
        {{16, 32, 15, 33}, 32.0},
        {{4, 8, 16, 32}, 32.0},    // a tie goes to 32
        {{4, 8, 3, 32}, 8.0},
        {{200, 300}, 8.0},
    };
    for (const Step& s : steps) {
        DecodeAll(filter, Transitions(s.runs));
        EXPECT_EQ(filter.BitPeriod(), s.period);
    }
}

TEST(CFskFilter, ResponsePatterns)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        int byte;  // -1: no record
    } cases[] = {
        // Eight ONEs: 0xFF as decoded is refused; only 0x7F stands for ACK.
        {"sixteen halves", Repeat(16, 16), -1},
        {"fourteen halves", Repeat(16, 14), 0xFF},
        {"twelve halves", Repeat(16, 12), -1},
        {"eight zeros", Repeat(32, 8), 0x00},
        {"0x55", {32, 16, 16, 32, 16, 16, 32, 16, 16, 32, 16, 16}, 0x55},
        {"0x44 stands for 0x88", {32, 16, 16, 32, 32, 32, 16, 16, 32, 32}, 0x88},
        {"0x33 is refused", {32, 32, 16, 16, 16, 16, 32, 32, 16, 16, 16, 16}, -1},
        // A long lead run is skipped; decoded from run 0 it would fit nothing.
        {"long first run", [] {
             std::vector<int> r = {50};
             std::vector<int> h = Repeat(16, 14);
             r.insert(r.end(), h.begin(), h.end());
             return r;
         }(), 0xFF},
        // As sent: every pattern ends at the carrier's level, so its last bit
        // merges into the carrier and closes no run.
        {"ACK as sent", Repeat(16, 15), 0xFF},
        {"NAK as sent: seven runs", Repeat(32, 7), 0x00},
        {"six runs", Repeat(32, 6), -1},
        {"0x55 as sent", {32, 16, 16, 32, 16, 16, 32, 16, 16, 32, 16}, 0x55},
        {"0x2A without the half run of a last ONE", {32, 16, 16, 32, 16, 16, 32, 16, 16, 32}, -1},
        {"MPP as sent", {16, 16, 32, 32, 32, 16, 16, 32, 32}, 0x88},
        // Noise: the last pair is read as one ZERO first; the run after it is
        // a ZERO of its own.
        {"MPP, last ZERO alone", {16, 17, 31, 33, 31, 16, 17, 32, 31}, 0x88},
        {"0x33 as sent is refused", {32, 32, 16, 16, 16, 16, 32, 32, 16, 16, 16}, -1},
        // Within the decoding tolerance (eight ZEROs) but not within one
        // sample of a bit period: three in four runs must be.
        {"runs of 30", Repeat(30, 8), -1},
        {"run that fits nothing", {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 45, 16}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFskFilter filter;
        std::shared_ptr<TriggerData> burst = Burst();
        const auto records = DecodeAll(filter, Transitions(c.runs), burst);
        if (c.byte < 0) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        const CMsgData& r = *records[0];
        EXPECT_EQ(Bytes(r), std::vector<uint8_t>{static_cast<uint8_t>(c.byte)});
        EXPECT_TRUE(r.m_is_response);
        EXPECT_EQ(r.m_kind, 1);
        EXPECT_EQ(r.m_trigger, burst);
        EXPECT_EQ(r.m_packet_info.Status, "NoError");
        EXPECT_EQ(r.m_packet_info.numbytesInPacket, 1);
    }
}

TEST(CFskFilter, PacketBytesParityAndChecksum)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        std::vector<uint8_t> bytes;  // empty: no record
        const char* status;
    } cases[] = {
        {"identification", PacketRuns({0x30, 0x13, 0x00, 0x2A, 0x09}),
         {0x30, 0x13, 0x00, 0x2A, 0x09}, "NoError"},
        {"wrong checksum, header 0x30", PacketRuns({0x30, 0x13, 0x00, 0x2A, 0x0A}),
         {0x30, 0x13, 0x00, 0x2A, 0x0A}, "Error"},
        // Every header is checked by the size it defines.
        {"wrong checksum, header 0x06", PacketRuns({0x06, 0x01, 0x06}), {0x06, 0x01, 0x06},
         "Error"},
        {"good, header 0x06", PacketRuns({0x06, 0x01, 0x07}), {0x06, 0x01, 0x07}, "NoError"},
        // A byte after a whole good packet does not fail it.
        {"stray trailing byte", PacketRuns({0x06, 0x01, 0x07, 0x5A}),
         {0x06, 0x01, 0x07, 0x5A}, "NoError"},
        // One byte of a three-byte packet: cut short, not good.
        {"header 0x00 alone", PacketRuns({0x00}), {0x00}, "Error"},
        {"complemented parity everywhere", PacketRuns({0x30, 0x13, 0x00, 0x2A, 0x09}, true),
         {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFskFilter filter;
        const auto records = DecodeAll(filter, Transitions(c.runs));
        if (c.bytes.empty()) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        const CMsgData& r = *records[0];
        EXPECT_EQ(Bytes(r), c.bytes);
        EXPECT_EQ(r.m_packet_info.Status, c.status);
        EXPECT_FALSE(r.m_is_response);
        EXPECT_EQ(r.m_kind, 1);
        EXPECT_FALSE(r.m_trigger);  // packet records carry no burst
        EXPECT_EQ(r.m_timing.bitTimesUs, 4500);
        EXPECT_EQ(r.m_timing.carrierCurrentHz, 175000);
        EXPECT_EQ(r.m_timing.startTimeStamp, "00:00:01.000000");
        EXPECT_EQ(r.m_packet_info.PacketData, ByteHexText(c.bytes.data(), static_cast<int>(c.bytes.size())));
    }
}

TEST(CFskFilter, ByteWithWrongParityIsDroppedAndTheNextStartBitIsAwaited)
{
    // First byte 0x01 with parity 0 (wrong), then a whole byte 0x06.
    std::vector<int> runs = {32};
    AppendBits(runs, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    AppendBits(runs, {1, 1});  // idle ONEs are skipped while waiting
    AppendBits(runs, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1});
    AppendBits(runs, {1, 1, 1});
    CFskFilter filter;
    const auto records = DecodeAll(filter, Transitions(runs));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Bytes(*records[0]), std::vector<uint8_t>{0x06});
}

TEST(CFskFilter, TheFirstDataBitsFollowTheSeededStartBit)
{
    // After the seed, data 1,0,0,0,0,0,0,0, parity 1 and a stop give 0x01.
    std::vector<int> runs = {32};
    AppendBits(runs, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1});
    CFskFilter filter;
    const auto records = DecodeAll(filter, Transitions(runs));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Bytes(*records[0]), std::vector<uint8_t>{0x01});
}

TEST(CFskFilter, TransitionLimitAndLeadingTransitionsOfThePolarity)
{
    // A packet padded with idle ONEs to 949 runs (950 transitions) decodes;
    // one transition more and nothing is decoded.
    std::vector<int> runs = PacketRuns({0x30, 0x13, 0x00, 0x2A, 0x09});
    while (runs.size() < 949)
        runs.push_back(16);
    CFskFilter filter;
    EXPECT_EQ(DecodeAll(filter, Transitions(runs)).size(), 1u);
    runs.push_back(16);
    EXPECT_TRUE(DecodeAll(filter, Transitions(runs)).empty());

    // Polarity 1: leading transitions at level 1 are skipped, so an extra
    // first transition of that level changes nothing.
    std::vector<int> packet = PacketRuns({0x30, 0x13, 0x00, 0x2A, 0x09});
    packet.insert(packet.begin(), 40);
    const auto records = DecodeAll(filter, Transitions(packet, 1), Burst(1));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Bytes(*records[0]), (std::vector<uint8_t>{0x30, 0x13, 0x00, 0x2A, 0x09}));
}

TEST(CFskFilter, AtMost50BytesReachARecord)
{
    std::vector<uint8_t> many(60, 0x11);
    CFskFilter filter;
    const auto records = DecodeAll(filter, Transitions(PacketRuns(many)));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_data_length, 50);
    EXPECT_EQ(records[0]->m_packet_info.numbytesInPacket, 50);
    EXPECT_EQ(records[0]->m_packet_info.Status, "Error");
}

TEST(FskPacketCheck, SizesAndChecksums)
{
    EXPECT_EQ(FskPacketSize(0x00), 3);
    EXPECT_EQ(FskPacketSize(0x30), 5);
    EXPECT_EQ(FskPacketSize(0x31), 5);
    EXPECT_EQ(FskPacketSize(0x80), 10);
    EXPECT_EQ(FskPacketSize(0xE0), 22);
    const uint8_t cap[] = {0x31, 0x0A, 0x0F, 0x02, 0x36, 0xEE};
    EXPECT_TRUE(FskPacketChecksumGood(cap, 5));
    EXPECT_TRUE(FskPacketChecksumGood(cap, 6));
    EXPECT_FALSE(FskPacketChecksumGood(cap, 4));
    EXPECT_FALSE(FskPacketChecksumGood(cap, 0));
}

TEST(ByteHexText, TwoUpperCaseDigitsAndABlankPerByte)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(ByteHexText(bytes, 2), "0A FF ");
    EXPECT_EQ(ByteHexText(bytes, 0), "");
}

}  // namespace

namespace {

TEST(CFskEdgeSlicer, TransitionsWhereTheFourSampleAverageChangesItsNearerLevel)
{
    TriggerData burst;
    burst.m_samples = {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000,
                       4900, 4900, 4900, 4900, 4900, 4900, 5000, 5000, 5000, 5000, 5000};
    std::vector<PulseRun> out;
    CFskEdgeSlicer().Slice(burst, out, 5000, 4900);
    // i = 4: the first decision (high). i = 10 averages 4950, as near one
    // level as the other: nothing. i = 11: 4925, low. i = 17: 4975, high.
    ASSERT_EQ(out.size(), 3u);
    const int64_t index[] = {4, 11, 17};
    const uint8_t level[] = {0, 1, 0};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k].m_length, index[k]);
        EXPECT_EQ(out[k].m_position, index[k]);
        EXPECT_EQ(out[k].m_level, level[k]);
    }
    // Fewer than five samples: no decision at all.
    TriggerData shortBurst;
    shortBurst.m_samples = {5000, 4900, 5000, 4900};
    out.clear();
    CFskEdgeSlicer().Slice(shortBurst, out, 5000, 4900);
    EXPECT_TRUE(out.empty());
}

}  // namespace

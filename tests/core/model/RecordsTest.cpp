/*
 * Checks the record types the decoder fills. TriggerData and CMsgData must start empty, and
 * PulseRun positions hold 64-bit sample counts. MakePacketRecord turns a PacketDecode (byte
 * pointer, count, checksum flag, kind, direction, preamble, burst times) into a CMsgData. It clips
 * the bytes at kMaxDataBytes and formats them as hex. It derives the status from the checksum flag
 * and the clipping, and it builds the timing texts from the microsecond start and end times. The
 * parameterised cases cover the byte-count edges. Other tests cover timing, burst sharing and a
 * null byte pointer.
 */
#include "CMsgData.h"
#include "MakePacketRecord.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

TEST(Records, NewBurstAndRecordAreEmpty)
{
    const TriggerData burst;
    EXPECT_TRUE(burst.m_runs.empty());
    EXPECT_TRUE(burst.m_samples.empty());
    EXPECT_TRUE(burst.m_raw_samples.empty());
    EXPECT_EQ(0, burst.m_start_us);
    EXPECT_EQ(0, burst.m_end_us);
    EXPECT_EQ(0, burst.m_range);
    EXPECT_EQ(0, burst.m_high_period);
    EXPECT_EQ(0, burst.m_low_period);
    EXPECT_EQ(0, burst.m_polarity);

    const CMsgData record;
    EXPECT_EQ("", record.GetTypeString());
    EXPECT_EQ("", record.GetSummary());
    for (uint8_t b : record.m_data) {
        EXPECT_EQ(0, b);
    }
    EXPECT_EQ(0, record.m_header);
    EXPECT_EQ(0, record.m_checksum);
    EXPECT_EQ(0, record.m_data_length);
    EXPECT_EQ(0, record.m_kind);
    EXPECT_FALSE(record.m_is_response);
    EXPECT_FALSE(record.m_trigger);
    EXPECT_EQ("", record.m_packet_info.Status);
    EXPECT_EQ(0, record.m_timing.startTime);
}

TEST(Records, PulseRunPositionHoldsSampleCountsBeyond32Bits)
{
    // About 15 hours of 25 us samples overflow 32 bits.
    PulseRun run;
    // 2^33 = 8589934592 samples, which is beyond both int32_t and uint32_t, so the field must be
    // at least 64 bits wide for the value to read back intact.
    run.m_position = int64_t(1) << 33;
    EXPECT_EQ(int64_t(8589934592), run.m_position);
}

// One MakePacketRecord case. The first six fields fill the PacketDecode, and the last three are
// the expected data length, hex text and status.
struct FillCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool good;
    int32_t kind;
    bool isResponse;
    int64_t preamble;
    // Expected:
    int length;
    const char* hex;
    const char* status;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}


class MakePacketRecordTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(MakePacketRecordTest, FillsBytesFactsAndFlags)
{
    const FillCase& c = GetParam();
    PacketDecode d;
    d.bytes = c.bytes.data();
    d.count = c.bytes.size();
    d.good = c.good;
    d.kind = c.kind;
    d.isResponse = c.isResponse;
    d.preambleCount = c.preamble;
    // MakePacketRecord is called with only the fields this case sets. Times, carrier and burst
    // stay at their PacketDecode defaults.
    const auto record = MakePacketRecord(d);

    ASSERT_TRUE(record);
    EXPECT_EQ(c.length, record->m_data_length);
    // Walks the whole fixed array, not just the kept bytes, so any stale byte past the data length
    // fails.
    for (int i = 0; i < CMsgData::kMaxDataBytes; ++i) {
        // Bytes at or after the expected length must read 0. For 80 input bytes, indexes 50 and up
        // are never written.
        const uint8_t expected = i < c.length ? c.bytes[i] : 0;
        EXPECT_EQ(expected, record->m_data[i]) << "byte " << i;
    }
    // Header and checksum stay 0, because MakePacketRecord only copies raw bytes and leaves
    // splitting them to the packet classes.
    EXPECT_EQ(0, record->m_header);
    EXPECT_EQ(0, record->m_checksum);
    EXPECT_EQ(c.hex, record->m_packet_info.PacketData);
    EXPECT_EQ(c.length, record->m_packet_info.numbytesInPacket);
    EXPECT_EQ(c.status, record->m_packet_info.Status);
    EXPECT_EQ(c.preamble, record->m_packet_info.premambleCount);
    EXPECT_EQ(0.0f, record->m_packet_info.controlErrorValue);
    EXPECT_EQ(0, record->m_packet_info.controlErrorFreq);
    EXPECT_EQ(c.kind, record->m_kind);
    EXPECT_EQ(c.isResponse, record->m_is_response);
    EXPECT_EQ("", record->m_text);
}

// Returns n bytes counting up from 1 (1, 2, ...). The cast wraps past 255, so Ramp(259) ends with
// 0, 1, 2, 3.
std::vector<uint8_t> Ramp(int n)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(static_cast<uint8_t>(i + 1));
    }
    return v;
}

// Builds the hex text MakePacketRecord should produce for Ramp(n): two uppercase digits and a
// space per byte. For example, i = 50 gives digits[3] and digits[2], which is "32 ". The high
// nibble i >> 4 only indexes the 16 digits for n up to 255.
std::string RampHex(int n)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (int i = 1; i <= n; ++i) {
        s += digits[i >> 4];
        s += digits[i & 15];
        s += ' ';
    }
    return s;
}

// Kept at namespace scope so the c_str() pointers stored in the FillCase values below stay valid
// for as long as the parameters live.
const std::string kHex50 = RampHex(50);

// The last case holds 259 bytes, whose count is 3 if cut to 8 bits. The record must still keep 50
// bytes and report Error, so the count is never narrowed before clipping.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakePacketRecordTest,
    ::testing::Values(
        FillCase{"FskResponseFF", {0xFF}, true, 1, true, 0, 1, "FF ", "NoError"},
        FillCase{"AskReceivedPower", {0x04, 0x80, 0x84}, true, 2, false, 11, 3, "04 80 84 ", "NoError"},
        FillCase{"FailedChecksum", {0x30, 0x01, 0x00}, false, 1, false, 0, 3, "30 01 00 ", "Error"},
        FillCase{"NoBytes", {}, true, 2, false, 0, 0, "", "NoError"},
        FillCase{"Exactly50", Ramp(50), true, 2, false, 0, 50, kHex50.c_str(), "NoError"},
        // A noisy burst decoded into more bytes than a record holds: the first
        // 50 are kept and the record is an error, whatever its checksum said.
        FillCase{"LongerThan50", Ramp(80), true, 2, false, 0, 50, kHex50.c_str(), "Error"},
        FillCase{"Byte-count wraps 8 bits", Ramp(256 + 3), true, 1, false, 0, 50, kHex50.c_str(),
                 "Error"}),
    [](const ::testing::TestParamInfo<FillCase>& info) {
        // gtest test names allow only letters, digits and underscores. "Byte-count wraps 8 bits"
        // becomes "Byte_count_wraps_8_bits".
        std::string name = info.param.name;
        for (char& ch : name) {
            // isalnum takes values in the unsigned char range, so the char is cast before the
            // call.
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Checks the timing MakePacketRecord derives from the burst times. 1004500 - 1000000 gives
// bitTimesUs 4500 and duration "00:00:00.004500". Start 1000000 us formats as "00:00:01.000000".
TEST(Records, RecordTimingComesFromTheBurstAndSharesIt)
{
    auto burst = std::make_shared<TriggerData>();
    burst->m_start_us = 1000000;
    burst->m_end_us = 1004500;
    const uint8_t bytes[] = {0x04, 0x80, 0x84};

    PacketDecode d;
    d.bytes = bytes;
    d.count = 3;
    d.good = true;
    d.kind = 2;
    d.startUs = burst->m_start_us;
    d.endUs = burst->m_end_us;
    d.carrierHz = 127500;
    d.burst = burst;
    const auto record = MakePacketRecord(d);

    const PacketTiming& t = record->m_timing;
    EXPECT_EQ(4500, t.bitTimesUs);
    EXPECT_EQ(127500, t.carrierCurrentHz);
    EXPECT_EQ("00:00:00.004500", t.duration);
    EXPECT_EQ(1000000, t.startTime);
    EXPECT_EQ("00:00:01.000000", t.startTimeStamp);
    EXPECT_EQ(1004500, t.endTime);
    EXPECT_EQ("00:00:01.004500", t.endTimeStamp);
    // The record holds the very burst passed in the decode, not a copy of it.
    EXPECT_EQ(burst.get(), record->m_trigger.get());

    // Copies share the burst, never deep-copy it; the sub-records copy whole.
    const long holders = burst.use_count();
    const CMsgData copy = *record;
    EXPECT_EQ(burst.get(), copy.m_trigger.get());
    // Copying the record adds exactly one owner of the burst, because the shared_ptr is copied and
    // the TriggerData is not.
    EXPECT_EQ(holders + 1, burst.use_count());
    const PacketTiming timingCopy = record->m_timing;
    EXPECT_EQ(t.endTimeStamp, timingCopy.endTimeStamp);
    EXPECT_EQ(t.carrierCurrentHz, timingCopy.carrierCurrentHz);
    const PacketInfo infoCopy = record->m_packet_info;
    EXPECT_EQ("04 80 84 ", infoCopy.PacketData);
    EXPECT_EQ("NoError", infoCopy.Status);
}

// Every other PacketDecode field keeps its default. A count of 10 with no byte pointer must yield
// zero data length and no hex text, not a read through null.
TEST(Records, NullBytesWithACountGiveAnEmptyRecord)
{
    PacketDecode d;
    d.count = 10;
    const auto record = MakePacketRecord(d);
    EXPECT_EQ(0, record->m_data_length);
    EXPECT_EQ("", record->m_packet_info.PacketData);
}

}  // namespace

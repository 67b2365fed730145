#include "AskTestSignals.h"
#include "CDataFilter.h"
#include "CMsgData.h"
#include "LogFile.h"
#include "QiBytes.h"
#include "TestSupport.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <cmath>

using asktest::BurstWithRange;
using asktest::Hex;
using asktest::IdealRuns;
using asktest::PacketBits;

namespace {

std::vector<uint8_t> Packet(uint8_t header, std::vector<uint8_t> message) {
    return siggen::QiPacketBytes(header, message);
}

// Decodes one ideal burst of `bytes`; returns Process's result.
int DecodeBytes(CDataFilter& f, const std::vector<uint8_t>& bytes, int preamble = 11, int64_t range = 3000) {
    return f.Process(IdealRuns(PacketBits(bytes, preamble)), BurstWithRange(range), 128000, true);
}

std::vector<std::shared_ptr<CMsgData>> Records(CDataFilter& f) {
    std::vector<std::shared_ptr<CMsgData>> out;
    std::shared_ptr<CMsgData> r;
    while (f.Pop(r))
        out.push_back(r);
    return out;
}

std::string RecordHex(const CMsgData& r) {
    return Hex(r.m_data, r.m_data_length);
}

}  // namespace

TEST(DataFilterTest, DecodesIdealPacketIntoRecord) {
    CDataFilter f;
    const auto bytes = Packet(0x03, {0x10});
    EXPECT_EQ(DecodeBytes(f, bytes), 3);
    const auto records = Records(f);
    ASSERT_EQ(records.size(), 1u);
    const CMsgData& r = *records[0];
    EXPECT_EQ(RecordHex(r), "03 10 13 ");
    EXPECT_EQ(r.m_packet_info.Status, "NoError");
    EXPECT_EQ(r.m_packet_info.PacketData, "03 10 13 ");
    EXPECT_EQ(r.m_kind, 2);
    EXPECT_EQ(r.m_timing.carrierCurrentHz, 128000);
    EXPECT_EQ(r.m_timing.startTime, 1000000);
    EXPECT_EQ(r.m_timing.bitTimesUs, 4500);
    EXPECT_EQ(f.m_record_count, 1);
    EXPECT_EQ(f.Phase(), 5);
}

// The run-count window is checked before anything else: a burst outside it
// does not even reach the period vote (runs of 7 would vote for 14).
TEST(DataFilterTest, RunCountWindow) {
    struct Case {
        int runs;
        double period;
    };
    for (Case c : {Case{7, 20.0}, Case{8, 14.0}, Case{900, 14.0}, Case{901, 20.0}}) {
        CDataFilter f;
        std::vector<PulseRun> runs(static_cast<size_t>(c.runs));
        for (auto& r : runs)
            r.m_length = 7;
        EXPECT_EQ(f.Process(runs, BurstWithRange(3000), 0, true), 0);
        EXPECT_EQ(f.BitPeriod(), c.period) << c.runs << " runs";
        EXPECT_EQ(f.m_failure_count, 0);
    }
}

TEST(DataFilterTest, PeriodVoteTieTakesTwenty) {
    CDataFilter f;
    std::vector<PulseRun> runs(20);
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i].m_length = i % 2 ? 7 : 10;
    f.Process(runs, BurstWithRange(3000), 0, true);
    EXPECT_EQ(f.BitPeriod(), 20.0);
    runs[0].m_length = 14;  // 11 votes for 14, 9 for 20
    f.Process(runs, BurstWithRange(3000), 0, true);
    EXPECT_EQ(f.BitPeriod(), 14.0);
}

// Preamble search: five consecutive pairs of runs whose sums agree (a
// preamble of three ONEs) give the bit period, whatever it is.
TEST(DataFilterTest, PreambleLengthNeeded) {
    struct Case {
        int half, full, preamble;
        bool decoded;
    };
    for (Case c : {Case{10, 20, 5, true}, Case{10, 20, 4, true}, Case{10, 20, 3, true}, Case{10, 20, 2, false},
                   Case{7, 14, 3, true}, Case{7, 14, 2, false}, Case{10, 20, 25, true}, Case{7, 14, 25, true}}) {
        CDataFilter f;
        const auto bits = PacketBits(Packet(0x03, {0x10}), c.preamble);
        const int n = f.Process(IdealRuns(bits, c.half, c.full), BurstWithRange(3000), 0, true);
        EXPECT_EQ(n, c.decoded ? 3 : 0) << "period " << c.full << " preamble " << c.preamble;
        EXPECT_EQ(Records(f).size(), c.decoded ? 1u : 0u);
    }
}

// The bit period is measured on the preamble, and the runs at the level a
// receiver holds shorter are read as if the halves were equal: rates off by
// 5 % and modulated halves of 40 to 60 % of a bit decode, and the period
// comes out as sent.
TEST(DataFilterTest, MeasuredPeriodAndUnequalHalves) {
    struct Case {
        double period;
        double share;  // of a ONE bit at the level the runs start with
    };
    const auto bytes = Packet(0x71, {0x12, 0x00, 0x2A, 0x81, 0x23, 0x45, 0x67});
    for (Case c : {Case{20, 0.5}, Case{19, 0.4}, Case{21, 0.6}, Case{21, 0.4}, Case{19, 0.6}, Case{14, 0.4},
                   Case{13.3, 0.6}}) {
        // Runs alternate levels; those at the first level lose (0.5 - share)
        // of a period, the others gain it. Whole samples, the error carried.
        std::vector<PulseRun> runs;
        double owed = 0;
        auto add = [&](double length) {
            PulseRun r;
            const double exact = length + owed;
            r.m_length = static_cast<int64_t>(std::lround(exact));
            owed = exact - static_cast<double>(r.m_length);
            r.m_level = static_cast<uint8_t>(runs.size() % 2);
            runs.push_back(r);
        };
        add(100);  // the lead, at the level before the packet
        const double skew = (0.5 - c.share) * c.period;
        for (bool bit : PacketBits(bytes, 11)) {
            const double shift = runs.size() % 2 ? -skew : skew;
            if (bit) {
                add(c.period / 2 + shift);
                add(c.period / 2 - shift);
            } else {
                add(c.period + shift);
            }
        }
        add(60);
        CDataFilter f;
        EXPECT_EQ(f.Process(runs, BurstWithRange(3000), 0, true), 9) << c.period << " " << c.share;
        const auto records = Records(f);
        ASSERT_EQ(records.size(), 1u) << c.period << " " << c.share;
        EXPECT_EQ(RecordHex(*records[0]), Hex(bytes));
        EXPECT_NEAR(f.BitPeriod(), c.period, 0.3) << c.period << " " << c.share;
    }
}

TEST(DataFilterTest, TwoBytePacketNeverPasses) {
    CDataFilter f;
    EXPECT_EQ(DecodeBytes(f, {0x12, 0x12}), 0);
    EXPECT_TRUE(Records(f).empty());
}

// One damaged parity or stop bit is forgiven after a full preamble when the
// checksum holds; two are not, nor one after a short preamble: a reading
// that passes the checksum by chance nearly never frames its bytes.
TEST(DataFilterTest, WrongParityOrStopBitStillDecodes) {
    struct Case {
        int preamble;
        std::vector<size_t> flips;  // bit indexes after the preamble
        bool decoded;
    };
    // Byte 0 starts right after the preamble: its parity bit is at 9, its
    // stop bit at 10; byte 1's parity bit at 11 + 9.
    const std::vector<Case> cases = {
        {11, {9}, true},       {11, {10}, true},     {11, {11 + 9}, true}, {11, {}, true},
        {11, {9, 11 + 10}, false}, {4, {9}, false}, {4, {}, true},
    };
    for (const Case& c : cases) {
        auto bits = PacketBits(Packet(0x04, {0x80}), c.preamble);
        for (size_t flip : c.flips)
            bits[static_cast<size_t>(c.preamble) + flip] = !bits[static_cast<size_t>(c.preamble) + flip];
        CDataFilter f;
        const std::string name = "preamble " + std::to_string(c.preamble) + ", " + std::to_string(c.flips.size()) +
                                 " flipped";
        EXPECT_EQ(f.Process(IdealRuns(bits), BurstWithRange(3000), 0, true), c.decoded ? 3 : 0) << name;
        const auto records = Records(f);
        ASSERT_EQ(records.size(), c.decoded ? 1u : 0u) << name;
        if (c.decoded) {
            EXPECT_EQ(RecordHex(*records[0]), "04 80 84 ") << name;
        }
    }
}

TEST(DataFilterTest, AmplitudeGateAfterFiftyRecords) {
    CDataFilter f;
    for (int i = 0; i < 49; ++i)
        ASSERT_EQ(DecodeBytes(f, Packet(0x03, {0x10}), 11, 100), 3);  // weak bursts pass below 50
    ASSERT_EQ(DecodeBytes(f, Packet(0x03, {0x10}), 11, 500), 3);
    EXPECT_EQ(f.m_record_count, 50);
    EXPECT_EQ(DecodeBytes(f, Packet(0x03, {0x10}), 11, 500), 0);
    EXPECT_EQ(DecodeBytes(f, Packet(0x03, {0x10}), 11, 501), 3);
    EXPECT_EQ(f.m_record_count, 51);
    EXPECT_EQ(f.m_failure_count, 0);
}

// A burst with a preamble but no valid reading counts as a failure only
// once more than ten records have been queued.
TEST(DataFilterTest, FailureCountedAfterTenRecords) {
    auto bad = Packet(0x03, {0x10});
    bad[2] ^= 0x01;
    for (int records : {10, 11}) {
        CDataFilter f;
        for (int i = 0; i < records; ++i)
            DecodeBytes(f, Packet(0x03, {0x10}));
        EXPECT_EQ(DecodeBytes(f, bad), 0);
        EXPECT_EQ(f.m_failure_count, records > 10 ? 1 : 0) << records << " records";
        EXPECT_EQ(f.m_record_count, records);
        // Without the flag nothing is counted.
        f.Process(IdealRuns(PacketBits(bad)), BurstWithRange(3000), 0, false);
        EXPECT_EQ(f.m_failure_count, records > 10 ? 1 : 0);
    }
}

TEST(DataFilterTest, PhaseTracking) {
    struct Step {
        uint8_t header;
        std::vector<uint8_t> message;
        int result;
        int phaseAfter;
        const char* status;  // of the record made, or null for none
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"end power transfer in phase 0 stays 0", {{0x02, {0x01}, 3, 0, "NoError"}}},
        {"end power transfer after configuration sets 5",
         {{0x51, {0, 0, 0, 0, 0}, 7, 2, "NoError"}, {0x02, {0x01}, 3, 5, "NoError"}}},
        {"hold-off in phase 0 is accepted", {{0x06, {0x05}, 3, 2, "NoError"}}},
        {"hold-off in phase 5 is refused as an error record",
         {{0x03, {0x10}, 3, 5, "NoError"}, {0x06, {0x05}, 0, 5, "Error"}}},
        {"unknown header keeps the phase", {{0x71, {1, 2, 3, 4, 5, 6, 7}, 9, 2, "NoError"}, {0x18, {0}, 3, 2, "NoError"}}},
        {"signal strength is ping", {{0x01, {0x80}, 3, 1, "NoError"}}},
        {"negotiation", {{0x20, {0, 0}, 4, 3, "NoError"}}},
    };
    for (const Case& c : cases) {
        CDataFilter f;
        for (const Step& s : c.steps) {
            const auto bytes = Packet(s.header, s.message);
            EXPECT_EQ(DecodeBytes(f, bytes), s.result) << c.name;
            EXPECT_EQ(f.Phase(), s.phaseAfter) << c.name;
            const auto records = Records(f);
            ASSERT_EQ(records.size(), s.status ? 1u : 0u) << c.name;
            if (s.status) {
                EXPECT_EQ(records[0]->m_packet_info.Status, s.status) << c.name;
                EXPECT_EQ(RecordHex(*records[0]), Hex(bytes)) << c.name;
            }
        }
    }
}

TEST(DataFilterTest, RefusedHoldOffIsLogged) {
    CDataFilter f;
    DecodeBytes(f, Packet(0x03, {0x10}));
    DecodeBytes(f, Packet(0x06, {0x05}));
    const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
    EXPECT_NE(log.find("CDataFilter::SyncHeadEnd ignore type:6 in phase:5"), std::string::npos);
}

TEST(DataFilterTest, ClearAndResetForgetThePhase) {
    CDataFilter f;
    DecodeBytes(f, Packet(0x03, {0x10}));
    ASSERT_EQ(f.Phase(), 5);
    f.ResetPhase();
    EXPECT_EQ(f.Phase(), 0);
    DecodeBytes(f, Packet(0x03, {0x10}));
    f.ClearOutput();
    EXPECT_EQ(f.Phase(), 0);
    EXPECT_TRUE(Records(f).empty());
}

// A valid reading longer than a record holds is never accepted: it becomes
// an error record with the record's 50 bytes and the phase stays.
TEST(DataFilterTest, OverLongPacketBecomesErrorRecord) {
    for (int length : {50, 51, 60}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length - 1), 0x00);
        bytes[0] = 0x03;
        bytes.push_back(siggen::QiChecksum(bytes));
        CDataFilter f;
        const int n = DecodeBytes(f, bytes);
        const auto records = Records(f);
        ASSERT_EQ(records.size(), 1u) << length;
        const CMsgData& r = *records[0];
        EXPECT_EQ(r.m_data_length, 50) << length;
        if (length <= 50) {
            EXPECT_EQ(n, length);
            EXPECT_EQ(r.m_packet_info.Status, "NoError");
            EXPECT_EQ(f.Phase(), 5);
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(r.m_packet_info.Status, "Error");
            EXPECT_EQ(f.Phase(), 0);
        }
    }
}

// The error record of a refused reading is made from the first candidate,
// unless its first byte is 0: then nothing at all is queued.
TEST(DataFilterTest, RefusedReadingWithZeroHeaderMakesNoRecord) {
    std::vector<uint8_t> bytes(50, 0x00);
    bytes.push_back(siggen::QiChecksum(bytes));  // 51 bytes, header 0x00
    CDataFilter f;
    EXPECT_EQ(DecodeBytes(f, bytes), 0);
    EXPECT_TRUE(Records(f).empty());
    EXPECT_EQ(f.m_record_count, 0);
}

// A burst cut short inside a packet must not be completed from the runs of
// an earlier, longer burst: the decoder reads only the runs it was given.
TEST(DataFilterTest, ReadsNoRunPastTheBurst) {
    CDataFilter f;
    const auto full = IdealRuns(PacketBits(Packet(0x71, {1, 2, 3, 4, 5, 6, 7})));
    ASSERT_EQ(f.Process(full, BurstWithRange(3000), 0, true), 9);
    Records(f);
    for (size_t cut = 30; cut < full.size() - 2; cut += 7) {
        std::vector<PulseRun> part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_EQ(f.Process(part, BurstWithRange(3000), 0, true), 0) << cut;
        EXPECT_TRUE(Records(f).empty()) << cut;
    }
}

// Negative or absurd run lengths (edges estimated out of order) are data:
// no crash, no record.
TEST(DataFilterTest, GarbageRunsAreHarmless) {
    CDataFilter f;
    auto runs = IdealRuns(PacketBits(Packet(0x03, {0x10})));
    for (size_t i = 0; i < runs.size(); i += 3)
        runs[i].m_length = (i % 2) ? -40 : 1000000;
    f.Process(runs, BurstWithRange(3000), 0, true);
    EXPECT_TRUE(Records(f).empty());
}

// Bit-level cases of the run readings: bit periods off by +-4 % and
// unequal half bits (a real receiver's duty cycle) still decode.
TEST(DataFilterTest, DistortedRunsDecode) {
    struct Case {
        int half1, half2, full;
    };
    const auto bytes = Packet(0x81, {1, 2, 3, 4, 5, 6, 7, 8});
    const auto bits = PacketBits(bytes, 11);
    for (Case c : {Case{10, 10, 19}, Case{10, 10, 21}, Case{12, 9, 20}, Case{9, 11, 20}, Case{11, 10, 21}}) {
        std::vector<int> lengths{100};
        for (bool b : bits) {
            if (b) {
                lengths.push_back(c.half1);
                lengths.push_back(c.half2);
            } else {
                lengths.push_back(c.full);
            }
        }
        lengths.push_back(60);
        std::vector<PulseRun> runs(lengths.size());
        for (size_t i = 0; i < runs.size(); ++i)
            runs[i].m_length = lengths[i];
        CDataFilter f;
        EXPECT_EQ(f.Process(runs, BurstWithRange(3000), 0, true), 10) << c.half1 << "/" << c.half2 << "/" << c.full;
        const auto records = Records(f);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(RecordHex(*records[0]), Hex(bytes));
    }
}

TEST(DataFilterTest, RecvDecStates) {
    RecvDec d;
    for (int b : {1, 0})  // a start bit needs two bits before it
        d.PushBit(b);
    EXPECT_EQ(d.State(), 1);
    d.PushBit(0);
    EXPECT_EQ(d.State(), 2);
    for (int b : {1, 0, 1, 0, 0, 0, 0, 1})  // 0x85
        d.PushBit(b);
    EXPECT_EQ(d.State(), 10);
    d.PushBit(0);  // parity: three ONEs, odd already, so 0 holds
    EXPECT_EQ(d.ByteCount(), 1);
    EXPECT_EQ(d.Byte(0), 0x85);
    EXPECT_EQ(d.FramingErrors(), 0);
    d.PushBit(0);  // a stop bit that doesn't hold is counted
    EXPECT_EQ(d.State(), 1);
    EXPECT_EQ(d.FramingErrors(), 1);
    d.PushBit(0);  // a start bit straight away: the start count is never reset
    EXPECT_EQ(d.State(), 2);
    EXPECT_FALSE(d.ChecksumOk());
}

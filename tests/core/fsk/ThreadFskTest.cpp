#include "AppParams.h"
#include "BlockEncoder.h"
#include "CThreadFSK.h"
#include "DigitalPingInfo.h"
#include "FskBlockStamper.h"
#include "FskGenerator.h"
#include "PtyPair.h"
#include "SampleBlockParser.h"
#include "TestSupport.h"
#include "TriggerData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Stamped = std::vector<std::pair<uint16_t, int64_t>>;

Stamped ParseWords(const std::vector<uint16_t>& words, int64_t* lastTick = nullptr)
{
    Stamped out;
    FskBlockStamper stamper([&](uint16_t s, int64_t t) { out.emplace_back(s, t); });
    SampleBlockParser parser(SampleBlockParser::Value::MillisecondClock);
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    parser.Feed(bytes.data(), bytes.size(), stamper);
    if (lastTick)
        *lastTick = stamper.AbsoluteTick();
    return out;
}

TEST(FskBlockStamper, TheBlockValueStampsTheEndOfItsLastSample)
{
    // Byte count 4, value 1000 ms, samples 6000 and 6000.
    int64_t tick = 0;
    const Stamped out = ParseWords({4, 0, 1000, 0, 6000, 6000}, &tick);
    EXPECT_EQ(out, (Stamped{{6000, 59994000}, {6000, 60000000}}));
    EXPECT_EQ(tick, 60000000);
}

TEST(FskBlockStamper, EmptyBlocksStampNothingAndValuesAreSigned)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
        Stamped stamped;
    } cases[] = {
        {"an empty block, then one sample", {0, 0, 5, 0, 2, 0, 6, 0, 777}, {{777, 360000}}},
        {"a clock of -1 ms", {2, 0, 0xFFFF, 0xFFFF, 888}, {{888, -60000}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWords(c.words), c.stamped) << c.name;
}

// Off 96 ms, 65 ms of carrier at 128 kHz, off 100 ms, in blocks of eight
// samples: every block ends on a whole millisecond, so the stamps are exact.
std::vector<uint8_t> PingBytes()
{
    siggen::FskShape shape;
    shape.carrierHz = 128000;
    siggen::FskGenerator gen(shape);
    std::vector<uint16_t> samples;
    gen.AppendCarrierOff(96, samples);
    gen.AppendCarrier(65, samples);
    gen.AppendCarrierOff(100, samples);
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    return encoder.Encode(samples, 8);
}

TEST(CThreadFSK, TimesDoNotDependOnHowReadsCutTheStream)
{
    const std::vector<uint8_t> bytes = PingBytes();
    // Whole stream, single bytes, odd sizes, and reads that hold the end of
    // one block with the head of the next (a block here is 24 bytes).
    for (size_t readSize : {bytes.size(), size_t(1), size_t(7), size_t(22), size_t(30), size_t(1001)}) {
        SCOPED_TRACE(readSize);
        CThreadFSK reader;
        for (size_t at = 0; at < bytes.size(); at += readSize)
            reader.Consume(bytes.data() + at, std::min(readSize, bytes.size() - at));
        std::shared_ptr<DigitalPingInfo> ping = reader.PopDigitalPing();
        ASSERT_TRUE(ping);
        EXPECT_EQ(ping->timing.startTime, 96000);
        EXPECT_EQ(ping->timing.endTime, 161000);
        EXPECT_EQ(ping->common.Summary, "65ms @ 128000HZ");
        EXPECT_FALSE(reader.PopDigitalPing());
        EXPECT_EQ(reader.CarrierFrequency(), 128000);
        EXPECT_EQ(reader.AbsoluteTick(), 261 * 60000);
    }
}

// A band from the settings file that is not 0 < min < max would leave the
// demodulator no carrier at all: the reader takes the default band instead.
TEST(CThreadFSK, ABandThatIsNotMinBelowMaxGivesTheDefaultBand)
{
    AppParams* params = AppParams::Instance();
    struct Restore {
        AppParams* p;
        int min = p->m_min_freq, max = p->m_max_freq;
        ~Restore()
        {
            p->m_min_freq = min;
            p->m_max_freq = max;
        }
    } restore{params};
    const std::vector<uint8_t> bytes = PingBytes();
    const std::pair<int, int> bands[] = {{300000, 120000}, {200000, 200000}, {0, 0}, {-5, 400000}};
    for (const auto& band : bands) {
        params->m_min_freq = band.first;
        params->m_max_freq = band.second;
        CThreadFSK reader;
        reader.Consume(bytes.data(), bytes.size());
        EXPECT_TRUE(reader.PopDigitalPing()) << band.first << ".." << band.second;
    }
}

TEST(CThreadFSK, CarrierIntervalsOfPingLengthBecomePings)
{
    struct Case {
        int64_t us;
        bool ping;
    } cases[] = {{49999, false}, {50000, true}, {200000, true}, {200001, false}};
    CThreadFSK reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        reader.OnCarrierInterval(600000, 600000 + c.us * 60, 5486);
        EXPECT_EQ(static_cast<bool>(reader.PopDigitalPing()), c.ping);
    }
}

TEST(CThreadFSK, PingRecordTexts)
{
    CThreadFSK reader;
    reader.OnCarrierInterval(60000000, 60000000 + 62400 * 60, 5486);
    std::shared_ptr<DigitalPingInfo> ping = reader.PopDigitalPing();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->common.eventNumber, 0);
    EXPECT_EQ(ping->common.typeString, "Digital Ping ");
    EXPECT_EQ(ping->common.Summary, "62ms @ 174990HZ");  // 960,000,000 / 5486, truncated
    EXPECT_EQ(ping->common.logData, "Digital Ping 62ms @ 174990HZ");
    EXPECT_EQ(ping->timing.bitTimesUs, 62400);
    EXPECT_EQ(ping->timing.carrierCurrentHz, 174990);
    EXPECT_EQ(ping->timing.duration, "00:00:00.062400");
    EXPECT_EQ(ping->timing.startTime, 1000000);
    EXPECT_EQ(ping->timing.startTimeStamp, "00:00:01.000000");
    EXPECT_EQ(ping->timing.endTime, 1062400);
    EXPECT_EQ(ping->timing.endTimeStamp, "00:00:01.062400");
}

TEST(CThreadFSK, DisplayKeepsOneSampleInSixAndAtMost3000)
{
    std::vector<uint16_t> samples;
    for (uint16_t i = 0; i < 6 * 3001; ++i)
        samples.push_back(static_cast<uint16_t>(i + 1));
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    const std::vector<uint8_t> bytes = encoder.Encode(samples, 1000);
    CThreadFSK reader;
    reader.Consume(bytes.data(), bytes.size());
    const std::vector<uint16_t> shown = reader.TakeDisplaySamples();
    ASSERT_EQ(shown.size(), 3000u);
    // Samples 6, 12, ... are kept; the first of them was dropped.
    EXPECT_EQ(shown.front(), 12);
    EXPECT_EQ(shown[1], 18);
    EXPECT_EQ(shown.back(), 6 * 3001);
    EXPECT_TRUE(reader.TakeDisplaySamples().empty());
    EXPECT_FALSE(reader.PopPacket());
    EXPECT_FALSE(reader.PopDigitalPing());
}

// A stream with a Digital Ping and an FSK packet burst.
std::vector<uint8_t> PingAndPacketBytes()
{
    siggen::FskGenerator gen;
    std::vector<uint16_t> samples;
    gen.AppendCarrierOff(100, samples);
    gen.AppendCarrier(65, samples);
    gen.AppendCarrierOff(100, samples);
    gen.AppendCarrier(300, samples);
    gen.AppendPacket({0x30, 0x13, 0x00, 0x2A, 0x09}, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendCarrierOff(100, samples);
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    return encoder.Encode(samples, 256);
}

// How far the stream is decoded, as the reader publishes it block by block:
// no burst queued later may start before it, it never goes back, and once
// the carrier is gone it has passed every burst.
TEST(CThreadFSK, TheDecodedTimeNeverPassesABurstStillToCome)
{
    siggen::FskGenerator gen;
    std::vector<uint16_t> samples;
    gen.AppendCarrierOff(50, samples);
    gen.AppendCarrier(300, samples);
    gen.AppendResponse(0xFF, samples);
    gen.AppendCarrier(20, samples);
    gen.AppendPacket({0x31, 0x0A, 0x14, 0x2F}, samples);
    gen.AppendCarrier(5, samples);
    gen.AppendPacket({0x30, 0x13, 0x00, 0x2A, 0x09}, samples);
    gen.AppendCarrier(50, samples);
    gen.AppendCarrierOff(100, samples);
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    const std::vector<uint8_t> bytes = encoder.Encode(samples, 16);

    CThreadFSK reader;
    EXPECT_EQ(reader.DecodedThroughUs(), 0);
    std::vector<int64_t> ends;
    const size_t blockBytes = 8 + 2 * 16;
    for (size_t at = 0; at < bytes.size(); at += blockBytes) {
        const int64_t before = reader.DecodedThroughUs();
        reader.Consume(bytes.data() + at, std::min(blockBytes, bytes.size() - at));
        EXPECT_GE(reader.DecodedThroughUs(), before);
        while (std::shared_ptr<TriggerData> burst = reader.PopPacket()) {
            EXPECT_GE(burst->m_start_us, before) << "burst " << ends.size();
            ends.push_back(burst->m_end_us);
        }
    }
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_GT(reader.DecodedThroughUs(), ends.back());
    // Behind the stream's end by no more than the demodulator's open window
    // (64 samples, here of 1 ms without carrier) and its pre-buffer.
    EXPECT_GT(reader.DecodedThroughUs(), timebase::TicksToUs(reader.AbsoluteTick()) - 80000);

    reader.Close();
    EXPECT_EQ(reader.DecodedThroughUs(), 0);
}

TEST(CThreadFSK, CloseLeavesNothingOfTheConnectionQueued)
{
    const std::vector<uint8_t> bytes = PingAndPacketBytes();
    CThreadFSK reader;
    reader.Consume(bytes.data(), bytes.size());
    reader.Close();
    EXPECT_FALSE(reader.PopPacket());
    EXPECT_FALSE(reader.PopDigitalPing());
    EXPECT_TRUE(reader.TakeDisplaySamples().empty());
    EXPECT_EQ(reader.CarrierFrequency(), 0);

    // Without the Close, the same stream leaves both queued.
    CThreadFSK other;
    other.Consume(bytes.data(), bytes.size());
    EXPECT_TRUE(other.PopPacket());
    EXPECT_TRUE(other.PopDigitalPing());
}

TEST(CThreadFSK, ReadsThePortDumpsItAndRefusesASecondOpen)
{
    QTemporaryDir dataDir;
    AppParams* params = AppParams::Instance();
    params->m_fsk_capture_data = 1;
    params->m_data_dir = dataDir.path().toStdString() + "/";

    testsupport::PtyPair pty(9);
    CThreadFSK reader;
    ASSERT_TRUE(reader.Open(pty.PortName(), true, 1024000, 0));
    const std::vector<uint8_t> bytes = PingAndPacketBytes();
    pty.Send(std::string(bytes.begin(), bytes.end()));

    std::shared_ptr<DigitalPingInfo> ping;
    std::shared_ptr<TriggerData> burst;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!ping || !burst) && std::chrono::steady_clock::now() < until) {
        if (!ping)
            ping = reader.PopDigitalPing();
        if (!burst)
            burst = reader.PopPacket();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ping);
    EXPECT_TRUE(burst);
    EXPECT_FALSE(reader.Open(pty.PortName(), true, 1024000, 0));
    EXPECT_TRUE(reader.Close());
    params->m_fsk_capture_data = 0;

    const QStringList dumps = QDir(dataDir.path()).entryList({"*.fsk.bin"}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    const std::string dump = testsupport::ReadFile(dataDir.path() + "/" + dumps[0]);
    ASSERT_EQ(dump.size(), 40 + bytes.size());
    EXPECT_EQ(dump.substr(0, 8), std::string("Vedeze\0\0", 8));
    EXPECT_EQ(dump.substr(40), std::string(bytes.begin(), bytes.end()));
}

TEST(CThreadFSK, APortThatDoesNotOpenLeavesTheReaderIdle)
{
    CThreadFSK reader;
    // What an earlier connection left queued does not survive an open.
    const std::vector<uint8_t> bytes = PingAndPacketBytes();
    reader.Consume(bytes.data(), bytes.size());
    EXPECT_FALSE(reader.Open("\\\\.\\\\COM98", false, 1024000, 0));
    EXPECT_FALSE(reader.PopPacket());
    EXPECT_FALSE(reader.PopDigitalPing());
    EXPECT_FALSE(reader.Open("\\\\.\\\\COM98", false, 1024000, 0));
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.Close());
}

}  // namespace

// The FSK port's clock moving on further than the samples between is no
// signal loss to tell: a device that sends nothing while there is no
// carrier shows the same as one that dropped blocks (the ASK port's block
// counter tells those).
TEST(CThreadFSK, AClockThatJumpsIsNoSignalLoss)
{
    // 60 blocks of 40 carrier periods of 7001 ticks (each about 4.7 ms, as
    // the device's): stamps are rarely whole milliseconds.
    const std::vector<uint16_t> periods(40, 7001);
    const auto stream = [&](const std::vector<int>& lost) {
        siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
        std::vector<uint8_t> bytes;
        for (int block = 0; block < 60; ++block) {
            std::vector<uint8_t> one;
            encoder.Encode(periods.data(), periods.size(), periods.size(), one);
            if (std::find(lost.begin(), lost.end(), block) == lost.end())
                bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    };
    for (const std::vector<int>& lost : {std::vector<int>{}, {10}, {3, 4, 5, 40, 41, 42, 43, 44, 45, 46, 47}}) {
        const std::vector<uint8_t> bytes = stream(lost);
        CThreadFSK reader;
        for (size_t at = 0; at < bytes.size(); at += 100)
            reader.Consume(bytes.data() + at, std::min<size_t>(100, bytes.size() - at));
        EXPECT_TRUE(reader.TakeSignalGaps().empty()) << lost.size() << " blocks missing";
    }
}

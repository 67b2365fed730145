#include "AskTestSignals.h"
#include "BlockEncoder.h"
#include "CThread2K.h"
#include "LogFile.h"
#include "SampleBlock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// One sample in six goes to the display: the sixth, twelfth, ... after the
// open; the queue keeps the newest 3000.
TEST(Thread2KStreamTest, DisplayQueueEverySixthSample) {
    CThread2K reader;
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    std::vector<uint16_t> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i % 4096);
    const auto bytes = enc.Encode(samples, 333);

    reader.Consume(bytes.data(), 2 * 4 + 2 * 11);  // head and 11 samples
    EXPECT_EQ(reader.TakeDisplaySamples(), (std::vector<uint16_t>{5}));
    reader.Consume(bytes.data() + 30, bytes.size() - 30);
    const auto shown = reader.TakeDisplaySamples();
    ASSERT_EQ(shown.size(), 3000u);
    // 20000 samples give 3333 display samples (indexes 5, 11, ...); the
    // first 333 were pushed out, one already taken.
    EXPECT_EQ(shown.front(), samples[5 + 6 * 333]);
    EXPECT_EQ(shown.back(), samples[5 + 6 * 3332]);
    EXPECT_EQ(reader.SampleIndex(), 20000);
    EXPECT_TRUE(reader.TakeDisplaySamples().empty());
}

// Garbage on the port (random bytes, hostile block counts, huge and zero
// samples) runs through parser, burst cutter, pulse extraction and decoder
// without a crash; whatever records come out stay within a record's bytes.
TEST(Thread2KStreamTest, GarbageThroughTheWholePath) {
    std::mt19937 random(1234);
    for (int round = 0; round < 8; ++round) {
        std::vector<uint8_t> bytes(10000 + random() % 20000);
        const int style = round % 4;
        for (size_t i = 0; i < bytes.size(); ++i) {
            switch (style) {
            case 0: bytes[i] = static_cast<uint8_t>(random()); break;
            case 1: bytes[i] = (i / 2) % 7 == 0 ? 0xFF : static_cast<uint8_t>(random() % 2 ? 0xFF : 0x00); break;
            case 2: bytes[i] = static_cast<uint8_t>((i / 40) % 2 ? 0xF0 : 0x01); break;
            default: bytes[i] = i < 8 ? 0xFF : static_cast<uint8_t>(((i / 24) % 2) * 0x0F); break;
            }
        }
        asktest::AskPipeline pipe;
        pipe.Feed(bytes, 1 + random() % 3000);
        for (const auto& r : pipe.TakeRecords())
            EXPECT_LE(r->m_data_length, CMsgData::kMaxDataBytes);
    }
}

// Reset empties the display queue and restarts its count: the next display
// sample is again the sixth.
TEST(Thread2KStreamTest, ResetRestartsTheDisplayCount) {
    CThread2K reader;
    std::vector<uint16_t> samples(40);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(100 + i);
    const auto bytes = siggen::BlockEncoder(siggen::BlockEncoder::Stamp::Counter).Encode(samples, 10);
    reader.Consume(bytes.data(), 8 + 2 * 9);  // nine samples: one shown
    reader.Reset();
    EXPECT_TRUE(reader.TakeDisplaySamples().empty());
    reader.Consume(bytes.data() + 26, bytes.size() - 26);
    EXPECT_EQ(reader.TakeDisplaySamples(), (std::vector<uint16_t>{114, 120, 126, 132, 138}));
}

// Stray bytes are dropped and logged, at most one line a second with the
// bytes dropped since the last line.
TEST(Thread2KStreamTest, DroppedBytesAreLoggedAtMostOnceASecond) {
    uint32_t now = 5000;
    CThread2K reader([&] { return now; });
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    const std::vector<uint16_t> samples(50, 2000);
    auto strayThenBlock = [&](size_t stray) {
        std::vector<uint8_t> bytes(stray, 0x01);
        const auto block = enc.Encode(samples, 50);
        bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    };
    const std::string path = LogFile::Instance()->Printf("drop log test").empty() ? "" : LogFile::Instance()->Path();
    auto lines = [&] {
        const std::string log = testsupport::ReadFile(QString::fromStdString(path));
        std::vector<std::string> out;
        for (size_t at = log.find("drop log test"); (at = log.find("ASK port: ", at)) != std::string::npos; ++at)
            out.push_back(log.substr(at, log.find('\r', at) - at));
        return out;
    };
    const struct {
        uint32_t ms;
        size_t stray;
        size_t lines;
    } steps[] = {{0, 0, 0}, {0, 3, 1}, {400, 5, 1}, {999, 1, 1}, {1000, 0, 2}, {1500, 2, 2}, {2100, 0, 3}};
    for (const auto& step : steps) {
        now = 5000 + step.ms;
        const auto bytes = strayThenBlock(step.stray);
        reader.Consume(bytes.data(), bytes.size());
        EXPECT_EQ(lines().size(), step.lines) << step.ms << " ms";
    }
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "ASK port: 3 bytes dropped to find the sample blocks again (3 in all)");
    EXPECT_EQ(logged[1], "ASK port: 6 bytes dropped to find the sample blocks again (9 in all)");
    EXPECT_EQ(logged[2], "ASK port: 2 bytes dropped to find the sample blocks again (11 in all)");
    EXPECT_EQ(reader.DroppedBytes(), 11u);
}

// Blocks lost on the link still took their time: a burst after the loss
// keeps its place on the capture clock, whether a whole block went missing,
// a byte did (which costs the block after it, found again at the next head)
// or stray bytes came in between. A counter that starts again (a device
// reset) is no loss.
TEST(Thread2KStreamTest, BurstTimesHoldOverLostBlocks) {
    constexpr size_t kBlock = 100;
    std::vector<int> signal(3000, 3500);
    const auto wave = asktest::Square(asktest::Concat({{300, 40, 40}, asktest::Repeat(10, 50), {600}}));
    signal.insert(signal.end(), wave.begin(), wave.end());
    const std::vector<uint16_t> samples(signal.begin(), signal.end());
    const auto clean = siggen::BlockEncoder(siggen::BlockEncoder::Stamp::Counter).Encode(samples, kBlock);
    const size_t blockBytes = 8 + 2 * kBlock;
    const size_t tenth = 10 * blockBytes;  // the start of the eleventh block

    auto firstBurstUs = [](const std::vector<uint8_t>& bytes, int64_t* skipped = nullptr) -> int64_t {
        CThread2K reader;
        reader.Consume(bytes.data(), bytes.size());
        reader.Collector().Process();
        const auto burst = reader.Collector().Pop();
        if (skipped)
            *skipped = reader.SkippedSamples();
        return burst ? burst->m_start_us : -1;
    };
    const int64_t expected = firstBurstUs(clean);
    ASSERT_GT(expected, 25 * 3000);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t skipped;
    } cases[] = {
        {"a whole block lost",
         [&] {
             auto b = clean;
             b.erase(b.begin() + tenth, b.begin() + tenth + blockBytes);
             return b;
         }(),
         kBlock},
        {"one byte lost",
         [&] {
             auto b = clean;
             b.erase(b.begin() + tenth + 8 + 31);
             return b;
         }(),
         kBlock},
        {"stray bytes", [&] {
             std::vector<uint8_t> b(clean.begin(), clean.begin() + tenth);
             for (uint8_t stray : {0xDE, 0xAD, 0xBE, 0xEF, 0x55})
                 b.push_back(stray);
             b.insert(b.end(), clean.begin() + tenth, clean.end());
             return b;
         }(),
         0},
    };
    for (const auto& c : cases) {
        int64_t skipped = -1;
        EXPECT_EQ(firstBurstUs(c.bytes, &skipped), expected) << c.name;
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }

    // The counter starts again at 0 at the eleventh block: nothing is lost.
    siggen::BlockEncoder enc(siggen::BlockEncoder::Stamp::Counter);
    std::vector<uint8_t> restarted = enc.Encode(std::vector<uint16_t>(samples.begin(), samples.begin() + 10 * kBlock), kBlock);
    enc.Reset();
    enc.Encode(samples.data() + 10 * kBlock, samples.size() - 10 * kBlock, kBlock, restarted);
    int64_t skipped = -1;
    EXPECT_EQ(firstBurstUs(restarted, &skipped), expected);
    EXPECT_EQ(skipped, 0);
}

// Every gap in the block counter is told once: a SignalGap from the sample
// where the signal stopped, as long as the lost blocks on average, and a
// process-log line. Blocks of 80 and 120 samples alternate (the device's
// blocks follow its passes), and the lost ones count as the mean block; a
// stream that loses nothing (stray bytes between blocks, a counter that
// starts again) tells nothing.
TEST(Thread2KStreamTest, EachGapInTheBlockCounterIsReportedOnce) {
    // Blocks 0.. of alternating sizes, without the counters in `lost`, with
    // stray bytes before block `strayAt` and the counter restarting at
    // block `restartAt`.
    const auto stream = [](std::vector<uint32_t> lost, uint32_t strayAt = 0, uint32_t restartAt = 0) {
        std::vector<uint8_t> bytes;
        for (uint32_t block = 0; block < 30; ++block) {
            const std::vector<uint16_t> samples(block % 2 ? 120 : 80, 2000);
            if (std::find(lost.begin(), lost.end(), block) != lost.end())
                continue;
            if (block == strayAt && strayAt > 0)
                bytes.insert(bytes.end(), 5, 0x55);
            const uint32_t counter = restartAt > 0 && block >= restartAt ? block - restartAt : block;
            siggen::AppendBlockBytes(counter, samples.data(), samples.size(), bytes);
        }
        return bytes;
    };
    const std::string marker = "gap report test";
    LogFile::Instance()->Printf("%s", marker.c_str());
    const auto loggedGaps = [&] {
        const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
        std::vector<std::string> out;
        for (size_t at = log.rfind(marker); (at = log.find("port: signal lost", at)) != std::string::npos; ++at)
            out.push_back(log.substr(log.rfind('\n', at) + 1, log.find('\r', at) - log.rfind('\n', at) - 1));
        return out;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<SignalGap> gaps;
    } cases[] = {
        {"nothing lost", stream({}), {}},
        // Eleven blocks (1080 samples) before, two lost; the twelve blocks
        // seen then (block 13 of 120 samples included) hold 1200 samples.
        {"two blocks lost", stream({11, 12}), {{1080 * 25, 200 * 25}}},
        // The second gap starts where the first one's samples count too.
        {"two gaps", stream({5, 6, 21, 22}), {{480 * 25, 200 * 25}, {(1880 + 200) * 25, 200 * 25}}},
        {"stray bytes", stream({}, 7), {}},
        {"a counter that starts again", stream({}, 0, 15), {}},
    };
    for (const auto& c : cases) {
        const size_t before = loggedGaps().size();
        CThread2K reader;
        reader.Consume(c.bytes.data(), c.bytes.size());
        const std::vector<SignalGap> gaps = reader.TakeSignalGaps();
        ASSERT_EQ(gaps.size(), c.gaps.size()) << c.name;
        for (size_t i = 0; i < gaps.size(); ++i) {
            EXPECT_EQ(gaps[i].startUs, c.gaps[i].startUs) << c.name << ", gap " << i;
            EXPECT_EQ(gaps[i].lengthUs, c.gaps[i].lengthUs) << c.name << ", gap " << i;
        }
        EXPECT_TRUE(reader.TakeSignalGaps().empty()) << c.name;
        EXPECT_EQ(loggedGaps().size() - before, c.gaps.size()) << c.name;
    }
    const auto lines = loggedGaps();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("ASK port: signal lost from 00:00:00.052000 for 00:00:00.005000 (blocks missing from "
                                "the stream)"),
              std::string::npos)
        << lines.back();
}

// A forward jump of the block counter counts whole into the capture clock
// and is told once, however long, while the wall time since the capture
// started can hold it (a stall of N seconds drops at most N seconds of
// blocks); a jump far beyond that is a garbled counter: logged, neither
// counted nor told as signal lost. The clock starts just below its wrap.
TEST(Thread2KStreamTest, ACounterJumpCountsWholeWhileTheWallTimeCanHoldIt) {
    constexpr uint32_t kStartTick = 0xFFFFFFFFu - 1000;
    constexpr int64_t kBlock = 400;  // samples: 10 ms
    const struct {
        const char* name;
        uint32_t lostBlocks;
        uint32_t wallMs;  // since the reader was made, when the block after the jump comes
        bool counted;
    } cases[] = {
        {"9.8 s lost", 980, 10000, true},
        {"11 s lost", 1100, 11100, true},
        {"60 s lost", 6000, 60100, true},
        {"60 s lost after a few seconds of wall time", 6000, 3000, false},
        {"half the counter's range", 0x7FFFFFFFu, 86400000, false},
    };
    const std::string marker = "counter jump test";
    LogFile::Instance()->Printf("%s", marker.c_str());
    const auto logged = [&](const std::string& text) {
        const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
        return testsupport::Occurrences(log.substr(log.rfind(marker)), text);
    };
    const std::vector<uint16_t> samples(kBlock, 2000);
    for (const auto& c : cases) {
        const int gapsBefore = logged("ASK port: signal lost from");
        const int garbledBefore = logged("ASK port: block counter jumped ahead by");
        uint32_t now = kStartTick;
        CThread2K reader([&now] { return now; });
        std::vector<uint8_t> bytes;
        for (uint32_t block = 0; block < 10; ++block)
            siggen::AppendBlockBytes(block, samples.data(), samples.size(), bytes);
        reader.Consume(bytes.data(), bytes.size());
        now = kStartTick + c.wallMs;
        bytes.clear();
        for (uint32_t block = 10; block < 12; ++block)
            siggen::AppendBlockBytes(block + c.lostBlocks, samples.data(), samples.size(), bytes);
        reader.Consume(bytes.data(), bytes.size());

        const int64_t lost = c.counted ? int64_t(c.lostBlocks) * kBlock : 0;
        EXPECT_EQ(reader.SkippedSamples(), lost) << c.name;
        EXPECT_EQ(reader.CaptureSampleIndex(), 12 * kBlock + lost) << c.name;
        const std::vector<SignalGap> gaps = reader.TakeSignalGaps();
        ASSERT_EQ(gaps.size(), c.counted ? 1u : 0u) << c.name;
        if (c.counted) {
            EXPECT_EQ(gaps[0].startUs, 10 * kBlock * 25) << c.name;
            EXPECT_EQ(gaps[0].lengthUs, lost * 25) << c.name;
        }
        EXPECT_EQ(logged("ASK port: signal lost from") - gapsBefore, c.counted ? 1 : 0) << c.name;
        EXPECT_EQ(logged("ASK port: block counter jumped ahead by") - garbledBefore, c.counted ? 0 : 1) << c.name;
    }
}

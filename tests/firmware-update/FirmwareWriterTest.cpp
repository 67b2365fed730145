/*
 * Drives FirmwareWriter through its erase, block write, checksum, record and start steps against a
 * ScriptedPort. The tests inspect the frames written to the port and queue replies on it before
 * each Poll. Time comes from a lambda over a counter the test advances, so time-outs are reached
 * without waiting. A step advances only when Poll sees a reply with the awaited command code and a
 * success status. The tests also check that failure replies, time-outs, stray or duplicated
 * replies and Abort either stop the sequence or leave it without a skipped block, and that Start
 * refuses images it cannot write.
 */
#include "FirmwareWriter.h"
#include "ScriptedPort.h"
#include "WordSum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Step = FirmwareWriter::Step;
using Event = FirmwareWriter::Event;

// Command codes of the write steps; an acknowledgement echoes the awaited code as its first byte.
constexpr unsigned char kErase = 0x22, kWrite = 0x23, kVerify = 0x24, kRecord = 0x27;
// Address of the first block; block k is written at kBase + 512 * k.
constexpr std::uint32_t kBase = 0x08020000;

// Each byte is i * 7 + 3 cut to a byte; since 7 is odd, any 256 consecutive bytes take every value
// once, so a block sent from an offset shifted by less than 256 compares unequal.
DataPtr MakeImage(int size) {
    auto image = std::make_shared<Data>(size);
    for (int i = 0; i < size; ++i) image->Bytes()[i] = static_cast<unsigned char>(i * 7 + 3);
    image->length = size;
    return image;
}

DeviceInfo MakeRecord() {
    DeviceInfo record;
    record.tag = 128;
    DeviceInfo::SetText(record.deviceType, "WPC1.2.4");
    return record;
}

class FirmwareWriterTest : public ::testing::Test {
protected:
    // Copies count image bytes starting at from, for comparison with a decoded block's payload.
    std::string Image(int from, int count) const {
        return std::string(reinterpret_cast<const char*>(image->Bytes()) + from, static_cast<std::size_t>(count));
    }
    unsigned char LastCode() const {
        // Returns 0 before anything is written, which matches none of the command codes.
        return port.written.empty() ? 0 : static_cast<unsigned char>(port.written.back().at(0));
    }
    // Acknowledges steps until the writer waits in `step`.
    void DriveTo(Step step) {
        while (writer.CurrentStep() != step) {
            ASSERT_TRUE(writer.IsRunning());
            // Echoes the code of the frame written last, which is the reply the waiting step
            // accepts.
            port.Ack(port.written.back().at(0));
            ASSERT_EQ(writer.Poll(), Event::Advanced);
        }
    }

    ScriptedPort port;
    std::uint32_t now = 1000;
    // port and now are declared before writer, so both are initialized when the writer's
    // constructor receives them; tests move the writer's clock by changing now.
    FirmwareWriter writer{port, [this] { return now; }};
    // 31188 bytes make 60 blocks of 512 plus a last one of 468.
    DataPtr image = MakeImage(31188);
    DeviceInfo record = MakeRecord();
};

TEST_F(FirmwareWriterTest, WritesTheReleaseSizedImageBlockByBlock) {
    ASSERT_TRUE(writer.Start(image, 31188, record));
    ASSERT_EQ(port.written.size(), 1u);
    // A frame is the command byte, Base64 arguments and a closing zero; the explicit length and
    // the appended '\0' keep that zero in the compared string.
    EXPECT_EQ(port.written[0], std::string("\x22" "1HkAAA==", 9) + '\0');

    port.Ack(kErase);
    ASSERT_EQ(writer.Poll(), Event::Advanced);
    std::vector<int> progress;
    for (int k = 0; k <= 60; ++k) {
        const std::string& frame = port.written.back();
        ASSERT_EQ(static_cast<unsigned char>(frame[0]), kWrite) << k;
        const std::string args = FrameArgs(frame);
        // The last block takes the rest: 31188 - 60 * 512 = 468.
        const int n = k < 60 ? 512 : 468;
        ASSERT_EQ(args.size(), 4u + static_cast<std::size_t>(n)) << k;
        EXPECT_EQ(U32At(args, 0), kBase + 512u * static_cast<std::uint32_t>(k)) << k;
        EXPECT_EQ(args.substr(4), Image(512 * k, n)) << k;
        // Base64 of 4 + 512 = 516 bytes is 688 characters, and code plus zero make 690; 472 bytes
        // give 632 characters, so 634.
        EXPECT_EQ(frame.size(), k < 60 ? 690u : 634u);
        port.Ack(kWrite);
        ASSERT_EQ(writer.Poll(), Event::Advanced);
        progress.push_back(writer.Progress());
    }
    std::vector<int> expected;
    for (int k = 1; k <= 60; ++k) expected.push_back(512 * k);
    expected.push_back(31188);
    // Progress counts acknowledged bytes: 512, 1024, up to 30720, then the full 31188.
    EXPECT_EQ(progress, expected);

    const std::string verify = port.written.back();
    ASSERT_EQ(static_cast<unsigned char>(verify[0]), kVerify);
    const std::string sums = FrameArgs(verify);
    // Three little-endian words: the start address, the image length and the WordSum of the image.
    ASSERT_EQ(sums.size(), 12u);
    EXPECT_EQ(U32At(sums, 0), kBase);
    EXPECT_EQ(U32At(sums, 4), 31188u);
    EXPECT_EQ(U32At(sums, 8), WordSum(image->Bytes(), 31188));

    port.Ack(kVerify);
    ASSERT_EQ(writer.Poll(), Event::Advanced);
    ASSERT_EQ(LastCode(), kRecord);
    EXPECT_EQ(FrameArgs(port.written.back()), std::string(reinterpret_cast<const char*>(record.Bytes()), 1024));

    port.Ack(kRecord);
    EXPECT_EQ(writer.Poll(), Event::Succeeded);
    // The start command carries no arguments, only its code and the zero.
    EXPECT_EQ(port.written.back(), std::string("\x25\x00", 2));
    EXPECT_EQ(port.written.size(), 65u);  // erase, 61 blocks, checksum, record, start
    EXPECT_FALSE(writer.IsRunning());
}

TEST_F(FirmwareWriterTest, BlockSizesAtTheEdges) {
    struct Case {
        int size;
        std::vector<int> blocks;
        std::size_t summedBytes;  // the tail after the last whole word is left out
    };
    // 1026 bytes end in a 2-byte block that is written but not summed; 3 bytes form one short
    // block and sum nothing.
    const Case cases[] = {
        {1024, {512, 512}, 1024},
        {1026, {512, 512, 2}, 1024},
        {3, {3}, 0},
        {512, {512}, 512},
    };
    for (const Case& c : cases) {
        ScriptedPort p;
        FirmwareWriter w(p, [] { return 0u; });
        DataPtr img = MakeImage(c.size);
        ASSERT_TRUE(w.Start(img, c.size, record)) << c.size;
        p.Ack(kErase);
        w.Poll();
        std::vector<int> blocks;
        // Collects each block's payload size until the writer moves on to the checksum frame.
        while (static_cast<unsigned char>(p.written.back()[0]) == kWrite) {
            blocks.push_back(static_cast<int>(FrameArgs(p.written.back()).size()) - 4);
            p.Ack(kWrite);
            ASSERT_EQ(w.Poll(), Event::Advanced);
        }
        EXPECT_EQ(blocks, c.blocks) << c.size;
        ASSERT_EQ(static_cast<unsigned char>(p.written.back()[0]), kVerify) << c.size;
        EXPECT_EQ(U32At(FrameArgs(p.written.back()), 8), WordSum(img->Bytes(), c.summedBytes)) << c.size;
        EXPECT_EQ(w.Progress(), c.size);
    }
}

TEST_F(FirmwareWriterTest, FailureReplyEndsTheSequenceWithItsText) {
    struct Case {
        Step step;
        const char* text;
    };
    const Case cases[] = {
        {Step::Erasing, "erase fail."},
        {Step::Writing, "update fail."},
        {Step::Verifying, "checksum fail."},
        {Step::WritingRecord, "update version fail."},
    };
    for (const Case& c : cases) {
        ScriptedPort p;
        FirmwareWriter w(p, [] { return 0u; });
        ASSERT_TRUE(w.Start(image, 31188, record));
        while (w.CurrentStep() != c.step) {
            p.Ack(p.written.back().at(0));
            ASSERT_EQ(w.Poll(), Event::Advanced);
        }
        const int progress = w.Progress();
        const std::size_t sent = p.written.size();
        // Echoes the awaited code with status 'E' instead of the space that Ack sends, and the
        // writer treats this as a failure.
        p.Receive(std::string{p.written.back().at(0), 'E', '\0'});
        EXPECT_EQ(w.Poll(), Event::Failed) << c.text;
        EXPECT_STREQ(w.FailureText(), c.text);
        EXPECT_FALSE(w.IsRunning());
        EXPECT_EQ(w.Progress(), progress) << "the bar keeps its value";
        // Nothing more goes out, whatever arrives next.
        for (unsigned char code : {kErase, kWrite, kVerify, kRecord}) p.Ack(code);
        EXPECT_EQ(w.Poll(), Event::None);
        EXPECT_EQ(p.written.size(), sent) << c.text;
    }
}

TEST_F(FirmwareWriterTest, EachStepTimesOutWithItsFailure) {
    const WriteTimeouts limits;
    struct Case {
        Step step;
        std::uint32_t limit;
        const char* text;
    };
    const Case cases[] = {
        {Step::Erasing, limits.eraseMs, "erase fail."},
        {Step::Writing, limits.blockMs, "update fail."},
        {Step::Verifying, limits.verifyMs, "checksum fail."},
        {Step::WritingRecord, limits.recordMs, "update version fail."},
    };
    for (const Case& c : cases) {
        ScriptedPort p;
        // Starts just below the wrap of the millisecond clock.
        std::uint32_t clock = 0xFFFFFFFFu - 50;
        FirmwareWriter w(p, [&clock] { return clock; });
        ASSERT_TRUE(w.Start(image, 31188, record));
        while (w.CurrentStep() != c.step) {
            // Each acknowledgement comes 20 ms later; three of them carry the clock from 50 below
            // the wrap past zero.
            clock += 20;
            p.Ack(p.written.back().at(0));
            ASSERT_EQ(w.Poll(), Event::Advanced);
        }
        const std::size_t sent = p.written.size();
        clock += c.limit;
        // Exactly the limit is still in time; one more millisecond fails the step.
        EXPECT_EQ(w.Poll(), Event::None) << c.text << ": not before the limit";
        clock += 1;
        EXPECT_EQ(w.Poll(), Event::Failed) << c.text;
        EXPECT_STREQ(w.FailureText(), c.text);
        EXPECT_EQ(p.written.size(), sent) << c.text;
        // The late reply changes nothing any more.
        p.Ack(static_cast<unsigned char>(p.written.back().at(0)));
        EXPECT_EQ(w.Poll(), Event::None);
        EXPECT_EQ(p.written.size(), sent);
    }
}

TEST_F(FirmwareWriterTest, StrayAndDuplicatedAcknowledgementsNeverSkipABlock) {
    // A late erase acknowledgement from an earlier attempt, still in the port
    // when the new erase goes out, is not this erase's reply.
    port.Ack(kErase);
    ASSERT_TRUE(writer.Start(image, 31188, record));
    EXPECT_EQ(writer.Poll(), Event::None);
    EXPECT_EQ(writer.CurrentStep(), Step::Erasing);

    // A block acknowledgement while erasing answers nothing.
    port.Receive(std::string("\x23\x20\x00", 3));
    EXPECT_EQ(writer.Poll(), Event::None);
    EXPECT_EQ(port.written.size(), 1u);

    port.Ack(kErase);
    ASSERT_EQ(writer.Poll(), Event::Advanced);
    ASSERT_EQ(port.written.size(), 2u);

    // Two acknowledgements in one batch: the second was received before the
    // next block went out, so it cannot be that block's reply.
    port.Ack(kWrite);
    port.Ack(kWrite);
    // The first acknowledgement sends block 1; the second is consumed without sending block 2, so
    // progress stays at 512.
    EXPECT_EQ(writer.Poll(), Event::Advanced);
    EXPECT_EQ(writer.Poll(), Event::None);
    ASSERT_EQ(port.written.size(), 3u);
    EXPECT_EQ(U32At(FrameArgs(port.written.back()), 0), kBase + 512u);
    EXPECT_EQ(writer.Progress(), 512);

    port.Ack(kWrite);
    ASSERT_EQ(writer.Poll(), Event::Advanced);
    EXPECT_EQ(U32At(FrameArgs(port.written.back()), 0), kBase + 1024u);
}

TEST_F(FirmwareWriterTest, ShortAndForeignFramesAreIgnored) {
    ASSERT_TRUE(writer.Start(image, 31188, record));
    // None of these is a reply to the erase, so the writer stays in Erasing and sends nothing.
    const std::string ignored[] = {
        std::string(1, '\0'),          // a one-byte frame
        std::string("\x22", 1),        // the awaited code without a status
        std::string("\x09\x13\x00", 3),  // a late reply to Identify
        std::string("\x24\x20\x00", 3),  // another step's success
        std::string("\x26\x20\x00", 3),
    };
    for (const std::string& frame : ignored) port.Receive(frame);
    EXPECT_EQ(writer.Poll(), Event::None);
    EXPECT_EQ(writer.CurrentStep(), Step::Erasing);
    EXPECT_EQ(port.written.size(), 1u);
    // A two-byte frame whose status is the terminator is a failure status.
    port.Receive(std::string("\x22\x00", 2));
    EXPECT_EQ(writer.Poll(), Event::Failed);
}

TEST_F(FirmwareWriterTest, StartRefusesImagesItCannotWrite) {
    // A null image, a zero size and a size above the image's 31188 bytes are each refused before
    // any frame is written.
    EXPECT_FALSE(writer.Start(nullptr, 10, record));
    EXPECT_FALSE(writer.Start(image, 0, record));
    EXPECT_FALSE(writer.Start(image, 31189, record)) << "more than the buffer holds";
    EXPECT_TRUE(port.written.empty());
    EXPECT_FALSE(writer.IsRunning());
}

TEST_F(FirmwareWriterTest, AbortStopsListening) {
    ASSERT_TRUE(writer.Start(image, 31188, record));
    DriveTo(Step::Writing);
    writer.Abort();
    // After Abort, neither the queued acknowledgement nor 60 s on the clock makes Poll report
    // anything, and only the erase and first block stay written.
    port.Ack(kWrite);
    now += 60000;
    EXPECT_EQ(writer.Poll(), Event::None);
    EXPECT_TRUE(port.pending.empty()) << "replies are taken even while idle";
    EXPECT_EQ(port.written.size(), 2u);
}

}  // namespace

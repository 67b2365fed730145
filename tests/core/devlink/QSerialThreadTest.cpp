/*
 * Runs QSerialThread against a pseudo-terminal pair that plays the device, covering opening,
 * writing and closing. The reader thread collects incoming data into a list for WaitReply,
 * WaitReplyTo and Drain. With a mode argument of 1 the collected items are zero-terminated frames;
 * with 0 they are raw blocks whose size follows the read granularity. Further tests cover timing,
 * including a wrapping tick source, writes from several threads that must not interleave, open
 * failures and their logging, and a hang-up seen by the reader.
 */
#include "PtyPair.h"
#include "QSerialThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

using testsupport::PtyPair;
using Clock = std::chrono::steady_clock;

constexpr int kBaud = 1024000;

std::string Text(const DataPtr& d) { return std::string(reinterpret_cast<const char*>(d->Bytes()), d->length); }

std::string Joined(const DataList& list) {
    std::string all;
    for (const auto& d : list) all += Text(d);
    return all;
}

// Truncates to whole milliseconds; the lower bounds below leave 5 ms of slack under 300.
long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

TEST(QSerialThreadTest, RoleReplyArrivesByteExact) {
    PtyPair pty;
    QSerialThread port;
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, true));
    EXPECT_TRUE(port.IsOpen());

    const std::string identify("\x09\x00", 2);
    EXPECT_EQ(port.Write(identify.data(), 2), 2);
    EXPECT_EQ(pty.Receive(2), identify);

    const std::string reply("\x09\x11\x39\x30\x31\x00", 6);
    pty.Send(reply);
    DataList frames;
    // Waits at least 150 ms and at most 300 ms; the reply arrives whole as one frame, including
    // its zero.
    port.WaitReply(frames, 150, 300);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Text(frames.front()), reply);
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
}

TEST(QSerialThreadTest, WaitReplyTiming) {
    PtyPair pty;
    QSerialThread port;
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, true));

    // (0, 0): one pass, no sleep, even with nothing there.
    DataList frames;
    auto t0 = Clock::now();
    port.WaitReply(frames, 0, 0);
    EXPECT_LT(Ms(Clock::now() - t0), 50);
    EXPECT_TRUE(frames.empty());

    // A reply after 20 ms does not end the wait before 150 ms.
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.Send(std::string("\x26 \0", 3));
    });
    t0 = Clock::now();
    port.WaitReply(frames, 150, 300);
    const long waited = Ms(Clock::now() - t0);
    device.join();
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 290);  // the first pass after 150 ms, not the maximum
    EXPECT_EQ(frames.size(), 1u);

    // No reply: gives up after about 300 ms; frames already in the list count.
    DataList none;
    t0 = Clock::now();
    port.WaitReply(none, 150, 300);
    // No frame arrives, so the wait runs to the 300 ms maximum; 295 leaves room for truncation in
    // Ms.
    EXPECT_GE(Ms(Clock::now() - t0), 295);
    EXPECT_TRUE(none.empty());
    t0 = Clock::now();
    // frames still holds the earlier frame, so this wait ends at the first pass after the 150 ms
    // minimum.
    port.WaitReply(frames, 150, 300);
    EXPECT_LT(Ms(Clock::now() - t0), 290);
    port.Close();
}

TEST(QSerialThreadTest, WaitReplyKeepsTimeAcrossTheTickWrap) {
    PtyPair pty;
    const auto origin = Clock::now();
    // A tick count 100 ms before it wraps to 0.
    QSerialThread port([origin] {
        return static_cast<std::uint32_t>(0xFFFFFF9Cu + static_cast<std::uint32_t>(Ms(Clock::now() - origin)));
    });
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, true));
    DataList frames;
    const auto t0 = Clock::now();
    port.WaitReply(frames, 150, 300);
    const long waited = Ms(Clock::now() - t0);
    EXPECT_GE(waited, 295);
    EXPECT_LT(waited, 600);
    port.Close();
}

TEST(QSerialThreadTest, GranularityTwoNeverSplitsASample) {
    PtyPair pty;
    QSerialThread port;
    // Mode 0 delivers raw blocks, not zero-terminated frames, so the granularity decides the block
    // sizes.
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 0, true));
    port.SetReadGranularity(2);
    pty.Send("1234567");
    // Wait for the six whole bytes; the bound only keeps a broken reader from
    // hanging the test.
    DataList blocks;
    for (int i = 0; i < 20 && Joined(blocks).size() < 6; ++i) {
        DataList more;
        port.WaitReply(more, 0, 1000);  // returns as soon as anything came
        blocks.splice(blocks.end(), more);
    }
    // A little longer: a split seventh byte would show now.
    DataList late;
    port.WaitReply(late, 0, 30);
    blocks.splice(blocks.end(), late);
    for (const auto& b : blocks) EXPECT_EQ(b->length % 2, 0);
    EXPECT_EQ(Joined(blocks), "123456");  // the seventh byte waits in the driver
    pty.Send("8");
    blocks.clear();
    port.WaitReply(blocks, 0, 300);
    // The eighth byte completes the pending pair, so the held seventh byte is delivered with it.
    EXPECT_EQ(Joined(blocks), "78");
    port.Close();
}

TEST(QSerialThreadTest, DrainDiscardsArrivalsAndTheIncompleteFrame) {
    PtyPair pty;
    QSerialThread port;
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, true));
    pty.Send(std::string("\x07 \0\x09\x11", 5));  // a frame and a partial one
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.Send(std::string("late\0", 5));
    });
    const auto t0 = Clock::now();
    // Discards everything arriving during the 300 ms, including the late frame, and drops the
    // buffered partial frame.
    port.Drain(300);
    device.join();
    EXPECT_GE(Ms(Clock::now() - t0), 295);
    pty.Send(std::string("\0", 1));  // would have closed the partial frame
    DataList frames;
    port.WaitReply(frames, 50, 100);
    ASSERT_EQ(frames.size(), 1u);
    // Only the lone zero comes back; had the partial 0x09 0x11 survived Drain, the frame would be
    // those three bytes.
    EXPECT_EQ(Text(frames.front()), std::string("\0", 1));
    port.Close();
}

TEST(QSerialThreadTest, MissingPortAndNeverOpenedReader) {
    PtyPair pty;  // COM3 only
    QSerialThread port;
    EXPECT_FALSE(port.Open("\\\\.\\\\COM8", kBaud, 1, true));
    EXPECT_FALSE(port.IsOpen());
    // A failed Open leaves no reader thread running, and Write on the closed port returns 0 bytes.
    EXPECT_FALSE(port.IsRunning());
    EXPECT_EQ(port.Write("x", 1), 0);
    QSerialThread never;
    // Close on a port that was never opened reports success.
    EXPECT_TRUE(never.Close());
}

TEST(QSerialThreadTest, FramesFromSeveralWritersNeverMix) {
    PtyPair pty;
    QSerialThread port;
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, false));
    constexpr int kThreads = 4;
    constexpr int kFrames = 50;
    constexpr int kLen = 48;
    std::atomic<int> written{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            std::string frame(kLen - 1, static_cast<char>('a' + t));
            frame += '\0';
            for (int i = 0; i < kFrames; ++i) written += port.Write(frame.data(), kLen);
        });
    }
    // 4 × 50 × 48 = 9,600 bytes, read with a 5 s limit.
    const std::string all = pty.Receive(static_cast<size_t>(kThreads * kFrames * kLen), 5000);
    for (auto& w : writers) w.join();
    ASSERT_EQ(written.load(), kThreads * kFrames * kLen);
    ASSERT_EQ(all.size(), static_cast<size_t>(written.load()));
    std::map<char, int> counts;
    // Each 48-byte slot must hold one writer's whole frame, so concurrent Write calls must not
    // interleave their bytes.
    for (size_t at = 0; at < all.size(); at += kLen) {
        const std::string frame = all.substr(at, kLen);
        ASSERT_EQ(frame, std::string(kLen - 1, frame[0]) + '\0') << "mixed frame at " << at;
        ++counts[frame[0]];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counts[static_cast<char>('a' + t)], kFrames);
    port.Close();
}

}  // namespace

#include "LinkLog.h"

namespace {

std::vector<std::string>& Captured() {
    // A function-local static lets the capture-free lambda below reach the list.
    static std::vector<std::string> lines;
    return lines;
}

TEST(QSerialThreadTest, OnlyAPortThatExistsButRefusesIsReported) {
    PtyPair pty;
    Captured().clear();
    SetLinkLogSink([](const std::string& line) { Captured().push_back(line); });
    QSerialThread holder;
    ASSERT_TRUE(holder.Open(pty.PortName(), kBaud, 1, true));
    QSerialThread second;
    EXPECT_FALSE(second.Open(pty.PortName(), kBaud, 1, true));  // held by the first
    EXPECT_EQ(second.OpenFailure(), SerialDevice::OpenFailure::InUse);
    EXPECT_FALSE(second.Open("\\\\.\\\\COM9", kBaud, 1, true));  // absent: the search's normal case
    EXPECT_EQ(second.OpenFailure(), SerialDevice::OpenFailure::NotFound);
    // The sink is removed before the holder closes, so only messages from the two Open attempts
    // can be captured.
    SetLinkLogSink(nullptr);
    holder.Close();
    // Only the in-use refusal is logged; the missing port, which the port search meets as its
    // normal case, adds no line.
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0], "serial port " + pty.PortName() + " in use by another program");
}

TEST(QSerialThreadTest, HangUpIsSeenByTheReaderInEitherMode) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PtyPair pty;
        QSerialThread port;
        ASSERT_TRUE(port.Open(pty.PortName(), kBaud, mode, true));
        pty.Send(std::string("\x09\x11\x00", 3));
        DataList got;
        port.WaitReply(got, 0, 1000);
        EXPECT_FALSE(got.empty());
        EXPECT_FALSE(port.IsLost());
        EXPECT_EQ(port.LostReason(), "");

        pty.CloseMaster();
        // Each pass asks; a few passes are plenty.
        for (int i = 0; i < 200 && !port.IsLost(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(port.IsLost());
        EXPECT_NE(port.LostReason(), "");
        port.Close();
        // Close clears the lost state.
        EXPECT_FALSE(port.IsLost());
    }
}

TEST(QSerialThreadTest, WaitReplyToWaitsPastOtherRepliesForItsOwn) {
    PtyPair pty;
    QSerialThread port;
    ASSERT_TRUE(port.Open(pty.PortName(), kBaud, 1, true));
    // Another command's reply comes first; the awaited one 200 ms later,
    // after the minimum at which WaitReply would have returned.
    pty.Send(std::string("\x08 \x00", 3));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pty.Send(std::string("\x07 \x00", 3));
    });
    DataList got;
    // Waits for code 0x07 with a 50 ms minimum and a 3000 ms maximum; the 0x08 frame alone does
    // not end the wait.
    port.WaitReplyTo(got, 0x07, 50, 3000);
    late.join();
    // The earlier 0x08 frame stays in the list ahead of the awaited one.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Text(got.back()), std::string("\x07 \x00", 3));
    port.Close();
}

}  // namespace

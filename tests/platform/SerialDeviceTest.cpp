#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <string>
#include <thread>

namespace {

using testsupport::PtyPair;

// Waits until the driver reports `count` bytes waiting (or a second passes).
int WaitQueued(const SerialDevice& port, int count) {
    for (int i = 0; i < 200 && port.BytesQueued() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return port.BytesQueued();
}

TEST(SerialDeviceTest, RawModeAtDeviceBaudPassesEveryByteWithoutEcho) {
    PtyPair pty;
    SerialDevice port;
    ASSERT_TRUE(port.Open(pty.PortName(), 1024000, true)) << port.Error();
    EXPECT_TRUE(port.IsOpen());

    // 0x11 and 0x13 are port roles (software flow control would eat them),
    // CR/LF must not be translated, 0x03/0x1A must raise no signal.
    const std::string bytes("\x09\x11\x13\r\n\x03\x1A\x7F\x00\xFF", 10);
    pty.Send(bytes);
    ASSERT_EQ(WaitQueued(port, 10), 10);
    char buf[32] = {};
    EXPECT_EQ(port.Read(buf, 10, 50), 10);
    EXPECT_EQ(std::string(buf, 10), bytes);

    // Nothing came back to the device side: no echo.
    EXPECT_EQ(pty.Receive(1, 50), "");

    const std::string frame("\x26\x00", 2);
    EXPECT_EQ(port.Write(frame.data(), 2, 20), 2);
    EXPECT_EQ(pty.Receive(2), frame);
}

TEST(SerialDeviceTest, SecondOpenerIsRefusedUntilClose) {
    PtyPair pty;
    SerialDevice first;
    SerialDevice second;
    ASSERT_TRUE(first.Open(pty.PortName(), 1024000, false));
    EXPECT_FALSE(second.Open(pty.PortName(), 1024000, false));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.Open(pty.PortName(), 1024000, false));
}

TEST(SerialDeviceTest, OpenPurgesWhatArrivedBefore) {
    PtyPair pty;
    {
        SerialDevice early;
        ASSERT_TRUE(early.Open(pty.PortName(), 1024000, false));
        early.Close();
    }
    pty.Send("stale");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SerialDevice port;
    ASSERT_TRUE(port.Open(pty.PortName(), 1024000, false));
    EXPECT_EQ(port.BytesQueued(), 0);
}

TEST(SerialDeviceTest, HangUpIsALostLinkUntilClose) {
    PtyPair pty;
    SerialDevice port;
    ASSERT_TRUE(port.Open(pty.PortName(), 1024000, false));
    // Idle but there: asking changes nothing.
    port.CheckLink();
    EXPECT_EQ(port.LostError(), 0);

    pty.CloseMaster();
    // A hung-up port reports no bytes and no error of its own; asked, it tells.
    EXPECT_EQ(port.BytesQueued(), 0);
    port.CheckLink();
    EXPECT_EQ(port.LostError(), EIO);
    // Reads give up at once instead of spinning on the hang-up until their time-out.
    char buf[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, 4, 2000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(port.Write("x", 1, 10), 0);
    EXPECT_NE(port.LostError(), 0);
    port.Close();
    EXPECT_EQ(port.LostError(), 0);
}

TEST(SerialDeviceTest, WriteErrorIsALostLink) {
    PtyPair pty;
    SerialDevice port;
    ASSERT_TRUE(port.Open(pty.PortName(), 1024000, false));
    pty.CloseMaster();
    EXPECT_EQ(port.Write("x", 1, 10), 0);
    EXPECT_EQ(port.LostError(), EIO);
}

TEST(SerialDeviceTest, FailedOpenSaysWhetherThePortIsMissingOrInUse) {
    PtyPair pty;
    SerialDevice holder;
    ASSERT_TRUE(holder.Open(pty.PortName(), 1024000, false));
    EXPECT_EQ(holder.Failure(), SerialDevice::OpenFailure::None);
    SerialDevice port;
    EXPECT_FALSE(port.Open(pty.PortName(), 1024000, false));
    EXPECT_EQ(port.Failure(), SerialDevice::OpenFailure::InUse);
    EXPECT_FALSE(port.Open("\\\\.\\\\COM9", 1024000, false));
    EXPECT_EQ(port.Failure(), SerialDevice::OpenFailure::NotFound);
    EXPECT_FALSE(port.Open("/dev/null", 1024000, false));
    EXPECT_EQ(port.Failure(), SerialDevice::OpenFailure::Refused);
}

TEST(SerialDeviceTest, MissingOrInvalidPortStaysClosed) {
    PtyPair pty;  // a port folder holding only COM3
    SerialDevice port;
    EXPECT_FALSE(port.Open("\\\\.\\\\COM4", 1024000, true));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Open("\\\\.\\\\LPT1", 1024000, true));
    EXPECT_FALSE(port.Open("/dev/null", 1024000, true));  // not a terminal
    EXPECT_FALSE(port.IsOpen());
    char buf[4];
    EXPECT_EQ(port.Read(buf, 4, 10), 0);
    EXPECT_EQ(port.Write("x", 1, 10), 0);
    EXPECT_EQ(port.BytesQueued(), 0);
}

TEST(SerialDeviceTest, ReadTimesOutWithWhatArrived) {
    PtyPair pty;
    SerialDevice port;
    ASSERT_TRUE(port.Open(pty.PortName(), 1024000, false));
    pty.Send("abc");
    char buf[8] = {};
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, 8, 50), 3);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(45));
    EXPECT_EQ(std::string(buf, 3), "abc");
}

}  // namespace

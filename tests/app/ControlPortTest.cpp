// The control port's one owner over a pseudo-terminal: who may send while
// an exchange waits, the wait for the command's own reply, and silence
// towards a port that hung up.

#include "ControlPort.h"

#include "PtyPair.h"
#include "QSerialThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using testsupport::PtyPair;

std::unique_ptr<QSerialThread> OpenPort(const PtyPair& pty) {
    auto port = std::make_unique<QSerialThread>();
    EXPECT_TRUE(port->Open(pty.PortName(), 1024000, 1, false));
    return port;
}

TEST(ControlPortTest, WhileAnExchangeWaitsTheTriesStandBackAndSendsQueueBehindIt) {
    PtyPair pty;
    ControlPort control(50, 10000);
    control.Hold(OpenPort(pty));
    ASSERT_TRUE(control.IsOpen());

    // An exchange holds the port until the device answers it.
    std::thread exchange([&] { EXPECT_EQ(control.Exchange(DeviceCommand::StopCapture).size(), 1u); });
    ASSERT_EQ(pty.Receive(2), std::string("\x07\x00", 2));
    DataList replies;
    EXPECT_FALSE(control.TryTakeReplies(replies));
    EXPECT_FALSE(control.TryExchange(DeviceCommand::ReadDeviceInfo, replies));
    // A blocking send waits for the exchange to end: nothing comes between.
    std::thread send([&] { control.Send(DeviceCommand::KeepAlive); });
    EXPECT_EQ(pty.Receive(1, 100), "");
    pty.Send(std::string("\x07 \x00", 3));
    exchange.join();
    send.join();
    EXPECT_EQ(pty.Receive(2), std::string("\x08\x00", 2));
    EXPECT_TRUE(control.TryTakeReplies(replies));
    EXPECT_TRUE(replies.empty());
}

TEST(ControlPortTest, ExchangeKeepsWaitingPastOtherRepliesAndTheGoodbyeCloses) {
    PtyPair pty;
    ControlPort control(20, 2000);
    control.Hold(OpenPort(pty));
    std::thread device([&] {
        pty.Receive(2);
        pty.Send(std::string("\x08 \x00", 3));  // a late keep-alive answer first
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.Send(std::string("\x05 \x00", 3));
    });
    const DataList replies = control.Exchange(DeviceCommand::StartCapture);
    device.join();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies.back()->Bytes()[0], 0x05);

    std::thread goodbye([&] {
        pty.Receive(2);
        pty.Send(std::string("\x03 \x00", 3));
    });
    control.ExchangeAndRelease(DeviceCommand::Disconnect);
    goodbye.join();
    EXPECT_FALSE(control.IsHeld());
    control.Send(DeviceCommand::KeepAlive);  // nothing held: nothing written, no crash
}

TEST(ControlPortTest, NothingIsSentOrAwaitedOnAPortThatHungUp) {
    PtyPair pty;
    ControlPort control(150, 10000);
    control.Hold(OpenPort(pty));
    pty.CloseMaster();
    std::string reason;
    for (int i = 0; i < 200 && !control.IsLost(&reason); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(control.IsLost(&reason));
    EXPECT_NE(reason, "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(control.Exchange(DeviceCommand::StopCapture).empty());
    // Not the 10 s maximum: nobody is there to answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    control.Release();
    EXPECT_FALSE(control.IsLost());
}

}  // namespace

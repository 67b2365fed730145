/*
 * Checks ParseSimCommandLine on the simulator's arguments: which SimOptions and SimFaults fields
 * each flag sets, and which argument lists it refuses. In --ports, the three numbers go to
 * comNumbers in ASK, control, FSK order. Faults are written as name:argument strings and may be
 * given several times.
 */
#include "SimCommandLine.h"

#include <gtest/gtest.h>

namespace {

// Throws away the help flag, which these tests never check.
bool Parse(std::vector<std::string> args, SimOptions& options, std::string* error = nullptr) {
    bool help = false;
    return ParseSimCommandLine(args, options, help, error);
}

}  // namespace

TEST(SimCommandLineTest, OptionsAndFaults) {
    SimOptions o;
    ASSERT_TRUE(Parse({"--port-dir", "/tmp/p", "--ports", "9,1,30", "--control-number", "901", "--build-date",
                       "2020.01.01", "--speed", "12.5", "--fault", "no-reply:0x26", "--fault", "late-reply:500",
                       "--fault", "vanish:fsk:2500", "--fault", "missing-port:ask", "--fault", "garbage:ask",
                       "--fault", "error-status", "--boot-loader", "--serial", "0102030405060708AB", "--stop-reply"},
                      o));
    EXPECT_EQ(o.portDir, "/tmp/p");
    EXPECT_EQ(o.comNumbers[0], 9);
    EXPECT_EQ(o.comNumbers[1], 1);
    EXPECT_EQ(o.comNumbers[2], 30);
    EXPECT_EQ(o.controlNumber, 901);
    EXPECT_EQ(o.buildDate, "2020.01.01");
    EXPECT_DOUBLE_EQ(o.speed, 12.5);
    // no-reply takes a command code, written in hex here.
    EXPECT_EQ(o.faults.noReply.count(0x26), 1u);
    EXPECT_EQ(o.faults.lateReplyMs, 500);
    EXPECT_EQ(o.faults.vanishPort, static_cast<int>(SimPort::Fsk));
    EXPECT_DOUBLE_EQ(o.faults.vanishAfterMs, 2500);
    EXPECT_EQ(o.faults.missingPort, static_cast<int>(SimPort::Ask));
    EXPECT_EQ(o.faults.garbagePort, static_cast<int>(SimPort::Ask));
    EXPECT_TRUE(o.faults.errorStatusAll);
    // Flags without a value just switch on.
    EXPECT_TRUE(o.bootLoader);
    EXPECT_TRUE(o.replyToStop);

    EXPECT_EQ(o.faults.dropBlocks, 0);

    SimOptions w;
    ASSERT_TRUE(Parse({"--fault", "wrong-build-date", "--control-port", "0", "--fault", "drop-blocks:1500:60"}, w));
    EXPECT_NE(w.buildDate, SimOptions().buildDate);
    // --control-port sets only the middle port number, and 0 is accepted there.
    EXPECT_EQ(w.comNumbers[1], 0);
    EXPECT_FALSE(w.replyToStop) << "StopCapture gets no reply unless asked";
    EXPECT_EQ(w.faults.dropBlocks, 60);
    // The drop-blocks fields come after:count, so 1500 is the time and 60 the block count.
    EXPECT_DOUBLE_EQ(w.faults.dropBlocksAfterMs, 1500);
}

TEST(SimCommandLineTest, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"--ports", "1,2"},          {"--ports", "1,2,100"},      {"--ports", "1,1,2"},
        {"--speed", "0"},            {"--speed", "fast"},         {"--fault", "vanish:ask"},
        {"--fault", "garbage:control"}, {"--fault", "no-reply:300"}, {"--fault", "explode"},
        {"--serial", "12"},          {"--port-dir"},              {"--unknown", "1"},
        {"--fault", "drop-blocks:100"}, {"--fault", "drop-blocks:100:0"}, {"--fault", "drop-blocks:-1:5"},
    };
    for (const auto& args : bad) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, &error)) << args[0];
        // Each refusal must also explain itself in error.
        EXPECT_FALSE(error.empty());
    }
}

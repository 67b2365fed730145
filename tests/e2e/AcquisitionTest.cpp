// Acquisition end to end, offscreen, against the simulated device: samples on
// the data ports become bursts, packets, events of the data hub, and events
// in the event file that the display tick's views write; the DAC control
// settles the simulated amplitude; silence raises one CEP time-out.

#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "AppParams.h"
#include "DacModel.h"
#include "EventCodes.h"
#include "EventFileReader.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "ScopedParams.h"
#include "Ui_MainWindow.h"
#include "WrittenEvents.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

size_t CountType(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }));
}

class AcquisitionTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    void Connect(SimOptions options) {
        bench = std::make_unique<SimBench>(options);
        ASSERT_TRUE(bench->Started());
        services = std::make_shared<RecordingServices>();
        window = std::make_unique<MainWindow>(nullptr, services);
        Probe().Form()->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
    }
    void TearDown() override {
        window.reset();
        bench.reset();
    }

    std::unique_ptr<SimBench> bench;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
};

TEST_F(AcquisitionTest, DefaultSessionBecomesEventsAndTheDacSettlesTheAmplitude) {
    SimOptions options;
    options.speed = 4;  // one pass of the session in about six seconds
    Connect(options);

    // Receiver packets of every Qi phase reach the event file through the tick.
    const std::set<uint32_t> wanted = {0x01, 0x71, 0x51, 0x03};
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto events = WrittenEvents();
            return std::all_of(wanted.begin(), wanted.end(),
                               [&](uint32_t type) { return CountType(events, type) > 0; });
        },
        15000));

    // The DAC control steps the level until the simulated amplitude range
    // lies within 2800..3200; the window and the device agree on the level.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int range = AskRangeForDac(bench->Device().DacLevel());
            return range >= 2800 && range <= 3200;
        },
        15000))
        << "device level " << bench->Device().DacLevel();
    ASSERT_TRUE(PumpUntil([&] { return Probe().DacLevel() == bench->Device().DacLevel(); }, 2000));
    EXPECT_TRUE(services->messages.empty());

    // The tick told the device how many bursts yielded a packet.
    const std::vector<Frame> frames = bench->ControlFrames();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                            [](const Frame& f) { return f.size() == 3 && f[0] == 0x31 && f[1] > 3; }));
}

// The device playing the scenario `json`, written to a file `name`.
SimOptions ScenarioOptions(const char* name, const char* json) {
    const QString scenario = testsupport::HomeDir() + "/" + name;
    QFile file(scenario);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    SimOptions options;
    options.scenarioPath = scenario.toStdString();
    return options;
}

// A few receiver packets, then a long silence.
SimOptions SilenceScenario() {
    return ScenarioOptions("silence.json", R"({"loop": false, "steps": [
        {"op": "carrier", "ms": 50, "hz": 145000},
        {"op": "ask", "header": 1, "message": [120]},
        {"op": "repeat", "count": 6, "steps": [
            {"op": "gap", "ms": 150}, {"op": "ask", "header": 3, "message": [0]}]},
        {"op": "off", "ms": 20000}]})");
}

const Frame kSavedLevel = TextFrame(0x29, "pAYAAA==");  // 1700, the saved level

TEST_F(AcquisitionTest, SilenceAfterPacketsRaisesOneCepTimeoutAndResendsTheSavedLevel) {
    Connect(SilenceScenario());
    ASSERT_TRUE(PumpUntil([&] { return CountType(WrittenEvents(), EventType::CepTimeout) > 0; }, 12000));
    // Not repeated while no further packet arrives.
    QTest::qWait(1500);
    const auto events = WrittenEvents();
    EXPECT_EQ(1u, CountType(events, EventType::CepTimeout));
    EXPECT_GT(CountType(events, 0x03), 0u);

    const std::vector<Frame> frames = bench->ControlFrames();
    EXPECT_GE(std::count(frames.begin(), frames.end(), kSavedLevel), 2);  // at start and after the time-out
    EXPECT_EQ(1700, Probe().DacLevel());
}

TEST_F(AcquisitionTest, ManualDacControlSendsNoLevelFromTheLoops) {
    bench = std::make_unique<SimBench>(SilenceScenario());
    ASSERT_TRUE(bench->Started());
    services = std::make_shared<RecordingServices>();
    window = std::make_unique<MainWindow>(nullptr, services);
    AppParams::Instance()->m_dac_manual = 1;
    Probe().Form()->actionConnect->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());

    ASSERT_TRUE(PumpUntil([&] { return CountType(WrittenEvents(), EventType::CepTimeout) > 0; }, 12000));
    // Only the start sends the saved level; neither the DAC steps nor the
    // time-out send one.
    const std::vector<Frame> frames = bench->ControlFrames();
    EXPECT_EQ(1, std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f[0] == 0x29; }));
    EXPECT_EQ(1, std::count(frames.begin(), frames.end(), kSavedLevel));
}

// A receiver packet at 300 ms and the transmitter's ACK about 300 ms later,
// then silence.
SimOptions PacketAndAckScenario() {
    SimOptions options = ScenarioOptions("packet-and-ack.json", R"({"loop": false, "steps": [
        {"op": "carrier", "ms": 300, "hz": 145000},
        {"op": "ask", "header": 1, "message": [120]},
        {"op": "gap", "ms": 300},
        {"op": "response", "pattern": "ACK"},
        {"op": "gap", "ms": 200},
        {"op": "off", "ms": 20000}]})");
    options.speed = 2;
    return options;
}

// The start times (us) of the first Signal Strength and the first ACK
// pattern in the event file from event `from` on; -1 while missing.
std::pair<int64_t, int64_t> PacketAndAckTimes(size_t from) {
    const auto events = WrittenEvents();
    int64_t ask = -1, ack = -1;
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i]->type == 0x01 && ask < 0) ask = events[i]->timing.startTime;
        if (events[i]->type == EventType::TxPattern && ack < 0) ack = events[i]->timing.startTime;
    }
    return {ask, ack};
}

// Both streams' times count from StartCapture, also for a second capture of
// the same connection: the device restarts its traffic there, so the second
// capture's events carry the first's times, on one clock for both streams.
TEST_F(AcquisitionTest, StopThenStartRestartsBothTimeBases) {
    Connect(PacketAndAckScenario());
    auto complete = [](const std::pair<int64_t, int64_t>& t) { return t.first >= 0 && t.second >= 0; };
    ASSERT_TRUE(PumpUntil([&] { return complete(PacketAndAckTimes(0)); }, 10000));
    const auto first = PacketAndAckTimes(0);
    // What the device sent: the packet 300 ms after StartCapture, the ACK
    // 300 ms after the packet's end.
    EXPECT_NEAR(first.first, 300000, 20000);
    EXPECT_GT(first.second, first.first + 300000);
    EXPECT_LT(first.second, first.first + 360000);

    QTest::qWait(1500);  // a capture of some length before the stop
    const size_t before = WrittenEvents().size();
    Probe().Form()->actionStop->trigger();
    QTest::qWait(300);
    Probe().Form()->actionStart->trigger();
    ASSERT_TRUE(Probe().IsAcquiring());
    ASSERT_TRUE(PumpUntil([&] { return complete(PacketAndAckTimes(before)); }, 10000));
    const auto second = PacketAndAckTimes(before);
    EXPECT_NEAR(second.first, first.first, 3000) << "the ASK time base restarts";
    EXPECT_NEAR(second.second, first.second, 3000) << "the FSK time base restarts";
    EXPECT_NEAR(second.second - second.first, first.second - first.first, 3000) << "one clock";
}

// Stray bytes on a data port (the device's garbage fault: five bytes after
// the first block and after every 64th) cost no packet: the reader finds the
// block format again and logs what it dropped.
TEST_F(AcquisitionTest, StrayBytesOnADataPortAreDroppedAndLogged) {
    const struct {
        SimPort port;
        const char* logged;
    } cases[] = {{SimPort::Ask, "ASK port: 5 bytes dropped"}, {SimPort::Fsk, "FSK port: 5 bytes dropped"}};
    for (const auto& c : cases) {
        SimOptions options = PacketAndAckScenario();
        options.faults.garbagePort = static_cast<int>(c.port);
        Connect(options);
        const auto times = [] { return PacketAndAckTimes(0); };
        EXPECT_TRUE(PumpUntil([&] { return times().first >= 0 && times().second >= 0; }, 10000)) << c.logged;
        const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
        TearDown();
    }
}

// Receiver packets every 150 ms on a steady carrier, for long enough that
// blocks can go missing in the middle.
SimOptions SteadyPacketsScenario() {
    SimOptions options = ScenarioOptions("steady.json", R"({"loop": false, "steps": [
        {"op": "carrier", "ms": 300, "hz": 145000},
        {"op": "repeat", "count": 40, "steps": [
            {"op": "ask", "header": 3, "message": [0]}, {"op": "gap", "ms": 150}]},
        {"op": "off", "ms": 20000}]})");
    options.speed = 2;
    return options;
}

// The Signal Lost events of the event file, by port.
std::vector<std::shared_ptr<MsgInfo>> SignalLostEvents(const char* port) {
    std::vector<std::shared_ptr<MsgInfo>> out;
    for (const auto& e : WrittenEvents()) {
        if (e->type == EventType::SignalLost && e->common.Summary.rfind(std::string(port) + " port", 0) == 0)
            out.push_back(e);
    }
    return out;
}

// Process-log lines after `marker` that hold `text`.
size_t LogLinesWith(const std::string& marker, const std::string& text) {
    const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
    const size_t from = log.rfind(marker);
    return size_t(testsupport::Occurrences(from == std::string::npos ? log : log.substr(from), text));
}

// Blocks the device dropped on both data ports (its buffer full while the
// program stalled) are told once, by the ASK port's counter: a warning event
// in the event file with the start and length of the signal lost, and a
// process-log line. A clean stream tells nothing.
TEST_F(AcquisitionTest, BlocksTheDeviceDroppedAreReportedOnce) {
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "blocks dropped" : "clean stream");
        const std::string marker = drop ? "drop test: blocks dropped" : "drop test: clean stream";
        LogFile::Instance()->Printf("%s", marker.c_str());
        SimOptions options = SteadyPacketsScenario();
        if (drop) {
            options.faults.dropBlocks = 60;  // about half a second of signal
            options.faults.dropBlocksAfterMs = 1500;
        }
        Connect(options);
        // Packets from well after the gap are in the file.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const auto events = WrittenEvents();
                return std::any_of(events.begin(), events.end(), [](const auto& e) {
                    return e->type == 0x03 && e->timing.startTime > 3500000;
                });
            },
            20000));
        const std::string lostLine = " port: signal lost from ";
        if (!drop) {
            EXPECT_TRUE(SignalLostEvents("ASK").empty());
            EXPECT_TRUE(SignalLostEvents("FSK").empty());
            EXPECT_EQ(LogLinesWith(marker, lostLine), 0u);
            TearDown();
            continue;
        }
        // The device dropped blocks on both data ports; the ASK port's
        // counter tells the loss, once.
        int64_t startUs = 0, endUs = 0;
        ASSERT_TRUE(bench->Device().FaultDropSpan(SimPort::Ask, &startUs, &endUs));
        const auto events = SignalLostEvents("ASK");
        ASSERT_EQ(events.size(), 1u);
        const PacketTiming& t = events[0]->timing;
        EXPECT_EQ(events[0]->eventG.warningCount, 1);
        // The start is where the received samples ended.
        EXPECT_NEAR(static_cast<double>(t.startTime), static_cast<double>(startUs), 1000.0);
        // The counter tells how many blocks went, not how long each was:
        // they count as the capture's mean block, and the device's blocks
        // follow its passes.
        EXPECT_NEAR(static_cast<double>(t.bitTimesUs), static_cast<double>(endUs - startUs),
                    0.5 * static_cast<double>(endUs - startUs));
        EXPECT_EQ(LogLinesWith(marker, "ASK" + lostLine), 1u);
        EXPECT_TRUE(SignalLostEvents("FSK").empty());
        EXPECT_EQ(LogLinesWith(marker, "FSK" + lostLine), 0u);
        TearDown();
    }
}

}  // namespace

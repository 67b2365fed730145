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
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "QiBytes.h"
#include "ScenarioPlayer.h"
#include "ScopedParams.h"
#include "Ui_MainWindow.h"
#include "WrittenEvents.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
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
    void Connect(SimOptions options, std::unique_ptr<SampleSource> source = nullptr) {
        bench = std::make_unique<SimBench>(options, std::move(source));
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

// Receiver packets about once a second, each with its own Control Error
// value (so the packet after a gap is known by its bytes) and followed by a
// transmitter response 200 ms later; the carrier stays on throughout, for
// two and a half minutes of signal.
constexpr int kNumberedPackets = 150;

Scenario NumberedPacketsScenario() {
    Scenario s;
    s.loop = false;
    const auto timed = [&s](ScenarioStep::Kind kind, double ms, double hz = 0) {
        ScenarioStep step;
        step.kind = kind;
        step.ms = ms;
        step.hz = hz;
        s.steps.push_back(step);
    };
    timed(ScenarioStep::Kind::Carrier, 300, 145000);
    for (int i = 0; i < kNumberedPackets; ++i) {
        ScenarioStep ask;
        ask.kind = ScenarioStep::Kind::Ask;
        ask.bytes = siggen::QiPacketBytes(0x03, {static_cast<uint8_t>(i)});
        s.steps.push_back(ask);
        timed(ScenarioStep::Kind::Gap, 200);
        ScenarioStep response;
        response.kind = ScenarioStep::Kind::Response;
        response.pattern = 0xFF;  // ACK
        s.steps.push_back(response);
        timed(ScenarioStep::Kind::Gap, 750);
    }
    timed(ScenarioStep::Kind::Off, 2000);
    return s;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) out += QString::asprintf("%02X ", b).toStdString();
    return out;
}

int64_t StartUs(const ScenarioPlayer::PacketSpan& span) { return static_cast<int64_t>(span.startTicks) / 60; }

// The Signal Lost events of the event file, by port.
std::vector<std::shared_ptr<MsgInfo>> SignalLostEvents(const std::vector<std::shared_ptr<MsgInfo>>& events,
                                                       const char* port) {
    std::vector<std::shared_ptr<MsgInfo>> out;
    for (const auto& e : events) {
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

// Rows at any depth below `item` whose text begins with `text`.
int TreeRowsWith(const QStandardItem* item, const QString& text) {
    int rows = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem* child = item->child(r);
        rows += (child->text().startsWith(text) ? 1 : 0) + TreeRowsWith(child, text);
    }
    return rows;
}

// Lines of the event window's log pane that hold `text`.
int LogPaneLinesWith(const QEventWindow& window, const QString& text) {
    return static_cast<int>(std::count_if(window.LogLines().begin(), window.LogLines().end(),
                                          [&](const QString& line) { return line.contains(text); }));
}

struct DropCase {
    const char* name;
    int blocks;  // dropped on both data ports from kDropAfterMs of signal on; 0: none
};

// The program takes a jump of the block counter for a gap only while the
// wall time since the capture started can hold it (twice that, and 2 s),
// which suits a real device's real-time stream. The simulated device plays
// at double speed, so the drop comes late enough for that bound to keep a
// wide margin however slow a loaded machine is; and the lost blocks, which
// count as the capture's mean block, are then measured on many blocks, not
// on the irregular ones of the capture's first moments.
constexpr int kDropAfterMs = 20000;

// Named by its name in test lists.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class BlockDropTest : public AcquisitionTest, public ::testing::WithParamInterface<DropCase> {};

// Blocks the device dropped on both data ports (its buffer full while the
// program stalled), however many, are told once, by the ASK port's counter:
// a warning event in the event file with the start and length of the signal
// lost, and a process-log line. The packets after the gap keep their place
// on the capture clock, off by no more than the told length is off (the
// counter tells how many blocks went, not how long each was: they count as
// the capture's mean block), and the transmitter's responses stay on the
// same clock. The receiver spoke on through the drop: the silence the gap
// covers is no CEP time-out. A clean stream tells nothing.
TEST_P(BlockDropTest, TheGapIsToldOnceAndLaterPacketsKeepTheirTimes) {
    const DropCase c = GetParam();
    const std::string marker = std::string("block drop test: ") + c.name;
    LogFile::Instance()->Printf("%s", marker.c_str());
    const Scenario scenario = NumberedPacketsScenario();
    SimOptions options;
    options.speed = 2;
    options.faults.dropBlocks = c.blocks;
    options.faults.dropBlocksAfterMs = kDropAfterMs;
    auto player = std::make_unique<ScenarioPlayer>(scenario, options.seed);
    const ScenarioPlayer* played = player.get();
    Connect(options, std::move(player));

    // Packet i is step 1 + 4 i, its response step 3 + 4 i.
    const auto askBytes = [&](size_t packet) { return Hex(scenario.steps[1 + 4 * packet].bytes); };
    const auto spanOf = [&](size_t step, ScenarioPlayer::PacketSpan* out) {
        for (const auto& span : played->PacketSpans()) {
            if (span.step == step) {
                *out = span;
                return true;
            }
        }
        return false;
    };
    const auto askEvent = [](const std::vector<std::shared_ptr<MsgInfo>>& events, const std::string& bytes) {
        for (const auto& e : events) {
            if (e->type == 0x03 && e->packet.PacketData == bytes) return e;
        }
        return std::shared_ptr<MsgInfo>();
    };
    // The response written nearest to `us`.
    const auto responseNear = [](const std::vector<std::shared_ptr<MsgInfo>>& events, int64_t us) {
        std::shared_ptr<MsgInfo> best;
        for (const auto& e : events) {
            if (e->type == EventType::TxPattern &&
                (!best || std::llabs(e->timing.startTime - us) < std::llabs(best->timing.startTime - us)))
                best = e;
        }
        return best;
    };

    // The drop is over; the first packet that began after it on both ports
    // (or the fourth, on a clean stream) and its response are written.
    int64_t dropStartUs = 0, dropEndUs = 0;
    size_t after = 3;
    ScenarioPlayer::PacketSpan askSpan, responseSpan;
    std::vector<std::shared_ptr<MsgInfo>> events;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (c.blocks > 0) {
                int64_t fskStartUs = 0, fskEndUs = 0;
                if (bench->Device().BlocksDropped(SimPort::Ask) < uint64_t(c.blocks) ||
                    bench->Device().BlocksDropped(SimPort::Fsk) < uint64_t(c.blocks) ||
                    !bench->Device().FaultDropSpan(SimPort::Ask, &dropStartUs, &dropEndUs) ||
                    !bench->Device().FaultDropSpan(SimPort::Fsk, &fskStartUs, &fskEndUs))
                    return false;
                after = 0;
                while (spanOf(1 + 4 * after, &askSpan) && StartUs(askSpan) <= std::max(dropEndUs, fskEndUs))
                    ++after;
            }
            if (!spanOf(1 + 4 * after, &askSpan) || !spanOf(3 + 4 * after, &responseSpan)) return false;
            events = WrittenEvents();
            return askEvent(events, askBytes(after)) &&
                   std::any_of(events.begin(), events.end(), [&](const auto& e) {
                       return e->type == EventType::TxPattern &&
                              e->timing.startTime >= StartUs(responseSpan) - 50000;
                   });
        },
        300000));
    ASSERT_LT(after, size_t(kNumberedPackets)) << "the scenario outlasts the drop";

    // Where the program places a packet and a response, against where the
    // device sent them: taken from the first packet and response, long
    // before any drop.
    ScenarioPlayer::PacketSpan firstAsk, firstResponse;
    ASSERT_TRUE(spanOf(1, &firstAsk));
    ASSERT_TRUE(spanOf(3, &firstResponse));
    const auto ask0 = askEvent(events, askBytes(0));
    const auto response0 = responseNear(events, StartUs(firstResponse));
    ASSERT_TRUE(ask0 && response0);
    const int64_t askOffset = ask0->timing.startTime - StartUs(firstAsk);
    const int64_t responseOffset = response0->timing.startTime - StartUs(firstResponse);
    // The time errors of the packet after the drop and of its response.
    const int64_t askError = askEvent(events, askBytes(after))->timing.startTime - StartUs(askSpan) - askOffset;
    const auto response = responseNear(events, StartUs(responseSpan) + responseOffset);
    const int64_t responseError = response->timing.startTime - StartUs(responseSpan) - responseOffset;
    EXPECT_LE(std::llabs(responseError), 2000) << "the FSK stream's own clock";

    const std::string lostLine = " port: signal lost from ";
    EXPECT_EQ(0u, CountType(events, EventType::CepTimeout)) << "the receiver never fell silent";
    EXPECT_TRUE(SignalLostEvents(events, "FSK").empty());
    EXPECT_EQ(LogLinesWith(marker, "FSK" + lostLine), 0u);
    if (c.blocks == 0) {
        EXPECT_TRUE(SignalLostEvents(events, "ASK").empty());
        EXPECT_EQ(LogLinesWith(marker, "ASK" + lostLine), 0u);
        EXPECT_LE(std::llabs(askError), 2000);
        return;
    }
    const int64_t lostUs = dropEndUs - dropStartUs;
    const auto lost = SignalLostEvents(events, "ASK");
    ASSERT_EQ(lost.size(), 1u) << "signal lost for " << lostUs << " us; the packet after it is " << askError
                               << " us off";
    const PacketTiming& t = lost[0]->timing;
    EXPECT_EQ(lost[0]->eventG.warningCount, 1);
    EXPECT_EQ(LogLinesWith(marker, "ASK" + lostLine), 1u);
    const QEventWindow& eventWindow = *Probe().RealWindow()->EventWindow();
    EXPECT_EQ(TreeRowsWith(eventWindow.Model()->invisibleRootItem(), "Signal Lost: ASK port"), 1);
    EXPECT_EQ(LogPaneLinesWith(eventWindow, "Signal Lost: ASK port"), 1);
    // The start is where the received samples ended.
    EXPECT_NEAR(double(t.startTime), double(dropStartUs), 1000.0);
    // The told length is the mean block's estimate of the span (the
    // device's blocks follow its passes: what one holds varies) ...
    EXPECT_NEAR(double(t.bitTimesUs), double(lostUs), 0.2 * double(lostUs));
    // ... and the packet after the gap is off by what the estimate is off,
    // as is the transmitter's response to it against the receiver packet.
    EXPECT_NEAR(double(askError), double(t.bitTimesUs - lostUs), 2000.0);
    EXPECT_NEAR(double(askError - responseError), double(t.bitTimesUs - lostUs), 3000.0);
}

// Block counts at double speed, where a block holds about 8.5 ms of signal.
INSTANTIATE_TEST_SUITE_P(DropLengths, BlockDropTest,
                         ::testing::Values(DropCase{"clean", 0}, DropCase{"half_a_second", 60},
                                           DropCase{"under_ten_seconds", 1150}, DropCase{"eleven_seconds", 1300},
                                           DropCase{"a_minute", 7000}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace

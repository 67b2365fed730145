// Stopping a capture in the middle of power transfer, end to end against the
// simulated device: whatever ended a moment before the stop was decoded and
// must be in the event file, whether the user stops, disconnects or closes
// the program, and however often Clear emptied the views meanwhile.

#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "DefaultScenario.h"
#include "EventCodes.h"
#include "EventFileReader.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "ScenarioPlayer.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 60e6;

// The scenario player, watched: how far the device has streamed.
class WatchedPlayer : public SampleSource {
public:
    explicit WatchedPlayer(std::unique_ptr<ScenarioPlayer> player) : m_player(std::move(player)) {}
    void Restart() override {
        m_taken = 0;
        m_player->Restart();
    }
    void Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask, std::vector<std::uint16_t>& fsk) override {
        m_player->Take(ticks, ask, fsk);
        m_taken = ticks;
    }
    void SetAskRange(int range) override { m_player->SetAskRange(range); }

    double StreamedSeconds() const { return double(m_taken.load()) / kTicksPerSecond; }
    std::vector<ScenarioPlayer::PacketSpan> Spans() const { return m_player->PacketSpans(); }

private:
    std::unique_ptr<ScenarioPlayer> m_player;
    std::atomic<std::uint64_t> m_taken{0};
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) out += QString::asprintf("%02X ", b).toStdString();
    return out;
}

// A packet as the event file shows it: type and bytes.
std::string Describe(uint32_t type, const std::string& hex) { return std::to_string(type) + ":" + hex; }

std::string Describe(const ScenarioStep& step) {
    if (step.kind == ScenarioStep::Kind::Response) return Describe(EventType::TxPattern, Hex({step.pattern}));
    return Describe(step.bytes[0], Hex(step.bytes));
}

enum class Ending { Stop, Disconnect, Close };

struct StopCase {
    const char* name;
    Ending ending;
    double stopAtSeconds;  // signal time since the capture started
    // Signal times at which Clear is pressed before the stop, in order.
    std::vector<double> clearAtSeconds = {};
};

class CaptureStopTest : public ::testing::TestWithParam<StopCase> {};

// Every packet that ended this long before the stop has had time to be
// decoded; it must be kept.
constexpr double kDecodedAfterSeconds = 0.7;

TEST_P(CaptureStopTest, EveryPacketEndedBeforeTheStopIsInTheEventFile) {
    const StopCase c = GetParam();
    Scenario scenario = DefaultScenario();
    scenario.loop = false;
    SimOptions options;
    options.speed = 2;
    auto player = std::make_unique<WatchedPlayer>(std::make_unique<ScenarioPlayer>(scenario, options.seed));
    WatchedPlayer* watched = player.get();
    SimBench bench(options, std::move(player));
    ASSERT_TRUE(bench.Started());
    auto services = std::make_shared<RecordingServices>();
    auto window = std::make_unique<MainWindow>(nullptr, services);
    MainWindowProbe probe(*window);
    window->show();
    probe.Form()->actionConnect->trigger();
    ASSERT_TRUE(probe.IsAcquiring());

    for (const double clearAt : c.clearAtSeconds) {
        ASSERT_TRUE(PumpUntil([&] { return watched->StreamedSeconds() >= clearAt; }, 30000));
        probe.Form()->actionClear->trigger();
        // The views start over (an empty tree, however many rows the ticks
        // had shown by now); the capture goes on.
        EXPECT_EQ(probe.RealWindow()->EventWindow()->TreeRows(), 0);
        ASSERT_TRUE(probe.IsAcquiring());
    }
    ASSERT_TRUE(PumpUntil([&] { return watched->StreamedSeconds() >= c.stopAtSeconds; }, 30000));
    const double stoppedAt = watched->StreamedSeconds();
    switch (c.ending) {
    case Ending::Stop: probe.Form()->actionStop->trigger(); break;
    case Ending::Disconnect: probe.Form()->actionDisconnect->trigger(); break;
    case Ending::Close: window->close(); break;
    }
    ASSERT_FALSE(probe.IsAcquiring());
    EXPECT_TRUE(services->messages.empty());

    std::vector<std::shared_ptr<MsgInfo>> events;
    ASSERT_TRUE(EventFileReader::ReadFile(probe.RealWindow()->EventWindow()->Files().EventPath().toStdString(),
                                          events));
    // Packets repeat (Control Errors, ACKs): each written one accounts for
    // one sent packet of its kind.
    std::map<std::string, int> written;
    for (const auto& e : events) {
        if (!e->packet.PacketData.empty()) ++written[Describe(e->type, e->packet.PacketData)];
    }
    int required = 0;
    int powerTransfer = 0;
    std::string missing;
    double oldestMissing = -1;
    for (const ScenarioPlayer::PacketSpan& span : watched->Spans()) {
        const double end = double(span.endTicks) / kTicksPerSecond;
        if (end > stoppedAt - kDecodedAfterSeconds) continue;
        const std::string packet = Describe(scenario.steps[span.step]);
        ++required;
        powerTransfer += packet.rfind("3:", 0) == 0 ? 1 : 0;
        if (written[packet]-- > 0) continue;
        missing += packet + " ended " + std::to_string(stoppedAt - end) + " s before the stop\n";
        if (oldestMissing < 0) oldestMissing = stoppedAt - end;
    }
    // The stop falls in power transfer, after identification and negotiation.
    ASSERT_GT(powerTransfer, 4);
    EXPECT_TRUE(missing.empty()) << required << " packets ended before " << stoppedAt - kDecodedAfterSeconds
                                 << " s; missing, the oldest " << oldestMissing << " s before the stop:\n"
                                 << missing;
}

INSTANTIATE_TEST_SUITE_P(Endings, CaptureStopTest,
                         ::testing::Values(StopCase{"Stop", Ending::Stop, 6.0},
                                           StopCase{"Disconnect", Ending::Disconnect, 8.3},
                                           StopCase{"Close", Ending::Close, 10.1},
                                           StopCase{"ClearTwiceThenStop", Ending::Stop, 12.0, {5.0, 8.5}}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace

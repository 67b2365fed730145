// The FSK carrier band of the settings, end to end against the simulated
// device: a band changed after the program started is the one the next
// Connect decodes with.

#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "AppParams.h"
#include "EventCodes.h"
#include "EventFileReader.h"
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

namespace {

bool HasType(const std::vector<std::shared_ptr<MsgInfo>>& events, uint32_t type) {
    return std::any_of(events.begin(), events.end(), [type](const auto& e) { return e->type == type; });
}

// A transmitter at 100 kHz, below the default band: a Digital Ping, then
// its Identification and an ACK on a steady carrier.
SimOptions HundredKilohertzScenario() {
    const QString scenario = testsupport::HomeDir() + "/fsk-100khz.json";
    QFile file(scenario);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"loop": false, "steps": [
        {"op": "ping", "ms": 65, "hz": 100000}, {"op": "off", "ms": 435},
        {"op": "carrier", "ms": 300, "hz": 100000},
        {"op": "fsk", "header": 48, "message": [18, 0, 76]},
        {"op": "gap", "ms": 100},
        {"op": "response", "pattern": "ACK"},
        {"op": "gap", "ms": 200},
        {"op": "off", "ms": 20000}]})");
    SimOptions options;
    options.scenarioPath = scenario.toStdString();
    options.speed = 2;
    return options;
}

TEST(FskBand, ABandChangedAfterStartIsTakenAtConnect) {
    const testsupport::ScopedParams paramsGuard;
    AppParams::Instance()->m_min_freq = 110000;
    AppParams::Instance()->m_max_freq = 400000;
    SimBench bench(HundredKilohertzScenario());
    ASSERT_TRUE(bench.Started());
    auto services = std::make_shared<RecordingServices>();
    auto window = std::make_unique<MainWindow>(nullptr, services);
    // As the settings dialog leaves it, with the program running.
    AppParams::Instance()->m_min_freq = 90000;
    AppParams::Instance()->m_max_freq = 400000;

    MainWindowProbe(*window).Form()->actionConnect->trigger();
    ASSERT_TRUE(MainWindowProbe(*window).IsAcquiring());
    EXPECT_TRUE(PumpUntil(
        [] {
            const auto events = WrittenEvents();
            return HasType(events, EventType::DigitalPing) && HasType(events, 0x30) &&
                   HasType(events, EventType::TxPattern);
        },
        15000));
    window.reset();
}

}  // namespace

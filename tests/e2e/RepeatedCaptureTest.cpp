// Two captures in one run of the program, end to end against the simulated
// device: the first stops in the middle of power transfer, the second finds
// the pad only pinging. Whatever the second capture's measurement files,
// monitors and charts show must be its own: with no Received Power and no
// Charge Status yet, nothing but zeros.

#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "AppParams.h"
#include "ChargeMonitor.h"
#include "DefaultScenario.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "PercentMonitor.h"
#include "QWindowReal.h"
#include "QwtChart.h"
#include "ScenarioPlayer.h"
#include "ScopedParams.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The built-in session for the first capture; from the second capture on, a
// pad that only pings (no receiver, so no measured value at all).
class SecondCaptureOnlyPings : public SampleSource {
public:
    explicit SecondCaptureOnlyPings(std::uint32_t seed)
        : m_session(SessionOnce(), seed), m_pings(Pings(), seed) {}
    void Restart() override {
        ++m_starts;
        Current().Restart();
    }
    void Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask, std::vector<std::uint16_t>& fsk) override {
        Current().Take(ticks, ask, fsk);
    }
    void SetAskRange(int range) override {
        m_session.SetAskRange(range);
        m_pings.SetAskRange(range);
    }

private:
    static Scenario SessionOnce() {
        Scenario s = DefaultScenario();
        s.loop = false;
        return s;
    }
    static Scenario Pings() {
        Scenario s;
        s.loop = true;
        ScenarioStep ping;
        ping.kind = ScenarioStep::Kind::Ping;
        ping.ms = 65;
        ping.hz = 175000;
        ScenarioStep off;
        off.kind = ScenarioStep::Kind::Off;
        off.ms = 400;
        s.steps = {off, ping};
        return s;
    }
    ScenarioPlayer& Current() { return m_starts.load() <= 1 ? m_session : m_pings; }

    ScenarioPlayer m_session;
    ScenarioPlayer m_pings;
    std::atomic<int> m_starts{0};
};

QStringList ReadLines(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The measurement files of a monitor in the connection's data folder.
QStringList MonitorFiles(const char* suffix) {
    const QDir folder(QString::fromStdString(AppParams::Instance()->m_data_dir));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

// The one file of `suffix` not among `known`; empty while there is none.
QString NewMonitorFile(const char* suffix, const QStringList& known) {
    for (const QString& path : MonitorFiles(suffix))
        if (!known.contains(path)) return path;
    return QString();
}

// Every y of every series of `chart` is 0 (and there is at least one point).
bool OnlyZeros(const QwtChart* chart) {
    int points = 0;
    for (const QtCharts::QLineSeries* series : {chart->Series1(), chart->Series2()}) {
        if (!series) continue;
        for (const QPointF& p : series->pointsVector()) {
            if (p.y() != 0.0) return false;
            ++points;
        }
    }
    return points > 0;
}

std::string Text(const QStringList& lines) { return lines.join('\n').toStdString(); }

enum class Restart { StopAndStart, DisconnectAndConnect };

class RepeatedCaptureTest : public ::testing::TestWithParam<Restart> {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;
};

TEST_P(RepeatedCaptureTest, SecondCaptureShowsNoValueOfTheFirst) {
    SimOptions options;
    options.speed = 4;
    SimBench bench(options, std::make_unique<SecondCaptureOnlyPings>(options.seed));
    ASSERT_TRUE(bench.Started());
    auto services = std::make_shared<RecordingServices>();
    auto window = std::make_unique<MainWindow>(nullptr, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MainWindowProbe probe(*window);
    Ui_MainWindow* form = probe.Form();
    form->actionPercent->trigger();
    form->actionChargeMonitor->trigger();
    form->actionConnect->trigger();
    ASSERT_TRUE(probe.IsAcquiring());

    // The first capture runs into power transfer: its files hold received
    // power and the receiver's charge.
    const auto measured = [] {
        const QStringList files = MonitorFiles(".Percent.txt");
        const QStringList charges = MonitorFiles(".Charge.txt");
        if (files.size() != 1 || charges.size() != 1) return false;
        bool power = false;
        for (const QString& l : ReadLines(files.first())) power |= l.section(' ', 3).chopped(1).toDouble() > 0;
        bool charge = false;
        for (const QString& l : ReadLines(charges.first())) charge |= l.section(' ', 1, 1).toInt() > 0;
        return power && charge;
    };
    ASSERT_TRUE(PumpUntil(measured, 30000));
    const QStringList firstFiles = MonitorFiles(".Percent.txt") + MonitorFiles(".Charge.txt");

    if (GetParam() == Restart::StopAndStart) {
        form->actionStop->trigger();
        ASSERT_FALSE(probe.IsAcquiring());
        form->actionStart->trigger();
    } else {
        form->actionDisconnect->trigger();
        ASSERT_FALSE(probe.IsAcquiring());
        form->actionConnect->trigger();
    }
    ASSERT_TRUE(probe.IsAcquiring());

    // Two lines a file (a second apart) and the points the monitors drew.
    QString powerFile;
    QString chargeFile;
    ASSERT_TRUE(PumpUntil(
        [&] {
            powerFile = NewMonitorFile(".Percent.txt", firstFiles);
            chargeFile = NewMonitorFile(".Charge.txt", firstFiles);
            return ReadLines(powerFile).size() >= 2 && ReadLines(chargeFile).size() >= 2;
        },
        30000));
    const QStringList power = ReadLines(powerFile);
    const QStringList charge = ReadLines(chargeFile);
    for (const QString& line : power)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" 0 0.00% 0.00W"))) << Text(power);
    for (const QString& line : charge) EXPECT_TRUE(line.endsWith(QStringLiteral(" 0 0"))) << Text(charge);

    EXPECT_TRUE(OnlyZeros(probe.PowerMonitor()->findChild<QwtChart*>()));
    EXPECT_TRUE(OnlyZeros(probe.ChargeMonitorWindow()->findChild<QwtChart*>()));
    QWindowReal* real = probe.RealWindow();
    EXPECT_TRUE(OnlyZeros(real->PowerChart()));
    EXPECT_TRUE(OnlyZeros(real->PercentageChart()));
    EXPECT_TRUE(OnlyZeros(real->ChargedChart()));

    form->actionDisconnect->trigger();
    EXPECT_TRUE(services->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Restarts, RepeatedCaptureTest,
                         ::testing::Values(Restart::StopAndStart, Restart::DisconnectAndConnect),
                         [](const ::testing::TestParamInfo<Restart>& info) {
                             return info.param == Restart::StopAndStart ? "StopAndStart" : "DisconnectAndConnect";
                         });

}  // namespace

// The cost of one display tick in the monitors and the ASK scope after long
// captures: the monitors' charts must cost the same after 8 hours as after
// one minute, since they keep a bounded, thinned history. Reported per tick
// (UpdatePower + UpdateCharge, or one AppendSamples), with the window shown
// on the offscreen platform and painting included.
#include "ChargeMonitor.h"
#include "PercentMonitor.h"
#include "QwtChart.h"
#include "SampleGui.h"
#include "SettingsFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtCharts/QSplineSeries>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Arg: minutes of capture gathered before the measured ticks.
void MonitorTickAfterLongCapture(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsFile::Instance()->params->m_data_dir = dir.path().toStdString() + "/";
    PercentMonitor power(nullptr);
    ChargeMonitor charge(nullptr);
    int64_t t = 500;
    // Gathered while hidden (the points only accumulate), one pass a second.
    for (int64_t i = 0; i < state.range(0) * 60; ++i, t += 1000) {
        power.UpdatePower(t, 15, 5.0 + (i % 7), 50.0, 100);
        charge.UpdateCharge(t, i % 100, (i + 50) % 100);
    }
    power.show();
    charge.show();
    QApplication::processEvents();
    for (auto _ : state) {
        power.UpdatePower(t, 15, 5.5, 50.0, 100);
        charge.UpdateCharge(t, 42, 43);
        QApplication::processEvents();
        t += 1000;
    }
    state.counters["points"] = power.findChild<QwtChart*>()->Series1()->count();
}
BENCHMARK(MonitorTickAfterLongCapture)->Arg(1)->Arg(60)->Arg(480)->Unit(benchmark::kMillisecond);

// One tick of free-running display samples (about 40 thinned samples).
void AskScopeAppend(benchmark::State& state) {
    SampleGui scope(5, nullptr);
    scope.show();
    std::vector<uint16_t> samples(40);
    uint16_t v = 0;
    for (auto _ : state) {
        for (auto& s : samples) s = static_cast<uint16_t>(2000 + (v++ % 800));
        scope.AppendSamples(samples);
        QApplication::processEvents();
    }
}
BENCHMARK(AskScopeAppend)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The windows read the settings file: keep it out of the user's home.
    QTemporaryDir home;
    const QByteArray h = home.path().toUtf8();
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::setenv(var, h.constData(), 1);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// The cost of one display tick in the monitors and the scopes after long
// captures, and of the whole display tick with every view open: nothing may
// cost more after 8 hours than after one minute, since every view keeps a
// bounded history. Reported per tick, with the windows shown on the
// offscreen platform and painting included. Figures worth quoting come from
// a build without the sanitizers.
//
// EveryViewAfterLongCapture is the working day: the real-time window (tree
// in view), both scopes and both monitors open, fed the looping simulated
// session for SCOPES_PERF_HOURS (default 8) simulated hours. Targets: every
// tick after it under 20 ms, and the process grown by less than 50 MB.
#include "CRealTimeSample.h"
#include "ChargeMonitor.h"
#include "MsgInfo.h"
#include "PercentMonitor.h"
#include "PerfSupport.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "QwtChart.h"
#include "SampleGui.h"
#include "SettingsFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtCharts/QLineSeries>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// ---- the whole display tick after a working day ---------------------------

constexpr int kTicksPerSession = 40;  // the simulated session loops every 20 s

std::shared_ptr<MsgInfo> SessionEvent(uint32_t type, uint32_t dir, const char* text, int64_t us,
                                      int samples) {
    auto e = perfsupport::PacketEvent(type, dir, text, us, text);
    e->packet.controlErrorValue = float(us / 250000 % 7) - 3.0f;
    e->packet.controlErrorFreq = 145000;
    if (samples > 0) {
        auto b = std::make_shared<TriggerData>();
        b->m_start_us = us;
        b->m_end_us = us + 20000;
        b->m_samples.resize(size_t(samples));
        for (int i = 0; i < samples; ++i) b->m_samples[size_t(i)] = (dir == 1 ? 6800 : 2000) + (i * 37) % 300;
        e->m_trigger = b;
    }
    return e;
}

// The events of one tick of the built-in looping session: three Digital
// Pings, identification and configuration, negotiation, 12 s of power
// transfer (control errors every 250 ms, charge status and received power
// with its acknowledgement every 1.5 s), End Power Transfer, 3.5 s later the
// CEP time-out, then quiet. About 92 events in 20 s.
std::vector<std::shared_ptr<MsgInfo>> SessionTick(int64_t tick) {
    std::vector<std::shared_ptr<MsgInfo>> ev;
    const int64_t us = tick * 500000;
    const int k = int(tick % kTicksPerSession);
    auto rx = [&](uint32_t type, const char* text) { ev.push_back(SessionEvent(type, 2, text, us, 900)); };
    auto tx = [&](uint32_t type, const char* text) { ev.push_back(SessionEvent(type, 1, text, us, 400)); };
    if (k <= 2) {
        ev.push_back(SessionEvent(253, 1, "Digital Ping 65ms 175000Hz", us, 0));
    } else if (k == 3) {
        rx(0x01, "Signal Strength 176");
        rx(0x71, "Identification");
        rx(0x81, "Extended Identification");
        rx(0x51, "Configuration");
        ev.push_back(SessionEvent(258, 0, "Receiver Device Status", us, 0));
        ev.push_back(SessionEvent(259, 0, "Power Transfer Contract", us, 0));
        tx(240, "Pattern: ACK");
    } else if (k == 4) {
        rx(0x07, "General Request");
        tx(0x30, "FSK Identification");
        rx(0x07, "General Request");
        tx(0x31, "FSK Capability");
        rx(0x20, "Specific Request");
        tx(240, "Pattern: ACK");
        rx(0x20, "Specific Request");
        tx(240, "Pattern: ACK");
    } else if (k <= 28) {
        const int pt = k - 5;  // 24 ticks of power transfer
        rx(0x03, "Control Error");
        rx(0x03, "Control Error");
        if (pt % 3 == 1) rx(0x05, "Charge Status 60%");
        if (pt % 3 == 2) {
            rx(0x31, pt < 6 ? (pt < 3 ? "Received Power Mode 1" : "Received Power Mode 2")
                            : "Received Power Mode 0");
            tx(240, "Pattern: ACK");
        }
    } else if (k == 29) {
        rx(0x02, "End Power Transfer");
    } else if (k == 36) {
        auto cep = SessionEvent(256, 0, "Violation: CEP Timeout", us, 0);
        cep->common.typeString = "Violation";
        cep->common.Summary = "CEP Timeout";
        ev.push_back(cep);
    }
    return ev;
}

struct EveryView {
    QTabWidget tabs;
    QWindowReal* real = new QWindowReal();  // the tab owns it
    SampleGui ask{ChartKind::AskSamples, nullptr};
    SampleGui fsk{ChartKind::FskPeriods, nullptr};
    PercentMonitor power{nullptr};
    ChargeMonitor charge{nullptr};
    std::vector<uint16_t> askDisplay = std::vector<uint16_t>(40);
    std::vector<uint16_t> fskDisplay = std::vector<uint16_t>(40);

    EveryView() {
        tabs.addTab(real, QStringLiteral("Real Window"));
        tabs.resize(1600, 1000);
        // The FSK scope shows packets, the ASK scope runs free.
        fsk.findChild<QCheckBox*>(QStringLiteral("checkBox_autoTrigger"))->click();
    }
    void Show() {
        tabs.show();
        real->EventWindow()->Form().tabWidget->setCurrentIndex(1);  // the tree in view
        for (QWidget* w : std::initializer_list<QWidget*>{&ask, &fsk, &power, &charge}) w->show();
        QApplication::processEvents();
    }
    void Hide() {
        for (QWidget* w : std::initializer_list<QWidget*>{&tabs, &ask, &fsk, &power, &charge}) w->hide();
        QApplication::processEvents();
    }
    // What the main window's display tick does, in its order.
    void Tick(int64_t tick) {
        CRealTimeSample s;
        s.events = SessionTick(tick);
        for (SampleGui* scope : {&ask, &fsk})
            if (scope->isVisible() && !scope->IsFreeRunning()) scope->ShowLastEvent(s.events);
        const int64_t ms = tick * 500;
        s.m_frequency_hz = 145000 + double(tick % 50);
        s.m_power_percent = 60;
        s.m_control_error = double(tick % 7) - 3;
        s.m_packet_counts = tick * 3;
        s.m_time_s = float(ms % 86400000) / 1000.0f;
        s.m_rx_charge = 60;
        s.m_tx_charge = 55;
        s.m_power_w = 5;
        real->AddSample(s);
        real->Refresh();
        power.UpdatePower(ms, 10, 5.0 + double(tick % 5) / 10, 60.0, 100);
        charge.UpdateCharge(ms, 60 + tick % 3, 55);
        for (size_t i = 0; i < askDisplay.size(); ++i) askDisplay[i] = uint16_t(2000 + (tick + int64_t(i)) % 700);
        if (ask.isVisible() && ask.IsFreeRunning()) ask.AppendSamples(askDisplay);
        for (size_t i = 0; i < fskDisplay.size(); ++i) fskDisplay[i] = uint16_t(6857 + (tick + int64_t(i)) % 9);
        fsk.SetYRange(fskDisplay.front() - 150, fskDisplay.front() + 150);
        if (fsk.isVisible() && fsk.IsFreeRunning()) fsk.AppendSamples(fskDisplay);
    }
};

void EveryViewAfterLongCapture(benchmark::State& state) {
    const char* hoursEnv = std::getenv("SCOPES_PERF_HOURS");
    const double hours = hoursEnv ? std::atof(hoursEnv) : 8.0;
    const int64_t ticks = std::max<int64_t>(kTicksPerSession, int64_t(hours * 7200));
    QTemporaryDir dir;
    AppParams* p = SettingsFile::Instance()->params;
    p->m_data_dir = p->m_event_dir = p->m_log_dir = dir.path().toStdString() + "/";
    p->m_window_time = 15;

    EveryView views;
    views.Show();
    views.real->Clear();
    views.real->StartAcquisition();
    views.power.Reset();
    views.charge.Reset();
    // The first minutes with everything in view, then the rest of the day.
    const int64_t early = std::min<int64_t>(ticks, 240);
    double earlyMs = 0;
    for (int64_t t = 0; t < early; ++t) {
        const auto t0 = std::chrono::steady_clock::now();
        views.Tick(t);
        QApplication::processEvents();
        if (t >= early - 120)
            earlyMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double rssStart = perfsupport::RssMegabytes();
    int64_t t = early;
    // The rest of the working day with the windows out of sight, as in a
    // minimised program: everything is recorded, nothing drawn (a working
    // day drawn tick by tick takes as long here as it would in life).
    views.Hide();
    for (; t < ticks - 120; ++t) {
        views.Tick(t);
        if (t % 120 == 0) QApplication::processEvents();
    }
    // Its last minute in view again.
    views.Show();
    for (; t < ticks; ++t) {
        views.Tick(t);
        QApplication::processEvents();
    }
    const double rssDay = perfsupport::RssMegabytes();
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        views.Tick(t++);
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    views.real->StopAcquisition();
    state.counters["hours"] = double(t) / 7200;
    state.counters["early_ms_per_tick"] = earlyMs / double(std::min<int64_t>(early, 120));
    state.counters["worst_tick_ms"] = worst;
    state.counters["rss_growth_MB"] = rssDay - rssStart;
    state.counters["tree_rows"] = views.real->EventWindow()->TreeRows();
    state.counters["power_points"] = views.power.findChild<QwtChart*>()->Series1()->count();
}
BENCHMARK(EveryViewAfterLongCapture)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunWindowBenchmarks(argc, argv); }

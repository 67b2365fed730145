// Feeds the real-time window, shown on the offscreen platform, one typical
// capture tick after tick and reports the time of a tick at the start and at
// the end and how much the process grew. The default run covers a few
// minutes of capture; VIEWS_PERF_HOURS=8 runs the full working day.
// Figures worth quoting come from a build without the sanitizers.
#include "AppParams.h"
#include "CRealTimeSample.h"
#include "MsgInfo.h"
#include "PerfSupport.h"
#include "QEventWindow.h"
#include "QStandardItemEx.h"
#include "QWindowReal.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTicksPerHour = 7200;  // one tick every 500 ms
// A receiver is put down every 30 minutes unless VIEWS_PERF_SESSION_MIN says
// otherwise; every session leaves its phase groups in the tree.
int g_session_ticks = 3600;

// Every row below the item, at any depth.
int CountRows(const QStandardItem* item) {
    int n = 0;
    for (int i = 0; i < item->rowCount(); ++i)
        if (const QStandardItem* c = item->child(i)) n += 1 + CountRows(c);
    return n;
}


// An ASK burst of a three-byte packet as the decoder leaves it: about 900
// smoothed samples, 880 raw ones and 90 runs.
std::shared_ptr<TriggerData> AskBurst(int64_t startUs) {
    auto b = std::make_shared<TriggerData>();
    b->m_start_us = startUs;
    b->m_end_us = startUs + 22000;
    b->m_samples.assign(900, 2000);
    b->m_raw_samples.assign(880, 2000);
    b->m_runs.resize(90);
    for (PulseRun& r : b->m_runs) r.m_samples.assign(10, 2000);
    return b;
}

std::shared_ptr<MsgInfo> Packet(uint32_t type, uint32_t dir, const char* text, int64_t us, bool burst) {
    auto e = perfsupport::PacketEvent(type, dir, text, us, "Value: 12, something of the packet");
    e->packet.controlErrorValue = float(us % 17) - 8.0f;
    e->packet.controlErrorFreq = 140000;
    if (burst) e->m_trigger = AskBurst(us);
    return e;
}

// The events of one tick: a session opens at its first tick, ends at its
// last with End Power Transfer and a CEP time-out; in between the receiver
// sends six control errors to a received power, repeatedly.
std::vector<std::shared_ptr<MsgInfo>> TickEvents(int tick, int perTick) {
    std::vector<std::shared_ptr<MsgInfo>> ev;
    const int64_t us = int64_t(tick) * 500000;
    const int inSession = tick % g_session_ticks;
    if (inSession == 0) {
        const std::pair<uint32_t, const char*> opening[] = {
            {0x01, "Signal Strength"}, {0x71, "Identification"}, {0x81, "Extended Identification"},
            {0x51, "Configuration"},   {0x20, "Specific Request"}, {0x20, "Specific Request"}};
        for (const auto& o : opening) ev.push_back(Packet(o.first, 2, o.second, us, true));
        ev.push_back(Packet(258, 0, "Receiver Device Status", us, false));
        ev.push_back(Packet(259, 0, "Power Transfer Contract", us, false));
        ev.push_back(Packet(240, 1, "Pattern: ACK", us, false));
        ev.push_back(Packet(0x31, 1, "FSK Capability", us, false));
        ev.push_back(Packet(0x03, 2, "Control Error", us, true));
        ev.push_back(Packet(0x31, 2, "Received Power Mode 2", us, true));
    }
    while (int(ev.size()) < perTick) {
        const int k = int(ev.size()) % 7;
        ev.push_back(k == 6 ? Packet(0x04, 2, "Received Power", us + k * 1000, true)
                            : Packet(0x03, 2, "Control Error", us + k * 1000, true));
    }
    if (inSession == g_session_ticks - 1) {
        ev.push_back(Packet(0x02, 2, "End Power Transfer", us, true));
        auto cep = Packet(256, 0, "Violation: CEP Timeout", us, false);
        cep->common.typeString = "Violation";
        cep->common.Summary = "CEP Timeout";
        ev.push_back(cep);
    }
    return ev;
}

void RealTimeWindowTicks(benchmark::State& state) {
    const int perTick = int(state.range(0));
    const char* hoursEnv = std::getenv("VIEWS_PERF_HOURS");
    const double hours = hoursEnv ? std::atof(hoursEnv) : 0.05;
    const int ticks = std::max(200, int(hours * kTicksPerHour));
    if (const char* m = std::getenv("VIEWS_PERF_SESSION_MIN")) g_session_ticks = std::max(2, std::atoi(m) * 120);
    QTemporaryDir dir;
    AppParams* p = AppParams::Instance();
    p->m_event_dir = (dir.path() + "/").toStdString();
    p->m_log_dir = p->m_event_dir;
    p->m_window_time = 15;

    for (auto _ : state) {
        QWindowReal window;
        window.resize(1600, 900);
        window.show();
        window.EventWindow()->Form().tabWidget->setCurrentIndex(1);  // the tree in view
        QApplication::processEvents();
        const double rssStart = perfsupport::RssMegabytes();
        window.Clear();
        window.StartAcquisition();
        double firstMs = 0, lastMs = 0, worstMs = 0, rssHour = 0;
        for (int t = 0; t < ticks; ++t) {
            CRealTimeSample s;
            s.events = TickEvents(t, perTick);
            s.m_time_s = float((t % 172800) * 0.5);
            s.m_frequency_hz = 140000 + t % 100;
            s.m_power_percent = 50;
            s.m_power_w = 5;
            s.m_control_error = double(t % 9) - 4;
            s.m_packet_counts = int64_t(t) * perTick;
            const auto t0 = std::chrono::steady_clock::now();
            window.AddSample(s);
            window.Refresh();
            QApplication::processEvents();  // layout and painting belong to the tick
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (t < 100) firstMs += ms / 100;
            if (t >= ticks - 100) lastMs += ms / 100;
            worstMs = std::max(worstMs, ms);
            if (t == std::min(ticks - 1, kTicksPerHour)) rssHour = perfsupport::RssMegabytes();
        }
        window.StopAcquisition();
        const double rssEnd = perfsupport::RssMegabytes();
        state.counters["hours"] = double(ticks) / kTicksPerHour;
        state.counters["first100_ms_per_tick"] = firstMs;
        state.counters["last100_ms_per_tick"] = lastMs;
        state.counters["worst_tick_ms"] = worstMs;
        state.counters["rss_growth_MB"] = rssEnd - rssStart;
        state.counters["rss_growth_after_1h_MB"] = rssEnd - rssHour;
        state.counters["tree_top_rows"] = window.EventWindow()->RootItem()->rowCount();
        state.counters["tree_rows"] = CountRows(window.EventWindow()->RootItem());
    }
}

BENCHMARK(RealTimeWindowTicks)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunWindowBenchmarks(argc, argv); }

// Opening an event file for review, on the offscreen platform: a megabyte of
// zero bytes and a file of real-sized records (REVIEW_PERF_RECORDS, 20,000
// unless set; 100,000 make a file of about 138 MB), each read and replayed
// two ways:
// - AllAtOnce: the whole file read into events, every record one (a record
//   of length 0 too), then handed to the real-time window as one batch, all
//   before the event loop turns again;
// - InBatches: the review as the "Open" action runs it, a batch per turn of
//   the event loop.
// Reports the events shown, the wall time, the longest stretch without a
// turn of the event loop (how long the window is frozen) and how far the
// process grew at its peak. Run one benchmark per process
// (--benchmark_filter) so the peaks don't mix; quote figures from a build
// without the sanitizers.
#include "AppParams.h"
#include "CaptureReview.h"
#include "EventFileReader.h"
#include "MsgInfo.h"
#include "PerfSupport.h"
#include "QWindowReal.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A record as the live views write it: a Control Error with every section
// filled, about 1.4 KB of JSON.
std::string RealRecord(int i) {
    MsgInfo e;
    e.type = 0x03;
    e.str = QStringLiteral("Rx ControlError %1.0% @145009HZ").arg(i % 9 - 4);
    e.common.logData = e.str.toStdString();
    e.common.typeString = "ControlError";
    e.common.Summary = std::to_string(i % 9 - 4) + ".0%";
    e.eventG.eventCount = 1;
    e.eventG.phase = "Power Transfer";
    e.packet.PacketData = "03 0C 0F ";
    e.packet.Status = "NoError";
    e.packet.numbytesInPacket = 3;
    e.packet.premambleCount = 6;
    e.packet.controlErrorValue = float(i % 9 - 4);
    e.packet.controlErrorFreq = 145009;
    e.timing.startTime = int64_t(i) * 250000;
    e.timing.endTime = e.timing.startTime + 22000;
    e.timing.bitTimesUs = 22000;
    e.timing.carrierCurrentHz = 145009;
    e.timing.startTimeStamp = "00:01:02.250000";
    e.timing.endTimeStamp = "00:01:02.272000";
    e.timing.duration = "00:00:00.022000";
    e.device.serialNumber = "0123456789ABCDEF01";
    e.device.firmwareBuildDate = "2024.08.04";
    return e.ToJson();
}

std::string WriteFile(const QTemporaryDir& dir, bool zeros) {
    const std::string path = (dir.path() + (zeros ? "/zeros.sid" : "/real.sid")).toStdString();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (zeros) {
        const std::string block(1 << 20, '\0');
        std::fwrite(block.data(), 1, block.size(), f);
    } else {
        const char* env = std::getenv("REVIEW_PERF_RECORDS");
        const int records = env ? std::atoi(env) : 20000;
        for (int i = 0; i < records; ++i) {
            const std::string r = RealRecord(i);
            std::fwrite(r.c_str(), 1, r.size() + 1, f);
        }
    }
    std::fclose(f);
    return path;
}

// The whole file as events, a record of length 0 one too: the review as
// it was, on the reader's own record function.
std::vector<std::shared_ptr<MsgInfo>> ReadEveryRecord(const std::string& path) {
    std::vector<std::shared_ptr<MsgInfo>> events;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> buffer(EventFileReader::kRecordBufferSize);
    size_t stored = 0;
    int32_t n = 1;
    while (EventFileReader::ReadZeroTerminated(f, buffer.data(), buffer.size(), &stored) > 0)
        events.push_back(EventFileReader::MakeEvent(std::string(buffer.data(), stored), n++));
    std::fclose(f);
    return events;
}

void Review(benchmark::State& state, bool inBatches) {
    const bool zeros = state.range(0) == 0;
    QTemporaryDir dir;
    AppParams* p = AppParams::Instance();
    p->m_event_dir = (dir.path() + "/").toStdString();
    p->m_log_dir = p->m_event_dir;
    const std::string path = WriteFile(dir, zeros);

    for (auto _ : state) {
        QWindowReal window;
        window.resize(1600, 900);
        window.show();
        QApplication::processEvents();
        const double rssStart = perfsupport::StatusMegabytes("VmRSS:");
        double frozenMs = 0;
        int32_t shown = 0;
        const Clock::time_point start = Clock::now();
        if (inBatches) {
            CaptureReview::Events loaded;
            CaptureReview review(window, loaded, &window);
            review.Open(QString::fromStdString(path));
            review.Start();
            Clock::time_point turn = Clock::now();
            frozenMs = Ms(start, turn);
            while (review.IsRunning()) {
                QApplication::processEvents();
                const Clock::time_point now = Clock::now();
                frozenMs = std::max(frozenMs, Ms(turn, now));
                turn = now;
            }
            shown = review.EventsShown();
        } else {
            CaptureReview::Events loaded = ReadEveryRecord(path);
            shown = int32_t(loaded.size());
            CaptureReview::Replay(window, loaded);
            frozenMs = Ms(start, Clock::now());
        }
        state.counters["events"] = shown;
        state.counters["seconds"] = Ms(start, Clock::now()) / 1000.0;
        state.counters["longest_freeze_ms"] = frozenMs;
        state.counters["peak_growth_MB"] = perfsupport::StatusMegabytes("VmHWM:") - rssStart;
        state.counters["file_MB"] = double(std::ifstream(path, std::ios::ate | std::ios::binary).tellg()) / 1e6;
    }
}

void AllAtOnce(benchmark::State& state) { Review(state, false); }
void InBatches(benchmark::State& state) { Review(state, true); }

// Argument 0: a megabyte of zero bytes; 1: real-sized records.
BENCHMARK(AllAtOnce)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(InBatches)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return perfsupport::RunWindowBenchmarks(argc, argv); }

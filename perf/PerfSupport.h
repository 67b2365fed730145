#pragma once

#include "MsgInfo.h"
#include "TestSupport.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace perfsupport {

// A memory figure of this process from /proc/self/status in MB, `key` as
// the file names it ("VmRSS:" now, "VmHWM:" the peak); 0 when it can't tell.
inline double StatusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == key) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The process's resident memory now, in MB.
inline double RssMegabytes() { return StatusMegabytes("VmRSS:"); }

// A packet event as the data hub hands it over: its texts, counts and
// packet timing filled in; no burst.
inline std::shared_ptr<MsgInfo> PacketEvent(uint32_t type, uint32_t direction, const char* text, int64_t us,
                                            const char* summary) {
    auto e = std::make_shared<MsgInfo>();
    e->type = type;
    e->m_direction = direction;
    e->str = QString::fromLatin1(text);
    e->common.logData = text;
    e->common.typeString = text;
    e->common.Summary = summary;
    e->eventG.eventCount = 1;
    e->packet.PacketData = "03 0C 0F ";
    e->packet.Status = "NoError";
    e->packet.numbytesInPacket = 3;
    e->timing.startTime = us;
    e->timing.endTime = us + 22000;
    e->timing.startTimeStamp = "01:02:03.000000";
    e->timing.endTimeStamp = "01:02:03.022000";
    e->timing.duration = "00:00:00.022000";
    return e;
}

// The main of a benchmark without windows. Like every benchmark main, it
// first points HOME, the XDG folders and TMPDIR at a private temporary folder,
// as the tests do, so the process log, settings and captures of a run never
// land in the user's data folder; the folder goes when the program ends.
inline int RunBenchmarks(int argc, char** argv) {
    testsupport::IsolateHome();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark that opens windows: an offscreen application
// unless the caller chose a platform, then the benchmarks, in a private
// home as RunBenchmarks.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::IsolateHome();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace perfsupport

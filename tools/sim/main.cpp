// sniffer-sim: the simulated sniffer device, for running the analyzer and
// the firmware update program without hardware.

#include "SimCommandLine.h"
#include "SimDevice.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    bool help = false;
    std::string error;
    if (!ParseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, help, &error)) {
        std::fprintf(stderr, "sniffer-sim: %s\n%s", error.c_str(), SimUsage().c_str());
        return 2;
    }
    if (help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SimDevice device(options);
    if (!device.Start(&error)) {
        std::fprintf(stderr, "sniffer-sim: %s\n", error.c_str());
        return 1;
    }
    for (SimPort port : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) {
        const std::string slave = device.SlavePath(port);
        if (slave.empty()) continue;
        const std::string link = device.LinkPath(port);
        std::printf("%s %s%s%s\n", device.PortName(port).c_str(), slave.c_str(), link.empty() ? "" : " <- ",
                    link.c_str());
    }
    std::fflush(stdout);
    // The device runs on its own thread; this one only waits for a signal.
    while (!g_stop) ::usleep(50 * 1000);
    device.Stop();
    return 0;
}

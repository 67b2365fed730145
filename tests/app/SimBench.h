#pragma once

// The simulated device for main-window tests: started in-process on
// pseudo-terminals linked in a private folder that SNIFFER_PORT_DIR points
// at, with its transcript of command frames at hand.

#include "SimDevice.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Frame = std::vector<std::uint8_t>;

inline Frame Bytes(std::initializer_list<int> values) {
    Frame out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// A frame with a text payload: code, text, zero.
inline Frame TextFrame(int code, const std::string& text) {
    // Sized once: GCC 12 misreads a one-byte vector grown by insert (-Warray-bounds).
    Frame out(text.size() + 2, 0);
    out[0] = static_cast<std::uint8_t>(code);
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
}

class SimBench {
public:
    // options.portDir is set here. `source`: the device's samples (null: the
    // options' scenario file or the built-in session).
    explicit SimBench(SimOptions options = SimOptions(), std::unique_ptr<SampleSource> source = nullptr) {
        EXPECT_TRUE(m_ports.isValid());
        options.portDir = m_ports.path().toStdString();
        ::setenv("SNIFFER_PORT_DIR", options.portDir.c_str(), 1);
        m_device = std::make_unique<SimDevice>(options, std::move(source));
        std::string error;
        m_started = m_device->Start(&error);
        EXPECT_TRUE(m_started) << error;
    }
    ~SimBench() {
        m_device->Stop();
        ::unsetenv("SNIFFER_PORT_DIR");
    }

    SimDevice& Device() { return *m_device; }
    std::string PortDir() const { return m_ports.path().toStdString(); }
    bool Started() const { return m_started; }

    // Every frame the device's control port received, in order.
    std::vector<Frame> ControlFrames() const {
        std::vector<Frame> out;
        for (const Transcript::Entry& e : m_device->TranscriptEntries()) {
            if (e.port == "control" && e.received) out.push_back(e.bytes);
        }
        return out;
    }

private:
    QTemporaryDir m_ports;
    std::unique_ptr<SimDevice> m_device;
    bool m_started = false;
};

// Runs the event loop until `condition` holds or `ms` have passed.
template <class Condition>
bool PumpUntil(Condition condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Frames from the first frame equal to `first` on (empty when none).
inline std::vector<Frame> FramesFrom(const std::vector<Frame>& frames, const Frame& first) {
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == first) return std::vector<Frame>(frames.begin() + static_cast<long>(i), frames.end());
    }
    return {};
}

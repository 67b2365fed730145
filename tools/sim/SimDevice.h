#pragma once

#include "CommandHandler.h"
#include "DeviceInfo.h"
#include "SampleSource.h"
#include "SimOptions.h"
#include "Transcript.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimPortIo;

// The simulated sniffer device: three pseudo-terminals (ASK data, control,
// FSK data) linked as <portDir>/COM<n>, the command protocol on each, and
// the two sample streams while capturing. Runs on its own thread between
// Start and Stop, so tests can drive it in-process; the program sniffer-sim
// is a thin shell around it.
//
// Thread-safety: Start and Stop from one owning thread; every getter may be
// called from any thread while the device runs.
class SimDevice {
public:
    // The device thread's pass period (real time): one block per data port
    // at most this far apart, as a USB device would send them.
    static constexpr int kPassMs = 4;
    // Unsent stream bytes per port beyond which new blocks are dropped (no
    // program reads the port).
    static constexpr std::size_t kMaxPendingBytes = 1 << 20;

    // source: where the samples come from; null takes the options' scenario
    // file, raw dumps, or the built-in charging session.
    explicit SimDevice(SimOptions options, std::unique_ptr<SampleSource> source = nullptr);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Opens the ports, makes the links, starts the thread, then writes
    // <portDir>/ready. False with a message when any of it fails (nothing
    // stays behind then).
    bool Start(std::string* error);
    // Stops the thread, closes the ports, removes the links and the ready
    // file. Safe to call twice.
    void Stop();

    // "COM<n>" of a port, its link and its pseudo-terminal (empty when the
    // port doesn't exist now: missing, vanished, or boot-loader mode).
    std::string PortName(SimPort port) const;
    std::string LinkPath(SimPort port) const;
    std::string SlavePath(SimPort port) const;

    std::vector<Transcript::Entry> TranscriptEntries() const;
    bool InBootLoader() const;
    bool Capturing() const;
    int DacLevel() const;
    int PacketRate() const;
    int DisconnectCount() const;
    DeviceInfo Info() const;
    // What the boot loader wrote to flash, up to the highest block written.
    std::vector<std::uint8_t> WrittenImage() const;
    // Sample blocks queued on a data port since the device started, and
    // those dropped because nothing read them.
    std::uint64_t BlocksSent(SimPort port) const;
    std::uint64_t BlocksDropped(SimPort port) const;
    // The signal the drop-blocks fault dropped from a data port in this
    // capture, in us since StartCapture; false while it dropped nothing.
    bool FaultDropSpan(SimPort port, std::int64_t* startUs, std::int64_t* endUs) const;

private:
    struct Delayed;

    void Loop();
    void Pass();
    void HandleFrame(SimPort port, const CommandHandler::Frame& frame);
    void QueueReply(SimPort port, CommandHandler::Frame reply);
    void Stream();
    void StartCapture();
    bool OpenPort(SimPort port, std::string* error);
    void ClosePort(SimPort port);
    void ApplyMode();
    double NowMs() const;

    SimOptions m_options;
    std::unique_ptr<SampleSource> m_source;
    Transcript m_transcript;

    mutable std::mutex m_mutex;  // guards everything below but the thread
    CommandHandler m_handler;
    std::unique_ptr<SimPortIo> m_ports[3];
    bool m_portGone[3] = {false, false, false};
    bool m_capturing = false;
    std::chrono::steady_clock::time_point m_started, m_captureStart;
    std::uint64_t m_ticksSent = 0;  // signal time streamed in this capture
    std::vector<Delayed> m_delayed;
    std::uint64_t m_blocksSent[3] = {0, 0, 0};
    std::uint64_t m_blocksDropped[3] = {0, 0, 0};

    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

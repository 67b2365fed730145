#pragma once

#include "MyThread.h"
#include "RawDump.h"
#include "SampleBlockParser.h"
#include "SignalGap.h"
#include "TickCount.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AppParams;
class QSerialThread;

// What the ASK and FSK sample readers share: the data port with its port
// reader, the optional raw dump of every byte received, the block parser
// (words split across reads, checked heads, resynchronisation), the scope's
// copy of the samples (one in six, the newest 3000) and the worker loop.
// The derived class takes the parsed blocks (BlockSink) and does its stream's
// work with the samples.
//
// Threads: Open, Close, Reset, ResetDisplay, MarkCaptureStart,
// TakeDisplaySamples and TakeDumpFailures on the GUI thread; TakeSignalGaps
// from any thread; Run, and so Consume and every hook below, on the worker
// thread.
class SamplePortReader : public MyThread {
public:
    static constexpr size_t kDisplayCapacity = 3000;
    static constexpr int kDisplayDivisor = 5;
    static constexpr size_t kDumpHeaderSize = RawDump::kHeaderSize;
    // A pass that found nothing waits one period of the port reader.
    static constexpr int kIdleSleepMs = 5;
    // Dropped bytes are logged at most this often.
    static constexpr uint32_t kDropLogPeriodMs = 1000;

    ~SamplePortReader() override;

    // Opens the port (mode `framingMode` at `baud`, flow control on) and
    // starts the worker, which idles when the port did not open. With the
    // stream's capture setting on, a dump "<m_data_dir><time><suffix>" is
    // written, headed by the 40-byte maker/time header when `dumpHeader` is
    // set. False when the port did not open, or when a port is already open
    // (then nothing changes).
    bool Open(const std::string& portName, bool dumpHeader, int baud, int framingMode);
    // Stops the worker, closes the port and the dump, then Reset and the
    // stream's own clearing. Always true.
    bool Close();
    // Empties the display queue; the next display sample is again the sixth.
    // Nothing of the stream's own work is touched.
    void ResetDisplay();
    // ResetDisplay; the derived readers add their own clearing.
    virtual void Reset();

    // True once the open port hung up or failed; `reason` gets why.
    bool PortLost(std::string* reason = nullptr) const;
    // The first write failure of each raw dump, once (logged already when
    // it happened on the worker thread); for the GUI thread to tell.
    std::vector<std::string> TakeDumpFailures() { return m_dump.TakeFailures(); }

    // Moves the queued display samples out, oldest first.
    std::vector<uint16_t> TakeDisplaySamples();

    // Called just before StartCapture goes to the device: the device restarts
    // its streams, so the worker's next pass begins a new time base (and a
    // new block sequence) before it reads anything more.
    void MarkCaptureStart();

    // One received piece of the port's byte stream: dumps it and parses it
    // into the stream's blocks. Returns `size`, what it took. Worker thread
    // (or a replay of a dump).
    size_t Consume(const uint8_t* bytes, size_t size);

    // Bytes dropped to find the block format again since construction.
    uint64_t DroppedBytes() const { return m_dropped.load(); }

    // The gaps in the signal found since the last call, oldest first (each
    // also logged once). At most kMaxQueuedGaps wait; more are only logged.
    // Any thread (the stream's packet loop).
    std::vector<SignalGap> TakeSignalGaps();
    static constexpr size_t kMaxQueuedGaps = 64;
    // Also handed every gap as it is found, on the worker thread, before any
    // sample after it is cut: what judges the stream's silence knows the
    // gap before the stream's clock passes it. Set before Open.
    void SetGapListener(std::function<void(const SignalGap&)> listener) { m_gap_listener = std::move(listener); }
    // The port's name in texts: "ASK" or "FSK".
    const char* StreamName() const { return m_stream; }

protected:
    // `stream` names the port in the log ("ASK"); `dumpSuffix` ends the dump's
    // name; `captureSetting` is the AppParams member that asks for a dump.
    SamplePortReader(SampleBlockParser::Value value, const char* stream, const char* dumpSuffix,
                     int AppParams::*captureSetting, TickClock clock);

    // Where the parsed blocks go.
    virtual SampleBlockParser::Sink& BlockSink() = 0;
    // At Open, with the worker stopped: the stream starts afresh.
    virtual void OnOpen() {}
    // After the reads of a pass that received bytes.
    virtual void OnReadsDone() {}
    // At the first pass after MarkCaptureStart.
    virtual void OnCaptureStart() {}
    // At Close, with the worker stopped, after Reset.
    virtual void OnClose() {}

    // Signal of `lengthUs` from `startUs` (capture clock) that the stream
    // never delivered: logged, and queued for TakeSignalGaps (worker thread).
    void NoteSignalGap(int64_t startUs, int64_t lengthUs);
    // Wall time since the capture started (MarkCaptureStart, else the open
    // or the construction), in milliseconds: the device cannot have sent
    // more signal than this since. Worker thread.
    uint32_t CaptureWallMs() const { return TickElapsed(m_capture_tick, m_clock()); }

    // The display copy; call for every sample, in order (worker thread).
    void ShowSample(uint16_t sample) {
        if (m_display_counter++ == kDisplayDivisor) {
            m_display_counter = 0;
            m_shown.push_back(sample);
        }
    }

    void Run() final;

private:
    void BeginCapture();
    void ClearSignalGaps();
    void FlushDisplay();
    void LogDrops();

    const char* m_stream;
    const char* m_dump_suffix;
    int AppParams::*m_capture_setting;
    TickClock m_clock;
    // When StartCapture was about to go out (GUI thread), and the start of
    // the worker's capture taken from it.
    std::atomic<uint32_t> m_capture_mark_tick{0};
    uint32_t m_capture_tick = 0;

    std::unique_ptr<QSerialThread> m_reader;
    RawDump m_dump;
    SampleBlockParser m_parser;
    std::atomic<bool> m_capture_start{false};

    // The decimation belongs to the worker; Reset asks it to start over.
    int m_display_counter = 0;
    std::atomic<bool> m_display_restart{false};
    std::vector<uint16_t> m_shown;  // display samples of one Consume
    std::mutex m_display_mutex;
    std::deque<uint16_t> m_display;

    std::mutex m_gap_mutex;
    std::vector<SignalGap> m_gaps;
    std::function<void(const SignalGap&)> m_gap_listener;

    std::atomic<uint64_t> m_dropped{0};
    uint64_t m_dropped_logged = 0;
    uint32_t m_last_drop_log = 0;
    bool m_drop_logged_once = false;
};

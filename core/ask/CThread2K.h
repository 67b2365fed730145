#pragma once

#include "CTriggerCollector.h"
#include "MyThread.h"
#include "RawDump.h"
#include "SampleBlockParser.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSerialThread;

// The ASK sample reader: reads the ASK data port's sample blocks, optionally
// dumps every byte received to a ".2k.bin" file, keeps one sample in six for
// the ASK scope and feeds every sample to its burst cutter.
//
// Threads: Open, Close and Reset on the GUI thread; Run (and so Consume) on
// the worker thread; TakeDisplaySamples on the GUI tick; Collector().Pop on
// the ASK packet loop.
class CThread2K : public MyThread {
public:
    // Samples between 25 us apart; stream indexes count from the open.
    static constexpr int64_t kMicrosecondsPerSample = 25;
    static constexpr size_t kDisplayCapacity = 3000;
    static constexpr size_t kDumpHeaderSize = RawDump::kHeaderSize;

    CThread2K();
    ~CThread2K() override;

    // Opens the port (mode 0 at `baud`, flow control on) and starts the
    // worker, which idles when the port did not open. With m_ask_capture_data
    // set, a dump "<m_data_dir><time>.2k.bin" is written, headed by the
    // 40-byte maker/time header when `dumpHeader` is set. False when the
    // port did not open or a port is already open.
    bool Open(const std::string& portName, bool dumpHeader, int baud, int framingMode);
    // Stops the worker, closes the port and the dump, empties everything.
    bool Close();
    // Empties the display queue and the burst cutter.
    void Reset();

    // Moves the queued display samples out, oldest first.
    std::vector<uint16_t> TakeDisplaySamples();

    CTriggerCollector& Collector() { return m_collector; }

    // One received piece of the port's byte stream: dumps it, parses its
    // blocks and pushes every sample to the burst cutter (without cutting:
    // Run calls Collector().Process() after each read). Returns the number of
    // 16-bit words parsed. Worker thread (or a replay of a dump).
    size_t Consume(const uint8_t* bytes, size_t size);

    // True once the open port hung up or failed; `reason` gets why.
    bool PortLost(std::string* reason = nullptr) const;

    // Samples parsed since the open.
    int64_t SampleIndex() const { return m_sample_index; }

protected:
    void Run() override;

private:

    std::unique_ptr<QSerialThread> m_reader;
    RawDump m_dump;

    std::mutex m_display_mutex;
    std::deque<uint16_t> m_display;
    int m_display_divisor = 5;
    int m_display_counter = 0;

    SampleBlockParser m_parser;
    int64_t m_sample_index = 0;
    std::vector<int> m_block_samples;  // scratch of Consume
    std::vector<uint16_t> m_shown;     // scratch of Consume

    CTriggerCollector m_collector;
};

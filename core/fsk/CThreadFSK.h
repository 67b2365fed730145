#pragma once

#include "CFskDemod.h"
#include "DigitalPingInfo.h"
#include "FskBlockParser.h"
#include "MyThread.h"
#include "RawDump.h"
#include "TriggerFskCallback.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSerialThread;
struct TriggerData;

// The FSK sample reader: reads the FSK data port's sample blocks, stamps
// every carrier-period sample with its absolute time (60 MHz ticks on the
// device's clock), feeds the demodulator and queues what it finds: FSK bursts
// and Digital Pings (carriers of 50 to 200 ms). Optionally dumps every byte
// received to a ".fsk.bin" file and keeps one sample in six for the scope.
//
// Threads: Open, Close, Reset and TakeDisplaySamples on the GUI thread; Run
// (and so Consume and the callbacks) on the worker thread; PopPacket,
// PopDigitalPing and CarrierFrequency on the FSK packet loop. The list mutex
// and the display mutex are never held together.
class CThreadFSK : public MyThread, public TriggerFskCallback {
public:
    static constexpr size_t kDisplayCapacity = 3000;
    static constexpr size_t kDumpHeaderSize = RawDump::kHeaderSize;
    // Carrier intervals of this length (microseconds, inclusive) are pings.
    static constexpr int64_t kMinPingUs = 50000;
    static constexpr int64_t kMaxPingUs = 200000;

    CThreadFSK();
    ~CThreadFSK() override;

    // Opens the port (mode `framingMode` at `baud`, flow control on) and
    // starts the worker, which idles when the port did not open. With
    // m_fsk_capture_data set, a dump "<m_data_dir><time>.fsk.bin" is written,
    // headed by the 40-byte maker/time header when `dumpHeader` is set.
    // False when the port did not open, or when a port is already open (then
    // nothing changes).
    bool Open(const std::string& portName, bool dumpHeader, int baud, int framingMode);
    // Stops the worker, closes the port and the dump, and empties the display,
    // burst and ping queues: nothing of this connection reaches the next one.
    // Always true.
    bool Close();
    // Empties the display queue.
    void Reset();
    // True once the open port hung up or failed; `reason` gets why.
    bool PortLost(std::string* reason = nullptr) const;

    // The oldest queued burst / ping, or an empty pointer.
    std::shared_ptr<TriggerData> PopPacket();
    std::shared_ptr<DigitalPingInfo> PopDigitalPing();
    // Moves the queued display samples out, oldest first.
    std::vector<uint16_t> TakeDisplaySamples();
    // The polarity stamped on the bursts found from now on (CFskDemod).
    void SetPolarity(int polarity) { m_demod.SetPolarity(polarity); }
    // The demodulator's carrier frequency in Hz, 0 when none.
    int64_t CarrierFrequency() const { return m_demod.CarrierHz(); }

    // One received piece of the port's byte stream: dumps it, parses its
    // blocks and feeds every completed block's samples to the demodulator.
    // Returns the number of 16-bit words parsed (an odd last byte is kept
    // for the next call). Worker thread (or a replay of a dump).
    size_t Consume(const uint8_t* bytes, size_t size);

    // The end tick of the sample last fed (60,000 ticks per millisecond).
    int64_t AbsoluteTick() const { return m_parser.AbsoluteTick(); }

    // TriggerFskCallback, called by the demodulator on the worker thread.
    void OnNotify() override;
    void OnCarrierInterval(int64_t startTick, int64_t endTick, int64_t basePeriod) override;
    void OnPacket(std::shared_ptr<TriggerData> burst) override;

protected:
    void Run() override;

private:
    void ClearQueues();
    void FeedSample(uint16_t sample, int64_t tick);

    std::unique_ptr<QSerialThread> m_reader;
    RawDump m_dump;
    CFskDemod m_demod;
    FskBlockParser m_parser;
    int m_odd_byte = -1;  // a byte of a split word, -1 for none

    std::mutex m_list_mutex;
    std::deque<std::shared_ptr<TriggerData>> m_bursts;
    std::deque<std::shared_ptr<DigitalPingInfo>> m_pings;

    std::mutex m_display_mutex;
    std::deque<uint16_t> m_display;
    int m_display_divisor = 5;
    // Counted on the worker thread, zeroed by Reset on the GUI thread.
    std::atomic<int> m_display_counter{0};
};

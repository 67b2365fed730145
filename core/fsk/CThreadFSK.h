#pragma once

#include "CFskDemod.h"
#include "DigitalPingInfo.h"
#include "FskBlockStamper.h"
#include "SamplePortReader.h"
#include "TriggerFskCallback.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

struct TriggerData;

// The FSK sample reader: reads the FSK data port's sample blocks (the shared
// part: SamplePortReader), stamps every carrier-period sample with its
// absolute time (60 MHz ticks on the device's clock), feeds the demodulator
// and queues what it finds: FSK bursts and Digital Pings (carriers of 50 to
// 200 ms). Keeps one sample in six for the scope.
//
// Threads: as SamplePortReader, the demodulator's callbacks on the worker
// thread; PopPacket, PopDigitalPing and CarrierFrequency on the FSK packet
// loop; DecodedThroughUs and QueuedCount on any thread. The list mutex
// and the display mutex are never held together.
class CThreadFSK : public SamplePortReader, public TriggerFskCallback {
public:
    // Carrier intervals of this length (microseconds, inclusive) are pings.
    static constexpr int64_t kMinPingUs = 50000;
    static constexpr int64_t kMaxPingUs = 200000;

    explicit CThreadFSK(TickClock clock = TickCount);
    ~CThreadFSK() override;

    // The oldest queued burst / ping, or an empty pointer.
    std::shared_ptr<TriggerData> PopPacket();
    std::shared_ptr<DigitalPingInfo> PopDigitalPing();
    // The carrier band (Hz) the demodulator takes when its stream starts
    // afresh (Open, capture start): a band changed in the settings applies
    // from the next Connect or Start on. Any thread.
    void SetBand(int minFreqHz, int maxFreqHz);
    // The polarity stamped on the bursts found from now on (CFskDemod).
    void SetPolarity(int polarity) { m_demod.SetPolarity(polarity); }
    // The demodulator's carrier frequency in Hz, 0 when none.
    int64_t CarrierFrequency() const { return m_demod.CarrierHz(); }

    // The end tick of the sample last fed (60,000 ticks per millisecond).
    int64_t AbsoluteTick() const { return m_stamper.AbsoluteTick(); }

    // Stream time (us since the capture started) before which every burst
    // the demodulator will find is already queued: it has passed those
    // samples and builds no burst that began earlier. Never goes back within
    // a capture; 0 at its start. Any thread.
    int64_t DecodedThroughUs() const { return m_through_us.load(); }
    // Bursts and Digital Pings queued and not yet popped (pings are ordered
    // by their start too, so a queued one holds the stream's time back).
    size_t QueuedCount() const;

    // TriggerFskCallback, called by the demodulator on the worker thread.
    void OnNotify() override;
    void OnCarrierInterval(int64_t startTick, int64_t endTick, int64_t basePeriod) override;
    void OnPacket(std::shared_ptr<TriggerData> burst) override;

private:
    SampleBlockParser::Sink& BlockSink() override { return m_stamper; }
    // A new connection or capture starts with empty queues and a demodulator
    // that has seen nothing: nothing of the last one reaches it.
    void OnOpen() override;
    void OnCaptureStart() override;
    void OnClose() override;

    void StartAfresh();
    void ClearQueues();
    void FeedSample(uint16_t sample, int64_t tick);
    void NoteBlockFed();

    CFskDemod m_demod;
    FskBlockStamper m_stamper;

    mutable std::mutex m_list_mutex;
    std::deque<std::shared_ptr<TriggerData>> m_bursts;
    std::deque<std::shared_ptr<DigitalPingInfo>> m_pings;

    // Written on the worker thread (and by StartAfresh with it stopped or
    // at its capture start).
    std::atomic<int64_t> m_through_us{0};
    // The band for the next start afresh; the settings' at construction.
    std::atomic<int> m_min_freq_hz;
    std::atomic<int> m_max_freq_hz;
};

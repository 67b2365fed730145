/*
 * Connects the sample reader to the demodulator: the stamper gives each sample its tick, feeds it
 * to the demodulator, and after each block records how far decoding has settled. The demodulator's
 * callbacks queue Digital Pings and bursts under the list mutex, and the pop methods drain those
 * queues. Opening, capture start and close all reset the demodulator, the stamper, both queues and
 * the settled time together.
 */
#include "CThreadFSK.h"

#include "AppParams.h"
#include "StreamTimeBase.h"
#include "TriggerData.h"

CThreadFSK::CThreadFSK(TickClock clock)
    : SamplePortReader(SampleBlockParser::Value::MillisecondClock, "FSK", ".fsk.bin", &AppParams::m_fsk_capture_data,
                       std::move(clock)),
      m_stamper([this](uint16_t sample, int64_t tick) { FeedSample(sample, tick); }, [this] { NoteBlockFed(); }),
      m_min_freq_hz(AppParams::Instance()->MinFreqOrDefault()),
      m_max_freq_hz(AppParams::Instance()->MaxFreqOrDefault())
{
    // The demodulator reports carrier intervals and bursts back through this object's callbacks.
    m_demod.SetCallback(this);
}

CThreadFSK::~CThreadFSK()
{
    Close();
}

void CThreadFSK::OnOpen()
{
    StartAfresh();
}

void CThreadFSK::OnCaptureStart()
{
    StartAfresh();
}

void CThreadFSK::OnClose()
{
    StartAfresh();
}

void CThreadFSK::SetBand(int minFreqHz, int maxFreqHz)
{
    m_min_freq_hz = minFreqHz;
    m_max_freq_hz = maxFreqHz;
}

void CThreadFSK::StartAfresh()
{
    // The stored band reaches the demodulator only here, so a SetBand call applies from the next
    // open or capture start.
    m_demod.SetBand(m_min_freq_hz.load(), m_max_freq_hz.load());
    m_demod.Reset();
    m_stamper.Reset();
    ClearQueues();
    // The only place the settled time may go down: each fresh stream starts it at 0.
    m_through_us = 0;
}

void CThreadFSK::ClearQueues()
{
    std::lock_guard<std::mutex> lock(m_list_mutex);
    m_bursts.clear();
    m_pings.clear();
}

std::shared_ptr<TriggerData> CThreadFSK::PopPacket()
{
    std::lock_guard<std::mutex> lock(m_list_mutex);
    if (m_bursts.empty())
        return nullptr;
    std::shared_ptr<TriggerData> burst = std::move(m_bursts.front());
    m_bursts.pop_front();
    return burst;
}

size_t CThreadFSK::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_list_mutex);
    return m_bursts.size() + m_pings.size();
}

std::shared_ptr<DigitalPingInfo> CThreadFSK::PopDigitalPing()
{
    std::lock_guard<std::mutex> lock(m_list_mutex);
    if (m_pings.empty())
        return nullptr;
    std::shared_ptr<DigitalPingInfo> ping = std::move(m_pings.front());
    m_pings.pop_front();
    return ping;
}

void CThreadFSK::OnNotify() {}

void CThreadFSK::OnCarrierInterval(int64_t startTick, int64_t endTick, int64_t basePeriod)
{
    // Microseconds from the 60,000-ticks-per-millisecond span, narrowed to 32 bits; 3,720,000
    // ticks give 62,000 us and pass the inclusive 50,000 to 200,000 check, 40,000 us does not.
    const int64_t d = static_cast<int32_t>(timebase::TicksToUs(endTick - startTick));
    if (d < kMinPingUs || d > kMaxPingUs)
        return;
    std::shared_ptr<DigitalPingInfo> ping =
        DigitalPingInfo::FromCarrier(startTick, endTick, basePeriod);
    std::lock_guard<std::mutex> lock(m_list_mutex);
    m_pings.push_back(std::move(ping));
}

void CThreadFSK::OnPacket(std::shared_ptr<TriggerData> /*burst*/)
{
    // The burst is the demodulator's own under construction; taking it
    // leaves the demodulator without one.
    std::lock_guard<std::mutex> lock(m_list_mutex);
    // Taking and queuing happen under one lock, so PopPacket and QueuedCount never see the burst
    // in neither place.
    std::shared_ptr<TriggerData> taken = m_demod.TakePacket();
    if (taken)
        m_bursts.push_back(std::move(taken));
}

void CThreadFSK::NoteBlockFed()
{
    // Despiking may move a finished burst's start a little before where its
    // construction began; the margin keeps the time at or before it.
    constexpr int64_t kStartMarginUs = 1000;
    // With the demodulator settled at 5,000,000 us, the through time becomes 4,999,000 us.
    const int64_t us = timebase::TicksToUs(m_demod.SettledTick(m_stamper.AbsoluteTick())) - kStartMarginUs;
    // Only this thread writes while the worker runs.
    if (us > m_through_us.load())
        m_through_us = us;
}

void CThreadFSK::FeedSample(uint16_t sample, int64_t tick)
{
    // The demodulator sees the sample before the scope display does.
    m_demod.Feed(sample, tick);
    ShowSample(sample);
}

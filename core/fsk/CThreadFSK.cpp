#include "CThreadFSK.h"

#include "AppParams.h"
#include "CUtil.h"
#include "QSerialThread.h"
#include "TriggerData.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr int kIdleSleepMs = 10;
}  // namespace

CThreadFSK::CThreadFSK()
{
    m_demod.SetCallback(this);
}

CThreadFSK::~CThreadFSK()
{
    // The worker uses the members below; it must end before they go.
    Stop();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    m_dump.Close();
}

bool CThreadFSK::Open(const std::string& portName, bool dumpHeader, int baud, int framingMode)
{
    // Refused while a port is open; the running worker owns the parser then,
    // so the absolute tick is left alone (the next block restamps it anyway).
    if (m_reader)
        return false;
    // A worker left idling by an open that failed must not run while the
    // members it reads are replaced.
    Stop();
    if (AppParams::Instance()->m_fsk_capture_data)
        m_dump.Open(".fsk.bin", dumpHeader);

    auto reader = std::make_unique<QSerialThread>();
    const bool opened = reader->Open(portName, baud, framingMode, true);
    if (opened) {
        reader->SetReadGranularity(2);
        m_reader = std::move(reader);
    }
    m_demod.Reset();
    m_parser.Reset();
    m_odd_byte = -1;
    // A new connection starts with empty queues even if the last one was
    // never closed cleanly.
    ClearQueues();
    Start();
    return opened;
}

bool CThreadFSK::Close()
{
    Stop();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    m_dump.Close();
    Reset();
    ClearQueues();
    m_demod.Reset();
    return true;
}

bool CThreadFSK::PortLost(std::string* reason) const
{
    if (!m_reader || !m_reader->IsLost())
        return false;
    if (reason)
        *reason = m_reader->LostReason();
    return true;
}

void CThreadFSK::Reset()
{
    std::lock_guard<std::mutex> lock(m_display_mutex);
    m_display.clear();
    m_display_counter.store(0, std::memory_order_relaxed);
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

std::shared_ptr<DigitalPingInfo> CThreadFSK::PopDigitalPing()
{
    std::lock_guard<std::mutex> lock(m_list_mutex);
    if (m_pings.empty())
        return nullptr;
    std::shared_ptr<DigitalPingInfo> ping = std::move(m_pings.front());
    m_pings.pop_front();
    return ping;
}

std::vector<uint16_t> CThreadFSK::TakeDisplaySamples()
{
    std::lock_guard<std::mutex> lock(m_display_mutex);
    std::vector<uint16_t> samples(m_display.begin(), m_display.end());
    m_display.clear();
    return samples;
}

void CThreadFSK::OnNotify() {}

void CThreadFSK::OnCarrierInterval(int64_t startTick, int64_t endTick, int64_t basePeriod)
{
    const int64_t d = static_cast<int32_t>((endTick - startTick) / 60);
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
    std::shared_ptr<TriggerData> taken = m_demod.TakePacket();
    if (taken)
        m_bursts.push_back(std::move(taken));
}

void CThreadFSK::FeedSample(uint16_t sample, int64_t tick)
{
    m_demod.Feed(sample, tick);
    const int c = m_display_counter.load(std::memory_order_relaxed);
    m_display_counter.store(c + 1, std::memory_order_relaxed);
    if (c == m_display_divisor) {
        m_display_counter.store(0, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(m_display_mutex);
        m_display.push_back(sample);
        while (m_display.size() > kDisplayCapacity)
            m_display.pop_front();
    }
}

size_t CThreadFSK::Consume(const uint8_t* bytes, size_t size)
{
    m_dump.Write(bytes, size);
    auto sink = [this](uint16_t s, int64_t t) { FeedSample(s, t); };
    size_t i = 0;
    size_t words = 0;
    if (m_odd_byte >= 0 && size > 0) {
        m_parser.Push(static_cast<uint16_t>(m_odd_byte | (bytes[0] << 8)), sink);
        m_odd_byte = -1;
        i = 1;
        ++words;
    }
    for (; i + 1 < size; i += 2, ++words)
        m_parser.Push(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)), sink);
    if (i < size)
        m_odd_byte = bytes[i];
    return words;
}

void CThreadFSK::Run()
{
    DataList blocks;
    while (IsRunning()) {
        size_t words = 0;
        if (m_reader && m_reader->IsOpen()) {
            blocks.clear();
            m_reader->WaitReply(blocks, 0, 0);
            for (const DataPtr& block : blocks) {
                if (block && block->length > 0)
                    words += Consume(block->Bytes(), static_cast<size_t>(block->length));
            }
        }
        if (words == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
}


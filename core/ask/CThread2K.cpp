#include "CThread2K.h"

#include "AppParams.h"
#include "CUtil.h"
#include "QSerialThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kIdleSleepMs = 5;

}  // namespace

CThread2K::CThread2K() = default;

CThread2K::~CThread2K() {
    Close();
}

bool CThread2K::Open(const std::string& portName, bool dumpHeader, int baud, int framingMode) {
    if (m_reader)
        return false;
    // A worker left idling by an open that failed must not see the new
    // reader appear under it.
    Stop();
    m_sample_index = 0;
    if (AppParams::Instance()->m_ask_capture_data != 0)
        m_dump.Open(".2k.bin", dumpHeader);
    m_display_divisor = 5;
    m_display_counter = 0;

    auto reader = std::make_unique<QSerialThread>();
    const bool opened = reader->Open(portName, baud, framingMode, true);
    if (opened) {
        reader->SetReadGranularity(2);
        m_reader = std::move(reader);
    }
    m_parser.Reset();
    Start();
    return opened;
}

bool CThread2K::Close() {
    Stop();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    Reset();
    m_dump.Close();
    return true;
}

bool CThread2K::PortLost(std::string* reason) const {
    if (!m_reader || !m_reader->IsLost()) return false;
    if (reason) *reason = m_reader->LostReason();
    return true;
}

void CThread2K::Reset() {
    {
        std::lock_guard<std::mutex> lock(m_display_mutex);
        m_display.clear();
    }
    m_collector.Clear();
}

std::vector<uint16_t> CThread2K::TakeDisplaySamples() {
    std::lock_guard<std::mutex> lock(m_display_mutex);
    std::vector<uint16_t> out(m_display.begin(), m_display.end());
    m_display.clear();
    return out;
}

size_t CThread2K::Consume(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    m_dump.Write(bytes, size);
    m_block_samples.clear();
    const size_t words = m_parser.Feed(bytes, size, m_block_samples);
    const size_t count = m_block_samples.size();
    if (count == 0)
        return words;

    // The display keeps every sixth sample after the open.
    std::vector<uint16_t>& shown = m_shown;
    shown.clear();
    for (size_t i = 0; i < count; ++i) {
        const bool take = m_display_counter == m_display_divisor;
        ++m_display_counter;
        if (take) {
            m_display_counter = 0;
            shown.push_back(static_cast<uint16_t>(m_block_samples[i]));
        }
    }
    if (!shown.empty()) {
        std::lock_guard<std::mutex> lock(m_display_mutex);
        m_display.insert(m_display.end(), shown.begin(), shown.end());
        while (m_display.size() > kDisplayCapacity)
            m_display.pop_front();
    }

    m_sample_index += static_cast<int64_t>(count);
    m_collector.Push(m_block_samples.data(), count, m_sample_index - 1);
    return words;
}

void CThread2K::Run() {
    m_sample_index = 0;
    while (IsRunning()) {
        size_t words = 0;
        if (m_reader && m_reader->IsOpen()) {
            DataList blocks;
            m_reader->WaitReply(blocks, 0, 0);
            for (const DataPtr& block : blocks) {
                if (block && block->length > 0)
                    words += Consume(block->Bytes(), static_cast<size_t>(block->length));
            }
            if (words > 0)
                m_collector.Process();
        }
        if (words == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
}

#include "SamplePortReader.h"

#include "AppParams.h"
#include "FormatMicroseconds.h"
#include "LogFile.h"
#include "QSerialThread.h"

#include <chrono>
#include <thread>

SamplePortReader::SamplePortReader(SampleBlockParser::Value value, const char* stream, const char* dumpSuffix,
                                   int AppParams::*captureSetting, TickClock clock)
    : m_stream(stream),
      m_dump_suffix(dumpSuffix),
      m_capture_setting(captureSetting),
      m_clock(std::move(clock)),
      m_capture_tick(m_clock()),
      m_parser(value) {}

// The derived readers close in their own destructors, while the members
// their hooks use still exist; this only catches a worker left running.
SamplePortReader::~SamplePortReader() { Stop(); }

bool SamplePortReader::Open(const std::string& portName, bool dumpHeader, int baud, int framingMode) {
    // Refused while a port is open: the running worker owns the stream then.
    if (m_reader)
        return false;
    // A worker left idling by an open that failed must not see the new
    // reader appear under it.
    Stop();
    if (AppParams::Instance()->*m_capture_setting != 0)
        m_dump.Open(m_dump_suffix, dumpHeader);

    auto reader = std::make_unique<QSerialThread>();
    const bool opened = reader->Open(portName, baud, framingMode, true);
    if (opened) {
        // Reads of whole words; the parser would cope with split ones too.
        reader->SetReadGranularity(2);
        m_reader = std::move(reader);
    }
    m_parser.Reset();
    m_capture_start = false;
    m_capture_tick = m_clock();
    ClearSignalGaps();
    m_display_counter = 0;
    m_display_restart = false;
    OnOpen();
    Start();
    return opened;
}

bool SamplePortReader::Close() {
    Stop();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    m_dump.Close();
    Reset();
    OnClose();
    return true;
}

void SamplePortReader::ResetDisplay() {
    std::lock_guard<std::mutex> lock(m_display_mutex);
    m_display.clear();
    m_display_restart = true;
}

void SamplePortReader::Reset() { ResetDisplay(); }

bool SamplePortReader::PortLost(std::string* reason) const {
    if (!m_reader || !m_reader->IsLost())
        return false;
    if (reason)
        *reason = m_reader->LostReason();
    return true;
}

std::vector<uint16_t> SamplePortReader::TakeDisplaySamples() {
    std::lock_guard<std::mutex> lock(m_display_mutex);
    std::vector<uint16_t> samples(m_display.begin(), m_display.end());
    m_display.clear();
    return samples;
}

void SamplePortReader::MarkCaptureStart() {
    // Taken here, not at the worker's next pass: a worker that stalls just
    // then must still see the whole time the device has been streaming.
    m_capture_mark_tick = m_clock();
    m_capture_start = true;
}

void SamplePortReader::BeginCapture() {
    // What is left of the last capture's stream can never complete; its gaps
    // were on the last capture's clock.
    m_parser.Reset();
    m_capture_tick = m_capture_mark_tick.load();
    ClearSignalGaps();
    OnCaptureStart();
}

void SamplePortReader::ClearSignalGaps() {
    std::lock_guard<std::mutex> lock(m_gap_mutex);
    m_gaps.clear();
}

void SamplePortReader::NoteSignalGap(int64_t startUs, int64_t lengthUs) {
    LogFile::Instance()->Printf("%s port: signal lost from %s for %s (blocks missing from the stream)", m_stream,
                                FormatMicroseconds(startUs).c_str(), FormatMicroseconds(lengthUs).c_str());
    if (m_gap_listener)
        m_gap_listener({startUs, lengthUs});
    std::lock_guard<std::mutex> lock(m_gap_mutex);
    if (m_gaps.size() < kMaxQueuedGaps)
        m_gaps.push_back({startUs, lengthUs});
}

std::vector<SignalGap> SamplePortReader::TakeSignalGaps() {
    std::lock_guard<std::mutex> lock(m_gap_mutex);
    std::vector<SignalGap> gaps;
    gaps.swap(m_gaps);
    return gaps;
}

size_t SamplePortReader::Consume(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    if (m_display_restart.exchange(false))
        m_display_counter = 0;
    m_dump.Write(bytes, size);
    m_parser.Feed(bytes, size, BlockSink());
    FlushDisplay();
    m_dropped = m_parser.DroppedBytes();
    LogDrops();
    return size;
}

void SamplePortReader::FlushDisplay() {
    if (m_shown.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_display_mutex);
        m_display.insert(m_display.end(), m_shown.begin(), m_shown.end());
        while (m_display.size() > kDisplayCapacity)
            m_display.pop_front();
    }
    m_shown.clear();
}

void SamplePortReader::LogDrops() {
    const uint64_t dropped = m_parser.DroppedBytes();
    if (dropped == m_dropped_logged)
        return;
    const uint32_t now = m_clock();
    if (m_drop_logged_once && TickElapsed(m_last_drop_log, now) < kDropLogPeriodMs)
        return;
    LogFile::Instance()->Printf("%s port: %llu bytes dropped to find the sample blocks again (%llu in all)",
                                m_stream, static_cast<unsigned long long>(dropped - m_dropped_logged),
                                static_cast<unsigned long long>(dropped));
    m_dropped_logged = dropped;
    m_last_drop_log = now;
    m_drop_logged_once = true;
}

void SamplePortReader::Run() {
    DataList blocks;
    while (IsRunning()) {
        if (m_capture_start.exchange(false))
            BeginCapture();
        bool received = false;
        if (m_reader && m_reader->IsOpen()) {
            blocks.clear();
            m_reader->WaitReply(blocks, 0, 0);
            for (const DataPtr& block : blocks) {
                if (block && block->length > 0) {
                    Consume(block->Bytes(), static_cast<size_t>(block->length));
                    received = true;
                }
            }
            if (received)
                OnReadsDone();
        }
        // Drops of the last bytes received are logged once the period is up.
        LogDrops();
        if (!received)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
}

#include "CThread2K.h"

#include "AppParams.h"
#include "StreamTimeBase.h"

CThread2K::CThread2K(TickClock clock)
    : SamplePortReader(SampleBlockParser::Value::Counter, "ASK", ".2k.bin", &AppParams::m_ask_capture_data,
                       std::move(clock)) {}

CThread2K::~CThread2K() { Close(); }

void CThread2K::Reset() {
    SamplePortReader::Reset();
    m_collector.Clear();
}

void CThread2K::OnOpen() {
    m_sample_index = 0;
    m_capture_base = 0;
    m_skipped = 0;
    m_has_counter = false;
    m_capture_blocks = 0;
    m_capture_block_samples = 0;
}

void CThread2K::OnReadsDone() { m_collector.Process(); }

void CThread2K::OnCaptureStart() {
    // Burst times count from the first sample the device sends for this
    // capture; what the last one left pending belongs to no burst of it.
    m_capture_base = m_sample_index + m_skipped;
    m_has_counter = false;
    m_capture_blocks = 0;
    m_capture_block_samples = 0;
    m_collector.Clear();
}

void CThread2K::OnHead(uint32_t value, uint32_t byteCount) {
    // Blocks lost on the link (a dropped byte costs the block after it) or
    // dropped by the device (its buffer overflowed while the program
    // stalled) still took their time: later bursts keep their place on the
    // capture clock, and the user is told what was lost. The lost blocks are
    // taken to be as long as the blocks of this capture on average, this one
    // included (the device's blocks follow its passes, not a fixed size).
    ++m_capture_blocks;
    m_capture_block_samples += byteCount / 2;
    if (m_has_counter) {
        const int64_t blocks = static_cast<int64_t>(value - m_last_counter) - 1;
        const int64_t lost = blocks > 0 && blocks <= kMaxSkippedSamples
                                 ? blocks * m_capture_block_samples / m_capture_blocks
                                 : 0;
        if (lost > 0 && lost <= kMaxSkippedSamples) {
            NoteSignalGap(CaptureSampleIndex() * timebase::kAskSampleUs, lost * timebase::kAskSampleUs);
            m_skipped += lost;
        }
    }
    m_last_counter = value;
    m_has_counter = true;
}

void CThread2K::OnSamples(const uint8_t* words, size_t count) {
    m_block_samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t w = static_cast<uint16_t>(words[2 * i] | words[2 * i + 1] << 8);
        m_block_samples[i] = w;
        ShowSample(w);
    }
    m_sample_index += static_cast<int64_t>(count);
    m_collector.Push(m_block_samples.data(), count, CaptureSampleIndex() - 1);
}

void CThread2K::OnBlockEnd() {}

#include "CThread2K.h"

#include "AppParams.h"
#include "FormatMicroseconds.h"
#include "LogFile.h"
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
    ++m_capture_blocks;
    m_capture_block_samples += byteCount / 2;
    if (m_has_counter) {
        // Unsigned: a counter that started again lies past half the range.
        const uint32_t step = value - m_last_counter;
        if (step > 1 && step <= kMaxCounterStep)
            NoteLostBlocks(step - 1);
    }
    m_last_counter = value;
    m_has_counter = true;
}

void CThread2K::NoteLostBlocks(uint32_t blocks) {
    // Blocks lost on the link (a dropped byte costs the block after it) or
    // dropped by the device (its buffer overflowed while the program
    // stalled) still took their time: later bursts keep their place on the
    // capture clock, and the user is told what was lost. The lost blocks are
    // taken to be as long as the blocks of this capture on average, this one
    // included (the device's blocks follow its passes, not a fixed size).
    const int64_t count = m_capture_blocks;
    const int64_t sum = m_capture_block_samples;
    // Judged in floating point first: a garbled jump times the samples seen
    // may not fit an integer.
    const double claimedUs = static_cast<double>(blocks) * static_cast<double>(sum) / static_cast<double>(count) *
                             static_cast<double>(timebase::kAskSampleUs);
    const int64_t wallMs = CaptureWallMs();
    if (claimedUs > static_cast<double>(kGapWallFactor * wallMs + kGapMarginMs) * 1000.0) {
        LogFile::Instance()->Printf(
            "%s port: block counter jumped ahead by %u blocks (%s of signal) within %s of capture: a garbled "
            "counter, not counted as signal lost",
            StreamName(), blocks, FormatMicroseconds(static_cast<int64_t>(claimedUs)).c_str(),
            FormatMicroseconds(wallMs * 1000).c_str());
        return;
    }
    const int64_t lost = blocks * (sum / count) + blocks * (sum % count) / count;
    if (lost <= 0)
        return;
    NoteSignalGap(CaptureSampleIndex() * timebase::kAskSampleUs, lost * timebase::kAskSampleUs);
    m_skipped += lost;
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

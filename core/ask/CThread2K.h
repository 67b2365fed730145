#pragma once

#include "CTriggerCollector.h"
#include "SamplePortReader.h"

#include <cstdint>
#include <vector>

// The ASK sample reader: reads the ASK data port's sample blocks (the shared
// part: SamplePortReader), keeps one sample in six for the ASK scope and
// feeds every sample to its burst cutter, indexed from the start of the
// capture so that burst times count from it (25 us a sample).
//
// Threads: as SamplePortReader; Collector().Pop on the ASK packet loop.
class CThread2K : public SamplePortReader, private SampleBlockParser::Sink {
public:
    explicit CThread2K(TickClock clock = TickCount);
    ~CThread2K() override;

    // Empties the display queue and the burst cutter.
    void Reset() override;

    CTriggerCollector& Collector() { return m_collector; }
    const CTriggerCollector& Collector() const { return m_collector; }

    // Samples parsed since the open (what the dump holds), and since the
    // start of the capture (what burst times count, including the samples of
    // blocks the link lost). Worker thread.
    int64_t SampleIndex() const { return m_sample_index; }
    int64_t CaptureSampleIndex() const { return m_sample_index + m_skipped - m_capture_base; }
    // Samples of blocks lost on the link or dropped by the device, by the
    // gaps in the block counter; each gap is also a SignalGap.
    int64_t SkippedSamples() const { return m_skipped; }

    // A counter gap longer than this is a restarted counter, not lost
    // blocks: ten seconds of samples at most are counted as lost.
    static constexpr int64_t kMaxSkippedSamples = 400000;

private:
    SampleBlockParser::Sink& BlockSink() override { return *this; }
    void OnOpen() override;
    void OnReadsDone() override;
    void OnCaptureStart() override;

    void OnHead(uint32_t value, uint32_t byteCount) override;
    void OnSamples(const uint8_t* words, size_t count) override;
    void OnBlockEnd() override;

    int64_t m_sample_index = 0;
    int64_t m_capture_base = 0;
    int64_t m_skipped = 0;
    bool m_has_counter = false;
    uint32_t m_last_counter = 0;
    // Blocks and their samples since the capture started: the mean block.
    int64_t m_capture_blocks = 0;
    int64_t m_capture_block_samples = 0;
    std::vector<int> m_block_samples;  // scratch of OnSamples

    CTriggerCollector m_collector;
};

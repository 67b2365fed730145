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

    // Every forward jump of the block counter is a gap, however long; a
    // jump past half the counter's range is a counter that started again.
    static constexpr uint32_t kMaxCounterStep = 0x80000000u;
    // Unless the jump claims more signal than the device can have sent:
    // more than kGapWallFactor times the wall time since the capture
    // started, plus kGapMarginMs. Such a counter is garbled (a head that
    // passed the parser's checks by chance); the jump is logged, and neither
    // counted nor told as signal lost. Generous on purpose: the lost blocks
    // are only estimated (the mean block), and the bound has only to catch
    // hours or days of blocks that cannot have been.
    static constexpr int64_t kGapWallFactor = 2;
    static constexpr int64_t kGapMarginMs = 2000;

private:
    SampleBlockParser::Sink& BlockSink() override { return *this; }
    void OnOpen() override;
    void OnReadsDone() override;
    void OnCaptureStart() override;

    void OnHead(uint32_t value, uint32_t byteCount) override;
    void OnSamples(const uint8_t* words, size_t count) override;
    void OnBlockEnd() override;
    // `blocks` went missing before the block whose head just came.
    void NoteLostBlocks(uint32_t blocks);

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

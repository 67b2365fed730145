#pragma once

#include "SampleBlockParser.h"
#include "StreamTimeBase.h"

#include <cstdint>
#include <functional>
#include <vector>

// The FSK port's blocks as the parser hands them over, each sample stamped
// with the absolute tick (60 MHz) at its end.
//
// A block's value is the device's millisecond clock at the end of the
// block's last sample, so a block's samples are held until the block is
// complete and then stamped backwards from value x timebase::kTicksPerMs: the stamps do not
// depend on how the reads cut the stream. The parser bounds a block's size.
class FskBlockStamper : public SampleBlockParser::Sink {
public:
    // Called for every sample of a block once it completes.
    using Output = std::function<void(uint16_t sample, int64_t endTick)>;
    // Called once a block's samples have all gone out (also for a block of
    // none), with AbsoluteTick at the block's end.
    using BlockDone = std::function<void()>;

    explicit FskBlockStamper(Output output, BlockDone blockDone = nullptr)
        : m_output(std::move(output)), m_block_done(std::move(blockDone)) {}

    // Nothing held; the absolute tick becomes 0.
    void Reset();

    int64_t AbsoluteTick() const { return m_tick; }

    void OnHead(uint32_t value, uint32_t byteCount) override;
    void OnSamples(const uint8_t* words, size_t count) override;
    void OnBlockEnd() override;

private:
    Output m_output;
    BlockDone m_block_done;
    int64_t m_value = 0;
    int64_t m_tick = 0;
    std::vector<uint16_t> m_held;
};

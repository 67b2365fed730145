/*
 * Gathers each block's little-endian sample words between OnHead and OnBlockEnd, then stamps them
 * backwards so the last sample ends at the block's value times kTicksPerMs, and reports the block
 * done.
 */
#include "FskBlockStamper.h"

void FskBlockStamper::Reset() {
    m_value = 0;
    m_tick = 0;
    m_held.clear();
}

void FskBlockStamper::OnHead(uint32_t value, uint32_t /*byteCount*/) {
    // The device's clock is a signed 32-bit millisecond count.
    m_value = static_cast<int32_t>(value);
    // A new head drops the samples of any unfinished block.
    m_held.clear();
}

void FskBlockStamper::OnSamples(const uint8_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        m_held.push_back(static_cast<uint16_t>(words[2 * i] | words[2 * i + 1] << 8));
}

void FskBlockStamper::OnBlockEnd() {
    int64_t sum = 0;
    for (uint16_t s : m_held)
        sum += s;
    m_tick = m_value * timebase::kTicksPerMs - sum;
    for (uint16_t s : m_held) {
        m_tick += s;
        m_output(s, m_tick);
    }
    m_held.clear();
    if (m_block_done)
        m_block_done();
}

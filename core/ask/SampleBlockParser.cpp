#include "SampleBlockParser.h"

void SampleBlockParser::Reset() {
    m_state = 0;
    m_byte_count = 0;
    m_value = 0;
    m_has_low = false;
}

void SampleBlockParser::Word(unsigned w, std::vector<int>& samples) {
    switch (m_state) {
    case 0:
        m_byte_count = static_cast<int32_t>(w);
        m_state = 1;
        break;
    case 1:
        m_byte_count = static_cast<int32_t>(static_cast<uint32_t>(m_byte_count) + (static_cast<uint32_t>(w) << 16));
        m_state = 2;
        break;
    case 2:
        m_value = w;
        m_state = 3;
        break;
    case 3:
        m_value += static_cast<int64_t>(w) << 16;
        m_state = 4;
        break;
    default:
        samples.push_back(static_cast<int>(w));
        // Wraps like the device's signed count; a huge or negative count just
        // ends the block after this sample.
        m_byte_count = static_cast<int32_t>(static_cast<uint32_t>(m_byte_count) - 2u);
        if (m_byte_count <= 0)
            m_state = 0;
        break;
    }
}

size_t SampleBlockParser::Feed(const uint8_t* bytes, size_t size, std::vector<int>& samples) {
    size_t words = 0;
    size_t i = 0;
    if (m_has_low && size > 0) {
        Word(static_cast<unsigned>(m_low) | (static_cast<unsigned>(bytes[0]) << 8), samples);
        m_has_low = false;
        ++words;
        i = 1;
    }
    // Fast path for the bulk of a block: runs of samples need no state
    // changes but the count.
    for (; i + 1 < size; i += 2) {
        const unsigned w = static_cast<unsigned>(bytes[i]) | (static_cast<unsigned>(bytes[i + 1]) << 8);
        if (m_state == 4 && m_byte_count > 2) {
            samples.push_back(static_cast<int>(w));
            m_byte_count -= 2;
        } else {
            Word(w, samples);
        }
        ++words;
    }
    if (i < size) {
        m_low = bytes[i];
        m_has_low = true;
    }
    return words;
}

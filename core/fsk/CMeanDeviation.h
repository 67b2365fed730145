#pragma once

#include <cstdint>

// Mean absolute deviation of groups of five samples from a reference level.
// The FSK demodulator keeps one per period level and compares their means to
// decide which level the signal lies nearer.
class CMeanDeviation {
public:
    // Five calls return -1 while they sum |x - reference|; the sixth returns
    // the integer mean of those five (x itself is not counted) and starts a
    // new group.
    // Inline: called twice for every sliced sample.
    int32_t Add(int32_t x)
    {
        if (m_count < m_length) {
            m_sum += x > m_reference ? x - m_reference : m_reference - x;
            ++m_count;
            return -1;
        }
        const int32_t mean = m_sum / m_count;
        m_sum = 0;
        m_count = 0;
        return mean;
    }

    void SetReference(int32_t reference) { m_reference = reference; }
    int32_t Reference() const { return m_reference; }

private:
    int32_t m_sum = 0;
    int32_t m_count = 0;
    int32_t m_reference = 0;
    int32_t m_length = 5;
};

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
    int32_t Add(int32_t x);

    void SetReference(int32_t reference) { m_reference = reference; }
    int32_t Reference() const { return m_reference; }

private:
    int32_t m_sum = 0;
    int32_t m_count = 0;
    int32_t m_reference = 0;
    int32_t m_length = 5;
};

/*
 * Out-of-line form of the five-sample deviation group: sums deviations, sixth call returns mean.
 */
#include "CMeanDeviation.h"

#include <cstdlib>

int32_t CMeanDeviation::Add(int32_t x)
{
    if (m_count < m_length) {
        m_sum += std::abs(x - m_reference);
        ++m_count;
        return -1;
    }
    const int32_t mean = m_sum / m_count;
    m_sum = 0;
    m_count = 0;
    return mean;
}

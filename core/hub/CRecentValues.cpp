/*
 * Keeps two histories in step, each capped at kDepth entries, pushed in pairs and read from the
 * oldest end under one mutex.
 */
#include "CRecentValues.h"

void CRecentValues::Push(double first, double carrierHz) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first.push_back(first);
    m_carrier.push_back(carrierHz);
    while (m_first.size() > kDepth) m_first.pop_front();
    while (m_carrier.size() > kDepth) m_carrier.pop_front();
}

double CRecentValues::OldestFirst() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Before any Push or after Clear this gives 0.0, which looks the same as a pushed zero.
    return m_first.empty() ? 0.0 : m_first.front();
}

double CRecentValues::OldestCarrier() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_carrier.empty() ? 0.0 : m_carrier.front();
}

void CRecentValues::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first.clear();
    m_carrier.clear();
}

#include "ThinnedHistory.h"

ThinnedHistory::ThinnedHistory(int channels, int capacity)
    : m_capacity(capacity < 2 ? 2 : capacity), m_values(channels < 1 ? 1 : channels) {}

void ThinnedHistory::Append(double time, std::initializer_list<double> values) {
    // Keep every stride-th point; the first after a clear is always kept.
    if (!m_times.isEmpty() && ++m_skipped < m_stride) return;
    m_skipped = 0;
    m_times.append(time);
    auto v = values.begin();
    for (auto& channel : m_values) channel.append(v != values.end() ? *v++ : 0.0);
    if (m_times.size() > m_capacity) Halve();
}

void ThinnedHistory::Halve() {
    // Keep the points at even places: the oldest stays, the spacing doubles.
    auto thin = [](QVector<double>& list) {
        int out = 0;
        for (int i = 0; i < list.size(); i += 2) list[out++] = list[i];
        list.resize(out);
    };
    const bool lastKept = (m_times.size() - 1) % 2 == 0;
    thin(m_times);
    for (auto& channel : m_values) thin(channel);
    m_stride *= 2;
    // Points since the last kept one, at the new spacing.
    m_skipped = lastKept ? 0 : m_stride / 2;
}

void ThinnedHistory::Clear() {
    m_times.clear();
    for (auto& channel : m_values) channel.clear();
    m_stride = 1;
    m_skipped = 0;
}

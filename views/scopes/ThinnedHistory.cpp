#include "ThinnedHistory.h"

ThinnedHistory::ThinnedHistory(int channels, int capacity)
    : m_capacity(capacity < 2 ? 2 : capacity), m_values(channels < 1 ? 1 : channels) {}

void ThinnedHistory::Append(double time, std::initializer_list<double> values) {
    if (m_newest) DropNewest();
    // Keep every stride-th point; the first after a clear is always kept.
    const bool keep = m_times.isEmpty() || ++m_skipped >= m_stride;
    Push(time, values);
    if (!keep) {
        m_newest = true;
        return;
    }
    m_skipped = 0;
    if (m_times.size() > m_capacity) Halve();
}

void ThinnedHistory::Push(double time, std::initializer_list<double> values) {
    m_times.append(time);
    auto v = values.begin();
    for (auto& channel : m_values) channel.append(v != values.end() ? *v++ : 0.0);
}

void ThinnedHistory::DropNewest() {
    m_times.removeLast();
    for (auto& channel : m_values) channel.removeLast();
    m_newest = false;
}

void ThinnedHistory::Halve() {
    // Keep the points at even places: the oldest stays, the spacing doubles.
    auto thin = [](QVector<double>& list) {
        int out = 0;
        for (int i = 0; i < list.size(); i += 2) list[out++] = list[i];
        list.resize(out);
    };
    const bool lastKept = (m_times.size() - 1) % 2 == 0;
    const double newestTime = m_times.last();
    QVector<double> newest;
    for (const auto& channel : m_values) newest.append(channel.last());
    thin(m_times);
    for (auto& channel : m_values) thin(channel);
    m_stride *= 2;
    // Points since the last kept one, at the new spacing.
    m_skipped = lastKept ? 0 : m_stride / 2;
    if (!lastKept) {
        // The point just appended still shows, as the newest.
        m_times.append(newestTime);
        for (int c = 0; c < m_values.size(); ++c) m_values[c].append(newest[c]);
        m_newest = true;
    }
}

void ThinnedHistory::Clear() {
    m_times.clear();
    for (auto& channel : m_values) channel.clear();
    m_stride = 1;
    m_skipped = 0;
    m_newest = false;
}

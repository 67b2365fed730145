#pragma once

#include <QVector>

#include <initializer_list>

// The points of a monitor chart, bounded: when more than `capacity` points
// have gathered, every second one is dropped and from then on only every
// second new point is kept (then every fourth, ...), so the whole run stays
// on the chart at an even density and a redraw costs the same after hours.
// The newest point is always shown, after the kept ones, until the next
// point replaces it. Each point keeps its own time. An append costs at most
// one pass over `capacity` points (when it halves), whatever the run's length.
class ThinnedHistory {
public:
    ThinnedHistory(int channels, int capacity);

    // One point: its time and one value per channel (missing ones are 0).
    void Append(double time, std::initializer_list<double> values);
    void Clear();

    // Points to draw: the kept ones and the newest (at most capacity + 1).
    int Size() const { return m_times.size(); }
    // How many appended points one kept point stands for (1, 2, 4, ...).
    int Stride() const { return m_stride; }
    const QVector<double>& Times() const { return m_times; }
    const QVector<double>& Values(int channel) const { return m_values[channel]; }

private:
    void Push(double time, std::initializer_list<double> values);
    void DropNewest();
    void Halve();

    int m_capacity;
    int m_stride = 1;
    int m_skipped = 0;       // points dropped since the last kept one
    bool m_newest = false;   // the last point is the newest, not a kept one
    QVector<double> m_times;
    QVector<QVector<double>> m_values;
};

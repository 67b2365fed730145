#pragma once

#include "SampleGuiForm.h"

#include <QMainWindow>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MsgInfo;
class QwtChart;
struct TriggerData;

// A scope window: kind 5 (ChartKind::AskSamples) shows the receiver's
// envelope and carries the DAC controls, kind 6 (ChartKind::FskPeriods) the
// transmitter's carrier periods. Free-running (the start) it scrolls over the
// last 500 display samples; triggered ("AutoTrigger") it draws the burst of
// the newest event of its direction with four of its texts; "Pause" freezes
// both.
//
// Threads: everything runs on the GUI thread except SetDacValue and
// IsAutoDac, which the packet loops call from their own threads.
class SampleGui : public QMainWindow {
    Q_OBJECT
public:
    SampleGui(int kind, QWidget* parent);
    ~SampleGui() override;

    // Looks only at the batch's last event: when its direction is the
    // scope's (2 Rx with kind 5, 1 Tx with kind 6) and the scope is not
    // paused, draws its burst and shows its texts.
    void ShowLastEvent(std::vector<std::shared_ptr<MsgInfo>> events);
    // Draws one burst whole (x = sample index); nothing for a missing or
    // empty burst or while paused.
    void PlotEventSamples(std::shared_ptr<TriggerData> trigger);
    // Appends display samples to the scrolling plot (last 500 kept).
    void AppendSamples(const std::vector<uint16_t>& samples);
    // The live carrier's range, forwarded to the chart's SetYRangeIfMoved
    // while free-running; a triggered FSK scope ignores it and fits the
    // range to the burst it draws instead.
    void SetYRange(int min, int max);
    bool IsFreeRunning() const { return m_free_running; }

    // Moves the DAC slider to `value` (clamped to the slider's range) without
    // emitting signal_dac_change: the caller has already sent the level.
    // Any thread: off the GUI thread the value is posted to it, in order,
    // and the call returns at once.
    void SetDacValue(int value);
    // True while "Manual Acting" is unchecked. Any thread (reads an atomic).
    bool IsAutoDac() const { return m_auto_dac.load(); }

    int Kind() const { return m_kind; }

signals:
    void signal_UpdateUI();
    // A DAC level the user chose on the slider; once per new value.
    void signal_dac_change(int value);

public slots:
    void PauseClick();
    void TriggerCheck();
    void slot_UpdateUI();
    void dac_value_change(int value);
    void check_change(bool checked);
    void dac_locked(bool locked);

private:
    void ApplySliderValue(int value);
    void UpdateDacEnables();

    SampleGuiForm ui;
    QwtChart* m_chart = nullptr;
    int m_kind;
    bool m_paused = false;
    bool m_free_running = true;
    // The y range was last fitted to a drawn burst.
    bool m_range_from_burst = false;
    // Mirrors "Manual Acting" unchecked, for the packet loops.
    std::atomic<bool> m_auto_dac{true};
    // Held only while samples are turned into points.
    std::mutex m_mutex;
};

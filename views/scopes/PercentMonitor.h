#pragma once

#include "MeasurementFile.h"
#include "MonitorForm.h"
#include "ThinnedHistory.h"

#include <QMainWindow>

#include <cstdint>
#include <string>
#include <vector>

class QwtChart;

// The power monitor window ("PowerMonitor"): the received power in watts and
// the time since acquisition started on every tick; at most once a second a
// line in the run's ".Percent.txt" file in the connection folder and a point
// on its chart. Collects whether shown or not. GUI thread only.
class PercentMonitor : public QMainWindow {
    Q_OBJECT
public:
    explicit PercentMonitor(QWidget* parent);
    ~PercentMonitor() override;

    // elapsedMs since acquisition started; maxPowerW sets the y range (at
    // least 0..30); powerW, percent and rawValue go to the label, the file
    // and the chart.
    void UpdatePower(int64_t elapsedMs, int64_t maxPowerW, double powerW, double percent,
                     int64_t rawValue);
    // Ends the run: closes the file (the next pass opens a new one), empties
    // the chart and its history.
    void Reset();
    // The first failed write of each measurement file (already in the
    // process log), each handed out once.
    std::vector<std::string> TakeFileFailures() { return m_file.TakeFailures(); }

public slots:
    void slot_OpenDir();
    void slot_screenshot();

private:
    MonitorForm ui;
    QwtChart* m_chart = nullptr;
    int64_t m_last_written_ms = 0;  // 0: no pass since the last reset
    MeasurementFile m_file;
    ThinnedHistory m_history;       // power in W
};

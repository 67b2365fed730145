#pragma once

#include "MeasurementFile.h"
#include "MonitorForm.h"
#include "ThinnedHistory.h"

#include <QMainWindow>

#include <cstdint>
#include <string>
#include <vector>

class QwtChart;

// The charge monitor window ("ChargeMonitor"), twin of PercentMonitor: the
// receiver's and the transmitter's charge levels in percent, a line in the
// run's ".Charge.txt" and a point on each curve at most once a second
// (series 1 the transmitter, series 2 the receiver). GUI thread only.
class ChargeMonitor : public QMainWindow {
    Q_OBJECT
public:
    explicit ChargeMonitor(QWidget* parent);
    ~ChargeMonitor() override;

    // Levels 0..100 as the data hub reports them.
    void UpdateCharge(int64_t elapsedMs, int64_t rxPercent, int64_t txPercent);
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
    int64_t m_last_written_ms = 0;
    MeasurementFile m_file;
    ThinnedHistory m_history;       // channel 0 receiver, 1 transmitter
};

#pragma once

#include "CTestPoint.h"

#include <QByteArray>
#include <QDialog>

#include <cstdio>
#include <memory>
#include <mutex>

class QStandardItem;
class QStandardItemModel;
class QwtChart;
class ShellServices;
class Ui_QDetectWindow;

// Bench test of operating points. The user builds a table of duty or
// frequency points (never both), starts the test, and every measurement
// handed in is judged against the table's current row: a row that passes
// turns "OK", goes to the test log while one is open, and the next row (after
// the last, row 0) becomes current. The table is saved to and opened from a
// test-point file (.kbin, a JSON array). GUI thread only, except the test
// log, which any thread may write.
class QDetectWindow : public QDialog {
    Q_OBJECT
public:
    explicit QDetectWindow(QWidget* parent = nullptr, std::shared_ptr<ShellServices> services = nullptr);
    ~QDetectWindow() override;

    // Shows the measurement and judges the current row. `freq` is in the
    // table's unit times 1000 (Hz for a table in kHz); duty is only shown.
    void OnMeasurement(float duty, float freq);
    // The table to and from a test-point file, through the file choosers.
    // Open reads regular files only; both refuse a named pipe ("Can't open
    // file.") instead of waiting for its other end.
    void SaveTestPoints();
    void OpenTestPoints();
    // Column 2's header: "Duty" (0) or "Freq" (1); other modes change nothing.
    void SetHeaderMode(int mode);
    // Column 4 of a row below the row count: "Wait" (0), "Testing" (1) or
    // "OK" (2); other rows or states change nothing.
    void SetRowState(int row, int state);

    // Relative error |E x 1000 - F| / E of a measured frequency F against a
    // table value E, and whether it passes tolerance T (strictly below; an
    // error that is not finite, as for E 0, never passes).
    static double MeasurementError(double expected, double measured);
    static bool Passes(double error, double tolerance);

    // The test-point file's text: the styled JSON array of the points, each
    // with "volate", "current", "duty" (mode 0) or "freq" (any other mode)
    // and "mode" = `mode`; the results add "diff".
    static QByteArray TestPointsToJson(const TestPointList& points, int mode);
    static QByteArray TestResultsToJson(const TestPointList& points, int mode);
    // Reads a test-point file's text (comments allowed). Empty when it is no
    // JSON array, holds no elements, or an element is not an object or holds
    // a string, array, object or out-of-range number where a number belongs.
    // A missing member reads as 0, a boolean as 1 or 0.
    static TestPointList ParseTestPoints(const QByteArray& text);

    // Test log in ~/Vuvaziv (the folder must exist), named by the local time.
    // true opens a new log, closing an open one first; a name already taken
    // gets "_2", "_3" and so on. false closes it.
    void OpenLog(bool open);
    // Append one entry each while a log is open: the start with the table's
    // points, the stop, one passed point.
    void LogStart();
    void LogStop();
    void LogResult(const CTestPoint& point);
    // The open test log's path; empty when none is open.
    QString LogPath() const;

    // The table's rows as test points, in table order.
    TestPointList TablePoints() const;
    int RowCount() const { return m_count; }
    int Mode() const { return m_mode; }
    bool IsRunning() const { return m_running; }
    Ui_QDetectWindow* Form() const { return ui; }
    QStandardItemModel* Model() const { return m_model; }
    QwtChart* Chart() const { return m_chart; }

private slots:
    void on_btnAddDuty_clicked();
    void on_btnAddFreq_clicked();
    void on_btnDelete_clicked();
    void on_btnStart_clicked();

private:
    enum class Kind { Duty = 0, Freq = 1 };
    void AddPoint(Kind kind);
    void AppendRow(const QString& voltage, const QString& current, const QString& value,
                   const QString& tolerance);
    void Refuse(const char* text);
    void Warn(const char* text);
    double CellValue(int row, int column) const;
    void WriteLogEntry(const QByteArray& entry);

    Ui_QDetectWindow* ui;
    QStandardItemModel* m_model;
    int m_count = 0;
    QStandardItem* m_header_items[5] = {};
    bool m_running = false;
    int m_mode = -1;
    mutable std::mutex m_log_mutex;
    std::FILE* m_log_file = nullptr;
    QString m_log_path;
    QwtChart* m_chart;
    std::shared_ptr<ShellServices> m_services;
};

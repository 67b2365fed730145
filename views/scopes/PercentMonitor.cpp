/*
 * Each UpdatePower call sets the y range and rewrites both labels. At most once a second it also
 * writes a line to the run's .Percent.txt file, adds the power to a one-channel thinned history
 * and redraws the chart if it is shown. The file opens on the first passing call once the data
 * folder is known.
 */
#include "PercentMonitor.h"

#include "CUtil.h"
#include "FormatElapsed.h"
#include "MonitorFolder.h"
#include "MonitorLimits.h"
#include "QwtChart.h"
#include "SettingsFile.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

const MonitorForm::Texts kTexts{"PercentMonitor", "PowerMonitor", "Power:", "Time:"};

}  // namespace

PercentMonitor::PercentMonitor(QWidget* parent)
    : QMainWindow(parent), m_history(1, kMonitorChartPoints) {
    ui.setupUi(this, kTexts);
    m_chart = new QwtChart(ChartKind::Percent, 256, nullptr);
    ui.verticalLayout->addWidget(m_chart, 0);
    connect(ui.pushButton, &QPushButton::clicked, this, &PercentMonitor::slot_OpenDir);
    connect(ui.btn_screenshot, &QPushButton::clicked, this, &PercentMonitor::slot_screenshot);
}

PercentMonitor::~PercentMonitor() = default;

void PercentMonitor::UpdatePower(int64_t elapsedMs, int64_t maxPowerW, double powerW, double percent,
                                 int64_t rawValue) {
    // The y top is maxPowerW, but never below 30 and never above INT_MAX: 15 gives 30, and 50
    // gives 50.
    const int64_t top = maxPowerW > 30 ? (maxPowerW < INT_MAX ? maxPowerW : INT_MAX) : 30;
    m_chart->SetYRange(0, static_cast<int>(top));
    ui.label_power->setText(QString::asprintf("Power: %.2fW", powerW));
    ui.label_time->setText(QStringLiteral("Time: ") + FormatElapsed(elapsedMs));

    // At most once a second; the first call after a reset always passes.
    if (m_last_written_ms != 0 && elapsedMs - m_last_written_ms < 1000) return;
    const std::string& dir = SettingsFile::Instance()->params->m_data_dir;
    // With no data folder yet, no file is opened, but the pass still counts and the chart still
    // gets its point.
    if (!m_file.IsOpen() && !dir.empty()) m_file.Open(dir, CUtil::FileTimeString(), ".Percent.txt");
    m_last_written_ms = elapsedMs;
    if (m_file.IsOpen()) {
        char line[256];
        // 61500 ms, raw 200, 45.5 % and 7.25 W give "61.500 200 45.50% 7.25W" plus CR LF; the
        // length is capped to what fit in the buffer.
        const int n = std::snprintf(line, sizeof line, "%.03f %lld %.02f%% %.2fW\r\n", elapsedMs / 1000.0,
                                    static_cast<long long>(rawValue), percent, powerW);
        if (n > 0) m_file.WriteLine(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
    }
    m_history.Append(static_cast<double>(elapsedMs / 1000), {powerW});
    if (m_chart->isVisible())
        m_chart->SetSeriesXYInRange(m_history.Times(), m_history.Values(0), nullptr, 0, MonitorXEnd(m_history));
}

void PercentMonitor::Reset() {
    m_last_written_ms = 0;
    m_file.Close();
    m_history.Clear();
    m_chart->Clear();
    m_chart->SetYRangeIfMoved(0, 256);
}

void PercentMonitor::slot_OpenDir() { MonitorFolder::Open(); }

void PercentMonitor::slot_screenshot() { MonitorFolder::SaveScreenshot(this, "PercentMonitor"); }

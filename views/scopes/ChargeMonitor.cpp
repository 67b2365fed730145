/*
 * Each UpdateCharge call rewrites the two labels. At most once a second it then writes a line to
 * the run's measurement file, adds both levels to the thinned history and, if the chart is shown,
 * redraws it with channel 1 (transmitter) first and channel 0 (receiver) second. Reset ends the
 * run, so the next passing call opens a fresh file. The Open Dir and screenshot buttons go to
 * MonitorFolder.
 */
#include "ChargeMonitor.h"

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
#include <cstdio>

namespace {

const MonitorForm::Texts kTexts{"ChargeMonitor", "ChargeMonitor", "Receive Charged:", "Time: "};

}  // namespace

ChargeMonitor::ChargeMonitor(QWidget* parent)
    : QMainWindow(parent), m_history(2, kMonitorChartPoints) {
    ui.setupUi(this, kTexts);
    m_chart = new QwtChart(ChartKind::Charged, 100, nullptr);
    ui.verticalLayout->addWidget(m_chart, 0);
    connect(ui.pushButton, &QPushButton::clicked, this, &ChargeMonitor::slot_OpenDir);
    connect(ui.btn_screenshot, &QPushButton::clicked, this, &ChargeMonitor::slot_screenshot);
}

ChargeMonitor::~ChargeMonitor() = default;

void ChargeMonitor::UpdateCharge(int64_t elapsedMs, int64_t rxPercent, int64_t txPercent) {
    ui.label_power->setText(QStringLiteral("Receive Charged: ") + QString::number(rxPercent) +
                            QStringLiteral("%;") + QStringLiteral("Transfer Charged : ") +
                            QString::number(txPercent) + QStringLiteral(" % "));
    ui.label_time->setText(QStringLiteral("Time: ") + FormatElapsed(elapsedMs));

    // Calls less than 1000 ms after the last pass stop after the labels. A pass at elapsedMs 0
    // leaves the marker at 0, so the next call passes too.
    if (m_last_written_ms != 0 && elapsedMs - m_last_written_ms < 1000) return;
    const std::string& dir = SettingsFile::Instance()->params->m_data_dir;
    if (!m_file.IsOpen() && !dir.empty()) m_file.Open(dir, CUtil::FileTimeString(), ".Charge.txt");
    m_last_written_ms = elapsedMs;
    if (m_file.IsOpen()) {
        char line[256];
        // snprintf returns the full length even when it truncates, so the length is capped at the
        // bytes actually written; 61500 ms, 80 and 75 give "61.500 80 75" plus CR LF.
        const int n = std::snprintf(line, sizeof line, "%.03f %lld %lld\r\n", elapsedMs / 1000.0,
                                    static_cast<long long>(rxPercent), static_cast<long long>(txPercent));
        if (n > 0) m_file.WriteLine(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
    }
    // Integer division comes first, so 2500 ms plots at second 2.
    m_history.Append(static_cast<double>(elapsedMs / 1000),
                     {static_cast<double>(rxPercent), static_cast<double>(txPercent)});
    if (m_chart->isVisible())
        m_chart->SetSeriesXYInRange(m_history.Times(), m_history.Values(1), &m_history.Values(0), 0,
                                    MonitorXEnd(m_history));
}

void ChargeMonitor::Reset() {
    m_last_written_ms = 0;
    m_file.Close();
    m_history.Clear();
    m_chart->Clear();
    m_chart->SetYRangeIfMoved(0, 256);
}

void ChargeMonitor::slot_OpenDir() { MonitorFolder::Open(); }

void ChargeMonitor::slot_screenshot() { MonitorFolder::SaveScreenshot(this, "ChargeMonitor"); }

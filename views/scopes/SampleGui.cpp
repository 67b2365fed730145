/*
 * Scope window for one sample kind, ASK samples or FSK periods, chosen once in the constructor.
 * Samples reach the chart either as a whole burst from the last matching event (ShowLastEvent,
 * PlotEventSamples) or as scrolling batches (AppendSamples); the pause flag stops both. The
 * auto-trigger box switches between a triggered x span and the free-running one, and SetYRange
 * follows the carrier except while the FSK scope shows a burst. The DAC controls are hidden unless
 * the kind is ASK; they mirror the settings record's manual and lock flags and send slider moves
 * out as signal_dac_change.
 */
#include "SampleGui.h"

#include "EventCodes.h"
#include "MsgInfo.h"
#include "QwtChart.h"
#include "SettingsFile.h"
#include "SystemText.h"
#include "TriggerData.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QThread>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Number of chart points, which is also the x span while free-running.
constexpr int kScopePoints = 500;
// The FSK scope's x span while triggered; the ASK span comes from settings.
constexpr int kFskTriggerSpan = 2000;

}  // namespace

SampleGui::SampleGui(int kind, QWidget* parent) : QMainWindow(parent), m_kind(kind) {
    ui.setupUi(this);
    m_chart = new QwtChart(kind, kScopePoints, nullptr);
    ui.verticalLayout->addWidget(m_chart);  // the window owns it from here

    connect(ui.pushButton, &QPushButton::clicked, this, &SampleGui::PauseClick);
    connect(ui.checkBox_autoTrigger, &QCheckBox::clicked, this, &SampleGui::TriggerCheck);
    connect(ui.checkBox, &QCheckBox::clicked, this, &SampleGui::check_change);
    connect(ui.checkBox_Lock, &QCheckBox::clicked, this, &SampleGui::dac_locked);
    connect(ui.horizontalSlider, &QSlider::valueChanged, this, &SampleGui::dac_value_change);
    connect(this, &SampleGui::signal_UpdateUI, this, &SampleGui::slot_UpdateUI);

    if (kind == ChartKind::AskSamples) {
        setWindowTitle(QStringLiteral("ASK"));
        emit signal_UpdateUI();
    } else {
        setWindowTitle(QStringLiteral("FSK"));
        ui.checkBox->hide();
        ui.checkBox_Lock->hide();
        ui.horizontalSlider->hide();
        ui.label_dac_max->hide();
        ui.label_dac_min->hide();
        // The spacer takes the room of the hidden DAC controls.
        ui.spacer->changeSize(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        // Recomputes the row's layout so the changed spacer takes effect.
        ui.controlRow->invalidate();
    }

    const AppParams* params = SettingsFile::Instance()->params;
    ui.label_dac_min->setText(QString::number(params->m_dac_min));
    ui.label_dac_max->setText(QString::number(params->m_dac_max));
    {
        // Construction sends no level anywhere.
        const QSignalBlocker block(ui.horizontalSlider);
        ui.horizontalSlider->setMinimum(params->m_dac_min);
        ui.horizontalSlider->setMaximum(params->m_dac_max);
        ui.horizontalSlider->setValue(params->DacValueClamped());
    }

    // Box, the flag the loops read and the saved setting agree from the start.
    const bool manual = params->m_dac_manual.load() != 0;
    ui.checkBox->setChecked(manual);
    // m_auto_dac holds the inverse of the manual flag: manual off means automatic DAC.
    m_auto_dac.store(!manual);
    ui.checkBox_Lock->setChecked(params->m_dac_locked != 0);
    UpdateDacEnables();
}

SampleGui::~SampleGui() = default;

// Locked disables both the manual box and the slider; unlocked, the slider follows the manual box.
void SampleGui::UpdateDacEnables() {
    const bool locked = ui.checkBox_Lock->isChecked();
    ui.checkBox->setEnabled(!locked);
    ui.horizontalSlider->setEnabled(!locked && ui.checkBox->isChecked());
}

void SampleGui::PauseClick() {
    m_paused = !m_paused;
    // The button names what the next click will do.
    ui.pushButton->setText(m_paused ? tr("Run") : tr("Pause"));
}

void SampleGui::TriggerCheck() {
    // Triggered, the x span fits a burst. Free-running, the x span goes back to the scope width
    // and the four event texts are cleared, since they describe a burst no longer shown.
    if (ui.checkBox_autoTrigger->isChecked()) {
        m_free_running = false;
        const int span = m_kind == ChartKind::AskSamples
                             ? SettingsFile::Instance()->params->m_ask_trigger_samples
                             : kFskTriggerSpan;
        m_chart->SetXRange(0, span);
    } else {
        m_free_running = true;
        m_chart->SetXRange(0, kScopePoints);
        ui.lineEdit_summary->clear();
        ui.lineEdit_typestring->clear();
        ui.lineEdit_logdata->clear();
        ui.lineEdit_packetdata->clear();
    }
}

void SampleGui::slot_UpdateUI() {}

void SampleGui::ShowLastEvent(std::vector<std::shared_ptr<MsgInfo>> events) {
    // Only the batch's last event counts. The ASK window takes received events, the FSK window
    // takes transmitted ones, and any other kind takes none.
    if (m_paused || events.empty() || !events.back()) return;
    const MsgInfo& e = *events.back();
    const bool mine = (e.m_direction == Direction::Rx && m_kind == ChartKind::AskSamples) ||
                      (e.m_direction == Direction::Tx && m_kind == ChartKind::FskPeriods);
    if (!mine) return;
    PlotEventSamples(e.m_trigger);
    ui.lineEdit_logdata->setText(SystemTextToQString(e.common.logData));
    ui.lineEdit_summary->setText(SystemTextToQString(e.common.Summary));
    ui.lineEdit_typestring->setText(SystemTextToQString(e.common.typeString));
    ui.lineEdit_packetdata->setText(SystemTextToQString(e.packet.PacketData));
}

void SampleGui::PlotEventSamples(std::shared_ptr<TriggerData> trigger) {
    if (m_paused || !trigger || trigger->m_samples.empty()) return;
    QVector<double> xs;
    QVector<double> ys;
    {
        // The mutex is held while the samples are copied into the chart's vectors; x is the sample
        // index.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto& samples = trigger->m_samples;
        xs.reserve(static_cast<int>(samples.size()));
        ys.reserve(static_cast<int>(samples.size()));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            xs.append(static_cast<double>(i));
            ys.append(static_cast<double>(samples[i]));
        }
    }
    if (xs.isEmpty()) return;
    // Any kind other than FSK periods plots on the chart's current y range.
    if (m_kind != ChartKind::FskPeriods) {
        m_chart->SetSeriesByIndex(xs, ys);
        return;
    }
    // The carrier moves between bursts: a burst drawn on the live carrier's
    // range would mostly lie outside it. The range fits what is drawn, with
    // a tenth of its height (at least 10) above and below.
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    // Samples spanning 995.2..1204.7 give low 995 and high 1205, a margin of max(10, 21) = 21, and
    // a range of 974..1226.
    const int low = static_cast<int>(std::floor(*lo));
    const int high = static_cast<int>(std::ceil(*hi));
    const int margin = std::max(10, (high - low) / 10);
    m_chart->SetSeriesByIndexInYRange(xs, ys, low - margin, high + margin);
    // Marks the y range as belonging to the burst, so the next free-running SetYRange applies its
    // range at once.
    m_range_from_burst = true;
}

void SampleGui::AppendSamples(const std::vector<uint16_t>& samples) {
    if (m_paused || samples.empty()) return;
    QVector<double> xs;
    QVector<double> ys;
    {
        // Each batch is indexed from x 0 again.
        std::lock_guard<std::mutex> lock(m_mutex);
        xs.reserve(static_cast<int>(samples.size()));
        ys.reserve(static_cast<int>(samples.size()));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            xs.append(static_cast<double>(i));
            ys.append(static_cast<double>(samples[i]));
        }
    }
    m_chart->AppendScrolling(xs, ys);
}

void SampleGui::SetYRange(int min, int max) {
    if (!m_chart) return;
    // Triggered, the FSK scope's range belongs to the burst it shows.
    if (m_kind == ChartKind::FskPeriods && !m_free_running) return;
    if (m_range_from_burst) {
        // Back to free-running: the carrier's range at once, not only once
        // it has moved away from the last burst's.
        m_range_from_burst = false;
        m_chart->SetYRange(min, max);
        return;
    }
    m_chart->SetYRangeIfMoved(min, max);
}

void SampleGui::SetDacValue(int value) {
    // On the window's own thread the slider is set at once; from any other thread the call is
    // queued to it.
    if (QThread::currentThread() == thread()) {
        ApplySliderValue(value);
        return;
    }
    // Queued on this object: dropped if the window goes first, kept in order.
    QMetaObject::invokeMethod(this, [this, value] { ApplySliderValue(value); },
                              Qt::QueuedConnection);
}

void SampleGui::ApplySliderValue(int value) {
    // The level came from the loops, which have sent it already.
    const QSignalBlocker block(ui.horizontalSlider);
    ui.horizontalSlider->setValue(value);
}

// Only user moves reach this slot, because the code's own slider sets run under a QSignalBlocker.
void SampleGui::dac_value_change(int value) { emit signal_dac_change(value); }

void SampleGui::check_change(bool checked) {
    // Stores the flag in memory only; dac_locked is the one that calls Save().
    m_auto_dac.store(!checked);
    SettingsFile::Instance()->params->m_dac_manual.store(checked ? 1 : 0);
    UpdateDacEnables();
}

void SampleGui::dac_locked(bool locked) {
    SettingsFile* settings = SettingsFile::Instance();
    settings->params->m_dac_locked = locked ? 1 : 0;
    // The manual box's state is stored again so that Save() writes both flags together.
    settings->params->m_dac_manual.store(ui.checkBox->isChecked() ? 1 : 0);
    settings->Save();
    UpdateDacEnables();
}

/*
 * Builds the real-time view and routes data to its panes: the event pane, four charts, and a panel
 * holding the property tree and the information box, side by side in splitters. AddSample queues
 * each sample's events and appends its values to parallel histories trimmed to kHistorySeconds.
 * Refresh, called separately, hands the queued events to the event window as one batch and redraws
 * the shown charts and information box from those histories. Which panes show is kept in m_shown,
 * flipped by view actions matched on their icon text and applied by ApplyPaneVisibility. A row
 * selected in the event tree reaches the property pane through EventWindowSelected.
 */
#include "QWindowReal.h"

#include "Properties.h"
#include "QEventInfo.h"
#include "QEventWindow.h"
#include "QwtChart.h"
#include "ViewSettings.h"

#include <QCoreApplication>
#include <QAction>
#include <QGridLayout>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by Pane, so the order follows the Pane enum; a view action's icon text must equal one of
// these for HandleViewAction to flip that pane.
const char* const kPaneTexts[QWindowReal::PaneCount] = {
    "Sniffer Events", "EventInfo", "FrequencyChart", "PercentageChart",
    "EventPropertyChart", "ChargedChart", "PowerChart"};

// The point count each chart is built with.
constexpr int kChartPoints = 20;

// The charts take QVector while the histories are deques, so each redraw copies the values.
QVector<double> ToVector(const std::deque<double>& d) {
    return QVector<double>(d.begin(), d.end());
}

}  // namespace

QWindowReal::QWindowReal(QWidget* parent, std::shared_ptr<ViewClock> clock) : EmbeddedDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QWindowReal"));
    resize(400, 300);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QCoreApplication::translate("QWindowReal", "Dialog"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_vertical = new QVBoxLayout();
    m_vertical->setObjectName(QStringLiteral("verticalLayout"));
    grid->addLayout(m_vertical, 0, 0, 1, 1);

    // The panes are made without a parent; adding them to the splitters below reparents them, so
    // the window's widget tree owns them.
    m_info = new QEventInfo(nullptr);
    m_properties = new Properties(nullptr);
    m_frequency = new QwtChart(ChartKind::Frequency, kChartPoints, nullptr);
    m_percentage = new QwtChart(ChartKind::Percentage, kChartPoints, nullptr);
    m_charged = new QwtChart(ChartKind::Charged, kChartPoints, nullptr);
    m_power = new QwtChart(ChartKind::PowerReceived, kChartPoints, nullptr);
    // The clock goes to the event window, which times its start and stop rows and its log lines by
    // it.
    m_event_window = new QEventWindow(nullptr, std::move(clock));

    m_top = new QSplitter(Qt::Horizontal);
    m_event_splitter = new QSplitter();
    m_chart_splitter = new QSplitter(Qt::Vertical);
    m_panel_splitter = new QSplitter(Qt::Vertical);
    m_top->addWidget(m_event_splitter);
    m_top->addWidget(m_chart_splitter);
    m_top->addWidget(m_panel_splitter);
    m_vertical->addWidget(m_top, 0);
    m_top->setAutoFillBackground(true);
    m_top->setLineWidth(1);
    m_event_splitter->addWidget(m_event_window);
    m_event_splitter->setAutoFillBackground(true);
    int i = 0;
    // Equal stretch, so the four charts share the column's height evenly.
    for (QwtChart* c : {m_frequency, m_percentage, m_charged, m_power}) {
        m_chart_splitter->addWidget(c);
        m_chart_splitter->setStretchFactor(i++, 1);
    }
    m_chart_splitter->setLineWidth(1);
    m_chart_splitter->setAutoFillBackground(true);
    m_panel_splitter->addWidget(m_properties);
    m_panel_splitter->addWidget(m_info);
    m_panel_splitter->setStretchFactor(0, 1);
    m_panel_splitter->setStretchFactor(1, 1);
    m_panel_splitter->setLineWidth(1);
    m_panel_splitter->setAutoFillBackground(true);

    connect(m_event_window, &QEventWindow::EventWindowSelect_Signal, this,
            &QWindowReal::EventWindowSelected);
    // The event pane takes two fifths of the width, the charts and the
    // panels three tenths each, also as the window grows.
    m_top->setStretchFactor(0, 4);
    m_top->setStretchFactor(1, 3);
    m_top->setStretchFactor(2, 3);
    // Every pane starts shown.
    m_shown.fill(true);
    ApplyPaneVisibility();
    // The window filters its own events to keep the focus highlighting current (see eventFilter).
    installEventFilter(this);
    setAutoFillBackground(true);
}

void QWindowReal::showEvent(QShowEvent* event) {
    EmbeddedDialog::showEvent(event);
    // Done once, and only at a real width: a show under 100 pixels wide is skipped so the
    // proportions come from a usable width.
    if (m_arranged || width() < 100) return;
    m_arranged = true;
    // First sizes of the sections: what the panes' own hints would give
    // leaves the charts too narrow for their titles and labels.
    const int w = m_top->width();
    // For example, 1000 pixels gives 400, 300 and 300.
    m_top->setSizes({w * 4 / 10, w * 3 / 10, w * 3 / 10});
    // The information panel as tall as its boxes, the property tree (which
    // scrolls) the rest.
    const int h = m_panel_splitter->height();
    const int info = m_info->minimumSizeHint().height();
    // max keeps the tree at zero, not negative, when the panel is shorter than the box; e.g.
    // height 600 and box 250 give 350 and 250.
    m_panel_splitter->setSizes({std::max(0, h - info), info});
}

QWindowReal::~QWindowReal() {
    // Removed first, so events sent while the child panes are destroyed later do not reach
    // eventFilter.
    removeEventFilter(this);
}

QWidget* QWindowReal::PaneWidget(Pane pane) const {
    switch (pane) {
    case EventsPane: return m_event_window;
    case InfoPane: return m_info;
    case FrequencyPane: return m_frequency;
    case PercentagePane: return m_percentage;
    case PropertyPane: return m_properties;
    case ChargedPane: return m_charged;
    case PowerPane: return m_power;
    // PaneCount is not a pane: it falls through to nullptr.
    case PaneCount: break;
    }
    return nullptr;
}

void QWindowReal::AddSample(const CRealTimeSample& sample) {
    // Events only wait here; the event window gets them at the next Refresh.
    m_queue.insert(m_queue.end(), sample.events.begin(), sample.events.end());
    const double now = double(sample.m_time_s);
    // Drops samples more than kHistorySeconds older than the new one, from every history together
    // so they stay equal in length and aligned by index.
    while (!m_time.empty() && now - m_time.front() > kHistorySeconds) {
        m_time.pop_front();
        m_freq_khz.pop_front();
        m_power_percent.pop_front();
        m_control_error.pop_front();
        m_packet_counts.pop_front();
        m_tx_charge.pop_front();
        m_rx_charge.pop_front();
        m_power_w.pop_front();
    }
    m_time.push_back(now);
    // Kept in kHz, e.g. 128000 Hz is stored as 128.
    m_freq_khz.push_back(sample.m_frequency_hz / 1000.0);
    m_power_percent.push_back(sample.m_power_percent);
    m_control_error.push_back(sample.m_control_error);
    m_packet_counts.push_back(sample.m_packet_counts);
    m_tx_charge.push_back(sample.m_tx_charge);
    m_rx_charge.push_back(sample.m_rx_charge);
    m_power_w.push_back(sample.m_power_w);
}

void QWindowReal::Refresh() {
    if (PaneShown(InfoPane)) {
        if (!m_time.empty()) {
            m_info->SetControlError(m_control_error.back());
            m_info->SetFrequency(m_freq_khz.back());
            m_info->SetPacketCounts(uint64_t(m_packet_counts.back()));
            m_info->SetPowerPercent(m_power_percent.back());
        } else {
            m_info->SetControlError(0);
            m_info->SetFrequency(0);
            m_info->SetPowerPercent(0);
        }
    }

    std::vector<std::shared_ptr<MsgInfo>> batch;
    // The swap leaves the queue empty and takes its events without copying, so each event is
    // handed over once.
    batch.swap(m_queue);
    // Recording never depends on what is shown: a hidden event pane still
    // numbers, files and logs every event.
    if (!batch.empty()) m_event_window->ProcessEvents(batch);

    if (m_time.empty()) return;
    QVector<double> x;
    x.reserve(int(m_time.size()));
    // Seconds since the oldest kept sample, so each chart's axis starts at 0.
    for (double t : m_time) x.append(t - m_time.front());
    if (PaneShown(FrequencyPane)) m_frequency->SetSeriesXY(x, ToVector(m_freq_khz));
    if (PaneShown(ChargedPane)) {
        m_charged->SetSeriesXY(x, ToVector(m_tx_charge));
        m_charged->SetSeries2XY(x, ToVector(m_rx_charge));
    }
    if (PaneShown(PowerPane)) m_power->SetSeriesXY(x, ToVector(m_power_w));
    if (PaneShown(PercentagePane)) m_percentage->SetSeriesXY(x, ToVector(m_power_percent));
}

void QWindowReal::Clear() {
    m_queue.clear();
    m_time.clear();
    m_freq_khz.clear();
    m_power_percent.clear();
    m_control_error.clear();
    m_packet_counts.clear();
    m_tx_charge.clear();
    m_rx_charge.clear();
    m_power_w.clear();
    // The event window is cleared whatever its visibility; hidden charts and a hidden box keep
    // what they last drew.
    m_event_window->Clear();
    if (PaneShown(FrequencyPane)) m_frequency->Clear();
    if (PaneShown(PercentagePane)) m_percentage->Clear();
    if (PaneShown(ChargedPane)) m_charged->Clear();
    if (PaneShown(PowerPane)) m_power->Clear();
    if (PaneShown(InfoPane)) m_info->Reset();
}

void QWindowReal::StartAcquisition() {
    m_event_window->StartAcquisition();
}

void QWindowReal::StopAcquisition() {
    m_event_window->StopAcquisition();
}

void QWindowReal::SetReview(bool review) {
    m_event_window->SetReview(review);
}

bool QWindowReal::HandleViewAction(QAction* action) {
    if (!action) return false;
    const QString text = action->iconText();
    // A match flips that pane; text matching no pane returns false, leaving the action to the
    // caller.
    for (int p = 0; p < PaneCount; ++p) {
        if (text == QLatin1String(kPaneTexts[p])) {
            m_shown[size_t(p)] = !m_shown[size_t(p)];
            ApplyPaneVisibility();
            return true;
        }
    }
    return false;
}

void QWindowReal::ApplyPaneVisibility() {
    // Sets the flag for this call and restores it on return, so eventFilter skips its focus work
    // for the events that showing and hiding send.
    const QScopedValueRollback<bool> applying(m_applying_visibility, true);
    for (Pane p : {EventsPane, FrequencyPane, PercentagePane, PropertyPane, InfoPane, ChargedPane, PowerPane})
        PaneWidget(p)->setVisible(PaneShown(p));
}

void QWindowReal::ApplyFrequencyRange() {
    const FrequencyRange r = ViewSettings::Frequency();
    if (PaneShown(FrequencyPane)) m_frequency->SetYRange(r.min_hz / 1000, r.max_hz / 1000);
    if (PaneShown(InfoPane)) m_info->ApplyFrequencyRange(r.min_hz, r.max_hz);
}

QWidget* QWindowReal::FocusedPane() {
    // The first pane with the focus wins, in this order; the event and info panes also restyle
    // their tab text in the same call.
    if (m_event_window->UpdateTabFont()) return m_event_window;
    if (m_info->UpdateTabFont()) return m_info;
    if (m_properties->HasFocus()) return m_properties;
    for (QwtChart* c : {m_frequency, m_percentage, m_charged, m_power})
        if (c->HasFocus()) return c;
    return nullptr;
}

QList<QPixmap> QWindowReal::GrabPanes() {
    QList<QPixmap> images;
    // Only shown panes are grabbed, in this order, so the list's length and positions change with
    // visibility.
    for (Pane p : {EventsPane, FrequencyPane, PropertyPane, PercentagePane, InfoPane, ChargedPane, PowerPane})
        if (PaneShown(p)) images << PaneWidget(p)->grab(PaneWidget(p)->rect());
    return images;
}

bool QWindowReal::eventFilter(QObject* watched, QEvent* event) {
    // Showing and hiding panes sends events here from within
    // ApplyPaneVisibility: the font refresh waits for the next event.
    if (!m_applying_visibility) {
        if (PaneShown(EventsPane)) m_event_window->UpdateTabFont();
        if (PaneShown(InfoPane)) m_info->UpdateTabFont();
        if (PaneShown(PropertyPane)) m_properties->HasFocus();
        if (PaneShown(FrequencyPane)) m_frequency->HasFocus();
        if (PaneShown(PercentagePane)) m_percentage->HasFocus();
        if (PaneShown(ChargedPane)) m_charged->HasFocus();
        if (PaneShown(PowerPane)) m_power->HasFocus();
    }
    // The event is always passed on; this filter never consumes one itself.
    return EmbeddedDialog::eventFilter(watched, event);
}

void QWindowReal::EventWindowSelected(const MsgInfo& record, StandardItemMode mode) {
    // Selections are dropped while the property pane is hidden.
    if (PaneShown(PropertyPane)) m_properties->Show(record, mode);
}

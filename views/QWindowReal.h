#pragma once

#include "CRealTimeSample.h"
#include "StandardItemMode.h"

#include "EmbeddedDialog.h"
#include <QList>
#include <QPixmap>

#include <array>
#include <deque>
#include <memory>

class MsgInfo;
class Properties;
class QAction;
class QEventInfo;
class QEventWindow;
class QSplitter;
class QVBoxLayout;
class QwtChart;
class ViewClock;

// The real-time window, the "Real Window" tab: the event tree and log, four
// charts, the property panel and the information panel in splitters, fed by
// the main window's display tick. Every event handed over is recorded (tree,
// event file, event log) whatever the panes show; hiding a pane only stops
// its drawing. Keeps 20 s of statistics for the charts. GUI thread only.
class QWindowReal : public EmbeddedDialog {
    Q_OBJECT
public:
    // The panes, in the order of the actions' icon texts that toggle them.
    enum Pane { EventsPane, InfoPane, FrequencyPane, PercentagePane, PropertyPane, ChargedPane, PowerPane, PaneCount };

    // Seconds of statistics the charts show.
    static constexpr double kHistorySeconds = 20.0;

    explicit QWindowReal(QWidget* parent = nullptr, std::shared_ptr<ViewClock> clock = nullptr);
    ~QWindowReal() override;

    // Queues the tick's events and extends the histories; draws nothing.
    void AddSample(const CRealTimeSample& sample);
    // Hands the queued events to the event window and the newest statistics
    // and histories to the shown panels and charts.
    void Refresh();
    // Empties the queue, the histories and the event window; clears the shown
    // charts and information panel.
    void Clear();
    // Start and end of an acquisition: capture files open and close, start
    // and stop items are added, whether the event pane is shown or not.
    void StartAcquisition();
    void StopAcquisition();
    // While set, what is handed over is a saved file under review, shown
    // whole; otherwise a live capture, held within the row cap.
    void SetReview(bool review);
    // True when the action's icon text named a pane, which is then toggled.
    bool HandleViewAction(QAction* action);
    void ApplyPaneVisibility();
    // After the settings were saved: the shown frequency displays re-range.
    void ApplyFrequencyRange();
    // The pane that has the keyboard focus, or none.
    QWidget* FocusedPane();
    // An image of each shown pane.
    QList<QPixmap> GrabPanes();

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool PaneShown(Pane pane) const { return m_shown[size_t(pane)]; }
    QWidget* PaneWidget(Pane pane) const;
    QEventWindow* EventWindow() const { return m_event_window; }
    QEventInfo* EventInfo() const { return m_info; }
    Properties* PropertyPanel() const { return m_properties; }
    QwtChart* FrequencyChart() const { return m_frequency; }
    QwtChart* PercentageChart() const { return m_percentage; }
    QwtChart* ChargedChart() const { return m_charged; }
    QwtChart* PowerChart() const { return m_power; }
    const std::deque<double>& TimeHistory() const { return m_time; }

public slots:
    void EventWindowSelected(const MsgInfo& record, StandardItemMode mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_vertical = nullptr;
    QEventInfo* m_info = nullptr;
    Properties* m_properties = nullptr;
    QwtChart* m_frequency = nullptr;
    QwtChart* m_percentage = nullptr;
    QwtChart* m_charged = nullptr;
    QwtChart* m_power = nullptr;
    QEventWindow* m_event_window = nullptr;

    std::vector<std::shared_ptr<MsgInfo>> m_queue;
    std::deque<double> m_time;
    std::deque<double> m_freq_khz;
    std::deque<double> m_power_percent;
    std::deque<double> m_control_error;
    std::deque<int64_t> m_packet_counts;
    std::deque<double> m_tx_charge;
    std::deque<double> m_rx_charge;
    std::deque<double> m_power_w;

    QSplitter* m_top = nullptr;
    QSplitter* m_event_splitter = nullptr;
    QSplitter* m_chart_splitter = nullptr;
    QSplitter* m_panel_splitter = nullptr;
    std::array<bool, PaneCount> m_shown{};
    // True while ApplyPaneVisibility shows and hides panes: the events that
    // sends arrive here on the same thread, and the focus-font refresh must
    // not run in the middle of it.
    bool m_applying_visibility = false;
    // The splitters got their first sizes (at the first showing).
    bool m_arranged = false;
};

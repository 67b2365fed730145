#pragma once

#include "EmbeddedDialog.h"

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QTabWidget;

// The "EventInfo" pane: the newest operating frequency, control error,
// received power and packet counts, as numbers and (the first three) as bars.
// Shows what the last setter wrote and keeps nothing else. GUI thread only.
class QEventInfo : public EmbeddedDialog {
    Q_OBJECT
public:
    explicit QEventInfo(QWidget* parent = nullptr);
    ~QEventInfo() override;

    // kHz; the field shows whole Hz, the bar moves only inside its range.
    void SetFrequency(double khz);
    // Percent; the bar takes the truncated value inside -100..100.
    void SetControlError(double percent);
    // Percent; above 200 the bar stands full.
    void SetPowerPercent(double percent);
    // Failures in the high 32 bits, total in the low 32 bits.
    void SetPacketCounts(uint64_t counts);
    void SetReservedValue(double value);
    void Reset();
    // Re-ranges the frequency bar and its labels from the settings (the
    // arguments are the same settings, passed by the caller).
    void ApplyFrequencyRange(int minHz, int maxHz);
    // Sets the tab text bold while the focus is inside the panel; returns that.
    bool UpdateTabFont();

    QLineEdit* FrequencyField() const { return m_freq; }
    QLineEdit* ErrorField() const { return m_error; }
    QLineEdit* PowerField() const { return m_power; }
    QLineEdit* PacketsField() const { return m_packets; }
    QProgressBar* FrequencyBar() const { return m_freq_bar; }
    QProgressBar* ErrorBar() const { return m_error_bar; }
    QProgressBar* PowerBar() const { return m_power_bar; }
    QLabel* FrequencyLeftLabel() const { return m_freq_left; }
    QLabel* FrequencyRightLabel() const { return m_freq_right; }
    QTabWidget* Tabs() const { return m_tabs; }

protected:
    // The panel's own focus changes do nothing; only the tab font shows focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetupForm();
    void ApplyFrequencyLabels(int minHz, int maxHz);

    QScrollArea* m_scroll = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_freq = nullptr;
    QLineEdit* m_packets = nullptr;
    QLineEdit* m_error = nullptr;
    QLineEdit* m_power = nullptr;
    QProgressBar* m_freq_bar = nullptr;
    QProgressBar* m_error_bar = nullptr;
    QProgressBar* m_power_bar = nullptr;
    QLabel* m_freq_left = nullptr;
    QLabel* m_freq_right = nullptr;
    QList<QWidget*> m_focus_widgets;
};

#pragma once

// Stand-ins for the scope, monitor and serial-number windows until the views
// library carries them: the same operations, nothing drawn. They live in their
// own namespace so the real classes can land beside them; ScopeWindows.h picks
// which ones the main window uses.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class MsgInfo;
class QCheckBox;
class QLabel;
class QSlider;

namespace standin {

class SampleGui : public QWidget {
    Q_OBJECT
public:
    // kind 5: the ASK scope with the DAC slider; kind 6: the FSK scope.
    explicit SampleGui(int kind, QWidget* parent = nullptr);

    bool IsAutoDac() const;
    void SetDacValue(int value);
    bool IsFreeRunning() const { return false; }
    void ShowLastEvent(const std::vector<std::shared_ptr<MsgInfo>>& events);
    void AppendSamples(const std::vector<uint16_t>& samples);
    void SetYRange(int low, int high);

signals:
    void signal_dac_change(int value);

private:
    int m_kind;
    QSlider* m_dac = nullptr;
    QCheckBox* m_manual = nullptr;
};

class PercentMonitor : public QWidget {
public:
    explicit PercentMonitor(QWidget* parent = nullptr);
    void Reset();
    void UpdatePower(int64_t elapsedMs, double maxPowerW, double powerW, double percent, int64_t raw);

private:
    QLabel* m_label = nullptr;
};

class ChargeMonitor : public QWidget {
public:
    explicit ChargeMonitor(QWidget* parent = nullptr);
    void Reset();
    void UpdateCharge(int64_t elapsedMs, int64_t rxCharge, int64_t txCharge);

private:
    QLabel* m_label = nullptr;
};

class QProductTest : public QWidget {
public:
    explicit QProductTest(QWidget* parent = nullptr);
    void ShowSerialNumber();

private:
    QLabel* m_number = nullptr;
};

}  // namespace standin

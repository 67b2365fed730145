/*
 * Gives the scope, monitor and serial-number windows their operations with minimal widgets. Most
 * data calls are ignored, while the DAC slider, the power and charge labels and the serial number
 * show values. SampleGui takes its slider range and first value from the application parameters
 * when it is built, and passes slider moves on as signal_dac_change. The two monitors start hidden
 * and replace their label's text on each update.
 */
#include "ScopeStandIns.h"

#include "AppParams.h"
#include "CUtil.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace standin {

SampleGui::SampleGui(int kind, QWidget* parent) : QWidget(parent, Qt::Window), m_kind(kind) {
    // Any kind other than 5 is titled FSK and hides the slider and the checkbox. SetDacValue still
    // moves the hidden slider, so it still emits signal_dac_change.
    setWindowTitle(kind == 5 ? QStringLiteral("ASK") : QStringLiteral("FSK"));
    auto* layout = new QHBoxLayout(this);
    m_dac = new QSlider(Qt::Horizontal, this);
    m_dac->setRange(AppParams::Instance()->m_dac_min, AppParams::Instance()->m_dac_max);
    // setValue comes after setRange, so a stored value outside the range is clamped into it. It
    // also comes before the connect below, so this first value reaches no listener.
    m_dac->setValue(AppParams::Instance()->m_dac_value.load());
    m_manual = new QCheckBox(QStringLiteral("Manual Acting"), this);
    layout->addWidget(m_dac);
    layout->addWidget(m_manual);
    m_dac->setVisible(kind == 5);
    m_manual->setVisible(kind == 5);
    connect(m_dac, &QSlider::valueChanged, this, &SampleGui::signal_dac_change);
}

// The box starts unticked, so a new window reports automatic until the user ticks Manual Acting.
bool SampleGui::IsAutoDac() const { return !m_manual->isChecked(); }

void SampleGui::SetDacValue(int value) { m_dac->setValue(value); }

void SampleGui::ShowLastEvent(const std::vector<std::shared_ptr<MsgInfo>>&) {}

void SampleGui::AppendSamples(const std::vector<uint16_t>&) {}

void SampleGui::SetYRange(int, int) {}

PercentMonitor::PercentMonitor(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("PowerMonitor"));
    m_label = new QLabel(this);
    hide();
}

void PercentMonitor::Reset() { m_label->clear(); }

void PercentMonitor::UpdatePower(int64_t, double, double powerW, double, int64_t) {
    // Only the current power is shown, with two decimals: 3.456 gives "Power: 3.46W". The other
    // arguments are ignored.
    m_label->setText(QString::asprintf("Power: %.2fW", powerW));
}

ChargeMonitor::ChargeMonitor(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("ChargeMonitor"));
    m_label = new QLabel(this);
    hide();
}

void ChargeMonitor::Reset() { m_label->clear(); }

void ChargeMonitor::UpdateCharge(int64_t, int64_t rxCharge, int64_t txCharge) {
    // %% prints a literal percent sign, so rx 40 and tx 55 show "Rx 40% Tx 55%". The casts make
    // the arguments match %lld whatever type int64_t is on the platform.
    m_label->setText(QString::asprintf("Rx %lld%% Tx %lld%%", static_cast<long long>(rxCharge),
                                       static_cast<long long>(txCharge)));
}

QProductTest::QProductTest(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Serial Number:"), this));
    m_number = new QLabel(this);
    layout->addWidget(m_number);
}

void QProductTest::ShowSerialNumber() {
    const DeviceInfo& info = AppParams::Instance()->m_device_info;
    // The serial number is read from the shared parameters when this is called, not when the
    // window is built, so a call made after the device information arrives shows its current
    // bytes.
    m_number->setText(QString::fromStdString(CUtil::HexString(info.serialNumber, DeviceInfo::kSerialBytes)));
}

}  // namespace standin

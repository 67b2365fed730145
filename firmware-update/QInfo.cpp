/*
 * Fills a form of line edits from a device-information record, turning each text field into
 * Latin-1 characters and the serial number into spaced hex; its button closes the form.
 */
#include "QInfo.h"

#include <QByteArray>

namespace {
// Latin-1 maps each byte to one character, so no device text byte is rejected as invalid; reading
// stops at the first zero.
QString TextOf(const std::string& text) { return QString::fromLatin1(text.c_str()); }
}  // namespace

QInfo::QInfo(QWidget* parent) : QWidget(parent) {
    m_ui.setupUi(this);
    connect(m_ui.pushButton, &QPushButton::clicked, this, &QWidget::close);
}

QInfo::~QInfo() = default;

void QInfo::ShowRecord(const DeviceInfo& record) {
    m_ui.lineEdit_firewareBuildDate->setText(TextOf(DeviceInfo::Text(record.firmwareBuildDate)));
    m_ui.lineEdit_bootloadversion->setText(TextOf(DeviceInfo::Text(record.bootLoaderVersion)));
    m_ui.lineEdit_firewareVersion->setText(TextOf(DeviceInfo::Text(record.firewareVersion)));
    m_ui.lineEdit_hardwareVersion->setText(TextOf(DeviceInfo::Text(record.hardwareVersion)));
    // The serial number is raw bytes, not text, so it is taken by fixed count and may contain
    // zeros.
    const QByteArray serial(reinterpret_cast<const char*>(record.serialNumber), DeviceInfo::kSerialBytes);
    // For example, bytes 0x01 0xab become "01 AB": toHex puts a space between pairs and toUpper
    // raises the letters.
    m_ui.lineEdit_serialNumber->setText(QString::fromLatin1(serial.toHex(' ').toUpper()));
    m_ui.lineEdit_devtype->setText(TextOf(DeviceInfo::Text(record.deviceType)));
    m_ui.lineEdit_softwareVersion->setText(TextOf(DeviceInfo::Text(record.softwareVersion)));
}

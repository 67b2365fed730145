/*
 * Window that shows the device record's serial number as hex text, read from the settings
 * singleton when ShowSerialNumber is called.
 */
#include "QProductTest.h"

#include "CUtil.h"
#include "SettingsFile.h"

#include <QLabel>

QProductTest::QProductTest(QWidget* parent) : QWidget(parent) { ui.setupUi(this); }

void QProductTest::ShowSerialNumber() {
    const DeviceInfo& info = SettingsFile::Instance()->params->m_device_info;
    ui.label_serial_number->setText(
        QString::fromStdString(CUtil::HexString(info.serialNumber, DeviceInfo::kSerialBytes)));
}

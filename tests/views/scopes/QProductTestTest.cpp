/*
 * Checks QProductTest's serial label. It starts empty, then shows the first nine bytes of
 * params->m_device_info.serialNumber as upper-case two-digit hex, each followed by a space, and
 * keeps that text when the window is shown and hidden.
 */
#include "QProductTest.h"

#include "ScopeTestSupport.h"

#include <QLabel>

#include <cstring>

namespace {

class QProductTestTest : public scopetest::SettingsTest {};

QString Serial(QProductTest& w) { return w.findChild<QLabel*>("label_serial_number")->text(); }

TEST_F(QProductTestTest, ShowsTheNineSerialBytesAsSpacedHex) {
    QProductTest w;
    EXPECT_EQ(w.windowTitle(), "QProductTest");
    EXPECT_EQ(w.findChild<QLabel*>("label")->text(), "Serial Number:");
    EXPECT_EQ(Serial(w), "");

    DeviceInfo& info = params->m_device_info;
    info.Clear();
    w.ShowSerialNumber();
    EXPECT_EQ(Serial(w), "00 00 00 00 00 00 00 00 00 ");

    // Bytes after the ninth are set to 0xEE, so if a tenth byte were shown it would appear as EE.
    const unsigned char serial[16] = {0x4B, 0x31, 0x00, 0xFF, 0x0A, 0x80, 0x7F, 0x01, 0x10,
                                      0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::memcpy(info.serialNumber, serial, sizeof serial);
    w.ShowSerialNumber();
    EXPECT_EQ(Serial(w), "4B 31 00 FF 0A 80 7F 01 10 ");

    // Showing and hiding must neither refresh nor clear the label.
    w.show();
    w.hide();
    EXPECT_EQ(Serial(w), "4B 31 00 FF 0A 80 7F 01 10 ");
    // Cleared so later tests start from an empty serial number.
    info.Clear();
}

}  // namespace

/*
 * Drives the firmware-update main window and the QInfo record form with no device attached. The
 * fixture points port lookup at an empty temporary folder and hands the window a RecordingNotice,
 * so each message box lands in notice->boxes as a kind and text pair instead of blocking. Widgets
 * are reached by object name, and toolbar actions are fired through the toolbar's own signal. The
 * tests cover the idle start, a failed connect, buttons used without a port, and how QInfo lays
 * out and fills its rows.
 */
#include "FirmwareImage.h"
#include "QInfo.h"
#include "RecordingNotice.h"
#include "ZerirovEdaviz.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A window with no device anywhere: the ports resolve into an empty folder.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set before the window is made, and COM names resolve into the folder it
        // names, so no real serial device is reached.
        ASSERT_TRUE(ports.isValid());
        ::setenv("SNIFFER_PORT_DIR", ports.path().toLocal8Bit().constData(), 1);
        window = std::make_unique<ZerirovEdaviz>(nullptr, notice);
    }
    void TearDown() override { ::unsetenv("SNIFFER_PORT_DIR"); }

    template <class T>
    T* Find(const char* name) {
        // This is a non-fatal check: a missing widget is reported with its name, and null is
        // returned to the caller.
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAction* Action(const char* name) { return Find<QAction>(name); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    // Emits QToolBar::actionTriggered directly, as a click on the toolbar would.
    void Trigger(const char* name) { Find<QToolBar>("mainToolBar")->actionTriggered(Action(name)); }

    QTemporaryDir ports;
    std::shared_ptr<RecordingNotice> notice = std::make_shared<RecordingNotice>();
    std::unique_ptr<ZerirovEdaviz> window;
};

TEST_F(WindowTest, StartsIdleWithItsIcons) {
    EXPECT_EQ(window->windowTitle(), "Dev Firmware Update");
    EXPECT_TRUE(Action("actionConnect")->isEnabled());
    EXPECT_FALSE(Action("actionDisconnect")->isEnabled());
    EXPECT_FALSE(Button("pushButton")->isEnabled());
    EXPECT_FALSE(Button("pushButton_mark_update")->isEnabled());
    EXPECT_EQ(Button("pushButton")->text(), "update");
    EXPECT_EQ(Button("pushButton_mark_update")->text(), "Change to boot");
    for (const char* action : {"actionConnect", "actionDisconnect"}) {
        EXPECT_FALSE(Action(action)->icon().pixmap(24, 24).isNull()) << action;
    }
    // A build without a device image says so.
    auto* label = window->findChild<QLabel*>("label_test_image");
    // The label exists exactly when the carried firmware image is the test image.
    EXPECT_EQ(label != nullptr, FirmwareImage::Carried().IsTestImage());
}

TEST_F(WindowTest, ConnectWithoutDeviceReportsNotFoundAndKeepsState) {
    // A mode text set beforehand shows that the failed connect leaves the state label untouched.
    Find<QLabel>("label_state")->setText("Current is Boot Mode.");
    Trigger("actionConnect");
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0].first, "critical");
    EXPECT_EQ(notice->boxes[0].second, "Not found Vuvaziv Device.");
    EXPECT_TRUE(Action("actionConnect")->isEnabled());
    EXPECT_FALSE(Action("actionDisconnect")->isEnabled());
    EXPECT_EQ(Find<QLabel>("label_state")->text(), "Current is Boot Mode.") << "an earlier mode text stays";
}

TEST_F(WindowTest, ButtonsWithoutAPortDoNothingOrAskToConnect) {
    // Without an open port, the update button returns silently: no message, and the progress bar
    // stays at 0.
    window->btn_update();
    EXPECT_TRUE(notice->boxes.empty());
    EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0);

    window->btn_mark_update();
    ASSERT_EQ(notice->boxes.size(), 1u);
    EXPECT_EQ(notice->boxes[0], std::make_pair(QString("information"), QString("Connect first.")));

    // Setting the connected toolbar state by hand lets the disconnect handler be seen restoring
    // the idle one.
    Action("actionDisconnect")->setEnabled(true);
    Action("actionConnect")->setEnabled(false);
    Trigger("actionDisconnect");
    EXPECT_TRUE(Action("actionConnect")->isEnabled());
    EXPECT_FALSE(Action("actionDisconnect")->isEnabled());
}

TEST(QInfoTest, SevenRowsAndOkCloses) {
    QInfo form;
    EXPECT_EQ(form.windowTitle(), "QInfo");
    form.show();  // lays the rows out
    // Running the pending events lets the layout settle before the row geometry is read.
    QCoreApplication::processEvents();
    const char* rows[][2] = {
        {"firewareBuildDate", "lineEdit_firewareBuildDate"}, {"bootloadversion", "lineEdit_bootloadversion"},
        {"firewareVersion", "lineEdit_firewareVersion"},     {"hardwareVersion", "lineEdit_hardwareVersion"},
        {"serialNumber", "lineEdit_serialNumber"},           {"devtype", "lineEdit_devtype"},
        {"softwareVersion", "lineEdit_softwareVersion"},
    };
    int lastY = -1;
    for (const auto& row : rows) {
        auto* edit = form.findChild<QLineEdit*>(row[1]);
        ASSERT_NE(edit, nullptr) << row[1];
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_FALSE(edit->isReadOnly());
        // Its label stands in the same row.
        bool labelled = false;
        // Any label with the row's text counts, and its place is not checked; only the
        // top-to-bottom order of the edits is.
        for (auto* label : form.findChildren<QLabel*>()) labelled |= label->text() == row[0];
        EXPECT_TRUE(labelled) << row[0];
        EXPECT_GT(edit->geometry().y(), lastY) << row[1] << " in order";
        lastY = edit->geometry().y();
    }

    DeviceInfo record;
    DeviceInfo::SetText(record.firmwareBuildDate, "2024.08.04");
    DeviceInfo::SetText(record.deviceType, "WPC1.2.4");
    const unsigned char serial[9] = {0x00, 0x01, 0x0A, 0xFF, 4, 5, 6, 7, 8};
    std::memcpy(record.serialNumber, serial, 9);
    form.ShowRecord(record);
    EXPECT_EQ(form.findChild<QLineEdit*>("lineEdit_firewareBuildDate")->text(), "2024.08.04");
    EXPECT_EQ(form.findChild<QLineEdit*>("lineEdit_devtype")->text(), "WPC1.2.4");
    // Bytes show as two-digit uppercase hex joined by spaces. The leading zero byte is kept, but
    // the zero bytes filling the rest of the 16-byte field are not shown.
    EXPECT_EQ(form.findChild<QLineEdit*>("lineEdit_serialNumber")->text(), "00 01 0A FF 04 05 06 07 08");

    ASSERT_TRUE(form.isVisible());
    form.findChild<QPushButton*>("pushButton")->click();
    EXPECT_FALSE(form.isVisible());
}

}  // namespace

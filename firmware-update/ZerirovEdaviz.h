#pragma once

#include "DeviceCommand.h"
#include "DeviceInfo.h"
#include "FirmwareWriter.h"
#include "HeldPort.h"
#include "TickCount.h"
#include "UserNotice.h"
#include "ui_ZerirovEdaviz.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QAction;
class QString;

// The firmware update program's window: finds the device on COM0..COM99,
// tells its normal firmware from its boot loader, shows the device's versions
// beside the carried image's, switches the device into its boot loader
// ("Change to boot") and writes the carried image ("update"). Everything runs
// on the GUI thread; the only other thread is the held port's reader. The
// program writes no file and keeps no settings.
class ZerirovEdaviz : public QMainWindow {
    Q_OBJECT
public:
    // `notice` gets the message boxes (modal boxes when null); `clock` times
    // the write sequence's steps (TickCount when empty).
    explicit ZerirovEdaviz(QWidget* parent = nullptr, std::shared_ptr<UserNotice> notice = nullptr,
                           TickClock clock = TickClock());
    ~ZerirovEdaviz() override;

    // Box texts when a write stops before its end: Disconnect or closing the
    // window while it runs, and the device's port gone meanwhile (the lost
    // text is followed by the system's reason and what to do next).
    static constexpr char kWriteInterruptedText[] =
        "The write was interrupted: the device has no complete firmware and waits in its boot loader "
        "for a new write. Connect and press update to write it again.";
    static constexpr char kDeviceLostText[] = "The device was lost during the write";

    // Probes the ports in ascending number and holds the first that answers
    // as control port or boot loader; sets the mode text and the buttons.
    // Not re-entered: the actions and buttons are off while it runs.
    void FindDevice();
    // The "Connect" action: probe, then the device information, or the box
    // "Not found Vuvaziv Device.".
    void DevConnect();
    // The "Disconnect" action and the end of a successful update: stops the
    // reply timer and any sequence, sends Disconnect, releases the port.
    void DevDisconnect();
    // Asks the held port's device for its record and writes the current and
    // the carried versions into the log box.
    void ShowDeviceInfo();
    void AppendLog(const QString& text);

protected:
    // Closing the window while a write runs stops the write and tells the user.
    void closeEvent(QCloseEvent* event) override;

public slots:
    void actionBtns(QAction* action);
    // The "update" button: starts the write sequence.
    void btn_update();
    // The reply timer (100 ms): hands received replies to the sequence.
    void TimeOut();
    // The "Change to boot" button.
    void btn_mark_update();

private:
    // forgetRecord: a user's Connect may meet another device, so the record
    // reported before must not lend it its identity; the reconnect after
    // "Change to boot" meets the same device.
    void Connect(bool forgetRecord);
    void WriteCommand(DeviceCommand command);
    void Notify(const QString& title, const QString& text);
    // A write that stops before its end: the bar goes back and the box says
    // why and what the device waits for.
    void TellInterrupted();
    // The held port went away during a write: let it go as Disconnect does
    // (nothing can be sent to it) and say so.
    void LoseDevice();

    Ui_ZerirovEdavizClass m_ui;
    QString m_portName;
    HeldPort m_port;
    int m_minWait = 150;  // ms every reply wait lasts before it may return
    int m_maxWait = 300;  // ms, longest reply wait and the probe's drain
    int m_connected = 0;
    QTimer* m_timer;
    FirmwareWriter m_writer;
    std::shared_ptr<UserNotice> m_notice;
    bool m_probing = false;

    // The record the device reported last; zero-filled before each copy.
    DeviceInfo m_deviceInfo;
    // Whether that record was whole and may keep the device's identity.
    bool m_deviceInfoValid = false;
};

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

// The device side of the main window: the search for the device's three
// ports, connect and disconnect, start and stop of acquisition, the device
// record, the firmware check and the DAC level.

#include "MainWindow.h"

#include "AppParams.h"
#include "Base64.h"
#include "CDataManager.h"
#include "CUtil.h"
#include "ChargeMonitor.h"
#include "CommandFrame.h"
#include "DeviceCommand.h"
#include "FirmwareImage.h"
#include "LogFile.h"
#include "PercentMonitor.h"
#include "PortRole.h"
#include "QSerialThread.h"
#include "QWindowReal.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {

void PutU32(unsigned char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The decimal number after the control role, read up to the first
// non-digit and saturating, so a long or garbled reply can't overflow.
long ParseControlNumber(const unsigned char* text, int length) {
    constexpr long kCap = 1000000000L;
    long value = 0;
    for (int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= kCap) return kCap;
    }
    return value;
}

bool StartsWith(const DataPtr& frame, unsigned char first, unsigned char second) {
    return frame && frame->length >= 2 && frame->Bytes()[0] == first && frame->Bytes()[1] == second;
}

// Marks a device operation as running for as long as it lives.
class DeviceOperation {
public:
    explicit DeviceOperation(int& depth) : m_depth(depth) { ++m_depth; }
    ~DeviceOperation() { --m_depth; }
    DeviceOperation(const DeviceOperation&) = delete;
    DeviceOperation& operator=(const DeviceOperation&) = delete;

private:
    int& m_depth;
};

}  // namespace

void MainWindow::FindDevice() {
    m_ask_port_name.clear();
    m_control_port_name.clear();
    m_fsk_port_name.clear();
    m_control.Release();

    std::string inUse;  // ports another program holds
    for (int n = 0; n < 100 && !m_abort_search; ++n) {
        const std::string name = DevicePortName(n);
        auto port = std::make_unique<QSerialThread>();
        if (!port->Open(name, kBaud, 1, true)) {
            if (port->OpenFailure() == SerialDevice::OpenFailure::InUse) inUse += " " + name;
            continue;
        }

        const uint32_t started = TickCount();
        WriteCommandFrame(*port, DeviceCommand::StopCapture);
        port->Drain(300);
        LogFile::Instance()->Printf("find dev t = %d", static_cast<int>(TickElapsed(started, TickCount())));

        WriteCommandFrame(*port, DeviceCommand::Identify);
        DataList replies;
        port->WaitReply(replies, static_cast<int>(m_min_wait), static_cast<int>(m_max_wait));
        bool control = false;
        for (const DataPtr& frame : replies) {
            if (!frame || frame->length < 2 || frame->Bytes()[0] != CommandByte(DeviceCommand::Identify)) continue;
            const unsigned char role = frame->Bytes()[1];
            if (role == RoleByte(PortRole::AskData)) {
                m_ask_port_name = name;
            } else if (role == RoleByte(PortRole::FskData)) {
                m_fsk_port_name = name;
            } else if (role == RoleByte(PortRole::BootLoader)) {
                m_boot_loader = true;
            } else if (role == RoleByte(PortRole::Control)) {
                m_control_port_name = name;
                control = true;
                if (frame->length > 2 && ParseControlNumber(frame->Bytes() + 2, frame->length - 2) > 900) {
                    m_dump_header = true;
                }
            }
        }
        if (control) {
            // Only one control port is kept: a later one replaces it. From
            // here on its frames go through the owner.
            m_control.Hold(std::move(port));
            m_control.Exchange(DeviceCommand::StopCapture);
        } else {
            port->Close();
        }
        if (!m_ask_port_name.empty() && !m_control_port_name.empty() && !m_fsk_port_name.empty()) m_found = true;
        if (m_found || m_boot_loader) break;
    }
    if (!m_found) {
        m_control.Release();
        if (!m_boot_loader && !m_abort_search) {
            // The box can't say why; the log does.
            std::string missing;
            for (const auto& role : {std::make_pair(&m_ask_port_name, "ASK data"),
                                     std::make_pair(&m_control_port_name, "control"),
                                     std::make_pair(&m_fsk_port_name, "FSK data")}) {
                if (role.first->empty()) missing += std::string(missing.empty() ? "" : ", ") + role.second;
            }
            LogFile::Instance()->Printf("device search: no %s port found%s%s", missing.c_str(),
                                        inUse.empty() ? "" : "; in use by another program:", inUse.c_str());
        }
    }
}

void MainWindow::DevConnect() {
    if (m_searching) return;
    const DeviceOperation operation(m_device_ops);
    EndReview();
    m_review = 0;
    m_found = false;
    m_boot_loader = false;
    m_dump_header = false;

    // The search lets the GUI run meanwhile: nothing else may touch the ports.
    QAction* const portActions[] = {ui->actionConnect, ui->actionDisconnect, ui->actionStart, ui->actionStop,
                                    ui->actionUpdate_Fireware};
    bool enabled[5];
    for (int i = 0; i < 5; ++i) {
        enabled[i] = portActions[i]->isEnabled();
        portActions[i]->setEnabled(false);
    }
    m_searching = true;
    m_abort_search = false;
    FindDevice();
    m_searching = false;
    for (int i = 0; i < 5; ++i) portActions[i]->setEnabled(enabled[i]);

    if (m_close_after_search) {
        // The window was closed during the search: connect nothing.
        m_close_after_search = false;
        m_abort_search = false;
        m_control.Release();
        m_found = false;
        ui->actionConnect->setChecked(false);
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }

    if (m_found) {
        MakeSessionFolders();
        m_review = 0;
        SetConnectionActions(false, true, true, true, false, false);
        m_port_lost = false;
        m_port_watch->start();
        // A data port that answered the search but won't open now (taken
        // meanwhile, or gone) leaves a capture with one stream: say so.
        if (!m_ask_reader.Open(m_ask_port_name, m_dump_header, kBaud, 0)) {
            OnPortLost(m_ask_port_name, "ASK data", "it did not open");
            return;
        }
        if (!m_fsk_reader.Open(m_fsk_port_name, m_dump_header, kBaud, 0)) {
            OnPortLost(m_fsk_port_name, "FSK data", "it did not open");
            return;
        }
        RequestDeviceInfo();
        DevStart();
        m_real->StartAcquisition();
        // Told once the capture runs; a lost port is told as such instead.
        if (!m_device_info_read && !m_control.IsLost()) {
            Notify(ShellServices::Box::Warning, "Waring", "The device information could not be read.");
        }
    } else if (m_boot_loader) {
        Notify(ShellServices::Box::Warning, "information",
               "Device is in boot mode, Please UpdateFireware under sniffer menu.");
    } else {
        ui->actionConnect->setChecked(false);
        ui->actionStart->setChecked(false);
        Notify(ShellServices::Box::Critical, "critical", "Not found Sniffer Device.");
    }
}

void MainWindow::MakeSessionFolders() {
    AppParams* params = AppParams::Instance();
    const std::string folder = params->savePath + "/" + CUtil::FileTimeString();
    params->m_data_dir = folder + "/";
    params->m_event_dir = folder + "/";
    params->m_log_dir = folder + "/";
    EnsureFolder(folder);
    EnsureFolder(params->m_data_dir);
    EnsureFolder(params->m_event_dir);
    EnsureFolder(params->m_log_dir);
}

void MainWindow::EnsureFolder(const std::string& path) {
    const QString folder = QString::fromUtf8(path.c_str());
    if (!QDir(folder).exists()) QDir().mkpath(folder);
}

void MainWindow::DevStart() {
    const DeviceOperation operation(m_device_ops);
    AppParams* params = AppParams::Instance();
    params->m_detected_polarity = 0;
    // A review since the last start closed the connection's capture files and
    // left the flag that skips the firmware check and the control replies.
    const bool reviewed = m_review != 0;
    m_review = 0;

    // The device restarts both streams at StartCapture: both time bases
    // restart with them, and the FSK band is the settings' as they are now.
    m_fsk_reader.SetBand(params->MinFreqOrDefault(), params->MaxFreqOrDefault());
    m_ask_reader.MarkCaptureStart();
    m_fsk_reader.MarkCaptureStart();
    // Nothing measured yet: the last capture's values must not open this
    // one's files, charts and monitors (the loops are idle until acquiring).
    m_hub->BeginCapture();
    const uint32_t started = TickCount();
    const DataList replies = m_control.Exchange(DeviceCommand::StartCapture);
    LogFile::Instance()->Printf("DevStart t1=%d %d", static_cast<int>(TickElapsed(started, TickCount())),
                                static_cast<int>(replies.size()));
    // Any frame that starts with the command's byte acknowledges, whatever its status.
    const bool acknowledged = HasReplyTo(replies, DeviceCommand::StartCapture);
    if (acknowledged) {
        m_acquiring = true;
        ui->actionStart->setEnabled(false);
        ui->actionStart->setChecked(true);
        ui->actionStop->setEnabled(true);
        ui->actionStop->setChecked(false);
    }

    m_flow.Reset();
    CheckFirmwareImage();
    {
        std::lock_guard<std::mutex> lock(m_tick_mutex);
        m_pending_ticks = 0;
    }
    if (!IsRunning()) {
        Start();
        m_tick_thread = std::thread(&MainWindow::TickLoop, this);
    }

    m_acquisition_clock.restart();
    m_power_monitor->Reset();
    m_charge_monitor->Reset();
    m_monitor_clock.restart();
    m_real->Clear();
    if (reviewed) m_real->StartAcquisition();

    if (!params->m_dac_locked) {
        const int level = params->DacValueClamped();
        DAC_ValueChange(level);
        m_dac_level = level;
    }

    // Without the acknowledgement the device isn't streaming: the loops idle
    // and Start stays enabled, so the user can try again.
    if (!acknowledged) ReportUnanswered("StartCapture");
}

void MainWindow::ReportUnanswered(const char* name) {
    // A lost port is reported as such (the watch does it); only a device that
    // is there and silent is news here.
    if (m_port_lost || !m_control.IsHeld() || m_control.IsLost()) return;
    LogFile::Instance()->Printf("%s not acknowledged within %d ms on %s", name, static_cast<int>(m_max_wait),
                                m_control_port_name.c_str());
    const std::string text = std::string("The device did not acknowledge ") + name + ".";
    Notify(ShellServices::Box::Warning, "Waring", text.c_str());
}

void MainWindow::DevStop() {
    const DeviceOperation operation(m_device_ops);
    LogFile* log = LogFile::Instance();
    log->Write("DevStop 1");
    m_acquiring = false;
    log->Write("DevStop 2");
    const bool wasRunning = IsRunning();
    log->Write("DevStop 3");
    Stop();
    log->Write("DevStop 4");
    if (wasRunning) {
        log->Write("DevStop 5");
        if (m_tick_thread.joinable()) m_tick_thread.join();
        log->Write("DevStop 6");
    }
    log->Write("DevStop 7");
    KeepDecodedEvents();
    m_hub->Clear();
    log->Write("DevStop 8");
    // The device owes StopCapture no reply: whatever comes is read and
    // dropped, and silence is no news.
    if (m_control.IsHeld()) m_control.Exchange(DeviceCommand::StopCapture);
    m_power_monitor->Reset();
    m_charge_monitor->Reset();
    ReportFileFailures();
    log->Write("DevStop 9");
    ui->actionStart->setEnabled(true);
    ui->actionStart->setChecked(false);
    ui->actionStop->setEnabled(false);
    ui->actionStop->setChecked(false);
    log->Write("DevStop 10");
}

void MainWindow::DevDisconnect() {
    const DeviceOperation operation(m_device_ops);
    LogFile* log = LogFile::Instance();
    log->Write("DevDisconnect 1");
    m_port_watch->stop();
    m_control.ExchangeAndRelease(DeviceCommand::Disconnect);
    m_found = false;
    log->Write("DevDisconnect 2");
    SetConnectionActions(true, false, false, false, false, false);
    log->Write("DevDisconnect 3");
    m_ask_reader.Close();
    log->Write("DevDisconnect 4");
    m_fsk_reader.Close();
    log->Write("DevDisconnect 5");
    m_real->StopAcquisition();
    ReportFileFailures();
    log->Write("DevDisconnect 6");
}

void MainWindow::ReleaseDevice() {
    m_acquiring = false;
    if (m_port_watch) m_port_watch->stop();
    StopThreads();
    m_control.Release();
    m_ask_reader.Close();
    m_fsk_reader.Close();
}

void MainWindow::RequestDeviceInfo() {
    m_device_info_read = false;
    if (!m_control.IsHeld()) return;
    DeviceInfo& info = AppParams::Instance()->m_device_info;
    info.Clear();

    // Only when the port is free: a busy port leaves the record zero. A reply
    // that is late, lost or refused is asked for once more (a late one then
    // still counts).
    for (int attempt = 0; attempt < 2 && !m_device_info_read; ++attempt) {
        DataList replies;
        m_control.TryExchange(DeviceCommand::ReadDeviceInfo, replies);
        for (const DataPtr& frame : replies) {
            if (!StartsWith(frame, '&', ' ')) continue;
            // The Base64 text lies between the status byte and the closing zero.
            int end = frame->length;
            if (end > 2 && frame->Bytes()[end - 1] == 0) --end;
            const std::string decoded =
                Base64Decode(reinterpret_cast<const char*>(frame->Bytes() + 2), end - 2, nullptr);
            if (decoded.empty()) continue;
            info.Assign(decoded.data(), decoded.size());
            m_device_info_read = true;
            m_product_test.ShowSerialNumber();
        }
    }
    if (!m_device_info_read) {
        LogFile::Instance()->Printf("device information not read from %s: the firmware build date is not checked",
                                    m_control_port_name.c_str());
    }
}

void MainWindow::CheckFirmwareImage() {
    const FirmwareImage& image = FirmwareImage::Carried();
    unsigned char payload[12];
    PutU32(payload, FirmwareImage::kFlashBase);
    PutU32(payload + 4, image.Size());
    PutU32(payload + 8, image.StoredSum());
    m_control.Send(DeviceCommand::VerifyChecksum, payload, sizeof payload);
}

void MainWindow::HandleControlReplies(DataList& frames) {
    for (const DataPtr& frame : frames) {
        if (!m_acquiring) return;  // the check below may have stopped everything
        if (StartsWith(frame, CommandByte(DeviceCommand::VerifyChecksum), ' ')) CheckBuildDate();
        // The keep-alive's reply and anything else need nothing.
    }
}

void MainWindow::CheckBuildDate() {
    // A record that never came says nothing about the firmware.
    if (!m_device_info_read) return;
    const std::string date = DeviceInfo::Text(AppParams::Instance()->m_device_info.firmwareBuildDate);
    if (date == ExpectedBuildDate()) return;
    DevStop();
    DevDisconnect();
    Notify(ShellServices::Box::Warning, "Error", "Fireware is incompatible, Please UpdateFireware under sniffer menu.");
}

void MainWindow::DAC_ValueChange(int level) {
    m_dac_level = level;
    unsigned char payload[4];
    PutU32(payload, static_cast<uint32_t>(level));
    m_control.Send(DeviceCommand::SetDac, payload, sizeof payload);
}

void MainWindow::WatchPorts() {
    // A device operation in progress (or its box) finishes first.
    if (m_device_ops > 0 || m_port_lost || !m_found) return;
    std::string reason;
    if (m_control.IsLost(&reason)) {
        OnPortLost(m_control_port_name, "control", reason);
    } else if (m_ask_reader.PortLost(&reason)) {
        OnPortLost(m_ask_port_name, "ASK data", reason);
    } else if (m_fsk_reader.PortLost(&reason)) {
        OnPortLost(m_fsk_port_name, "FSK data", reason);
    }
}

void MainWindow::OnPortLost(const std::string& name, const char* role, const std::string& reason) {
    const DeviceOperation operation(m_device_ops);
    m_port_lost = true;
    LogFile::Instance()->Printf("port lost: %s (%s port): %s", name.c_str(), role, reason.c_str());
    // As the Disconnect action: the loops stop, held events go to the views
    // and the event file, every port closes, the files stay.
    DevStop();
    DevDisconnect();
    m_port_lost = false;
    const std::string text =
        "Lost the device's port " + name + " (" + role + "): " + reason + ". The device is disconnected.";
    Notify(ShellServices::Box::Critical, "critical", text.c_str());
}

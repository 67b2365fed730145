/*
 * Runs the update window on the GUI thread. Connect probes serial ports, holds the one that
 * answers and reads its information record. "Change to boot" sends the boot command, then
 * reconnects. "update" hands the carried image and a new record to the FirmwareWriter, whose
 * events the 100 ms timer polls. The writer is built on the same HeldPort, so each call here that
 * releases the port aborts the writer first.
 */
#include "ZerirovEdaviz.h"

#include "Base64.h"
#include "CarriedImage.h"
#include "CommandFrame.h"
#include "DeviceInfoText.h"
#include "FirmwareImage.h"
#include "MessageBoxNotice.h"
#include "ProbeReply.h"
#include "UpdateRecord.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QThread>

#include <array>

namespace {
constexpr int kBaud = 1024000;
constexpr int kFrameMode = 1;  // frames end with each zero byte
constexpr int kPortCount = 100;
constexpr int kReplyTimerMs = 100;
constexpr unsigned long kBootSwitchPauseMs = 500;
}  // namespace

// Outside the anonymous namespace: the macro declares the resource's
// initialiser, which lives at global scope. The resources sit in a static
// library, so nothing else would pull them into the program.
static void InitResources() { Q_INIT_RESOURCE(fwupdate); }

// m_port is declared before m_writer, so it exists when the writer is constructed with it and is
// destroyed after the writer.
ZerirovEdaviz::ZerirovEdaviz(QWidget* parent, std::shared_ptr<UserNotice> notice, TickClock clock)
    : QMainWindow(parent),
      m_timer(new QTimer(this)),
      m_writer(m_port, std::move(clock)),
      m_notice(notice ? std::move(notice) : std::make_shared<MessageBoxNotice>(this)) {
    // Resources are registered before setupUi builds the form.
    InitResources();
    m_ui.setupUi(this);
    // Only Connect starts enabled; a probe's verdict later enables exactly one of the two buttons.
    m_ui.actionDisconnect->setEnabled(false);
    m_ui.actionConnect->setEnabled(true);
    m_ui.pushButton_mark_update->setEnabled(false);
    m_ui.pushButton->setEnabled(false);

    connect(m_ui.mainToolBar, &QToolBar::actionTriggered, this, &ZerirovEdaviz::actionBtns);
    connect(m_ui.pushButton, &QPushButton::clicked, this, &ZerirovEdaviz::btn_update);
    connect(m_ui.pushButton_mark_update, &QPushButton::clicked, this, &ZerirovEdaviz::btn_mark_update);
    m_timer->setInterval(kReplyTimerMs);
    connect(m_timer, &QTimer::timeout, this, &ZerirovEdaviz::TimeOut);
    // Starts stopped; btn_update is what starts it.
    m_timer->stop();

    // Carried() parses the blob on first use and aborts if it is broken, so the image is checked
    // as the window is built.
    if (FirmwareImage::Carried().IsTestImage()) {
        auto* label = new QLabel(tr("Carries a test image, not device firmware"), this);
        label->setObjectName(QStringLiteral("label_test_image"));
        m_ui.statusBar->addPermanentWidget(label);
    }
}

// The port is released by its holder; closing the program writes nothing to
// the device.
ZerirovEdaviz::~ZerirovEdaviz() = default;

// Actions are told apart by icon text; any other toolbar action is ignored.
void ZerirovEdaviz::actionBtns(QAction* action) {
    if (!action) return;
    const QString text = action->iconText();
    if (text == QLatin1String("Connect")) {
        DevConnect();
    } else if (text == QLatin1String("Disconnect")) {
        DevDisconnect();
    }
}

void ZerirovEdaviz::FindDevice() {
    if (m_probing) return;
    m_probing = true;
    // The drain below lets the window handle events; nothing may start a
    // second probe or a write meanwhile.
    QWidget* controls[] = {m_ui.pushButton, m_ui.pushButton_mark_update};
    QAction* actions[] = {m_ui.actionConnect, m_ui.actionDisconnect};
    // The saved states are restored after the loop, so the probe itself enables nothing; only the
    // verdict below changes the buttons.
    std::array<bool, 2> controlWas{}, actionWas{};
    for (int i = 0; i < 2; ++i) {
        controlWas[i] = controls[i]->isEnabled();
        actionWas[i] = actions[i]->isEnabled();
        controls[i]->setEnabled(false);
        actions[i]->setEnabled(false);
    }

    // The previous port and any running write are dropped first, writer before port, so a failed
    // probe leaves no port held and an empty name.
    m_portName.clear();
    m_writer.Abort();
    m_port.Release();

    ProbeVerdict verdict = ProbeVerdict::None;
    // Stops at the first port that gives a verdict: if ports 3 and 5 both answer, port 3 is held
    // and port 5 is never opened.
    for (int number = 0; number < kPortCount && verdict == ProbeVerdict::None; ++number) {
        const std::string name = DevicePortName(number);
        auto probe = std::make_unique<QSerialThread>();
        if (!probe->Open(name, kBaud, kFrameMode, true)) continue;

        // Only frames collected after the second Identify are classified; what arrives after the
        // first is drained, not examined.
        WriteCommandFrame(*probe, DeviceCommand::Identify);
        probe->Drain(m_maxWait);
        WriteCommandFrame(*probe, DeviceCommand::Identify);
        DataList replies;
        probe->WaitReply(replies, m_minWait, m_maxWait);

        verdict = ClassifyProbeReplies(replies);
        // A port without a verdict is closed before the next number is tried.
        if (verdict == ProbeVerdict::None) {
            probe->Close();
            continue;
        }
        m_portName = QString::fromStdString(name);
        // Holding ends the loop, because the verdict is no longer None.
        m_port.Hold(std::move(probe));
    }

    for (int i = 0; i < 2; ++i) {
        controls[i]->setEnabled(controlWas[i]);
        actions[i]->setEnabled(actionWas[i]);
    }
    // With no verdict the buttons keep their states from before the probe, and the mode label is
    // unchanged.
    if (verdict == ProbeVerdict::BootLoader) {
        m_ui.pushButton_mark_update->setEnabled(false);
        m_ui.pushButton->setEnabled(true);
        m_ui.label_state->setText(QStringLiteral("Current is Boot Mode."));
    } else if (verdict == ProbeVerdict::Normal) {
        m_ui.pushButton_mark_update->setEnabled(true);
        m_ui.pushButton->setEnabled(false);
        m_ui.label_state->setText(QStringLiteral("Current is Normal Mode."));
    }
    // The only place m_connected becomes 1; Connect cleared it beforehand, so a failed probe
    // leaves TimeOut idle.
    if (!m_portName.isEmpty()) m_connected = 1;
    m_probing = false;
}

void ZerirovEdaviz::DevConnect() { Connect(true); }

void ZerirovEdaviz::Connect(bool forgetRecord) {
    if (m_probing) return;
    if (forgetRecord) m_deviceInfoValid = false;
    m_connected = 0;
    FindDevice();
    // When nothing is found, the actions keep the states FindDevice restored, so Connect stays
    // available for another try.
    if (m_port.IsHeld()) {
        m_ui.actionConnect->setEnabled(false);
        m_ui.actionDisconnect->setEnabled(true);
        ShowDeviceInfo();
    } else {
        Notify(QStringLiteral("critical"), QStringLiteral("Not found Vuvaziv Device."));
    }
}

void ZerirovEdaviz::DevDisconnect() {
    // Read before Abort, so it tells whether a write was under way when Disconnect came.
    const bool interrupted = m_writer.IsRunning();
    m_timer->stop();
    m_writer.Abort();
    if (m_port.IsHeld()) {
        // Sent while the port is still held; after Release, HeldPort::Write would send nothing.
        WriteCommand(DeviceCommand::Disconnect);
        m_port.Release();
    }
    m_connected = 0;
    m_ui.actionDisconnect->setEnabled(false);
    m_ui.actionConnect->setEnabled(true);
    // Comes last because Notify blocks until the box is closed; the buttons are already reset by
    // then.
    if (interrupted) TellInterrupted();
}

void ZerirovEdaviz::closeEvent(QCloseEvent* event) {
    // Nothing is sent to the device on close; the write just stops here.
    if (m_writer.IsRunning()) {
        m_timer->stop();
        m_writer.Abort();
        TellInterrupted();
    }
    // The base handler accepts the event, so the window closes even if a write was running.
    QMainWindow::closeEvent(event);
}

void ZerirovEdaviz::TellInterrupted() {
    m_ui.progressBar->setValue(0);
    Notify(QStringLiteral("information"), QString::fromLatin1(kWriteInterruptedText));
}

void ZerirovEdaviz::LoseDevice() {
    // Read before Release destroys the port that holds it.
    const std::string reason = m_port.LostReason();
    m_timer->stop();
    m_writer.Abort();
    m_port.Release();
    m_connected = 0;
    m_ui.actionDisconnect->setEnabled(false);
    m_ui.actionConnect->setEnabled(true);
    m_ui.progressBar->setValue(0);
    QString text = QString::fromLatin1(kDeviceLostText);
    // For example, a reason "gone" gives "The device was lost during the write (gone). It has no
    // complete firmware: …".
    if (!reason.empty()) text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(reason.c_str()));
    text += QStringLiteral(
        ". It has no complete firmware: connect it again; it waits in its boot loader for a new write.");
    Notify(QStringLiteral("information"), text);
}

void ZerirovEdaviz::ShowDeviceInfo() {
    QSerialThread* port = m_port.Get();
    // With no held port, nothing is sent and the log keeps its text.
    if (!port) return;
    m_ui.plainTextEdit->clear();
    WriteCommand(DeviceCommand::ReadDeviceInfo);
    DataList replies;
    // Waits at least m_minWait (150 ms) and at most m_maxWait (300 ms) for the reply frames.
    port->WaitReply(replies, m_minWait, m_maxWait);

    for (const DataPtr& frame : replies) {
        if (!frame || frame->length < 2) continue;
        const unsigned char* b = frame->Bytes();
        // Only frames that begin with '&' and a space carry the record.
        if (b[0] != '&' || b[1] != ' ') continue;
        // The Base64 text runs from the third byte to the closing zero byte.
        int textLength = frame->length - 2;
        // Example: a 14-byte frame of "& ", 11 text bytes and a zero gives textLength 12, then 11.
        if (b[frame->length - 1] == 0) --textLength;
        int decoded = 0;
        const std::string bytes = Base64Decode(reinterpret_cast<const char*>(b + 2), textLength, &decoded);
        // An empty or undecodable text keeps the previous record and its validity, but the carried
        // versions are still logged.
        if (!bytes.empty()) {
            m_deviceInfo.Assign(bytes.data(), bytes.size());  // zero-fills first
            m_deviceInfoValid = IsValidReportedRecord(m_deviceInfo, decoded);
            AppendLog(QString::fromLatin1(CurrentInfoText(m_deviceInfo).c_str()));
        }
        // Logged once for each record frame, inside the loop.
        AppendLog(QString::fromLatin1(NewInfoText().c_str()));
    }
}

void ZerirovEdaviz::AppendLog(const QString& text) {
    // The whole text is rebuilt with no separator, so each text must bring its own line breaks.
    m_ui.plainTextEdit->setPlainText(m_ui.plainTextEdit->toPlainText() + text);
}

void ZerirovEdaviz::btn_update() {
    // Ignored without a port or while a write runs, so a second click cannot start a second
    // sequence.
    if (!m_port.IsHeld() || m_writer.IsRunning()) return;
    if (!MayWriteCarriedImage()) {
        Notify(QStringLiteral("information"), QString::fromLatin1(kTestImageRefusal));
        return;
    }
    // Stays off from here; only a later probe that finds the boot loader enables it again.
    m_ui.pushButton->setEnabled(false);
    int size = 0;
    DataPtr image = LoadFirmwareImage(size);
    m_ui.progressBar->setRange(0, size);
    m_timer->start();
    m_writer.Start(std::move(image), size,
                   MakeUpdateRecord(static_cast<std::uint32_t>(size),
                                    m_deviceInfoValid ? &m_deviceInfo : nullptr));
}

void ZerirovEdaviz::TimeOut() {
    // Polls only after a successful probe; every disconnect path clears m_connected, which stops
    // the polling.
    if (m_connected != 1) return;
    switch (m_writer.Poll()) {
    case FirmwareWriter::Event::None:
        // Replies received before the port went are taken first; after that
        // no reply can come, so there is no use waiting for the time-out.
        if (m_writer.IsRunning() && m_port.IsLost()) LoseDevice();
        break;
    case FirmwareWriter::Event::Advanced:
        m_ui.progressBar->setValue(m_writer.Progress());
        break;
    case FirmwareWriter::Event::Failed:
        // The bar would otherwise show a write that is not going on.
        m_ui.progressBar->setValue(0);
        Notify(QStringLiteral("information"), QString::fromLatin1(m_writer.FailureText()));
        break;
    case FirmwareWriter::Event::Succeeded:
        // Sends Disconnect and releases the port, so another update needs a new Connect.
        DevDisconnect();
        m_ui.progressBar->setValue(0);
        Notify(QStringLiteral("information"), QStringLiteral("update success."));
        break;
    }
}

void ZerirovEdaviz::btn_mark_update() {
    if (!m_port.IsHeld()) {
        Notify(QStringLiteral("information"), QStringLiteral("Connect first."));
        return;
    }
    // Sent before DevDisconnect, whose Release would turn the write into nothing; DevDisconnect
    // then also sends Disconnect.
    WriteCommand(DeviceCommand::EnterBootLoader);
    DevDisconnect();
    // The device restarts into its boot loader meanwhile.
    QThread::msleep(kBootSwitchPauseMs);
    Connect(false);
}

void ZerirovEdaviz::WriteCommand(DeviceCommand command) {
    const auto frame = BuildCommandFrame(command);
    // The byte count written is not checked; with no held port, nothing is sent.
    m_port.Write(frame.data(), static_cast<int>(frame.size()));
}

void ZerirovEdaviz::Notify(const QString& title, const QString& text) { m_notice->Show(title, text); }

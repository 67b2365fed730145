#include "MainWindow.h"

#include "AppParams.h"
#include "CDataManager.h"
#include "CaptureReview.h"
#include "ChargeMonitor.h"
#include "DesktopShellServices.h"
#include "InstallerCheck.h"
#include "LogFile.h"
#include "PercentMonitor.h"
#include "QSerialThread.h"
#include "QWindowReal.h"
#include "ReleaseInfo.h"
#include "SampleGui.h"
#include "SettingsFile.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, before the first
// member that shows a picture is built.
static Ui_MainWindow* NewFormWithResources() {
    Q_INIT_RESOURCE(vuvaziv_icons);
    Q_INIT_RESOURCE(ABout);
    return new Ui_MainWindow;
}

// The update offer with the program's own address, authorities and key.
static RadovodOviziro::Setup OfferSetup(std::shared_ptr<ShellServices> services, Update_Callback* callback) {
    RadovodOviziro::Setup setup;
    setup.services = std::move(services);
    setup.callback = callback;
    return setup;
}

const char* MainWindow::ExpectedBuildDate() { return release::kBuildDate; }

MainWindow::MainWindow(QWidget* parent, std::shared_ptr<ShellServices> services)
    : QMainWindow(parent),
      ui(NewFormWithResources()),
      m_services(services ? std::move(services) : std::make_shared<DesktopShellServices>()),
      m_update_offer(OfferSetup(m_services, this)) {

    ui->setupUi(this);
    SettingsFile::Instance();

    ui->toolBar->insertWidget(ui->toolBar->actions().value(0), new QLabel(tr("Sniffer"), ui->toolBar));

    m_tabs = new QTabWidget();
    m_real = new QWindowReal();
    m_hub = std::make_unique<CDataManager>();
    m_tabs->addTab(m_real, QIcon(), tr("Real Window"));
    m_real->setAutoFillBackground(true);
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    ui->verticalLayout->addWidget(m_tabs);

    setWindowState(Qt::WindowMaximized);
    m_found = false;
    m_boot_loader = false;
    m_acquiring = false;
    ui->actionDisconnect->setEnabled(false);
    ui->actionStart->setEnabled(false);
    ui->actionStop->setEnabled(false);
    m_review = 0;

    m_ask_scope = new SampleGui(5, this);
    m_fsk_scope = new SampleGui(6, this);
    m_ask_scope->hide();
    m_fsk_scope->hide();

    m_acquisition_clock.start();
    m_monitor_clock.start();
    m_ask_reader.SetGapListener([this](const SignalGap& gap) { m_flow.NoteGap(gap); });

    m_power_monitor = new PercentMonitor(this);
    m_charge_monitor = new ChargeMonitor(this);
    m_power_monitor->hide();
    m_charge_monitor->hide();

    ui->actionLoadCfg->setEnabled(false);
    ui->actionSaveCfg->setEnabled(false);
    ui->actionSaveLog->setEnabled(false);

    connect(this, &MainWindow::timeout_signal, this, &MainWindow::TimeOut_slot);
    connect(&m_config, &QAppConfig::signals_QAppSave, this, &MainWindow::slot_QAppSave);
    connect(m_ask_scope, &SampleGui::signal_dac_change, this, &MainWindow::DAC_ValueChange);

    m_port_watch = new QTimer(this);
    m_port_watch->setInterval(kPortWatchMs);
    connect(m_port_watch, &QTimer::timeout, this, &MainWindow::WatchPorts);
}

MainWindow::~MainWindow() {
    // Normally closeEvent did this already; a window destroyed without
    // closing must not leave a thread running or a port open either.
    ReleaseDevice();
    SettingsFile::Instance()->Save();

    delete ui;
    ui = nullptr;
    delete m_power_monitor;
    delete m_charge_monitor;
    delete m_ask_scope;
    delete m_fsk_scope;
    delete m_tabs;  // with the real-time window
    m_hub.reset();
    SettingsFile::Release();
    AppParams::Release();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    LogFile::Instance()->Write("MainWindow::closeEvent");
    if (m_searching) {
        // The search's nested event loop delivered this close: end the search
        // and close once it has returned.
        m_abort_search = true;
        m_close_after_search = true;
        event->ignore();
        return;
    }
    m_power_monitor->hide();
    m_charge_monitor->hide();
    m_ask_scope->hide();
    m_fsk_scope->hide();
    m_update_offer.hide();
    m_config.hide();
    m_product_test.hide();
    EndReview();
    if (m_acquiring) {
        DevStop();
        DevDisconnect();
    }
    // Connected but idle: nothing is sent, but threads and ports end here.
    ReleaseDevice();
    event->accept();
}

bool MainWindow::HasControlPort() const { return m_control.IsOpen(); }

void MainWindow::Notify(ShellServices::Box kind, const char* title, const char* text) {
    m_services->ShowMessage(this, kind, QString::fromLatin1(title), QString::fromLatin1(text));
}

void MainWindow::SetConnectionActions(bool connectEnabled, bool connectOn, bool disconnectEnabled,
                                      bool startEnabled, bool startOn, bool stopEnabled) {
    ui->actionConnect->setEnabled(connectEnabled);
    ui->actionConnect->setChecked(connectOn);
    ui->actionDisconnect->setEnabled(disconnectEnabled);
    ui->actionDisconnect->setChecked(false);
    ui->actionStart->setEnabled(startEnabled);
    ui->actionStart->setChecked(startOn);
    ui->actionStop->setEnabled(stopEnabled);
    ui->actionStop->setChecked(false);
}

namespace {

void ToggleShown(QWidget* window) {
    if (window->isVisible()) {
        window->hide();
    } else {
        window->show();
        window->raise();
    }
}

}  // namespace

void MainWindow::actionBtns(QAction* action) {
    if (!action) return;
    const QString text = action->iconText();
    LogFile::Instance()->Printf("action %s", text.toLocal8Bit().constData());
    if (m_real->HandleViewAction(action)) return;
    // The search's nested event loop must not start another exchange on the
    // ports (the actions are disabled meanwhile; a shortcut is refused here).
    if (m_searching && (text == "Connect" || text == "Disconnect" || text == "Start" || text == "Stop" ||
                        text == "UpdateFireware")) {
        return;
    }

    if (text == "Open") {
        LoadCaptureFile();
    } else if (text == "Clear") {
        ClearAll();
    } else if (text == "Connect") {
        DevConnect();
    } else if (text == "Disconnect") {
        DevStop();
        DevDisconnect();
    } else if (text == "Start") {
        DevStart();
    } else if (text == "Stop") {
        DevStop();
    } else if (text == "Exit") {
        Exit();
    } else if (text == "Print Preview") {
        PrintPreview();
    } else if (text == "Print") {
        PrintView();
    } else if (text == "Sniffer Webset") {
        m_services->OpenUrl(QUrl(QString::fromLatin1(kMakerWebSite)));
    } else if (text == "QuickStart") {
        // Beside the program, wherever it was started from.
        m_services->OpenUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/Vuvaziv quick start.pdf")));
    } else if (text == "About") {
        m_about.show();
        m_about.raise();
    } else if (text == "ASK") {
        ToggleShown(m_ask_scope);
    } else if (text == "FSK") {
        ToggleShown(m_fsk_scope);
    } else if (text == "Setting") {
        if (m_config.isVisible()) {
            m_config.hide();
        } else {
            emit m_config.signals_UpdateUI();
            m_config.show();
        }
    } else if (text == "UpdateFireware") {
        StartFirmwareUpdater();
    } else if (text == "SetSavePath") {
        ChooseSavePath();
    } else if (text == "PowerMonitor") {
        ToggleShown(m_power_monitor);
    } else if (text == "ChargeMonitor") {
        ToggleShown(m_charge_monitor);
    } else if (text == "Check For Updates") {
        ToggleShown(&m_update_offer);
    } else if (text == "ProductTest") {
        ToggleShown(&m_product_test);
    } else {
        Notify(ShellServices::Box::Information, "information", "Support later.");
    }
}

void MainWindow::ClearAll() {
    m_acquisition_clock.restart();
    m_real->Clear();
    m_real->Refresh();
    if (m_acquiring) {
        // Only what is shown starts over: the bursts being cut, the records
        // and events the hub holds still reach the event file and the log.
        m_hub->ResetPacketCounts();
        m_ask_reader.ResetDisplay();
        m_fsk_reader.ResetDisplay();
        return;
    }
    m_monitor_clock.restart();
    m_power_monitor->Reset();
    m_charge_monitor->Reset();
    m_hub->Clear();
    m_ask_reader.Reset();
    m_fsk_reader.Reset();
}

void MainWindow::Exit() {
    if (m_acquiring) {
        DevStop();
        DevDisconnect();
    }
    close();
}

void MainWindow::StartFirmwareUpdater() {
    if (HasControlPort()) {
        Notify(ShellServices::Box::Information, "information", "Please Disconnect First.");
        return;
    }
    // By absolute path from our own folder: both programs are installed
    // together, and the working folder may be anywhere.
    const QString program =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(release::kUpdateProgramName);
    m_services->StartProgram(program, QStringList());
}

void MainWindow::ChooseSavePath() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    const QString folder = m_services->ChooseFolder(this, tr("Set Auto Save Path"), QDir::currentPath());
    if (folder.isEmpty()) return;
    AppParams::Instance()->savePath = folder.toUtf8().toStdString();
    SettingsFile::Instance()->Save();
}

void MainWindow::tabChanged(int index) {
    const bool on = index == 2;
    ui->actionLoadCfg->setEnabled(on);
    ui->actionSaveCfg->setEnabled(on);
    ui->actionSaveLog->setEnabled(on);
}

void MainWindow::slot_QAppSave() { m_real->ApplyFrequencyRange(); }

void MainWindow::OpenDownloadedFile(std::string path) {
    // Verified again here: this is the one door through which a downloaded
    // file runs, whoever downloaded it. A refused or failed start leaves the
    // program running (the box said why).
    if (!StartInstaller(*m_services, InstallerCheck(), this, QString::fromLocal8Bit(path.c_str()))) return;
    LogFile::Instance()->Write("Installer started, exiting");
    Exit();
    SettingsFile::Instance()->Save();
    QCoreApplication::exit(0);
}

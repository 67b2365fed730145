/*
 * Update window that, on construction, downloads a JSON version file, compares its release number
 * with the running build's and offers a newer release. The download button fetches the installer
 * and then its signature through one HttpDownload, whose taskFinished signals are told apart by
 * address. Only when both have arrived does the button become "Install", which verifies the pair
 * before handing the installer to the callback or starting it. The button's text is the state
 * slot_download dispatches on, and m_downloading marks a running installer or signature download.
 */
#include "RadovodOviziro.h"

#include "AppParams.h"
#include "CUtil.h"
#include "DesktopShellServices.h"
#include "JsonText.h"
#include "RegularFile.h"
#include "ReleaseInfo.h"
#include "SettingsFile.h"
#include "Update_Callback.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// A release number counts only when the file writes it as a whole number
// within int32: jsoncpp's isInt() alone would also take 20240805.0.
std::int32_t ReleaseNumber(const Json::Value& value) {
    // 20240805 gives 20240805; 20240805.0, a string or a number beyond int32 gives 0.
    const bool integral = value.type() == Json::intValue || value.type() == Json::uintValue;
    return integral && value.isInt() ? value.asInt() : 0;
}

std::string Text(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// A value from the network turned into an int without ever casting NaN, an
// infinity or something out of range.
int ClampToInt(double value) {
    // NaN, infinities, zero and negatives give 0; INT_MAX and above give INT_MAX; 2.9 gives 2.
    if (!std::isfinite(value) || value <= 0.0) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

RadovodOviziro::RadovodOviziro(QWidget* parent) : RadovodOviziro(Setup(), parent) {}

RadovodOviziro::RadovodOviziro(Setup setup, QWidget* parent)
    : QMainWindow(parent),
      m_services(setup.services ? std::move(setup.services) : std::make_shared<DesktopShellServices>()),
      m_callback(setup.callback),
      m_check(std::move(setup.publicKeyPem)),
      m_download(m_services) {
    ui.setupUi(this);
    ui.progressBar->hide();
    ui.label_speed->hide();
    ui.checkBox->hide();
    ui.pushButton_download->hide();

    const QString folder = QString::fromLocal8Bit(CUtil::AppDataPath().c_str());
    m_version_url = setup.versionUrl.isEmpty() ? VersionFileUrl() : setup.versionUrl;
    m_version_path = folder + QStringLiteral("/version_setup.txt");
    m_setup_path = folder + QStringLiteral("/setup.exe");

    connect(ui.pushButton_download, &QPushButton::clicked, this, &RadovodOviziro::slot_download);
    connect(ui.pushButton_close, &QPushButton::clicked, this, &RadovodOviziro::slot_Hide);
    connect(ui.checkBox, &QCheckBox::clicked, this, &RadovodOviziro::slot_Skip);
    connect(&m_download, &HttpDownload::taskFinished, this, &RadovodOviziro::taskFinished);
    connect(&m_download, &HttpDownload::process, this, &RadovodOviziro::process);

    // The version-file download below uses the default CallerTells, so its failure shows no Error
    // box; only certificate errors get one.
    m_download.SetCaCertificates(setup.authorities);
    // Asynchronous: the answer is handled once the event loop runs.
    m_download.Download(m_version_url, m_version_path, kMaxVersionFileBytes);
}

QString RadovodOviziro::VersionFileUrl() {
    const char* url = std::getenv("SNIFFER_UPDATE_URL");
    // An empty variable counts as unset.
    return url && *url ? QString::fromLocal8Bit(url) : QString::fromLatin1(kDefaultVersionUrl);
}

void RadovodOviziro::ParseVersionFile(const QString& path) {
    m_offers.clear();
    // Whatever took the downloaded file's name meanwhile, only a file is read.
    std::string text;
    RegularFile::ReadWhole(QFile::encodeName(path).toStdString(), static_cast<std::size_t>(kMaxVersionFileBytes), text);
    Json::Value root;
    // Anything that is not a non-empty JSON object leaves m_offers empty, so slot_download and
    // slot_Skip then do nothing.
    if (!ParseJson(text, root) || !root.isObject() || root.empty()) {
        return;
    }
    CVersionInfo info;
    // A missing or non-integer version reads as 0.
    info.version = ReleaseNumber(root["version"]);
    info.setup = Text(root["setup"]);
    info.desc = Text(root["desc"]);
    m_offers.push_back(info);

    // Only a strictly higher release is offered.
    if (info.version <= release::kNumber) {
        ui.textBrowser->setPlainText(QStringLiteral("The current version is the latest edition."));
        return;
    }
    // The description comes from the network: plain text, never markup.
    QString offer = QStringLiteral("Current Version:%1\nNew Version:%2\nDesc: %3")
                        .arg(QString::fromLatin1(release::kVersionText), QString::number(info.version),
                             QString::fromUtf8(info.desc.c_str()));
    ui.pushButton_download->show();
    ui.checkBox->show();
    if (m_check.CanVerify()) {
        ui.progressBar->show();
        ui.label_speed->show();
    } else {
        // Nothing it downloaded could ever pass the check: don't fetch it.
        offer += QStringLiteral("\nDownload unavailable: this build cannot verify updates.");
        ui.pushButton_download->setEnabled(false);
    }
    ui.textBrowser->setPlainText(offer);
    AppParams* params = AppParams::Instance();
    // Each release is announced in a box once: its number is stored as skipped and the settings
    // are saved, so later starts stay quiet about it.
    if (info.version != params->m_skip_version) {
        m_services->ShowMessage(this, ShellServices::Box::Warning, QStringLiteral("Waring"),
                                QStringLiteral("Find new version %1.").arg(info.version));
        params->m_skip_version = info.version;
        SettingsFile::Instance()->Save();
    }
}

void RadovodOviziro::taskFinished(QString task, bool success) {
    // Completions are matched by the address text they were started with.
    if (task == m_version_url) {
        if (success) ParseVersionFile(m_version_path);
        return;
    }
    if (!m_downloading) return;
    // While m_signature_url is empty only the installer's completion counts; once
    // DownloadSignature sets it, only the signature's does.
    const bool installer = m_signature_url.isEmpty() && task == m_setup_url;
    const bool signature = !m_signature_url.isEmpty() && task == m_signature_url;
    if (!installer && !signature) return;
    if (!success) {
        DownloadFailed();
        return;
    }
    if (installer) {
        // Whatever the bar showed (busy while the length was unknown), it's all in.
        ui.progressBar->setRange(0, 1);
        ui.progressBar->setValue(1);
        // The installer is only ready with its signature beside it.
        if (!DownloadSignature()) DownloadFailed();
        return;
    }
    // Both files are on disk, so the download ends and the button offers Install.
    m_downloading = false;
    ui.pushButton_download->setText(QStringLiteral("Install"));
    ui.pushButton_download->setEnabled(true);
}

bool RadovodOviziro::DownloadSignature() {
    // Fetched from the installer address plus ".sig" into the very path Verify reads.
    m_signature_url = m_setup_url + QStringLiteral(".sig");
    return m_download.Download(m_signature_url, InstallerCheck::SignaturePath(m_setup_path),
                               InstallerCheck::kMaxSignatureBytes, HttpDownload::Failure::BoxTells);
}

void RadovodOviziro::DownloadFailed() {
    m_downloading = false;
    // The downloader removed the file that failed; the installer may have
    // come in before its signature failed.
    QFile::remove(m_setup_path);
    QFile::remove(InstallerCheck::SignaturePath(m_setup_path));
    ui.progressBar->setRange(0, 1);
    ui.progressBar->setValue(0);
    // The bar keeps the failure text until slot_download resets the format.
    ui.progressBar->setFormat(QString::fromLatin1(kFailedBarText));
    ui.label_speed->clear();
    ui.pushButton_download->setText(QStringLiteral("Download"));
    ui.pushButton_download->setEnabled(true);
}

void RadovodOviziro::process(QString task, qint64 byteTotal, double percent, double speed) {
    // Only the installer's progress drives the bar; the version file's and the signature's are
    // ignored.
    if (m_setup_url.isEmpty() || task != m_setup_url) return;
    // Bytes per millisecond equal thousands of bytes per second, hence the KB/s label.
    ui.label_speed->setText(QStringLiteral("%1KB/s").arg(ClampToInt(speed)));
    if (byteTotal <= 0 || byteTotal > INT_MAX) {
        // Length unknown: a busy bar rather than a made-up fraction.
        ui.progressBar->setRange(0, 0);
        return;
    }
    const double fraction = std::isfinite(percent) ? std::min(std::max(percent, 0.0), 1.0) : 0.0;
    ui.progressBar->setRange(0, static_cast<int>(byteTotal));
    // With a total of 2000000 and a percent of 0.25, the range is 0 to 2000000 and the value is
    // 500000; a percent outside 0 to 1 is clamped first.
    ui.progressBar->setValue(ClampToInt(static_cast<double>(byteTotal) * fraction));
}

void RadovodOviziro::slot_download() {
    const QString text = ui.pushButton_download->text();
    if (text == QLatin1String("Download")) {
        // Refused while downloading, with no offer, or without a usable key.
        if (m_downloading || m_offers.empty() || !m_check.CanVerify()) return;
        ui.pushButton_download->setEnabled(false);
        ui.progressBar->setFormat(QStringLiteral("%p%"));
        ui.progressBar->setRange(0, 100);
        ui.progressBar->setValue(0);
        m_setup_url = QString::fromUtf8(m_offers.front().setup.c_str());
        m_signature_url.clear();
        m_downloading = true;
        // False means busy, or the file couldn't be created (its box is already shown); either way
        // the UI is reset.
        if (!m_download.Download(m_setup_url, m_setup_path, InstallerCheck::kMaxInstallerBytes,
                                 HttpDownload::Failure::BoxTells)) {
            DownloadFailed();
        }
    } else if (text == QLatin1String("Install")) {
        // Disabled so that a second click can't install again; it stays disabled afterwards.
        ui.pushButton_download->setEnabled(false);
        Install();
    }
}

void RadovodOviziro::Install() {
    // Checked here as well, since the callback receives only a path.
    if (!CheckInstallerOrWarn(*m_services, m_check, this, m_setup_path)) return;
    if (m_callback) {
        m_callback->OpenDownloadedFile(m_setup_path.toLocal8Bit().toStdString());
    } else {
        StartInstaller(*m_services, m_check, this, m_setup_path);
    }
}

void RadovodOviziro::slot_Hide() { hide(); }

void RadovodOviziro::slot_Skip() {
    if (m_offers.empty()) return;
    // Saved with the settings at their next save, normally at exit.
    AppParams::Instance()->m_skip_version = ui.checkBox->isChecked() ? m_offers.front().version : 0;
}

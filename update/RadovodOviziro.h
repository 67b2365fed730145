#pragma once

#include "HttpDownload.h"
#include "InstallerCheck.h"
#include "Ui_RadovodOviziroClass.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QSslCertificate>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ShellServices;
class Update_Callback;

// One offered release, as the version file names it.
struct CVersionInfo {
    std::int32_t version = 0;  // yyyymmdd; 0 when the file gives none
    std::string setup;         // the installer's address, UTF-8
    std::string desc;          // the description, UTF-8
};

// The update-offer window. Built once by the main window, it fetches the
// version file at once (without blocking anyone), fills an offer when a newer
// release exists, announces each newer release once in a notice box, and on
// request downloads the installer with its signature and hands it, once
// verified, to the main window to start. A failed installer or signature
// download is told in one box, leaves nothing behind and can be retried; a
// build without a signing key says in the offer that it cannot verify
// updates and offers no download. It never shows itself. GUI thread.
class RadovodOviziro : public QMainWindow {
    Q_OBJECT
public:
    static constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
    // The version file's address unless SNIFFER_UPDATE_URL names another.
    static constexpr const char* kDefaultVersionUrl = "https://www.example.com/version_setup.txt";
    // What the bar shows after a failed installer or signature download.
    static constexpr const char* kFailedBarText = "Download failed";

    // What the window works with; the defaults are the program's own.
    struct Setup {
        // Boxes; null takes the real desktop.
        std::shared_ptr<ShellServices> services;
        // Gets the verified installer ("Install"); null starts it here.
        Update_Callback* callback = nullptr;
        // Empty: VersionFileUrl().
        QString versionUrl;
        // Empty: the system's certificate authorities.
        QList<QSslCertificate> authorities;
        QByteArray publicKeyPem = InstallerCheck::EmbeddedKey();
    };

    explicit RadovodOviziro(QWidget* parent = nullptr);
    explicit RadovodOviziro(Setup setup, QWidget* parent = nullptr);

    // SNIFFER_UPDATE_URL when set, else the default address.
    static QString VersionFileUrl();

    // Parses the downloaded version file and fills the offer.
    void ParseVersionFile(const QString& path);

    Ui_RadovodOviziroClass& Form() { return ui; }
    HttpDownload& Downloader() { return m_download; }
    const std::vector<CVersionInfo>& Offers() const { return m_offers; }
    QString InstallerPath() const { return m_setup_path; }

public slots:
    void process(QString task, qint64 byteTotal, double percent, double speed);
    void taskFinished(QString task, bool success);
    void slot_download();
    void slot_Hide();
    void slot_Skip();

private:
    void Install();
    // Fetches the installer's signature beside it; false when it could
    // not even start.
    bool DownloadSignature();
    // After a failed installer or signature download (already told): no
    // file of it stays, the bar shows the failure and Download is offered
    // again.
    void DownloadFailed();

    Ui_RadovodOviziroClass ui;
    std::shared_ptr<ShellServices> m_services;
    Update_Callback* m_callback;
    InstallerCheck m_check;
    HttpDownload m_download;
    QString m_version_url;
    QString m_version_path;
    QString m_setup_url;
    QString m_signature_url;
    QString m_setup_path;
    // From "Download" until the installer and its signature are in or failed.
    bool m_downloading = false;
    std::vector<CVersionInfo> m_offers;
};

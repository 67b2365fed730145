#pragma once

#include "CFileBuffer.h"
#include "CRaknetClient.h"
#include "InstallerCheck.h"
#include "MyThread.h"
#include "Ui_Update.h"
#include "UpdateMsg.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ShellServices;
class Update_Callback;

// A client of the local update service: asks it for the newest release,
// offers a different one, downloads the installer from the service in Base64
// chunks into a private folder, checks it against the service's MD5 digest
// and its signature, and hands it to the callback to start. A download that
// fails, or is still unfinished or not handed on when the client goes, is
// removed with its folder. Built ready to be created with the main window as
// its callback; nothing creates it yet.
//
// Threads: the service connection's receive thread, this object's worker
// (Run: takes the queued messages every 50 ms) and the GUI thread, which
// gets everything visible through three queued signals. A mutex guards the
// download state and the offered release.
class Update : public QWidget, public MyThread {
    Q_OBJECT
public:
    // Our own version: any other the service names is offered.
    static constexpr const char* kOwnVersion = "0.5.0.0";
    static constexpr std::uint16_t kServicePort = 18888;
    static constexpr int kPollMs = 50;

    struct Setup {
        // Boxes and the question; null takes the real desktop.
        std::shared_ptr<ShellServices> services;
        std::uint16_t port = kServicePort;
        // Empty: the client's own default.
        std::string passwordFile;
        QByteArray publicKeyPem = InstallerCheck::EmbeddedKey();
        // Where the private download folders go; empty: the system's
        // temporary folder.
        QString tempFolder;
    };

    explicit Update(Update_Callback* callback, QWidget* parent = nullptr);
    Update(Update_Callback* callback, QWidget* parent, Setup setup);
    ~Update() override;

    // Whether the service offered a release.
    bool HasNewVersion() const;
    // The downloaded file's path once requested (UTF-8).
    std::string LocalPath() const;
    Ui_Update& Form() { return ui; }
    // A version text the service may name: 1 to 32 digits and dots.
    static bool IsVersionText(const std::string& text);

signals:
    void EmitShow();
    void EmitDownLoadFinish();
    void EmitDownLoadProgress(int cur, int total);

public slots:
    void Update_Yes();
    void Update_No();
    void RecvShow();
    void DownLoadFinish();
    void DownLoadProgress(int cur, int total);

protected:
    void Run() override;

private:
    void RequestInstaller();
    void Handle(UpdateMsg& msg);
    void HandleChunk(const UpdateMsg& msg);
    void SendNewestUpdateRequest();
    // Removes the download's file and its folder (unless handed on).
    void Discard();

    Ui_Update ui;
    std::shared_ptr<ShellServices> m_services;
    Update_Callback* m_callback;
    InstallerCheck m_check;
    QString m_temp_folder;
    CRaknetClient m_client;

    mutable std::mutex m_mutex;  // everything below
    CUpdateInfo m_info;
    std::unique_ptr<CFileBuffer> m_file;
    std::string m_folder;  // the download's private folder, empty when none
    std::string m_local_path;
    bool m_handed_on = false;  // the callback has the file: it stays
    std::string m_expected_digest;
    std::int64_t m_received = 0;
    std::int64_t m_total = 0;  // the first chunk's total, 0 before it
    bool m_requested = false;
    bool m_request_sent = false;  // the newest-release question
};

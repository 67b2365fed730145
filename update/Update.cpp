#include "Update.h"

#include "Base64.h"
#include "CMd5.h"
#include "DesktopShellServices.h"
#include "PrivateFile.h"
#include "Update_Callback.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <thread>

namespace {

bool IsDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

Update::Update(Update_Callback* callback, QWidget* parent) : Update(callback, parent, Setup()) {}

Update::Update(Update_Callback* callback, QWidget* parent, Setup setup)
    : QWidget(parent),
      m_services(setup.services ? std::move(setup.services) : std::make_shared<DesktopShellServices>()),
      m_callback(callback),
      m_check(std::move(setup.publicKeyPem)),
      m_temp_folder(setup.tempFolder.isEmpty() ? QDir::tempPath() : setup.tempFolder),
      m_client(setup.passwordFile) {
    ui.setupUi(this);
    connect(ui.pushButton, &QPushButton::clicked, this, &Update::Update_Yes);
    connect(ui.pushButton_2, &QPushButton::clicked, this, &Update::Update_No);
    connect(this, &Update::EmitShow, this, &Update::RecvShow);
    connect(this, &Update::EmitDownLoadFinish, this, &Update::DownLoadFinish);
    connect(this, &Update::EmitDownLoadProgress, this, &Update::DownLoadProgress);

    m_client.Connect("127.0.0.1", setup.port, 0);
    // Asked now when the link is already up, else by the worker as soon as
    // it is: a question sent into a link still connecting would be lost.
    if (m_client.IsConnected()) SendNewestUpdateRequest();
    MyThread::Start();
}

Update::~Update() {
    MyThread::Stop();
    m_client.Stop();
    Discard();
}

void Update::Discard() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.reset();
    if (m_handed_on || m_folder.empty()) return;
    // Our own 0700 folder: nothing in it is anyone else's.
    QDir(QString::fromLocal8Bit(m_folder.c_str())).removeRecursively();
    m_folder.clear();
}

bool Update::IsVersionText(const std::string& text) {
    if (text.empty() || text.size() > 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    }
    return true;
}

bool Update::HasNewVersion() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_info.softVer.empty();
}

std::string Update::LocalPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_local_path;
}

void Update::SendNewestUpdateRequest() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_request_sent) return;
        m_request_sent = true;
    }
    UpdateMsg request;
    request.MsgType = update_request::kGetNewestUpdate;
    m_client.SendJson(request.ToJson());
}

void Update::Run() {
    while (IsRunning()) {
        if (m_client.IsConnected()) SendNewestUpdateRequest();
        LinkDataList messages;
        m_client.TakeAll(messages);
        for (const LinkDataPtr& data : messages) {
            UpdateMsg msg;
            msg.FromJson(std::string(reinterpret_cast<const char*>(data->Bytes()), static_cast<size_t>(data->length)));
            Handle(msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

void Update::Handle(UpdateMsg& msg) {
    if (msg.MsgType == update_request::kGetNewestUpdate) {
        // The version becomes part of a file name: digits and dots only.
        if (!IsVersionText(msg.softVer) || msg.softVer == kOwnVersion) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_info.softVer = msg.softVer;
            m_info.hardVer = msg.hardVer;
            m_info.softPath = msg.softPath;
            m_info.hardPath = msg.hardPath;
        }
        emit EmitShow();
    } else if (msg.MsgType == update_request::kGetWinExe) {
        HandleChunk(msg);
    }
}

void Update::HandleChunk(const UpdateMsg& msg) {
    int n = 0;
    std::string bytes;
    if (msg.Msg.size() >= 4) bytes = Base64Decode(msg.Msg.data(), static_cast<int>(msg.Msg.size()), &n);
    if (n < 0 || static_cast<size_t>(n) > bytes.size()) return;
    const std::int64_t offset = StringToInt(msg.Msg1);
    const std::int64_t total = StringToInt(msg.Msg2);
    bool progress = false;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only chunks of a download we asked for and that has not finished,
        // that carry bytes, fit inside a file of an allowed size, of the size
        // the first chunk gave, with a digest.
        if (!m_requested || n == 0 || offset < 0 || total <= 0 || total > InstallerCheck::kMaxInstallerBytes ||
            offset + n > total || (m_total != 0 && total != m_total) || !IsDigest(msg.Msg3)) {
            return;
        }
        if (m_file && m_file->IsOpen()) {
            if (m_total == 0) {
                m_total = total;
                m_expected_digest = msg.Msg3;
            }
            // A chunk past the end so far leaves a gap that reads as zeros
            // until its own chunk fills it; the file only grows as bytes come.
            m_file->WriteAt(reinterpret_cast<const unsigned char*>(bytes.data()), offset, n);
            m_received += n;
            progress = true;
        }
        if (offset + n == total) {
            // The chunk that reaches the end finishes the download, whatever
            // came before, and only once: a repeated last chunk would check
            // the file and ask the user again.
            m_file.reset();
            m_requested = false;
            finished = true;
        }
    }
    if (progress) {
        std::int64_t received;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Repeated chunks count again; the progress stops at the total.
            received = m_received < total ? m_received : total;
        }
        emit EmitDownLoadProgress(static_cast<int>(received), static_cast<int>(total));
    }
    if (finished) emit EmitDownLoadFinish();
}

void Update::RecvShow() {
    std::string version;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        version = m_info.softVer;
    }
    ui.label->setText(QStringLiteral("Detect new version %1, update ?").arg(QString::fromUtf8(version.c_str())));
    show();
}

void Update::Update_Yes() {
    RequestInstaller();
    ui.pushButton->setEnabled(false);
    ui.pushButton_2->setEnabled(false);
}

void Update::Update_No() { hide(); }

void Update::RequestInstaller() {
    std::string softPath;
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string folder = MakePrivateFolder(m_temp_folder.toLocal8Bit().toStdString(), "update-");
        if (!folder.empty()) m_folder = folder;
        if (!folder.empty() && IsVersionText(m_info.softVer)) {
            m_local_path = folder + "/" + m_info.softVer + ".exe";
            m_file = std::make_unique<CFileBuffer>(m_local_path, true);
            open = m_file->IsOpen();
        }
        if (open) {
            m_received = 0;
            m_total = 0;
            m_expected_digest.clear();
            m_requested = true;
            softPath = m_info.softPath;
        }
    }
    if (!open) {
        Discard();
        m_services->ShowMessage(this, ShellServices::Box::Warning, QStringLiteral("Waring"),
                                QStringLiteral("Downdload soft fail."));
        return;
    }
    UpdateMsg request;
    request.MsgType = update_request::kGetWinExe;
    request.softPath = softPath;
    m_client.SendJson(request.ToJson());
}

void Update::DownLoadProgress(int cur, int total) {
    std::string version;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        version = m_info.softVer;
    }
    // A total of 0 or less never divides.
    const long long percent = total > 0 ? static_cast<long long>(cur) * 100 / total : 0;
    ui.label->setText(QStringLiteral("new version %1download progress %2%.")
                          .arg(QString::fromUtf8(version.c_str()))
                          .arg(percent));
}

void Update::DownLoadFinish() {
    std::string path;
    std::string expected;
    std::string address;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_local_path;
        expected = m_expected_digest;
        address = m_info.softPath;
    }
    const std::string digest = CMd5().FileDigest(path);
    const QString localPath = QString::fromUtf8(path.c_str());
    if (digest.empty() || digest != expected) {
        // The damaged file goes; the service's address for it is what a
        // user can fetch again.
        Discard();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(address.c_str()));
        m_services->ShowMessage(this, ShellServices::Box::Warning, QStringLiteral("Waring"),
                                QStringLiteral("Download finish, but Md5 check fail.Download url has copied to clipboard."));
        return;
    }
    // The digest only shows the file arrived whole; whether it may run is
    // the signature's to say. The service sends none, so this fails closed
    // unless one was put beside the file.
    if (!CheckInstallerOrWarn(*m_services, m_check, this, localPath)) {
        Discard();
        return;
    }
    if (!m_services->AskYesNo(this, QStringLiteral("Waring"), QStringLiteral("Download finish, update or give up?"))) {
        return;
    }
    if (m_callback) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handed_on = true;
        }
        m_callback->OpenDownloadedFile(path);
    }
}

#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <memory>

class QAuthenticator;
class QFile;
class QNetworkReply;
class ShellServices;

// Downloads one file at a time over HTTPS into a local file, piece by piece
// as the data arrive, and reports progress and the end of every download by
// its task name (the address text the caller gave). A dialog class that is
// never shown: it only parents its own boxes. GUI thread only.
//
// Only https addresses are fetched; a download succeeds only on status 200,
// redirects are followed only to the same origin, TLS errors always refuse
// the connection, and a download that would pass its size cap, or whose file
// can't be written, fails and leaves no file. Qt holds at most
// kReadBufferBytes of a reply that is not yet written, so memory stays flat
// however large the file and however slowly the disk takes it.
class HttpDownload : public QDialog {
    Q_OBJECT
public:
    // Transfers with no data for this long fail.
    static constexpr int kTransferTimeoutMs = 30000;
    // What Qt may buffer of a reply before it stops reading the socket.
    static constexpr qint64 kReadBufferBytes = 1 << 20;

    // Who tells the user that a download failed.
    enum class Failure {
        // The caller: only certificate errors get a box ("SSL Errors").
        CallerTells,
        // This downloader: every failure but a cancel, certificate errors
        // included, in one "Error" box that names the address and the cause
        // ("Download of <address> failed: <cause>.").
        BoxTells,
    };

    // `services`: the boxes ("Error", "SSL Errors").
    explicit HttpDownload(std::shared_ptr<ShellServices> services, QWidget* parent = nullptr);
    ~HttpDownload() override;

    // The only certificate authorities trusted from now on, in place of the
    // system's; call before the first request (tests trust their own server).
    void SetCaCertificates(const QList<QSslCertificate>& authorities);

    // Starts a download of at most `maxBytes` into `path`. Its outcome
    // arrives as taskFinished. False, and no signal, while another request
    // runs or when the local file can't be created (then an "Error" box).
    bool Download(const QString& address, const QString& path, qint64 maxBytes,
                  Failure failure = Failure::CallerTells);
    // Sends a HEAD request; the answer arrives as fileInfo. Refused while
    // another request runs.
    bool RequestFileInfo(const QString& address);
    bool IsBusy() const { return m_reply != nullptr; }

    // The fraction received, `current` of `total`; never divides by 0
    // (0 then), negative while the length is unknown (total -1).
    static double Fraction(qint64 current, qint64 total);
    // Bytes per whole millisecond elapsed; 0 before the first millisecond.
    static double Speed(qint64 current, qint64 elapsedMs);
    // Why the last download failed, in words for the user ("the server
    // answered 404 Not Found"); empty after a success.
    QString FailureText() const { return m_failure; }
    // A byte count as the user reads a cap: "512 MiB", "4 KiB", "100 bytes".
    static QString SizeText(qint64 bytes);

signals:
    // Progress of the running download: `percent` is the fraction received,
    // `speed` bytes per millisecond since the request was sent.
    void process(QString task, qint64 byteTotal, double percent, double speed);
    // The end of a download; the reply is already released.
    void taskFinished(QString task, bool success);
    // The answer to RequestFileInfo: the announced length, 0 when none.
    void fileInfo(QString task, qint64 size);

public slots:
    // Stops the running download; it then ends as failed and the part
    // written so far stays on disk.
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void enableDownloadButton();
    void downloadProcess(qint64 current, qint64 total);
    void slotAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void gotFileInfo();
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    // The address, or an invalid one when it is not an absolute https address.
    static QUrl ParseAddress(const QString& address);
    std::unique_ptr<QFile> OpenFileForWrite(const QString& path);
    QNetworkRequest MakeRequest(const QUrl& url) const;
    void StartRequest(const QUrl& url);
    // Ends the running download as failed, for `why`: it can't be kept
    // (cap, write error).
    void Fail(const QString& why);
    // Reports a refused address as failed once the caller has returned.
    void FinishLater(const QString& task);
    // The one "Error" box of a failed download told by this downloader.
    void TellFailure(const QString& task, const QString& why);
    // The cause of a reply's failure, when no earlier one was recorded.
    QString ReplyFailure(QNetworkReply& reply) const;
    // Ends the current task: its box when this downloader tells failures,
    // then taskFinished.
    void Finish(bool success);

    std::shared_ptr<ShellServices> m_services;
    QString m_task;
    QUrl m_url;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QFile> m_file;
    bool m_cancelled = false;
    bool m_failed = false;
    Failure m_tell = Failure::CallerTells;
    QString m_failure;
    QString m_tls_errors;  // of the running request, "; " between two
    QString m_path;
    qint64 m_cap = 0;
    qint64 m_written = 0;
    QElapsedTimer m_clock;
    QList<QSslCertificate> m_authorities;
};

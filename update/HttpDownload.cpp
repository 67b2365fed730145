/*
 * Downloads a file over HTTPS into a local file, or asks a server for a file's length, one request
 * at a time through a single QNetworkAccessManager. Download opens the file, and StartRequest
 * sends the GET and wires the reply. From there httpReadyRead writes each piece against the cap,
 * downloadProcess reports progress, and httpFinished flushes, judges the outcome, removes a failed
 * file and ends through Finish. Any step that refuses the data calls Fail, whose abort runs
 * httpFinished at once. m_reply is the shared busy flag: it is cleared before taskFinished or
 * fileInfo is emitted, so a listener may start the next request from that signal.
 */
#include "HttpDownload.h"

#include "RegularFile.h"
#include "ShellServices.h"

#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>

#include <unistd.h>

HttpDownload::HttpDownload(std::shared_ptr<ShellServices> services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    // The manager's signals cover every reply it makes, so they are connected once here rather
    // than per request.
    connect(&m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &HttpDownload::slotAuthenticationRequired);
    connect(&m_manager, &QNetworkAccessManager::sslErrors, this, &HttpDownload::sslErrors);
}

HttpDownload::~HttpDownload() {
    // No signal may reach a half-destroyed downloader.
    if (m_reply) {
        // Disconnected before the abort because abort emits finished synchronously, which would
        // otherwise run httpFinished and emit taskFinished from an object being destroyed.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    disconnect(&m_manager, nullptr, this, nullptr);
}

void HttpDownload::SetCaCertificates(const QList<QSslCertificate>& authorities) { m_authorities = authorities; }

double HttpDownload::Fraction(qint64 current, qint64 total) {
    // A total of 0 gives 0 rather than a division by zero; 300 of 1200 gives 0.25, and 300 of an
    // unknown total of -1 gives -300.
    if (total == 0) return 0.0;
    return static_cast<double>(static_cast<float>(current) / static_cast<float>(total));
}

double HttpDownload::Speed(qint64 current, qint64 elapsedMs) {
    if (elapsedMs <= 0) return 0.0;
    // The division is done on integers before the conversion: 2500 bytes after 1000 ms gives 2.0,
    // not 2.5.
    return static_cast<double>(current / elapsedMs);
}

QUrl HttpDownload::ParseAddress(const QString& address) {
    // The text is taken as already percent-encoded, read tolerantly; anything that is not https
    // with a host becomes an empty, invalid QUrl, which Download and RequestFileInfo both treat as
    // refused.
    const QUrl url = QUrl::fromEncoded(address.toLocal8Bit(), QUrl::TolerantMode);
    // Qt would also fetch file:, data: and plain http: addresses.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return QUrl();
    return url;
}

QNetworkRequest HttpDownload::MakeRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    // Redirects leaving the origin are not followed; ReplyFailure words the resulting redirect
    // errors as a move to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // An empty list keeps the default authorities; a non-empty one replaces them for every later
    // request.
    if (!m_authorities.isEmpty()) tls.setCaCertificates(m_authorities);
    request.setSslConfiguration(tls);
    return request;
}

QString HttpDownload::SizeText(qint64 bytes) {
    // Only exact multiples get the larger unit: 536870912 gives "512 MiB", 4096 gives "4 KiB", and
    // 1536 stays "1536 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return tr("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0) return tr("%1 KiB").arg(bytes / 1024);
    return tr("%1 bytes").arg(bytes);
}

void HttpDownload::TellFailure(const QString& task, const QString& why) {
    m_services->ShowBox(this, ShellServices::Box::Warning, tr("Error"), tr("Download of %1 failed: %2.").arg(task, why),
                        ShellServices::Button::Ok);
}

void HttpDownload::FinishLater(const QString& task) {
    // Any non-empty address that ParseAddress refuses gets the https wording, whatever is wrong
    // with it.
    const QString why = task.isEmpty() ? tr("no address was given") : tr("only https addresses are fetched");
    const Failure tell = m_tell;
    // Set now so that FailureText already answers before the queued signal arrives.
    m_failure = why;
    // The values are captured by copy because m_reply stays null here: IsBusy is false, and
    // another Download may overwrite m_task and m_tell before this queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, task, why, tell] {
            if (tell == Failure::BoxTells) TellFailure(task, why);
            emit taskFinished(task, false);
        },
        Qt::QueuedConnection);
}

bool HttpDownload::Download(const QString& address, const QString& path, qint64 maxBytes, Failure failure) {
    // A busy downloader refuses without touching any state of the running request.
    if (IsBusy()) return false;
    m_task = address;
    m_tell = failure;
    m_failure.clear();
    const QUrl url = ParseAddress(address);
    // A refused address still returns true: its failure arrives later as taskFinished, like any
    // other outcome.
    if (!url.isValid()) {
        FinishLater(address);
        return true;
    }
    m_path = path;
    m_file = OpenFileForWrite(path);
    // No file means no request: false and no signal, after OpenFileForWrite has shown its box and
    // set m_failure.
    if (!m_file) return false;
    m_cap = maxBytes;
    StartRequest(url);
    return true;
}

std::unique_ptr<QFile> HttpDownload::OpenFileForWrite(const QString& path) {
    // Opened ourselves, as QFile would wait for ever for the reader of a
    // named pipe under the name.
    std::string why;
    const int fd = OpenForWriting(QFile::encodeName(path).toStdString(), &why);
    auto file = std::make_unique<QFile>(path);
    // The descriptor is handed to QFile, which then owns and closes it. If QFile can't take it,
    // the descriptor is closed here, and QFile's reason replaces the one from OpenForWriting.
    if (fd >= 0 && file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return file;
    if (fd >= 0) {
        why = file->errorString().toStdString();
        ::close(fd);
    }
    m_failure = tr("Unable to save the file %1: %2.")
                    .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(why.c_str()));
    // The box is shown whatever m_tell says, since no taskFinished will follow to report this
    // failure.
    m_services->ShowBox(this, ShellServices::Box::Information, tr("Error"), m_failure, ShellServices::Button::Ok);
    return nullptr;
}

void HttpDownload::StartRequest(const QUrl& url) {
    // Per-request state is reset before the GET so that flags from the previous download can't
    // leak into this one's verdict.
    m_url = url;
    m_cancelled = false;
    m_failed = false;
    m_tls_errors.clear();
    m_written = 0;
    m_reply = m_manager.get(MakeRequest(url));
    // Set before the first byte arrives: beyond this Qt stops reading the
    // socket until we have written what it holds.
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::httpFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpDownload::downloadProcess);
    // Speed is measured from this point, just after the request was sent.
    m_clock.start();
}

void HttpDownload::Fail(const QString& why) {
    // Only the first cause is kept; a later Fail during the same request changes nothing.
    if (m_failed) return;
    m_failed = true;
    m_failure = why;
    // Finishes the reply at once (httpFinished runs inside abort).
    if (m_reply) m_reply->abort();
}

void HttpDownload::httpReadyRead() {
    if (!m_file || !m_reply || m_failed) return;
    const QByteArray piece = m_reply->readAll();
    // Checked before writing, so the file never passes the cap. With a cap of 4096, 4000 bytes
    // already written and a 200-byte piece, 4200 > 4096 fails, and the piece is dropped.
    if (m_written + piece.size() > m_cap) {
        Fail(tr("it is larger than %1").arg(SizeText(m_cap)));
        return;
    }
    // A short write fails just as an error does.
    if (m_file->write(piece) != piece.size()) {
        Fail(tr("can't write %1: %2").arg(QDir::toNativeSeparators(m_path), m_file->errorString()));
        return;
    }
    m_written += piece.size();
}

void HttpDownload::downloadProcess(qint64 current, qint64 total) {
    if (m_failed) return;
    // An unknown length arrives as -1 and never triggers this, which leaves the cap to
    // httpReadyRead.
    if (total > m_cap) {
        // The announced length alone is too much: don't wait for the bytes.
        Fail(tr("it is larger than %1").arg(SizeText(m_cap)));
        return;
    }
    emit process(m_task, total, Fraction(current, total), Speed(current, m_clock.elapsed()));
}

QString HttpDownload::ReplyFailure(QNetworkReply& reply) const {
    // The order decides which cause the user sees: a cancel, then a cause recorded by Fail, then
    // certificate errors, and only then what the reply itself reports.
    if (m_cancelled) return tr("it was cancelled");
    if (m_failed) return m_failure;
    if (!m_tls_errors.isEmpty()) return tr("the server's certificate was refused (%1)").arg(m_tls_errors);
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError) {
        return tr("it was redirected to another server");
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply with no HTTP status skips this test. A 404 with the phrase "Not Found" gives "the
    // server answered 404 Not Found"; an empty phrase gives just the number.
    if (status.isValid() && status.toInt() != 200) {
        const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return tr("the server answered %1").arg(phrase.isEmpty() ? QString::number(status.toInt())
                                                                   : QString::number(status.toInt()) + ' ' + phrase);
    }
    // The transfer time-out aborts the reply as a cancel would.
    if (error == QNetworkReply::OperationCanceledError) {
        return tr("no data arrived for %1 s").arg(kTransferTimeoutMs / 1000);
    }
    return reply.errorString();
}

void HttpDownload::Finish(bool success) {
    // A cancel never gets a box; taskFinished is emitted in every case.
    if (!success && m_tell == Failure::BoxTells && !m_cancelled) TellFailure(m_task, m_failure);
    emit taskFinished(m_task, success);
}

void HttpDownload::httpFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    QString kept;
    bool written = true;
    if (m_file) {
        // Made absolute while the file is still open, so the removal below names this same file.
        kept = QFileInfo(m_path).absoluteFilePath();
        // What QFile still holds reaches the disk only here.
        written = m_file->flush();
        // A flush error is recorded only when no earlier cause exists, so the first failure keeps
        // its words.
        if (!written && !m_failed) {
            m_failure = tr("can't write %1: %2").arg(QDir::toNativeSeparators(m_path), m_file->errorString());
        }
        m_file->close();
        m_file.reset();
    }
    // Success needs no network error, status 200, no Fail, no cancel and a successful flush.
    const bool ok = reply->error() == QNetworkReply::NoError &&
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !m_failed &&
                    !m_cancelled && written;
    // When the flush failed, m_failure already holds the write error, and the reply's cause does
    // not replace it.
    if (!ok && written) m_failure = ReplyFailure(*reply);
    // The reply is released and m_reply cleared before Finish, so IsBusy is false when
    // taskFinished arrives and a listener can start the next download at once.
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    m_reply = nullptr;
    // A cancelled download keeps its partial file on disk.
    if (m_cancelled) {
        Finish(false);
        return;
    }
    if (!ok) {
        // Any other failure removes the file, so a failed download leaves nothing behind.
        if (!kept.isEmpty()) QFile::remove(kept);
        Finish(false);
        return;
    }
    Finish(true);
}

void HttpDownload::cancelDownload() {
    // When idle there is nothing to cancel. During a size request this aborts the HEAD reply,
    // which then reports size 0.
    if (!m_reply) return;
    m_cancelled = true;
    // abort runs httpFinished synchronously, and it sees m_cancelled already set.
    m_reply->abort();
}

void HttpDownload::enableDownloadButton() {}

void HttpDownload::slotAuthenticationRequired(QNetworkReply*, QAuthenticator* authenticator) {
    // Every authentication challenge is answered with an empty user name and password.
    authenticator->setUser(QString());
    authenticator->setPassword(QString());
}

bool HttpDownload::RequestFileInfo(const QString& address) {
    if (IsBusy()) return false;
    m_task = address;
    // Nothing but the certificate box tells of a failed size request.
    m_tell = Failure::CallerTells;
    const QUrl url = ParseAddress(address);
    // A refused address answers with size 0, queued so that it arrives after this call has
    // returned true.
    if (!url.isValid()) {
        QMetaObject::invokeMethod(
            this, [this, address] { emit fileInfo(address, 0); }, Qt::QueuedConnection);
        return true;
    }
    m_url = url;
    m_reply = m_manager.head(MakeRequest(url));
    // Only finished is connected: a HEAD reply has no body to write and no progress to show.
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::gotFileInfo);
    return true;
}

void HttpDownload::gotFileInfo() {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    qint64 size = 0;
    // The size is only the announced Content-Length. A network error, a missing header, a
    // non-number or a negative value all give 0.
    if (reply->error() == QNetworkReply::NoError && reply->hasRawHeader("Content-Length")) {
        bool ok = false;
        size = reply->rawHeader("Content-Length").toLongLong(&ok);
        if (!ok || size < 0) size = 0;
    }
    // Released before emitting, so the fileInfo handler may start a new request.
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    m_reply = nullptr;
    emit fileInfo(m_task, size);
}

void HttpDownload::sslErrors(QNetworkReply*, const QList<QSslError>& errors) {
    QStringList lines;
    for (const QSslError& error : errors) lines << error.errorString();
    // Kept for ReplyFailure; the errors are never ignored, so the reply ends refused.
    m_tls_errors = lines.join(QStringLiteral("; "));
    // Never ignored: the connection is refused and the download fails.
    if (m_tell == Failure::BoxTells) return;
    // With CallerTells this box is the user's only word of the refusal. With BoxTells, the Error
    // box from Finish already carries the same text, so no second box is shown.
    m_services->ShowBox(this, ShellServices::Box::Warning, tr("SSL Errors"),
                        tr("One or more SSL errors has occurred:\n%1").arg(lines.join(QLatin1Char('\n'))),
                        ShellServices::Button::Abort);
}

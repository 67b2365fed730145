#include "HttpsServer.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Gives an empty string when the tool is not on the search path.
QString Tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

}  // namespace

bool RunOpenssl(const QStringList& arguments, QString* error) {
    const QString openssl = Tool("openssl");
    if (openssl.isEmpty()) {
        if (error) *error = "openssl not found";
        return false;
    }
    QProcess process;
    // The channels are merged so that the error text includes openssl's complaints. A timeout, a
    // crash or a nonzero exit all count as failure, and error may be null.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error) *error = "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

HttpsServer::HttpsServer() : m_dir(QDir::tempPath() + "/https-test-XXXXXX") {}

HttpsServer::~HttpsServer() {
    // A running server is killed, then awaited for up to 30 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

bool HttpsServer::Start() {
    const QString dir = m_dir.path();
    QDir(dir).mkpath("root");
    QFile ext(dir + "/ext.cnf");
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    // The steps must run in this order: the authority, then the server key and request, then the
    // certificate signed by the authority. Each certificate is valid for 2 days.
    const QStringList steps[] = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj", "/CN=Loopback Test Authority", "-addext",
         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir + "/server.key",
         "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key",
         "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2", "-extfile", dir + "/ext.cnf"},
    };
    for (const QStringList& step : steps) {
        // Stops at the first failing step and leaves its text in m_error.
        if (!RunOpenssl(step, &m_error)) return false;
    }
    const QString python = Tool("python3");
    if (python.isEmpty()) {
        m_error = "python3 not found";
        return false;
    }
    m_process.start(python, {testsupport::SourceDir() + "/tests/update/https_server.py", Root(), dir + "/server.pem",
                             dir + "/server.key"});
    // Wait for the line with the port, however slow the machine is.
    QDeadlineTimer deadline(60000);
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until a full line is present.
    while (!out.contains('\n')) {
        // The wait uses whatever remains of the 60 s; it returns false on a timeout or when the
        // process ends.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = "server did not start: " + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT ")) {
        m_error = "unexpected server line: " + QString::fromLatin1(line);
        return false;
    }
    // The mid(5) skips "PORT ", so "PORT 8443" gives 8443. Text that is not a number gives 0,
    // which makes Start fail.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

QString HttpsServer::Url(const QString& path) const {
    return QString("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void HttpsServer::Put(const QString& name, const QByteArray& bytes) const {
    QFile file(Root() + '/' + name);
    // If the file can't be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QList<QSslCertificate> HttpsServer::Authorities() const {
    // Gives an empty list if the authority file is missing.
    return QSslCertificate::fromPath(m_dir.path() + "/ca.pem");
}

SigningKey MakeSigningKey(const QString& folder) {
    SigningKey key;
    key.privatePath = folder + "/sign.key";
    const QString publicPath = folder + "/sign.pub";
    if (!RunOpenssl({"ecparam", "-genkey", "-name", "prime256v1", "-noout", "-out", key.privatePath}) ||
        !RunOpenssl({"ec", "-in", key.privatePath, "-pubout", "-out", publicPath})) {
        // On failure the key keeps its private path, but publicPem stays empty.
        return key;
    }
    QFile pub(publicPath);
    if (pub.open(QIODevice::ReadOnly)) key.publicPem = pub.readAll();
    return key;
}

bool SigningKey::Sign(const QString& file) const {
    // The signature is written beside the file, with ".sig" appended to its name.
    return RunOpenssl({"dgst", "-sha256", "-sign", privatePath, "-out", file + ".sig", file});
}

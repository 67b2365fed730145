#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A loopback HTTPS server (python3's http.server behind TLS) with a
// certificate authority and a server certificate made by openssl for this
// run. It listens on a port the system picked and is killed when destroyed.
// Files written under Root() are served by name; see https_server.py for the
// special paths.
class HttpsServer {
public:
    HttpsServer();
    ~HttpsServer();

    // Makes the certificates and starts the server; false (with Error()) when
    // something is missing.
    bool Start();
    QString Error() const { return m_error; }

    // "https://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    QString Root() const { return m_dir.path() + "/root"; }
    void Put(const QString& name, const QByteArray& bytes) const;
    // The authority that signed the server's certificate.
    QList<QSslCertificate> Authorities() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// Runs openssl (absolute path) with `arguments`; true on exit status 0.
bool RunOpenssl(const QStringList& arguments, QString* error = nullptr);

// An ECDSA P-256 key pair for signing installers in the tests.
struct SigningKey {
    QString privatePath;
    QByteArray publicPem;
    // Writes the detached signature of `file` to `file` + ".sig".
    bool Sign(const QString& file) const;
};
SigningKey MakeSigningKey(const QString& folder);

#pragma once

#include <QByteArray>
#include <QString>

class QWidget;
class ShellServices;

// Whether a downloaded installer comes from the maker: a detached ECDSA
// P-256 / SHA-256 signature (DER, as `openssl dgst -sha256 -sign` writes it)
// in the file beside it, `path` + ".sig", checked against the maker's public
// key. Without a key nothing passes. MD5 digests elsewhere only catch damage
// in transit; this is the check that decides whether a file may run.
class InstallerCheck {
public:
    // Signatures are short; anything longer is not one.
    static constexpr qint64 kMaxSignatureBytes = 4096;
    // Nothing larger is ever downloaded as an installer.
    static constexpr qint64 kMaxInstallerBytes = 512LL * 1024 * 1024;

    // `publicKeyPem`: the maker's EC P-256 public key in PEM; the default is
    // the key built into the program (empty when the build was given none).
    explicit InstallerCheck(QByteArray publicKeyPem = EmbeddedKey());

    static QByteArray EmbeddedKey();
    static QString SignaturePath(const QString& path) { return path + QStringLiteral(".sig"); }

    // Whether the key is one that can verify anything (an EC P-256 public
    // key); a build without one can install nothing.
    bool CanVerify() const;
    // True only when the file and its signature are readable, within their
    // caps, and the signature verifies with the key.
    bool Verify(const QString& path) const;

private:
    QByteArray m_key;
};

// Verifies `path`; on failure shows "Installer authenticity check fail."
// ("Waring") and returns false.
bool CheckInstallerOrWarn(ShellServices& services, const InstallerCheck& check, QWidget* parent,
                          const QString& path);

// The one way a downloaded installer is started: verified (with the box
// above on failure), made owner-executable and started without arguments
// through `services`. A start that fails shows "Start installer fail.".
// True when the installer was started.
bool StartInstaller(ShellServices& services, const InstallerCheck& check, QWidget* parent, const QString& path);

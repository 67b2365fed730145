/*
 * Checks a detached ECDSA P-256 / SHA-256 signature over an installer with OpenSSL, and through
 * ShellServices either warns of a failed check or starts a verified installer. The PEM key is
 * parsed again on each CanVerify and Verify call, so an InstallerCheck holds only the key's bytes.
 * StartInstaller runs the verification itself before it changes permissions or starts anything.
 */
#include "InstallerCheck.h"

#include "InstallerKey.h"
#include "RegularFile.h"
#include "ShellServices.h"

#include <QFile>
#include <QStringList>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Lets unique_ptr release OpenSSL objects with the library's own free function, given as a
// template argument.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// BIO_free returns an int, so it is wrapped in a void function to fit the Deleter's pointer type.
void FreeBio(BIO* bio) { BIO_free(bio); }
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;

// The key, only when it is an EC key on the P-256 curve.
KeyPtr ReadKey(const QByteArray& pem) {
    if (pem.isEmpty()) return nullptr;
    // The BIO reads pem's bytes in place, and pem outlives it.
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    if (!bio) return nullptr;
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Any other key type is refused, so for instance an RSA key never verifies.
    if (!key || !EVP_PKEY_is_a(key.get(), "EC")) return nullptr;
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_group_name(key.get(), group, sizeof group, &length) != 1) return nullptr;
    if (std::strcmp(group, "prime256v1") != 0) return nullptr;
    return key;
}

}  // namespace

InstallerCheck::InstallerCheck(QByteArray publicKeyPem) : m_key(std::move(publicKeyPem)) {}

QByteArray InstallerCheck::EmbeddedKey() { return QByteArray(installer_key::kPublicKeyPem); }

bool InstallerCheck::CanVerify() const { return ReadKey(m_key) != nullptr; }

bool InstallerCheck::Verify(const QString& path) const {
    KeyPtr key = ReadKey(m_key);
    if (!key) return false;

    // Both are read by their names in a folder of the user's: only files,
    // never through a pipe (which would hold the window) or from a device.
    std::string signature;
    // A signature that can't be read whole within kMaxSignatureBytes, or that is empty, fails.
    if (RegularFile::ReadWhole(QFile::encodeName(SignaturePath(path)).toStdString(),
                               static_cast<std::size_t>(kMaxSignatureBytes), signature) != RegularFile::Outcome::Done ||
        signature.empty()) {
        return false;
    }

    RegularFile installer(QFile::encodeName(path).toStdString());
    // The size is checked before any reading, and checked again below as the bytes come in, in
    // case the file grows meanwhile.
    if (!installer.IsOpen() || installer.Size() > static_cast<std::uint64_t>(kMaxInstallerBytes)) return false;
    QFile file;
    // The descriptor passes from RegularFile to QFile, which closes it; when QFile refuses it, it
    // is closed here instead.
    const int fd = installer.TakeDescriptor();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    ContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    qint64 total = 0;
    for (;;) {
        // QFile::read returns an empty array both at the end of the file and on an error; the
        // error test after the loop tells the two apart.
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty()) break;
        total += piece.size();
        if (total > kMaxInstallerBytes) return false;
        if (EVP_DigestVerifyUpdate(context.get(), piece.constData(), static_cast<size_t>(piece.size())) != 1) {
            return false;
        }
    }
    if (file.error() != QFile::NoError) return false;
    // Only 1 means a valid signature; 0 for a mismatch and negative values for errors both give
    // false.
    return EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                 signature.size()) == 1;
}

bool CheckInstallerOrWarn(ShellServices& services, const InstallerCheck& check, QWidget* parent,
                          const QString& path) {
    if (check.Verify(path)) return true;
    services.ShowMessage(parent, ShellServices::Box::Warning, QStringLiteral("Waring"),
                         QStringLiteral("Installer authenticity check fail."));
    return false;
}

bool StartInstaller(ShellServices& services, const InstallerCheck& check, QWidget* parent, const QString& path) {
    if (!CheckInstallerOrWarn(services, check, parent, path)) return false;
    QFile file(path);
    // The owner's execute and read bits are added to the existing ones. If that fails, the program
    // is not started and the failure box is shown.
    const bool started = file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ReadOwner) &&
                         services.StartProgram(path, QStringList());
    if (!started) {
        services.ShowMessage(parent, ShellServices::Box::Warning, QStringLiteral("Waring"),
                             QStringLiteral("Start installer fail."));
    }
    return started;
}

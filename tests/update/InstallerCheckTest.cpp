/*
 * Tests InstallerCheck, which accepts an installer only when a detached signature file beside it
 * verifies against a given public key, and StartInstaller, which launches an installer only after
 * that check. The suite makes three keys once, in one temporary folder shared by every test: the
 * P-256 signing key, a second P-256 key, and a P-384 key made with openssl directly. Each case
 * writes installer bytes with Installer(), signs them, then changes the file, the signature or the
 * key, and expects Verify to refuse every case except the untouched one. RecordingServices records
 * which programs StartInstaller launched and which message boxes it showed.
 */
#include "InstallerCheck.h"

#include "HttpsServer.h"
#include "RecordingServices.h"
#include "ScopedFifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class InstallerCheckTest : public ::testing::Test {
protected:
    // Runs once before any test. Failures here are not asserted; a key that could not be made
    // leaves its publicPem empty, and SetUp then fails each test on its own.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        key = MakeSigningKey(dir->path());
        // Each key gets its own subfolder of dir.
        QDir().mkpath(dir->path() + "/other");
        other = MakeSigningKey(dir->path() + "/other");
        QDir().mkpath(dir->path() + "/p384");
        // MakeSigningKey only makes P-256 keys, so the P-384 pair is made by calling openssl
        // directly: first the private key, then its public half in PEM form.
        RunOpenssl({"ecparam", "-genkey", "-name", "secp384r1", "-noout", "-out", dir->path() + "/p384/sign.key"});
        RunOpenssl({"ec", "-in", dir->path() + "/p384/sign.key", "-pubout", "-out", dir->path() + "/p384/sign.pub"});
        p384.privatePath = dir->path() + "/p384/sign.key";
        QFile pub(dir->path() + "/p384/sign.pub");
        // If the public file can't be read, publicPem stays empty and SetUp fails every test.
        if (pub.open(QIODevice::ReadOnly)) p384.publicPem = pub.readAll();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(key.publicPem.isEmpty());
        ASSERT_FALSE(other.publicPem.isEmpty());
        ASSERT_FALSE(p384.publicPem.isEmpty());
    }

    // Writes `bytes` to dir/name, truncating any earlier content, and removes any signature left
    // at that path. The removal matters because names can repeat across runs of a case, and a
    // stale ".sig" would turn an "unsigned" case into a signed one.
    static QString Installer(const QString& name, const QByteArray& bytes) {
        const QString path = dir->path() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        QFile::remove(InstallerCheck::SignaturePath(path));
        return path;
    }

    // Static so the keys and their folder are made once and shared by all tests; TearDownTestSuite
    // deletes the folder with everything in it.
    static QTemporaryDir* dir;
    static SigningKey key;
    static SigningKey other;
    static SigningKey p384;
};

QTemporaryDir* InstallerCheckTest::dir = nullptr;
SigningKey InstallerCheckTest::key;
SigningKey InstallerCheckTest::other;
SigningKey InstallerCheckTest::p384;

}  // namespace

TEST_F(InstallerCheckTest, OnlyTheMakersSignatureOverTheWholeFilePasses) {
    const QString good = Installer("good.bin", "installer");
    ASSERT_TRUE(key.Sign(good));
    EXPECT_TRUE(InstallerCheck(key.publicPem).Verify(good));

    // The same signed file must fail with a different key, with an empty key, and with a PEM whose
    // body is not a key.
    EXPECT_FALSE(InstallerCheck(other.publicPem).Verify(good)) << "another key";
    EXPECT_FALSE(InstallerCheck(QByteArray()).Verify(good)) << "no key at all";
    EXPECT_FALSE(InstallerCheck("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n").Verify(good));

    const QString unsigned_ = Installer("unsigned.bin", "installer");
    EXPECT_FALSE(InstallerCheck(key.publicPem).Verify(unsigned_)) << "no signature file";

    const QString changed = Installer("changed.bin", "installer");
    ASSERT_TRUE(key.Sign(changed));
    // One byte is appended after signing, so the signature covers the old content and no longer
    // matches the file.
    QFile file(changed);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("!");
    file.close();
    EXPECT_FALSE(InstallerCheck(key.publicPem).Verify(changed)) << "file changed after signing";

    const QString empty = Installer("empty-sig.bin", "installer");
    // The temporary QFile creates a zero-length signature file and closes it at the end of the
    // statement.
    QFile(InstallerCheck::SignaturePath(empty)).open(QIODevice::WriteOnly);
    EXPECT_FALSE(InstallerCheck(key.publicPem).Verify(empty)) << "empty signature";

    const QString padded = Installer("padded.bin", "installer");
    ASSERT_TRUE(key.Sign(padded));
    QFile sig(InstallerCheck::SignaturePath(padded));
    ASSERT_TRUE(sig.open(QIODevice::Append));
    // The start of the signature is still valid; appending kMaxSignatureBytes zero bytes pushes
    // the file past the cap whatever the real signature's length was, so only the size check can
    // refuse it.
    sig.write(QByteArray(InstallerCheck::kMaxSignatureBytes, '\0'));
    sig.close();
    EXPECT_FALSE(InstallerCheck(key.publicPem).Verify(padded)) << "signature over its cap";

    const QString curve = Installer("p384.bin", "installer");
    ASSERT_TRUE(p384.Sign(curve));
    // Key and signature match each other here, so the refusal can only come from the key being on
    // another curve.
    EXPECT_FALSE(InstallerCheck(p384.publicPem).Verify(curve)) << "a key on another curve";
}

TEST_F(InstallerCheckTest, StartsOnlyAVerifiedInstaller) {
    const QString good = Installer("start.bin", "installer");
    ASSERT_TRUE(key.Sign(good));
    RecordingServices services;
    // A correct signature makes StartInstaller return true and launch exactly the installer path.
    EXPECT_TRUE(StartInstaller(services, InstallerCheck(key.publicPem), nullptr, good));
    ASSERT_EQ(services.programs, QStringList{good});
    // The installer is started with no arguments.
    EXPECT_TRUE(services.programArguments[0].isEmpty());
    // StartInstaller is expected to set the owner's execute bit on the file before launching it.
    EXPECT_TRUE(QFile::permissions(good) & QFile::ExeOwner);
    EXPECT_TRUE(services.messages.empty());

    // The services now report that the start failed; StartInstaller returns false and shows one
    // message.
    services.startAnswer = false;
    EXPECT_FALSE(StartInstaller(services, InstallerCheck(key.publicPem), nullptr, good));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Start installer fail.");

    // A fresh recorder, so the program and message from the earlier calls are not counted. With
    // the wrong key nothing is launched and only the authenticity message is shown.
    RecordingServices refused;
    EXPECT_FALSE(StartInstaller(refused, InstallerCheck(other.publicPem), nullptr, good));
    EXPECT_TRUE(refused.programs.isEmpty());
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].title, "Waring");
    EXPECT_EQ(refused.messages[0].text, "Installer authenticity check fail.");
}

// The installer and its signature are read by their names in the data folder,
// where anything may stand by the time they are checked: a pipe is never
// opened (it would hold the window until a writer came), a device not read.
TEST_F(InstallerCheckTest, OnlyFilesAreReadAsTheInstallerAndItsSignature) {
    const struct {
        const char* name;
        bool signature;  // else the installer is replaced
        bool pipe;       // else a link to /dev/zero
    } cases[] = {
        {"installer a pipe", false, true},
        {"signature a pipe", true, true},
        {"installer a link to /dev/zero", false, false},
        {"signature a link to /dev/zero", true, false},
    };
    // Numbers the files, so each case gets its own installer and signature path.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Installer(QString("odd%1.bin").arg(++n), "installer");
        ASSERT_TRUE(key.Sign(path));
        // The untouched pair verifies first, so the later refusal comes from the replacement
        // alone.
        ASSERT_TRUE(InstallerCheck(key.publicPem).Verify(path));
        const QString replaced = c.signature ? InstallerCheck::SignaturePath(path) : path;
        ASSERT_TRUE(QFile::remove(replaced));
        // The FIFO is removed when the pointer goes out of scope at the end of the iteration.
        std::unique_ptr<testsupport::ScopedFifo> pipe;
        if (c.pipe) {
            pipe = std::make_unique<testsupport::ScopedFifo>(QFile::encodeName(replaced).toStdString());
        } else {
            // A symbolic link to /dev/zero stands where a regular file was; a reader that followed
            // it would get bytes without end.
            ASSERT_TRUE(QFile::link("/dev/zero", replaced));
        }
        EXPECT_FALSE(InstallerCheck(key.publicPem).Verify(path));
        if (pipe) {
            // A refusal after opening the pipe would still have blocked; the check must reject it
            // without ever opening it.
            EXPECT_FALSE(pipe->WasOpened());
        }
    }
}

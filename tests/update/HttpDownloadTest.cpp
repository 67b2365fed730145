/*
 * Exercises HttpDownload against a local HTTPS server that is started once for the whole suite.
 * Every case gets a fresh downloader that trusts the server's test authority and reports its
 * message boxes to a RecordingServices, and the shared target file is removed before each case.
 * Fetch starts one download and waits for its single taskFinished signal, which carries the
 * address and a success flag. Server paths such as /status/404, /nolength/…, /redirect-same/… and
 * /stall/… choose how the server answers. Failures are checked through FailureText, the missing
 * target file and the recorded boxes, which differ by failure mode.
 */
#include "HttpDownload.h"

#include "HttpsServer.h"
#include "RecordingServices.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each signal wait allows 60 s so that slow machines still pass.
constexpr int kWaitMs = 60000;

class HttpDownloadTest : public ::testing::Test {
protected:
    // The server starts once per suite. If it fails, its error text is kept and server is left
    // null, so every case's SetUp fails with that text instead of crashing.
    static void SetUpTestSuite() {
        server = new HttpsServer;
        if (!server->Start()) {
            error = server->Error();
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // An ASSERT in SetUp stops this case before the body runs.
        ASSERT_NE(server, nullptr) << error.toStdString();
        services = std::make_shared<RecordingServices>();
        // One downloader per case: the trusted authorities are set before its first request.
        download = std::make_unique<HttpDownload>(services);
        download->SetCaCertificates(server->Authorities());
        target = testsupport::HomeDir() + "/tmp/download.bin";
        // The target is removed so that the file checks in each case see only that case's result.
        QFile::remove(target);
    }

    // Runs a download to its end; the success flag.
    bool Fetch(const QString& address, qint64 cap = 1 << 20) {
        // The spy exists before Download is called, so a finish emitted quickly is still caught.
        QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
        // The default cap of 1 << 20 is 1048576 bytes.
        EXPECT_TRUE(download->Download(address, target, cap));
        EXPECT_TRUE(finished.wait(kWaitMs));
        EXPECT_EQ(finished.count(), 1);
        // The first signal argument is the address exactly as it was given; the second is the
        // success flag.
        EXPECT_EQ(finished.value(0).value(0).toString(), address);
        return finished.value(0).value(1).toBool();
    }

    static HttpsServer* server;
    static QString error;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<HttpDownload> download;
    QString target;
};

HttpsServer* HttpDownloadTest::server = nullptr;
QString HttpDownloadTest::error;

QByteArray Bytes(int n) {
    QByteArray bytes(n, '\0');
    // The bytes repeat the alphabet; for example, n = 28 gives "abc…zab".
    for (int i = 0; i < n; ++i) bytes[i] = char('a' + i % 26);
    return bytes;
}

}  // namespace

TEST(HttpDownloadMath, FractionAndSpeed) {
    // Fraction divides done by total, so 512 of 1024 and 500 of 1000 both give 0.5. A total of 0
    // gives 0, and a negative total gives a negative fraction.
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(512, 1024), 0.5);
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(500, 1000), 0.5);
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(10, 0), 0.0);
    EXPECT_LT(HttpDownload::Fraction(10, -1), 0.0);
    EXPECT_DOUBLE_EQ(HttpDownload::Speed(2048, 2), 1024.0);
    // Speed(2047, 2) is 1023.0, not 1023.5, so the division is by whole numbers; a time of 0 gives
    // 0.
    EXPECT_DOUBLE_EQ(HttpDownload::Speed(2047, 2), 1023.0);
    EXPECT_DOUBLE_EQ(HttpDownload::Speed(2048, 0), 0.0);
}

TEST_F(HttpDownloadTest, DownloadsAFileWithProgress) {
    const QByteArray body = Bytes(100000);
    server->Put("file.bin", body);
    QSignalSpy progress(download.get(), &HttpDownload::process);
    ASSERT_TRUE(Fetch(server->Url("/file.bin")));
    EXPECT_EQ(testsupport::ReadFile(target), body.toStdString());
    ASSERT_GE(progress.count(), 1);
    const QList<QVariant> last = progress.last();
    // In the last progress signal, argument 1 is the byte count received, which equals the body
    // size. Argument 2 is the fraction, 1.0, and argument 3 is the speed, which is never negative.
    EXPECT_EQ(last.value(1).toLongLong(), body.size());
    EXPECT_DOUBLE_EQ(last.value(2).toDouble(), 1.0);
    EXPECT_GE(last.value(3).toDouble(), 0.0);
    // A successful download shows no box.
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(HttpDownloadTest, SameOriginRedirectIsFollowed) {
    server->Put("moved.txt", "the real body");
    ASSERT_TRUE(Fetch(server->Url("/redirect-same/moved.txt")));
    EXPECT_EQ(testsupport::ReadFile(target), "the real body");
}

TEST_F(HttpDownloadTest, FailuresLeaveNoFileAndSayWhy) {
    server->Put("big.bin", Bytes(5000));
    const struct {
        const char* name;
        QString address;
        qint64 cap;
        const char* why;
    } cases[] = {
        {"404", server->Url("/status/404"), 1 << 20, "the server answered 404 Not Found"},
        {"500", server->Url("/status/500"), 1 << 20, "the server answered 500 Internal Server Error"},
        {"302 without a redirect target", server->Url("/status/302"), 1 << 20, "the server answered 302 Found"},
        {"redirect to another host", server->Url("/redirect-other/big.bin"), 1 << 20,
         "it was redirected to another server"},
        {"plain http", server->Url("/big.bin").replace("https:", "http:"), 1 << 20,
         "only https addresses are fetched"},
        {"file address", QUrl::fromLocalFile(server->Root() + "/big.bin").toString(), 1 << 20,
         "only https addresses are fetched"},
        {"empty address", QString(), 1 << 20, "no address was given"},
        {"announced length over the cap", server->Url("/big.bin"), 4999, "it is larger than 4999 bytes"},
        {"unannounced length over the cap", server->Url("/nolength/big.bin"), 4999, "it is larger than 4999 bytes"},
        {"announced length over a cap in KiB", server->Url("/length/5000"), 4096, "it is larger than 4 KiB"},
        {"announced length over a cap in MiB", server->Url("/length/600000000"), 512LL << 20,
         "it is larger than 512 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed again so that the existence check below applies to this case alone.
        QFile::remove(target);
        EXPECT_FALSE(Fetch(c.address, c.cap));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(download->FailureText(), c.why);
    }
    // The cap itself is allowed.
    EXPECT_TRUE(Fetch(server->Url("/nolength/big.bin"), 5000));
    EXPECT_EQ(testsupport::ReadFile(target).size(), 5000u);
    EXPECT_TRUE(download->FailureText().isEmpty());
    // The caller tells: no box.
    EXPECT_TRUE(services->messages.empty());
}

// Told by the downloader: one box per failed download, certificate errors
// included, naming the address and the cause; none for a success.
TEST_F(HttpDownloadTest, BoxTellsEachFailureOnce) {
    server->Put("file.bin", "bytes");
    // Uses the BoxTells failure mode with a 100-byte cap; the file is only 5 bytes.
    const auto fetch = [&](const QString& address) {
        QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
        EXPECT_TRUE(download->Download(address, target, 100, HttpDownload::Failure::BoxTells));
        EXPECT_TRUE(finished.wait(kWaitMs));
        return finished.value(0).value(1).toBool();
    };
    EXPECT_TRUE(fetch(server->Url("/file.bin")));
    EXPECT_TRUE(services->messages.empty());
    EXPECT_FALSE(fetch(server->Url("/status/404")));
    EXPECT_FALSE(fetch(QString()));
    // A downloader without the test authority fails the handshake, so the third failure is a
    // certificate refusal.
    download = std::make_unique<HttpDownload>(services);  // trusts only the system's authorities
    EXPECT_FALSE(fetch(server->Url("/file.bin")));
    EXPECT_FALSE(QFile::exists(target));
    // There are three failures and one success, so exactly three boxes: the success showed none.
    ASSERT_EQ(services->messages.size(), 3u);
    for (const auto& box : services->messages) {
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.kind, ShellServices::Box::Warning);
        EXPECT_EQ(box.button, ShellServices::Button::Ok);
    }
    EXPECT_EQ(services->messages[0].text,
              "Download of " + server->Url("/status/404") + " failed: the server answered 404 Not Found.");
    // The empty address leaves two spaces between "of" and "failed".
    EXPECT_EQ(services->messages[1].text, "Download of  failed: no address was given.");
    const QString tls = services->messages[2].text;
    const QString refused =
        "Download of " + server->Url("/file.bin") + " failed: the server's certificate was refused (";
    // Only the frame of the certificate message is checked, because the cause inside the
    // parentheses comes from the TLS library.
    EXPECT_TRUE(tls.startsWith(refused)) << tls.toStdString();
    EXPECT_TRUE(tls.endsWith(").")) << tls.toStdString();
}

TEST_F(HttpDownloadTest, UntrustedCertificateIsNeverIgnored) {
    server->Put("file.bin", "secret");
    auto untrusting = std::make_unique<HttpDownload>(services);
    download = std::move(untrusting);  // no authorities: the system's, which don't know the test's
    // In the default failure mode, the certificate problem still gets its own "SSL Errors" box
    // with an Abort button, unlike the "Error" box with Ok used by BoxTells.
    EXPECT_FALSE(Fetch(server->Url("/file.bin")));
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(services->messages.size(), 1u);
    const auto& box = services->messages[0];
    EXPECT_EQ(box.title, "SSL Errors");
    EXPECT_TRUE(box.text.startsWith("One or more SSL errors has occurred:\n")) << box.text.toStdString();
    // The list of errors ends without a trailing newline.
    EXPECT_FALSE(box.text.endsWith('\n'));
    EXPECT_EQ(box.button, ShellServices::Button::Abort);
    EXPECT_EQ(box.kind, ShellServices::Box::Warning);
}

// A size request is never told by the downloader's own failure box: its
// certificate errors get their box even after a download that told its own.
TEST_F(HttpDownloadTest, FileInfoAfterABoxToldDownloadStillWarnsOfCertificates) {
    server->Put("file.bin", "secret");
    download = std::make_unique<HttpDownload>(services);  // trusts only the system's authorities
    QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
    ASSERT_TRUE(download->Download(server->Url("/file.bin"), target, 100, HttpDownload::Failure::BoxTells));
    ASSERT_TRUE(finished.wait(kWaitMs));
    // In BoxTells mode, the certificate failure gives only the one Error box, not an extra SSL
    // Errors box.
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, "Error");
    QSignalSpy info(download.get(), &HttpDownload::fileInfo);
    ASSERT_TRUE(download->RequestFileInfo(server->Url("/file.bin")));
    ASSERT_TRUE(info.wait(kWaitMs));
    // A failed size request reports a length of 0.
    EXPECT_EQ(info.value(0).value(1).toLongLong(), 0);
    ASSERT_EQ(services->messages.size(), 2u);
    EXPECT_EQ(services->messages[1].title, "SSL Errors");
}

TEST_F(HttpDownloadTest, MissingFolderShowsTheErrorBoxAndSendsNothing) {
    const QString path = testsupport::HomeDir() + "/no-such-folder/file.bin";
    QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
    // When the target folder is missing, Download refuses at once: it returns false, the
    // downloader stays idle and the error box names the native path and the reason.
    EXPECT_FALSE(download->Download(server->Url("/file.bin"), path, 100));
    EXPECT_FALSE(download->IsBusy());
    // Pending events are processed, so any queued taskFinished would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(services->messages.size(), 1u);
    const auto& box = services->messages[0];
    EXPECT_EQ(box.title, "Error");
    EXPECT_TRUE(box.text.startsWith("Unable to save the file " + QDir::toNativeSeparators(path) + ": "))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith('.'));
    EXPECT_EQ(box.button, ShellServices::Button::Ok);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(HttpDownloadTest, CancelKeepsThePartialFile) {
    server->Put("stalled.bin", Bytes(200000));
    QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
    ASSERT_TRUE(download->Download(server->Url("/stall/stalled.bin"), target, 1 << 20));
    // Half the file arrives, then the server goes silent: the user cancels
    // while it waits, long before the transfer time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(target).size() > 0; }, kWaitMs));
    download->cancelDownload();
    // cancelDownload emits taskFinished synchronously with a false flag, and the partial file
    // stays on disk.
    ASSERT_EQ(finished.count(), 1) << "the cancel itself finishes the task";
    EXPECT_FALSE(finished.value(0).value(1).toBool());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_LT(QFile(target).size(), 200000);
}

TEST_F(HttpDownloadTest, OneRequestAtATimeAndTheNextFromTheFinish) {
    server->Put("first.txt", "first");
    server->Put("second.txt", "second");
    const QString second = testsupport::HomeDir() + "/tmp/second.txt";
    QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
    bool chained = false;
    // The downloader is the connection's context, and the handler starts the second download from
    // inside the first one's finish signal.
    QObject::connect(download.get(), &HttpDownload::taskFinished, download.get(), [&](QString task, bool) {
        // The finished reply is already released: the next request starts at once.
        if (task.endsWith("/first.txt")) chained = download->Download(server->Url("/second.txt"), second, 100);
    });
    ASSERT_TRUE(download->Download(server->Url("/first.txt"), target, 100));
    // While the first request runs, both a second download and a size request are refused.
    EXPECT_FALSE(download->Download(server->Url("/second.txt"), second, 100));
    EXPECT_FALSE(download->RequestFileInfo(server->Url("/second.txt")));
    while (finished.count() < 2) ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(chained);
    // The second finish comes from the chained download and must be a success.
    EXPECT_TRUE(finished.value(1).value(1).toBool());
    EXPECT_EQ(testsupport::ReadFile(second), "second");
}

TEST_F(HttpDownloadTest, FileInfoGivesTheAnnouncedLength) {
    server->Put("sized.bin", Bytes(1234));
    const struct {
        QString path;
        qint64 size;
    } cases[] = {{"/sized.bin", 1234}, {"/nolength/sized.bin", 0}};
    for (const auto& c : cases) {
        QSignalSpy info(download.get(), &HttpDownload::fileInfo);
        ASSERT_TRUE(download->RequestFileInfo(server->Url(c.path)));
        ASSERT_TRUE(info.wait(kWaitMs));
        EXPECT_EQ(info.value(0).value(0).toString(), server->Url(c.path));
        EXPECT_EQ(info.value(0).value(1).toLongLong(), c.size) << c.path.toStdString();
    }
}

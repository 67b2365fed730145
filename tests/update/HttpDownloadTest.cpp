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

constexpr int kWaitMs = 60000;

class HttpDownloadTest : public ::testing::Test {
protected:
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
        ASSERT_NE(server, nullptr) << error.toStdString();
        services = std::make_shared<RecordingServices>();
        // One downloader per case: the trusted authorities are set before its first request.
        download = std::make_unique<HttpDownload>(services);
        download->SetCaCertificates(server->Authorities());
        target = testsupport::HomeDir() + "/tmp/download.bin";
        QFile::remove(target);
    }

    // Runs a download to its end; the success flag.
    bool Fetch(const QString& address, qint64 cap = 1 << 20) {
        QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
        EXPECT_TRUE(download->Download(address, target, cap));
        EXPECT_TRUE(finished.wait(kWaitMs));
        EXPECT_EQ(finished.count(), 1);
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
    for (int i = 0; i < n; ++i) bytes[i] = char('a' + i % 26);
    return bytes;
}

}  // namespace

TEST(HttpDownloadMath, FractionAndSpeed) {
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(512, 1024), 0.5);
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(500, 1000), 0.5);
    EXPECT_DOUBLE_EQ(HttpDownload::Fraction(10, 0), 0.0);
    EXPECT_LT(HttpDownload::Fraction(10, -1), 0.0);
    EXPECT_DOUBLE_EQ(HttpDownload::Speed(2048, 2), 1024.0);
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
    EXPECT_EQ(last.value(1).toLongLong(), body.size());
    EXPECT_DOUBLE_EQ(last.value(2).toDouble(), 1.0);
    EXPECT_GE(last.value(3).toDouble(), 0.0);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(HttpDownloadTest, SameOriginRedirectIsFollowed) {
    server->Put("moved.txt", "the real body");
    ASSERT_TRUE(Fetch(server->Url("/redirect-same/moved.txt")));
    EXPECT_EQ(testsupport::ReadFile(target), "the real body");
}

TEST_F(HttpDownloadTest, FailuresLeaveNoFile) {
    server->Put("big.bin", Bytes(5000));
    const struct {
        const char* name;
        QString address;
        qint64 cap;
    } cases[] = {
        {"404", server->Url("/status/404"), 1 << 20},
        {"500", server->Url("/status/500"), 1 << 20},
        {"302 without a redirect target", server->Url("/status/302"), 1 << 20},
        {"redirect to another host", server->Url("/redirect-other/big.bin"), 1 << 20},
        {"plain http", server->Url("/big.bin").replace("https:", "http:"), 1 << 20},
        {"file address", QUrl::fromLocalFile(server->Root() + "/big.bin").toString(), 1 << 20},
        {"empty address", QString(), 1 << 20},
        {"announced length over the cap", server->Url("/big.bin"), 4999},
        {"unannounced length over the cap", server->Url("/nolength/big.bin"), 4999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        EXPECT_FALSE(Fetch(c.address, c.cap));
        EXPECT_FALSE(QFile::exists(target));
    }
    // The cap itself is allowed.
    EXPECT_TRUE(Fetch(server->Url("/nolength/big.bin"), 5000));
    EXPECT_EQ(testsupport::ReadFile(target).size(), 5000u);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(HttpDownloadTest, UntrustedCertificateIsNeverIgnored) {
    server->Put("file.bin", "secret");
    auto untrusting = std::make_unique<HttpDownload>(services);
    download = std::move(untrusting);  // no authorities: the system's, which don't know the test's
    EXPECT_FALSE(Fetch(server->Url("/file.bin")));
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(services->messages.size(), 1u);
    const auto& box = services->messages[0];
    EXPECT_EQ(box.title, "SSL Errors");
    EXPECT_TRUE(box.text.startsWith("One or more SSL errors has occurred:\n")) << box.text.toStdString();
    EXPECT_FALSE(box.text.endsWith('\n'));
    EXPECT_EQ(box.button, ShellServices::Button::Abort);
    EXPECT_EQ(box.kind, ShellServices::Box::Warning);
}

TEST_F(HttpDownloadTest, MissingFolderShowsTheErrorBoxAndSendsNothing) {
    const QString path = testsupport::HomeDir() + "/no-such-folder/file.bin";
    QSignalSpy finished(download.get(), &HttpDownload::taskFinished);
    EXPECT_TRUE(download->Download(server->Url("/file.bin"), path, 100));
    EXPECT_FALSE(download->IsBusy());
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
    QObject::connect(download.get(), &HttpDownload::taskFinished, download.get(), [&](QString task, bool) {
        // The finished reply is already released: the next request starts at once.
        if (task.endsWith("/first.txt")) chained = download->Download(server->Url("/second.txt"), second, 100);
    });
    ASSERT_TRUE(download->Download(server->Url("/first.txt"), target, 100));
    EXPECT_FALSE(download->Download(server->Url("/second.txt"), second, 100));
    EXPECT_FALSE(download->RequestFileInfo(server->Url("/second.txt")));
    while (finished.count() < 2) ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(chained);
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

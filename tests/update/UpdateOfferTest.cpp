/*
 * Tests RadovodOviziro, a window that fetches a JSON version file over HTTPS, compares its version
 * with the running one, and offers to download the installer and its ".sig" signature, passing the
 * installer to Update_Callback only after verification. The suite starts two HttpsServer
 * instances, server, whose authority the window is given, and untrusted, whose authority it is
 * not, plus one signing key. Each test writes the version file, builds a window with Open, which
 * waits for the version download to end, and drives it through its form. AppParams::m_skip_version
 * and the settings file are shared by the whole process, so SetUp clears the skip version and
 * tests that want no new-version notice set it to 20240805 before Open.
 */
#include "RadovodOviziro.h"

#include "AppParams.h"
#include "CUtil.h"
#include "HttpsServer.h"
#include "RecordingServices.h"
#include "SettingsFile.h"
#include "TestSupport.h"
#include "Update_Callback.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds every wait for a download or for a button to come back.
constexpr int kWaitMs = 60000;

struct RecordingCallback : Update_Callback {
    void OpenDownloadedFile(std::string path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

class UpdateOfferTest : public ::testing::Test {
protected:
    // Failures are kept in error instead of asserted; SetUp then fails each test with the text,
    // which joins both servers' errors.
    static void SetUpTestSuite() {
        server = new HttpsServer;
        untrusted = new HttpsServer;
        keys = new QTemporaryDir;
        if (!server->Start() || !untrusted->Start()) {
            error = server->Error() + untrusted->Error();
            return;
        }
        key = MakeSigningKey(keys->path());
        if (key.publicPem.isEmpty()) error = "no signing key";
    }
    static void TearDownTestSuite() {
        delete server;
        delete untrusted;
        delete keys;
        server = nullptr;
        untrusted = nullptr;
        keys = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        services = std::make_shared<RecordingServices>();
        SettingsFile::Instance();  // loaded before the tests set what it holds
        // With 0 a newer release is announced with a message box unless the test sets the skip
        // version itself.
        AppParams::Instance()->m_skip_version = 0;
        // Each test starts from the suite key; ABuildThatCannotVerifyOffersNoDownload replaces it
        // before Open.
        publicKey = key.publicPem;
    }

    // A window on the server's version file with `json`; returns once the
    // version file's download has ended.
    std::unique_ptr<RadovodOviziro> Open(const QByteArray& json, const QString& path = "/version_setup.txt") {
        // The file is rewritten on each Open. `path` lets a test point the window elsewhere, such
        // as "/status/404", while the file still exists.
        server->Put("version_setup.txt", json);
        RadovodOviziro::Setup setup;
        setup.services = services;
        setup.callback = &callback;
        setup.versionUrl = server->Url(path);
        // Only server's authority is given, so the untrusted server's certificate is refused.
        setup.authorities = server->Authorities();
        setup.publicKeyPem = publicKey;
        auto window = std::make_unique<RadovodOviziro>(setup);
        QSignalSpy finished(&window->Downloader(), &HttpDownload::taskFinished);
        // A timeout is recorded as a failure, but the window is returned anyway.
        EXPECT_TRUE(finished.wait(kWaitMs));
        return window;
    }

    QByteArray Offer(const QString& setupPath) const {
        return QString(R"({"version": 20240805, "setup": "%1", "desc": "Faster."})")
            .arg(setupPath.startsWith("https") || setupPath.startsWith("http:") ? setupPath : server->Url(setupPath))
            .toUtf8();
    }

    // Clicks "Download" and waits until the installer and its signature have
    // been fetched ("Install") or one of them failed ("Download" again).
    void DownloadInstaller(RadovodOviziro& window) {
        QPushButton* button = window.Form().pushButton_download;
        ASSERT_TRUE(button->isEnabled());
        button->click();
        // Relies on the button being disabled while busy and enabled again on either outcome.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWaitMs));
    }

    // Signs `name` on the server: "<name>.sig" beside it.
    void PutSignature(const QString& name) const {
        const QString copy = keys->path() + '/' + name;
        // QFile::copy doesn't overwrite an existing file, so an old copy is removed first, or the
        // signature would cover stale bytes.
        QFile::remove(copy);
        QFile::copy(server->Root() + '/' + name, copy);
        ASSERT_TRUE(key.Sign(copy));
        QFile sig(copy + ".sig");
        ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
        server->Put(name + ".sig", sig.readAll());
    }

    static HttpsServer* server;
    // Its certificate comes from an authority the window doesn't know.
    static HttpsServer* untrusted;
    static QTemporaryDir* keys;
    static SigningKey key;
    static QString error;
    std::shared_ptr<RecordingServices> services;
    RecordingCallback callback;
    QByteArray publicKey;
};

HttpsServer* UpdateOfferTest::server = nullptr;
HttpsServer* UpdateOfferTest::untrusted = nullptr;
QTemporaryDir* UpdateOfferTest::keys = nullptr;
SigningKey UpdateOfferTest::key;
QString UpdateOfferTest::error;

// Not the opposite of ControlsHidden: a mixed state satisfies neither.
bool ControlsShown(RadovodOviziro& window) {
    auto& ui = window.Form();
    return !ui.pushButton_download->isHidden() && !ui.progressBar->isHidden() && !ui.label_speed->isHidden() &&
           !ui.checkBox->isHidden();
}

bool ControlsHidden(RadovodOviziro& window) {
    auto& ui = window.Form();
    return ui.pushButton_download->isHidden() && ui.progressBar->isHidden() && ui.label_speed->isHidden() &&
           ui.checkBox->isHidden();
}

}  // namespace

TEST_F(UpdateOfferTest, FormStartsWaiting) {
    // An empty version file leaves the window in its starting state.
    auto window = Open("");
    auto& ui = window->Form();
    EXPECT_EQ(window->objectName(), "RadovodOviziroClass");
    EXPECT_STREQ(window->metaObject()->className(), "RadovodOviziro");
    EXPECT_EQ(window->windowTitle(), "RadovodOviziro");
    EXPECT_EQ(ui.pushButton_close->text(), "Close");
    EXPECT_EQ(ui.pushButton_download->text(), "Download");
    EXPECT_EQ(ui.checkBox->text(), "Skip this version");
    EXPECT_TRUE(ControlsHidden(*window));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdateOfferTest, ReleasesThatAreNotNewerShowTheLatestText) {
    // Besides the older 20240804, a version given as a string, with a fraction or an exponent,
    // beyond the int range, null, or missing counts as no newer release.
    const char* files[] = {
        R"({"version": 20240804, "setup": "x", "desc": "y"})",
        R"({"version": "20240805"})",
        R"({"version": 20240805.0})",
        R"({"version": 2.0240805e7})",
        R"({"version": 3000000000})",
        R"({"version": null, "desc": "y"})",
        R"({"setup": "https://example.com/setup.exe"})",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        auto window = Open(file);
        EXPECT_EQ(window->Form().textBrowser->toPlainText(), "The current version is the latest edition.");
        EXPECT_TRUE(ControlsHidden(*window));
        EXPECT_TRUE(services->messages.empty());
    }
}

TEST_F(UpdateOfferTest, UnusableVersionFilesChangeNothing) {
    const struct {
        const char* name;
        QByteArray body;
        QString path;
    } cases[] = {
        {"empty object", "{}", "/version_setup.txt"},
        {"not JSON", "version 20240805", "/version_setup.txt"},
        {"array", "[20240805]", "/version_setup.txt"},
        {"empty file", "", "/version_setup.txt"},
        {"404", R"({"version": 20240805})", "/status/404"},
        {"over the cap", QByteArray(R"({"version": 20240805, "desc": ")") + QByteArray(70000, 'x') + "\"}",
         "/version_setup.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Open(c.body, c.path);
        // Unlike a release that is not newer, an unusable file leaves the text empty and records
        // no offer.
        EXPECT_TRUE(window->Form().textBrowser->toPlainText().isEmpty());
        EXPECT_TRUE(window->Offers().empty());
        EXPECT_TRUE(ControlsHidden(*window));
    }
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(UpdateOfferTest, NewerReleaseIsOfferedAndAnnouncedOnce) {
    const QByteArray file = R"({"version": 20240805, "setup": "https://example.com/s.exe", "desc": "<b>x</b> %1"})";
    {
        auto window = Open(file);
        // The description is shown verbatim: neither the markup nor "%1" is interpreted.
        EXPECT_EQ(window->Form().textBrowser->toPlainText(),
                  "Current Version:1.2.1.0\nNew Version:20240805\nDesc: <b>x</b> %1");
        EXPECT_TRUE(ControlsShown(*window));
        EXPECT_TRUE(window->Form().pushButton_download->isEnabled());
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].title, "Waring");
        EXPECT_EQ(services->messages[0].text, "Find new version 20240805.");
        EXPECT_EQ(services->messages[0].button, ShellServices::Button::Yes);
        // The announced version is stored as the skip version and written to the settings file,
        // which keeps the next start from announcing it again.
        EXPECT_EQ(AppParams::Instance()->m_skip_version, 20240805);
        const std::string saved = testsupport::ReadFile(QString::fromStdString(SettingsFile::Instance()->Path()));
        EXPECT_NE(saved.find("\"m_skip_version\" : 20240805"), std::string::npos) << saved;
    }
    // The next start: the offer again, the notice not.
    auto again = Open(file);
    EXPECT_TRUE(ControlsShown(*again));
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(UpdateOfferTest, SkipBoxSetsTheSettingWithoutSaving) {
    // The skip version already matches the offer, so no notice is shown. The first click is
    // expected to keep 20240805 and the second to clear it to 0, without the settings file being
    // written.
    AppParams::Instance()->m_skip_version = 20240805;
    auto window = Open(Offer("/setup.bin"));
    const QString settings = QString::fromStdString(SettingsFile::Instance()->Path());
    const std::string before = testsupport::ReadFile(settings);
    QCheckBox* box = window->Form().checkBox;
    box->click();
    EXPECT_EQ(AppParams::Instance()->m_skip_version, 20240805);
    box->click();
    EXPECT_EQ(AppParams::Instance()->m_skip_version, 0);
    EXPECT_EQ(testsupport::ReadFile(settings), before);
}

TEST_F(UpdateOfferTest, ProgressOfTheInstallerOnly) {
    // Nothing listens on port 1, so this download fails; it only brings the window into its
    // downloading state for the direct process() calls.
    auto window = Open(Offer("http://127.0.0.1:1/setup.bin"));
    DownloadInstaller(*window);
    auto& ui = window->Form();
    const QString setup = "http://127.0.0.1:1/setup.bin";
    // The second argument becomes the bar's maximum and the fraction scales it: 0.5 of 1000 is
    // 500. The speed is truncated, so 123.9 shows as 123.
    window->process(setup, 1000, 0.5, 123.9);
    EXPECT_EQ(ui.progressBar->maximum(), 1000);
    EXPECT_EQ(ui.progressBar->value(), 500);
    EXPECT_EQ(ui.label_speed->text(), "123KB/s");
    // A report for the version file's address leaves the bar and speed unchanged.
    window->process(server->Url("/version_setup.txt"), 50, 1.0, 7);
    EXPECT_EQ(ui.progressBar->value(), 500);
    EXPECT_EQ(ui.label_speed->text(), "123KB/s");
    // Nothing that can't be a number of bytes ever becomes one.
    window->process(setup, -1, -5.0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(ui.progressBar->maximum(), 0);
    EXPECT_EQ(ui.label_speed->text(), "0KB/s");
    // NaN gives 0, and 1e300 is clamped to the int maximum.
    window->process(setup, 1000, std::nan(""), 1e300);
    EXPECT_EQ(ui.progressBar->value(), 0);
    EXPECT_EQ(ui.label_speed->text(), QString("%1KB/s").arg(std::numeric_limits<int>::max()));
}

TEST_F(UpdateOfferTest, SignedInstallerReachesTheCallback) {
    server->Put("setup.bin", "installer bytes");
    PutSignature("setup.bin");

    auto window = Open(Offer("/setup.bin"));
    // The new-version notice from Open is cleared, so only messages from the download are checked.
    services->messages.clear();
    auto* button = window->Form().pushButton_download;
    DownloadInstaller(*window);
    EXPECT_EQ(button->text(), "Install");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(testsupport::ReadFile(window->InstallerPath()), "installer bytes");

    button->click();
    // After Install the button stays disabled, the callback gets the saved path, and no message is
    // shown.
    EXPECT_FALSE(button->isEnabled());
    ASSERT_EQ(callback.paths.size(), 1u);
    EXPECT_EQ(QString::fromStdString(callback.paths[0]), window->InstallerPath());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(UpdateOfferTest, TamperedInstallerIsNotStarted) {
    server->Put("tampered.bin", "installer bytes, changed");
    // 72 bytes of '\x30' fill a signature file that can't match the changed installer.
    server->Put("tampered.bin.sig", QByteArray(72, '\x30'));
    AppParams::Instance()->m_skip_version = 20240805;
    auto window = Open(Offer("/tampered.bin"));
    auto* button = window->Form().pushButton_download;
    DownloadInstaller(*window);
    ASSERT_EQ(button->text(), "Install");
    button->click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, "Waring");
    EXPECT_EQ(services->messages[0].text, "Installer authenticity check fail.");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(callback.paths.empty());
    // Verification fails on the Install click, so nothing is launched or handed on.
    EXPECT_TRUE(services->programs.isEmpty());
}

// Every way the installer or its signature can fail to arrive is told in
// one box naming the address and the cause; nothing of it stays on disk, the
// bar shows the failure (neither busy nor full) and Download is offered again.
TEST_F(UpdateOfferTest, FailedDownloadsAreToldAndLeaveDownloadOffered) {
    server->Put("nosig.bin", "installer bytes");
    QFile::remove(server->Root() + "/nosig.bin.sig");
    server->Put("bigsig.bin", "installer bytes");
    // 5000 bytes is over the 4 KiB (4096-byte) signature cap.
    server->Put("bigsig.bin.sig", QByteArray(5000, '\x30'));
    server->Put("setup.bin", "installer bytes");
    PutSignature("setup.bin");
    untrusted->Put("setup.bin", "installer bytes");
    // The expected save path, in native separators, as the save-failure messages name it.
    const QString setupPath = QDir::toNativeSeparators(
        QString::fromLocal8Bit(CUtil::AppDataPath().c_str()) + "/setup.exe");
    enum class InTheWay { Nothing, Installer, Signature };
    const auto failed = [](const QString& address, const QString& why) {
        return "Download of " + address + " failed: " + why;
    };
    const QString http = server->Url("/nosig.bin").replace("https:", "http:");
    // 600,000,000 bytes is over the 512 MiB (536,870,912-byte) cap.
    const QString huge = server->Url("/length/600000000");
    const struct {
        const char* name;
        QString setup;
        QString box;  // the whole text, or its start when `whole` is false
        bool whole;
        InTheWay folder;  // a folder where the file goes
    } cases[] = {
        {"no installer", server->Url("/missing.bin"),
         failed(server->Url("/missing.bin"), "the server answered 404 Not Found."), true, InTheWay::Nothing},
        {"no signature", server->Url("/nosig.bin"),
         failed(server->Url("/nosig.bin.sig"), "the server answered 404 Not Found."), true, InTheWay::Nothing},
        {"signature over its cap", server->Url("/bigsig.bin"),
         failed(server->Url("/bigsig.bin.sig"), "it is larger than 4 KiB."), true, InTheWay::Nothing},
        {"installer over its cap", huge, failed(huge, "it is larger than 512 MiB."), true, InTheWay::Nothing},
        {"untrusted certificate", untrusted->Url("/setup.bin"),
         failed(untrusted->Url("/setup.bin"), "the server's certificate was refused ("), false, InTheWay::Nothing},
        {"plain http", http, failed(http, "only https addresses are fetched."), true, InTheWay::Nothing},
        {"installer can't be saved", server->Url("/setup.bin"), "Unable to save the file " + setupPath + ": ", false,
         InTheWay::Installer},
        {"signature can't be saved", server->Url("/setup.bin"), "Unable to save the file " + setupPath + ".sig: ",
         false, InTheWay::Signature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppParams::Instance()->m_skip_version = 20240805;
        auto window = Open(Offer(c.setup));
        const QString installer = window->InstallerPath();
        const QString folder = c.folder == InTheWay::Installer   ? installer
                               : c.folder == InTheWay::Signature ? installer + ".sig"
                                                                 : QString();
        if (!folder.isEmpty()) {
            // A folder at the file's path makes the save fail.
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        auto& ui = window->Form();
        DownloadInstaller(*window);
        // Removed so the checks below see no file at either path.
        if (!folder.isEmpty()) QDir(folder).removeRecursively();

        ASSERT_EQ(services->messages.size(), 1u);
        const QString text = services->messages[0].text;
        if (c.whole) {
            EXPECT_EQ(text, c.box);
        } else {
            // Only the start of the message is fixed by the test.
            EXPECT_TRUE(text.startsWith(c.box)) << text.toStdString();
        }
        EXPECT_EQ(ui.pushButton_download->text(), "Download");
        EXPECT_TRUE(ui.pushButton_download->isEnabled());
        // A maximum of 0 would make the bar show a busy indicator.
        EXPECT_GT(ui.progressBar->maximum(), 0) << "busy";
        EXPECT_LT(ui.progressBar->value(), ui.progressBar->maximum()) << "full";
        EXPECT_EQ(ui.progressBar->text(), "Download failed");
        EXPECT_FALSE(QFileInfo(installer).exists());
        EXPECT_FALSE(QFileInfo(installer + ".sig").exists());
        EXPECT_TRUE(callback.paths.empty());
        services->messages.clear();
    }
}

TEST_F(UpdateOfferTest, AFailedDownloadCanBeRetried) {
    server->Put("later.bin", "installer bytes");
    QFile::remove(server->Root() + "/later.bin.sig");
    AppParams::Instance()->m_skip_version = 20240805;
    // The first attempt fails on the missing signature and shows one message.
    auto window = Open(Offer("/later.bin"));
    auto& ui = window->Form();
    DownloadInstaller(*window);
    ASSERT_EQ(services->messages.size(), 1u);
    ASSERT_EQ(ui.pushButton_download->text(), "Download");
    // The signature is there now: the same button fetches both again.
    PutSignature("later.bin");
    DownloadInstaller(*window);
    EXPECT_EQ(ui.pushButton_download->text(), "Install");
    EXPECT_EQ(ui.progressBar->text(), "100%");
    EXPECT_EQ(testsupport::ReadFile(window->InstallerPath()), "installer bytes");
    // The second attempt adds no message.
    EXPECT_EQ(services->messages.size(), 1u);
}

// Nothing a build without a usable key downloads could ever pass the check:
// the offer says so and offers no download.
TEST_F(UpdateOfferTest, ABuildThatCannotVerifyOffersNoDownload) {
    server->Put("setup.bin", "installer bytes");
    // Tries an empty key and a PEM cut short.
    for (const QByteArray& pem : {QByteArray(), QByteArray("-----BEGIN PUBLIC KEY-----\nnot a key\n")}) {
        SCOPED_TRACE(pem.toStdString());
        publicKey = pem;
        AppParams::Instance()->m_skip_version = 20240805;
        auto window = Open(Offer("/setup.bin"));
        auto& ui = window->Form();
        EXPECT_EQ(ui.textBrowser->toPlainText(),
                  "Current Version:1.2.1.0\nNew Version:20240805\nDesc: Faster.\n"
                  "Download unavailable: this build cannot verify updates.");
        EXPECT_FALSE(ui.pushButton_download->isHidden());
        EXPECT_FALSE(ui.pushButton_download->isEnabled());
        EXPECT_FALSE(ui.checkBox->isHidden());
        // Removed first so the check below can only see a file the direct call made.
        QFile::remove(window->InstallerPath());
        // Calling the slot directly bypasses the disabled button; it must still start nothing and
        // save nothing.
        window->slot_download();
        EXPECT_FALSE(window->Downloader().IsBusy());
        EXPECT_FALSE(QFile::exists(window->InstallerPath()));
    }
}

TEST_F(UpdateOfferTest, CloseHidesAndKeepsTheState) {
    auto window = Open(Offer("/setup.bin"));
    window->show();
    // Close only hides the window; when shown again it keeps the text and controls.
    window->Form().pushButton_close->click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_TRUE(ControlsShown(*window));
    EXPECT_TRUE(window->Form().textBrowser->toPlainText().startsWith("Current Version:1.2.1.0"));
}

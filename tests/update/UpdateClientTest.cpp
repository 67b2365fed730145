/*
 * Tests Update, a dialog that asks a peer service on a local port for the newest release, offers
 * it to the user, downloads the installer in base64 JSON chunks, checks the MD5 digest and then
 * the signature, and hands the file to Update_Callback. FakePeerService stands in for the service:
 * Send delivers a message to the client, and WaitForMessages returns what the client has sent so
 * far. Each message is the byte 139 followed by JSON text. Every test writes the password file,
 * opens a client, which sends its newest-release question at once, and drives it through its
 * form's buttons while waiting on the event loop with Until. RecordingServices records message
 * boxes and questions, and RecordingCallback records the paths handed on.
 */
#include "Update.h"

#include "Base64.h"
#include "CMd5.h"
#include "FakePeerService.h"
#include "HttpsServer.h"
#include "JsonText.h"
#include "RecordingServices.h"
#include "TestSupport.h"
#include "Update_Callback.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same password goes into the file named in setup and into FakePeerService, so client and
// service must agree on it.
const std::string kPassword = "abcdefghijklmno";

// Records each path the client hands on instead of opening it.
struct RecordingCallback : Update_Callback {
    void OpenDownloadedFile(std::string path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

// Runs the event loop until `done` holds or the deadline passes.
bool Until(const std::function<bool()>& done) {
    // Waits at most 30 s. qWait(5) processes events while waiting, so the client's socket reads
    // and widget updates keep running during the loop.
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

// For example, a root {"MsgType":"x"} becomes 139 followed by StyledJson's text for it.
std::vector<std::uint8_t> JsonMessage(const Json::Value& root) {
    const std::string text = StyledJson(root);
    std::vector<std::uint8_t> bytes{139};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Json::Value Newest(const std::string& version) {
    Json::Value root;
    root["MsgType"] = "GetNewestUpdate";
    root["softVer"] = version;
    root["softPath"] = "/srv/" + version;
    return root;
}

// All numbers are sent as strings. mid() shortens a piece that runs past the array's end, so
// Chunk(file, 200, 50, 250, d) carries bytes 200..249 with "200" and "250". A too-large source can
// carry a full 100 bytes past a smaller total.
Json::Value Chunk(const QByteArray& file, int offset, int n, int total, const std::string& digest) {
    Json::Value root;
    root["MsgType"] = "GetWinExe";
    const QByteArray piece = file.mid(offset, n);
    root["Msg"] = Base64Encode(reinterpret_cast<const unsigned char*>(piece.constData()), piece.size());
    root["Msg1"] = std::to_string(offset);
    root["Msg2"] = std::to_string(total);
    root["Msg3"] = digest;
    return root;
}

std::string Md5(const QByteArray& bytes) {
    CMd5 md5;
    md5.Append(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::uint32_t>(bytes.size()));
    md5.Final();
    return md5.HexDigest();
}

// Returns a null Value when the message is empty or doesn't start with 139. ParseJson's result is
// ignored, so text that fails to parse yields whatever root holds after the attempt.
Json::Value Parse(const std::vector<std::uint8_t>& message) {
    Json::Value root;
    if (!message.empty() && message[0] == 139) {
        ParseJson(std::string(message.begin() + 1, message.end()), root);
    }
    return root;
}

class UpdateClientTest : public ::testing::Test {
protected:
    // Any previous password file is removed so the write starts from nothing. The file is then
    // made readable and writable by its owner only.
    void SetUp() override {
        const QString keyFile = testsupport::HomeDir() + "/tmp/update-client.key";
        QFile file(keyFile);
        file.remove();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPassword.c_str());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Each test gets a new recorder and a new service; setup carries the service's port and a
        // temporary download folder to every client made with it.
        services = std::make_shared<RecordingServices>();
        service = std::make_unique<FakePeerService>(kPassword);
        setup.services = services;
        setup.port = service->Port();
        setup.passwordFile = keyFile.toStdString();
        setup.tempFolder = temp.path();
    }

    // A client whose newest-release question has reached the service.
    std::unique_ptr<Update> Open() {
        // The question is sent from the constructor. WaitForMessages(1) returns what the service
        // has received, and exactly one message is expected.
        auto client = std::make_unique<Update>(&callback, nullptr, setup);
        const auto asked = service->WaitForMessages(1);
        EXPECT_EQ(asked.size(), 1u);
        return client;
    }

    // Offers `version`, clicks Yes and returns the installer request.
    Json::Value Accept(Update& client, const std::string& version) {
        // pushButton is Yes. WaitForMessages(2) returns every message so far, so index 1 is the
        // installer request; a null Value is returned when it never came.
        EXPECT_TRUE(service->Send(JsonMessage(Newest(version))));
        EXPECT_TRUE(Until([&] { return client.isVisible(); }));
        client.Form().pushButton->click();
        const auto sent = service->WaitForMessages(2);
        return sent.size() >= 2 ? Parse(sent[1]) : Json::Value();
    }

    QString Label(Update& client) { return client.Form().label->text(); }

    QTemporaryDir temp;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<FakePeerService> service;
    Update::Setup setup;
    RecordingCallback callback;
};

}  // namespace

TEST(UpdateClientRules, VersionTexts) {
    // The 32-character string is accepted and the 33-character one refused, which brackets the
    // length limit. A string of dots alone passes, while a slash, a hyphen, a space or a trailing
    // slash makes a text fail.
    for (const char* ok : {"0.6.0.0", "1", "12345678901234567890123456789012", "..."}) {
        EXPECT_TRUE(Update::IsVersionText(ok)) << ok;
    }
    for (const char* bad : {"", "../x", "1.0-beta", "0.6.0.0/", "123456789012345678901234567890123", "1 0"}) {
        EXPECT_FALSE(Update::IsVersionText(bad)) << bad;
    }
}

TEST_F(UpdateClientTest, AsksForTheNewestReleaseOnce) {
    auto client = Open();
    const Json::Value request = Parse(service->WaitForMessages(1)[0]);
    // The question has 11 members, each empty except MsgType and a MsgID of "0".
    ASSERT_EQ(request.size(), 11u);
    for (const std::string& key : request.getMemberNames()) {
        const std::string expected = key == "MsgType" ? "GetNewestUpdate" : key == "MsgID" ? "0" : "";
        EXPECT_EQ(request[key].asString(), expected) << key;
    }
    EXPECT_EQ(client->windowTitle(), "Update");
    EXPECT_EQ(Label(*client), "Detect new version, update ?");
    // The dialog stays hidden until a version is offered.
    EXPECT_FALSE(client->isVisible());
}

TEST_F(UpdateClientTest, OffersOnlyAnotherWellFormedVersion) {
    auto client = Open();
    QSignalSpy shown(client.get(), &Update::EmitShow);
    for (const std::string version : {"0.5.0.0", "../x", "0.6.0.0<b>"}) {
        ASSERT_TRUE(service->Send(JsonMessage(Newest(version))));
    }
    // A 139 message whose body is not JSON must also be ignored.
    ASSERT_TRUE(service->Send({139, 'n', 'o', 't'}));
    ASSERT_TRUE(service->Send(JsonMessage(Newest("0.4.0.0"))));
    ASSERT_TRUE(Until([&] { return client->isVisible(); }));
    // Of five messages only the last shows the dialog, and it does so once.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Label(*client), "Detect new version 0.4.0.0, update ?");
    EXPECT_TRUE(client->HasNewVersion());
    // pushButton_2 is No; clicking it hides the dialog.
    client->Form().pushButton_2->click();
    EXPECT_FALSE(client->isVisible());
}

TEST_F(UpdateClientTest, ChunksInOrderReachTheSignatureCheck) {
    auto client = Open();
    const Json::Value request = Accept(*client, "0.6.0.0");
    EXPECT_EQ(request["MsgType"].asString(), "GetWinExe");
    EXPECT_EQ(request["softPath"].asString(), "/srv/0.6.0.0");
    EXPECT_EQ(request["MsgID"].asString(), "0");
    // Both buttons are disabled for the whole download.
    EXPECT_FALSE(client->Form().pushButton->isEnabled());
    EXPECT_FALSE(client->Form().pushButton_2->isEnabled());
    const std::string path = client->LocalPath();
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "0.6.0.0.exe");
    EXPECT_TRUE(QString::fromStdString(path).startsWith(temp.path() + "/update-"));
    // 0x7077 masks the owner, group and other permission bits and leaves out Qt's current-user
    // bits, so the check says the download folder is rwx for its owner and closed to group and
    // others.
    EXPECT_EQ(QFileInfo(QFileInfo(QString::fromStdString(path)).path()).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray file(250, '\0');
    // i * 13 truncated to char gives bytes that differ from chunk to chunk, so a misplaced chunk
    // would change the digest.
    for (int i = 0; i < file.size(); ++i) file[i] = char(i * 13);
    const std::string digest = Md5(file);
    // Chunks that don't fit are dropped before they touch anything.
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 0, 0, 0, digest))));      // total 0
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(QByteArray(300, 'x'), 200, 100, 250, digest))));  // past the end
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 0, 100, 250, "abc"))));    // no digest
    const struct {
        int offset;
        int n;
        const char* label;
    } chunks[] = {{0, 100, "40"}, {100, 100, "80"}, {200, 50, "100"}};
    for (const auto& c : chunks) {
        ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, c.offset, c.n, 250, digest))));
        const QString expected = QString("new version 0.6.0.0download progress %1%.").arg(c.label);
        ASSERT_TRUE(Until([&] { return Label(*client) == expected; })) << Label(*client).toStdString();
    }
    // The service sends no signature: the digest matches, the file goes no
    // further and is removed with its folder.
    ASSERT_TRUE(Until([&] { return !services->messages.empty(); }));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(QString::fromStdString(path)).path()));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, "Installer authenticity check fail.");
    // No question is asked and nothing is handed on, because the signature check failed.
    EXPECT_TRUE(services->questions.empty());
    EXPECT_TRUE(callback.paths.empty());
}

TEST_F(UpdateClientTest, SignedDownloadIsHandedOnWhenTheUserAgrees) {
    QTemporaryDir keys;
    const SigningKey key = MakeSigningKey(keys.path());
    ASSERT_FALSE(key.publicPem.isEmpty());
    // Set before any client exists, so every client in this test verifies with this key.
    setup.publicKeyPem = key.publicPem;
    QByteArray file(300, 'q');
    const QString signedCopy = keys.path() + "/copy.bin";
    QFile copy(signedCopy);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(file);
    copy.close();
    // The service sends no signature, so a signature made on a copy of the same bytes is later
    // placed beside the client's download path by hand.
    ASSERT_TRUE(key.Sign(signedCopy));

    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        services->questionAnswer = agree;
        services->questions.clear();
        auto client = Open();
        Accept(*client, "0.7.0.0");
        const QString path = QString::fromStdString(client->LocalPath());
        // The signature must be in place before the only chunk arrives, because the last chunk
        // starts the checks.
        ASSERT_TRUE(QFile::copy(signedCopy + ".sig", path + ".sig"));
        ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 0, 300, 300, Md5(file)))));
        ASSERT_TRUE(Until([&] { return !services->questions.empty(); }));
        EXPECT_EQ(services->questions[0].title, "Waring");
        EXPECT_EQ(services->questions[0].text, "Download finish, update or give up?");
        EXPECT_EQ(callback.paths.size(), agree ? 1u : 0u);
        if (agree) {
            EXPECT_EQ(QString::fromStdString(callback.paths[0]), path);
        }
        EXPECT_TRUE(services->messages.empty());
        // A file handed on stays for the installer to run; one given up
        // goes with the client.
        client.reset();
        // After the client is destroyed, its download folder survives only when the file was
        // handed on.
        EXPECT_EQ(QFileInfo::exists(QFileInfo(path).path()), agree);
        if (agree) {
            EXPECT_EQ(testsupport::ReadFile(path), file.toStdString());
        }
        // Each round uses a new service, with its port in setup, so the next client's
        // WaitForMessages counts start from its own messages.
        service = std::make_unique<FakePeerService>(kPassword);
        setup.port = service->Port();
    }
}

TEST_F(UpdateClientTest, ChunksOutOfOrderFailTheDigest) {
    auto client = Open();
    Accept(*client, "0.6.0.0");
    // Every byte is 'z', so the digest can fail only because the file is checked before all 250
    // bytes of it are in place, not because of which bytes land where.
    QByteArray file(250, 'z');
    const std::string digest = Md5(file);
    for (int offset : {0, 200, 100}) {
        ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, offset, offset == 200 ? 50 : 100, 250, digest))));
    }
    ASSERT_TRUE(Until([&] { return !services->messages.empty(); }));
    EXPECT_EQ(services->messages[0].title, "Waring");
    EXPECT_EQ(services->messages[0].text,
              "Download finish, but Md5 check fail.Download url has copied to clipboard.");
    // The damaged file is gone; what can be fetched again is the service's address.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/srv/0.6.0.0");
    // The damaged download and its folder are removed and nothing is handed on.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(QString::fromStdString(client->LocalPath())).path()));
    EXPECT_TRUE(callback.paths.empty());
}

TEST_F(UpdateClientTest, NoFolderForTheDownload) {
    setup.tempFolder = temp.path() + "/missing";
    auto client = Open();
    ASSERT_TRUE(service->Send(JsonMessage(Newest("0.6.0.0"))));
    ASSERT_TRUE(Until([&] { return client->isVisible(); }));
    // No Until is needed: with the folder missing, the failure message is already shown when
    // click() returns, and Yes stays disabled.
    client->Form().pushButton->click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, "Downdload soft fail.");
    EXPECT_FALSE(client->Form().pushButton->isEnabled());
}

// Chunks no service should send are dropped before they touch the file, the
// progress or the finish; a download after them, with chunks repeated and
// one naming another total, still completes whole, shows at most 100
// percent and finishes once: a last chunk sent again checks nothing and
// asks nothing again.
TEST_F(UpdateClientTest, HostileChunksAreDroppedAndADownloadFinishesOnce) {
    auto client = Open();
    Accept(*client, "0.6.0.0");
    QByteArray file(250, '\0');
    for (int i = 0; i < file.size(); ++i) file[i] = char(i * 7 + 1);
    const std::string digest = Md5(file);
    // Every hostile case is this valid first chunk with one or two keys changed.
    const Json::Value valid = Chunk(file, 0, 100, 250, digest);
    // Each case changes one or two keys of a valid first chunk.
    const struct {
        const char* name;
        const char* key;
        Json::Value value;
        const char* key2;
        Json::Value value2;
    } cases[] = {
        {"no bytes, at the end", "Msg", "", "Msg1", "250"},
        {"no bytes, as a number", "Msg", 12, "Msg1", "250"},
        {"too short to decode, at the end", "Msg", "QQ", "Msg1", "250"},
        {"negative offset", "Msg1", "-100", nullptr, {}},
        {"offset past the int range", "Msg1", "99999999999", nullptr, {}},
        {"chunk past the end", "Msg1", "200", nullptr, {}},
        {"total as a number", "Msg2", 250, nullptr, {}},
        {"total 0", "Msg2", "0", nullptr, {}},
        {"negative total", "Msg2", "-250", nullptr, {}},
        {"total past the int range", "Msg2", "99999999999", nullptr, {}},
        {"total past the installer limit", "Msg2", "600000000", nullptr, {}},
        {"total below the chunk", "Msg2", "50", nullptr, {}},
        {"digest in capitals", "Msg3", QString::fromStdString(digest).toUpper().toStdString(), nullptr, {}},
        {"digest cut short", "Msg3", digest.substr(1), nullptr, {}},
        {"digest not hexadecimal", "Msg3", "0123456789abcdefghijklmnopqrstuv", nullptr, {}},
        {"digest as a number", "Msg3", 1234, nullptr, {}},
        {"another request", "MsgType", "GetStm32Hex", nullptr, {}},
        {"request as a number", "MsgType", 7, nullptr, {}},
    };
    for (const auto& c : cases) {
        Json::Value chunk = valid;
        chunk[c.key] = c.value;
        if (c.key2) chunk[c.key2] = c.value2;
        ASSERT_TRUE(service->Send(JsonMessage(chunk))) << c.name;
    }
    // Not JSON at all, or JSON of the wrong shape.
    for (const std::string text : {"", "{", "[]", "null", "{\"MsgType\": {\"GetWinExe\": 1}}"}) {
        std::vector<std::uint8_t> message{139};
        message.insert(message.end(), text.begin(), text.end());
        ASSERT_TRUE(service->Send(message));
    }
    // The first chunk three times, and between the second and the last one
    // of other bytes that names another total.
    const QByteArray other(260, 'X');
    const struct {
        const QByteArray& bytes;
        int offset;
        int n;
        int total;
    } chunks[] = {{file, 0, 100, 250}, {file, 0, 100, 250}, {file, 0, 100, 250},
                  {file, 100, 100, 250}, {other, 100, 100, 260}, {file, 200, 50, 250}};
    for (const auto& c : chunks) {
        ASSERT_TRUE(service->Send(JsonMessage(Chunk(c.bytes, c.offset, c.n, c.total, digest))));
    }
    ASSERT_TRUE(Until([&] { return !services->messages.empty(); }));
    // The authenticity message rather than the MD5 one shows the digest matched, so the repeated
    // chunks and the 260-byte chunk left no trace in the file.
    EXPECT_EQ(services->messages[0].text, "Installer authenticity check fail.");
    EXPECT_EQ(Label(*client), "new version 0.6.0.0download progress 100%.");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(QString::fromStdString(client->LocalPath())).path()));

    // The last chunk again, and the first; then an offer whose label shows
    // that both were handled.
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 200, 50, 250, digest))));
    // Both chunks arrive after the download has finished; the counts below show they checked
    // nothing and asked nothing.
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 0, 100, 250, digest))));
    ASSERT_TRUE(service->Send(JsonMessage(Newest("0.8.0.0"))));
    ASSERT_TRUE(Until([&] { return Label(*client) == "Detect new version 0.8.0.0, update ?"; }));
    EXPECT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->questions.empty());
    EXPECT_TRUE(callback.paths.empty());
}

// The file holds only what has arrived, never the announced size in zeros,
// and an unfinished download goes with its folder when the client does.
TEST_F(UpdateClientTest, TheFileGrowsAsBytesArriveAndAnUnfinishedOneGoesWithTheClient) {
    auto client = Open();
    Accept(*client, "0.6.0.0");
    const QString path = QString::fromStdString(client->LocalPath());
    // 10,000,000 bytes, large enough that a file pre-sized to the total would be seen at once.
    const int total = 10 * 1000 * 1000;
    QByteArray file(total, 'k');
    const std::string digest = Md5(file);
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 0, 100, total, digest))));
    // 100 of 10,000,000 bytes floors to 0%.
    ASSERT_TRUE(Until([&] { return Label(*client) == "new version 0.6.0.0download progress 0%."; }));
    EXPECT_EQ(QFileInfo(path).size(), 100);
    // The second chunk jumps to offset 1,000,000. The label reads 1% because 100 + 100,000 =
    // 100,100 bytes received of 10,000,000 is 1.001%, not because the chunk ends at 11%.
    ASSERT_TRUE(service->Send(JsonMessage(Chunk(file, 1000000, 100000, total, digest))));
    ASSERT_TRUE(Until([&] { return Label(*client) == "new version 0.6.0.0download progress 1%."; }));
    // The file ends at the last chunk's end, 1,000,000 + 100,000 bytes, rather than at the total.
    EXPECT_EQ(QFileInfo(path).size(), 1100000);
    client.reset();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path()));
    // The client leaves nothing behind in the temporary folder.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(services->messages.empty());
}

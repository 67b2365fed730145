#include "CRaknetClient.h"

#include "FakePeerService.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

const std::string kPassword = "abcdefghijklmno";

std::string WritePassword(const std::string& name, const std::string& text, QFile::Permissions permissions) {
    const QString path = testsupport::HomeDir() + "/tmp/" + QString::fromStdString(name);
    QFile file(path);
    file.remove();
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    file.setPermissions(permissions);
    return path.toStdString();
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Waits (with a deadline) until `done` holds.
bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Collects queued messages until there are `n`.
LinkDataList Collect(CRaknetClient& client, size_t n) {
    LinkDataList got;
    Eventually([&] {
        client.TakeAll(got);
        return got.size() >= n;
    });
    return got;
}

std::string Text(const LinkDataPtr& data) {
    return std::string(reinterpret_cast<const char*>(data->Bytes()), static_cast<size_t>(data->length));
}

class CRaknetClientTest : public ::testing::Test {
protected:
    void SetUp() override { passwordFile = WritePassword("update-service.key", kPassword + "\n", kOwnerOnly); }
    std::string passwordFile;
    std::atomic<std::uint32_t> now{1000};
    TickClock clock = [this] { return now.load(); };
};

}  // namespace

TEST(CRaknetClientRules, MessageIdentifiers) {
    const struct {
        std::vector<std::uint8_t> bytes;
        int id;
    } cases[] = {
        {{}, 255},
        {{139, '{', '}'}, 139},
        {{27, 1, 2, 3, 4, 5, 6, 7, 8}, 255},
        {{27, 1, 2, 3, 4, 5, 6, 7, 8, 135}, 135},
        {{14}, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRaknetClient::MessageId(c.bytes.data(), c.bytes.size()), c.id) << c.bytes.size();
    }
}

TEST(CRaknetClientRules, PasswordFile) {
    const struct {
        const char* name;
        std::string text;
        QFile::Permissions permissions;
        std::string password;
    } cases[] = {
        {"plain", kPassword, kOwnerOnly, kPassword},
        {"with newline", kPassword + "\n", kOwnerOnly, kPassword},
        {"group-readable", kPassword, kOwnerOnly | QFile::ReadGroup, ""},
        {"world-readable", kPassword, kOwnerOnly | QFile::ReadOther, ""},
        {"too short", "abcdefghijklmn", kOwnerOnly, ""},
        {"too long", kPassword + "p", kOwnerOnly, ""},
        {"not letters", "abcdefghijklm0!", kOwnerOnly, ""},
        {"blank inside", "abcdefg ijklmno", kOwnerOnly, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRaknetClient::ReadPassword(WritePassword(c.name, c.text, c.permissions)), c.password) << c.name;
    }
    EXPECT_EQ(CRaknetClient::ReadPassword("/nonexistent/update-service.key"), "");
}

TEST_F(CRaknetClientTest, WithoutAPasswordNothingConnects) {
    FakePeerService service(kPassword);
    CRaknetClient client(testsupport::HomeDir().toStdString() + "/tmp/missing.key", clock);
    EXPECT_FALSE(client.Connect("127.0.0.1", service.Port(), 0));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.SendJson("{}"), 0u);
    EXPECT_EQ(service.Welcomed(), 0);
}

TEST_F(CRaknetClientTest, QueuesServiceMessagesAndSendsJson) {
    FakePeerService service(kPassword);
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForWelcomes(1));
    ASSERT_TRUE(Eventually([&] { return client.IsConnected(); }));

    ASSERT_TRUE(service.Send({139, '{', '}'}));
    ASSERT_TRUE(service.Send({200, 1}));  // not a service message: ignored
    ASSERT_TRUE(service.Send({135, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const LinkDataList got = Collect(client, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.front()->length, 2);
    EXPECT_EQ(Text(got.front()), "{}");
    EXPECT_EQ(got.back()->length, 10);
    EXPECT_EQ(got.back()->Bytes()[0], 135);
    EXPECT_EQ(got.back()->sender->id.value, ~std::uint64_t(0));

    const std::string json = "{\"MsgType\":\"abcdef\"}";
    ASSERT_EQ(json.size(), 20u);
    EXPECT_NE(client.SendJson(json), 0u);
    const auto sent = service.WaitForMessages(1);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 21u);
    EXPECT_EQ(sent[0][0], 139);
    EXPECT_EQ(std::string(sent[0].begin() + 1, sent[0].end()), json);
    EXPECT_TRUE(Eventually([&] { return client.AcknowledgedCount() == 2.0f; }));
}

TEST_F(CRaknetClientTest, LossCountersAndTheirDecay) {
    ClosedPort closed;
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", closed.Port(), 0));
    // No connection: every send comes back lost.
    for (int i = 0; i < 3; ++i) EXPECT_NE(client.SendJson("{}"), 0u);
    ASSERT_TRUE(Eventually([&] { return client.LostCount() == 3.0f; }));
    EXPECT_EQ(client.AcknowledgedCount(), 1.0f);
    EXPECT_EQ(client.LossPermille(), 750);

    now += 3000;  // not more than 3 s yet
    now += 1;
    ASSERT_TRUE(Eventually([&] { return client.LostCount() == 2.25f; }));
    EXPECT_EQ(client.AcknowledgedCount(), 1.0f);  // 0.75, raised back to 1
}

TEST_F(CRaknetClientTest, ConnectsAgainAfterALostConnection) {
    FakePeerService service(kPassword);
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForWelcomes(1));
    service.Drop();
    ASSERT_TRUE(service.WaitForWelcomes(2));

    // An oversized frame ends the link too.
    ASSERT_TRUE(service.SendOversizedFrame());
    ASSERT_TRUE(service.WaitForWelcomes(3));

    // Reconnect swaps the link under a stopped receive thread; messages flow after.
    ASSERT_TRUE(client.Reconnect());
    ASSERT_TRUE(service.WaitForWelcomes(4));
    ASSERT_TRUE(service.Send({139, '[', ']'}));
    const LinkDataList got = Collect(client, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Text(got.front()), "[]");
}

TEST_F(CRaknetClientTest, RefusedPasswordIsNotRetried) {
    FakePeerService service("zyxwvutsrqponml");
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForRefusals(1));
    EXPECT_FALSE(client.IsConnected());
    client.Stop();
    EXPECT_EQ(service.Refused(), 1);
    EXPECT_EQ(service.Welcomed(), 0);
}

TEST_F(CRaknetClientTest, DestroyedWhileConnected) {
    FakePeerService service(kPassword);
    auto client = std::make_unique<CRaknetClient>(passwordFile, clock);
    ASSERT_TRUE(client->Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForWelcomes(1));
    ASSERT_TRUE(service.Send({139, '{', '}'}));
    client.reset();  // stops the thread and the link itself
    SUCCEED();
}

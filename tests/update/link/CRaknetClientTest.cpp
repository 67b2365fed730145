/*
 * Tests CRaknetClient against a FakePeerService on the loopback address, with a fake millisecond
 * clock the tests move by hand. Static rules (message identifiers, password files) are checked
 * directly. Connection tests check that only service messages are queued, that sends are counted
 * as acknowledged or lost, and that those counts decay over time. They also cover reconnection
 * after a lost link, a refused password, destruction mid-session, and a bound on queued bytes.
 * Most tests first wait for the service to count a welcome, then wait for IsConnected, because the
 * link comes up on another thread.
 */
#include "CRaknetClient.h"

#include "FakePeerService.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace {

const std::string kPassword = "abcdefghijklmno";

// Removes any old file first so the open starts from an empty file, and sets permissions only
// after writing. EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions need
// a void-returning function.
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
    // The Eventually result is ignored: on timeout the caller gets fewer than `n` messages and its
    // own size check reports the shortfall.
    LinkDataList got;
    Eventually([&] {
        client.TakeAll(got);
        return got.size() >= n;
    });
    return got;
}

std::string Text(const LinkDataPtr& data) {
    // Reads exactly `length` bytes, so embedded zero bytes stay in the string.
    return std::string(reinterpret_cast<const char*>(data->Bytes()), static_cast<size_t>(data->length));
}

class CRaknetClientTest : public ::testing::Test {
protected:
    void SetUp() override { passwordFile = WritePassword("update-service.key", kPassword + "\n", kOwnerOnly); }
    std::string passwordFile;
    // Atomic because the client's own threads read the clock while the test thread advances it; it
    // starts at 1000 ms.
    std::atomic<std::uint32_t> now{1000};
    TickClock clock = [this] { return now.load(); };
};

}  // namespace

// Empty input gives 255. A leading 27 needs eight more bytes and then takes its identifier from
// byte 9, so nine bytes give 255 and ten give 135. Any other first byte is the identifier.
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

// A valid key is exactly 15 letters with at most one trailing newline, in a file readable by its
// owner only. Every other case, including a missing file, reads as an empty password.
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
    // Without a readable password, Connect fails at once, SendJson returns 0 and the service never
    // counts a welcome.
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
    // Three messages are sent but only two are queued, because the one with identifier 200 is
    // dropped.
    const LinkDataList got = Collect(client, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.front()->length, 2);
    EXPECT_EQ(Text(got.front()), "{}");
    EXPECT_EQ(got.back()->length, 10);
    EXPECT_EQ(got.back()->Bytes()[0], 135);
    // Queued messages carry a sender whose id is all ones.
    EXPECT_EQ(got.back()->sender->id.value, ~std::uint64_t(0));

    const std::string json = "{\"MsgType\":\"abcdef\"}";
    ASSERT_EQ(json.size(), 20u);
    EXPECT_NE(client.SendJson(json), 0u);
    const auto sent = service.WaitForMessages(1);
    ASSERT_EQ(sent.size(), 1u);
    // 21 bytes: one identifier byte, 139, followed by the 20 JSON bytes unchanged.
    ASSERT_EQ(sent[0].size(), 21u);
    EXPECT_EQ(sent[0][0], 139);
    EXPECT_EQ(std::string(sent[0].begin() + 1, sent[0].end()), json);
    // The acknowledged count starts at 1 (see the later test with no sends), so one acknowledged
    // send makes it 2.
    EXPECT_TRUE(Eventually([&] { return client.AcknowledgedCount() == 2.0f; }));
}

TEST_F(CRaknetClientTest, LossCountersAndTheirDecay) {
    ClosedPort closed;
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", closed.Port(), 0));
    // No connection: every send comes back lost.
    for (int i = 0; i < 3; ++i) EXPECT_NE(client.SendJson("{}"), 0u);
    // Each send to a closed port is reported lost, so three sends give a lost count of 3.
    ASSERT_TRUE(Eventually([&] { return client.LostCount() == 3.0f; }));
    EXPECT_EQ(client.AcknowledgedCount(), 1.0f);
    // Loss is 1000 × lost / (lost + acknowledged): 1000 × 3 / (3 + 1) = 750.
    EXPECT_EQ(client.LossPermille(), 750);

    now += 3000;  // not more than 3 s yet
    // At 3001 ms past the last change the counters decay by 0.75: 3 × 0.75 = 2.25 lost.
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
    // A second welcome after the drop shows the client reconnects by itself.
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
    // The refusal leaves the client unconnected. The refusal count staying at 1 after Stop shows
    // it made no further attempt.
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
    // Passes only if destroying a connected client with a message in flight returns without a
    // crash or hang.
    SUCCEED();
}

// Messages with any identifier, time-stamped or not, of any length, among
// them ones posing as the link's own events: only the service's messages are
// queued (each as the identifier rule says), and the forged events neither
// count as receipts nor start a new connection.
TEST_F(CRaknetClientTest, AnyMessagesAreSortedAndNoneForgesALinkEvent) {
    FakePeerService service(kPassword);
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForWelcomes(1));
    ASSERT_TRUE(Eventually([&] { return client.IsConnected(); }));

    std::mt19937 rng(0x5EED0004);
    const std::uint8_t kIds[] = {0, 14, 15, 16, 17, 18, 22, 27, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 255};
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 0 to 39 bytes, so empty and too-short time-stamped messages are both
        // produced.
        std::vector<std::uint8_t> message(rng() % 40);
        for (auto& byte : message) byte = static_cast<std::uint8_t>(rng());
        if (!message.empty()) message[0] = kIds[rng() % std::size(kIds)];
        // Gives long enough 27-led messages a listed identifier at byte 9 too, so time-stamped
        // copies of every identifier are sent.
        if (message.size() >= 10 && message[0] == 27) message[9] = kIds[rng() % std::size(kIds)];
        const std::uint8_t id = CRaknetClient::MessageId(message.data(), message.size());
        // Mirrors the queueing rule: JSON messages lose their identifier byte; identifiers
        // 135–138, 140 and 142 keep the whole message; everything else is expected to be dropped.
        if (id == CRaknetClient::kJsonMessage) {
            expected.emplace_back(message.begin() + 1, message.end());
        } else if ((id >= 135 && id <= 138) || id == 140 || id == 142) {
            expected.emplace_back(message.begin(), message.end());
        }
        ASSERT_TRUE(service.Send(message));
    }
    // A final JSON message marks the end, so Collect waits until all earlier messages have been
    // handled.
    ASSERT_TRUE(service.Send({CRaknetClient::kJsonMessage, 'e', 'n', 'd'}));
    expected.emplace_back("end");
    const LinkDataList got = Collect(client, expected.size());
    ASSERT_EQ(got.size(), expected.size());
    auto it = got.begin();
    for (std::size_t i = 0; i < expected.size(); ++i, ++it) {
        ASSERT_EQ(Text(*it), expected[i]) << i;
    }
    EXPECT_EQ(client.AcknowledgedCount(), 1.0f);
    EXPECT_EQ(client.LostCount(), 0.0f);
    // A single welcome means no forged event made the client open a new connection.
    EXPECT_EQ(service.Welcomed(), 1);
    EXPECT_TRUE(client.IsConnected());
}

// A service sending messages of the largest size while nobody takes them:
// the client holds at most about kMaxQueuedBytes, then stops receiving;
// nothing is lost.
TEST_F(CRaknetClientTest, QueuedBytesAreBounded) {
    FakePeerService service(kPassword);
    CRaknetClient client(passwordFile, clock);
    ASSERT_TRUE(client.Connect("127.0.0.1", service.Port(), 0));
    ASSERT_TRUE(service.WaitForWelcomes(1));
    const std::size_t size = peerwire::kMaxPayload;
    // Twice as many maximum-size messages as the client's and the link's queues can hold together,
    // so the sender must stall until the queue is drained.
    const int count = int((CRaknetClient::kMaxQueuedBytes + PeerLink::kMaxQueuedBytes) / size) * 2;
    std::thread sender([&] {
        for (int i = 0; i < count; ++i) {
            std::vector<std::uint8_t> message(size, std::uint8_t(i));
            message[0] = 135;
            service.Send(message);
        }
    });
    ASSERT_TRUE(Eventually([&] { return client.QueuedBytes() >= CRaknetClient::kMaxQueuedBytes; }));
    // Give the client every chance to take more than it may.
    std::size_t most = 0;
    for (int i = 0; i < 50; ++i) {
        most = std::max(most, client.QueuedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    // One message of slack, because the queue may cross the limit by the message that crossed it.
    EXPECT_LE(most, CRaknetClient::kMaxQueuedBytes + size);
    LinkDataList got = Collect(client, static_cast<std::size_t>(count));
    sender.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(count));
    int i = 0;
    for (const LinkDataPtr& data : got) {
        ASSERT_EQ(static_cast<std::size_t>(data->length), size) << i;
        // Byte 1 holds the message's index truncated to 8 bits, so this checks that order was kept
        // after the stall.
        ASSERT_EQ(data->Bytes()[1], std::uint8_t(i)) << i;
        ++i;
    }
    EXPECT_EQ(client.QueuedBytes(), 0u);
}

// A review of an event file shows what the live view showed: the same
// phase groups, rows with their Tx/Rx side, and the same log lines.

#include "CaptureReview.h"

#include "AppParams.h"
#include "EventCodes.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QStandardItemEx.h"
#include "QWindowReal.h"
#include "QiHeaders.h"
#include "ScopedParams.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Events = std::vector<std::shared_ptr<MsgInfo>>;

std::shared_ptr<MsgInfo> Event(uint32_t type, uint32_t direction, const char* text) {
    auto e = std::make_shared<MsgInfo>();
    e->type = type;
    e->m_direction = direction;
    e->str = QString::fromLatin1(text);
    e->common.logData = text;
    e->eventG.eventCount = 1;
    return e;
}

// Identification and configuration, then one negotiation as the data hub
// hands it over: the receiver's requests, the transmitter's Identification
// and Capability (0x30, 0x31: 0x31 is Received Power 1.2.2 on the receiver's
// side) and its ACKs; then the first packets of power transfer.
Events OneNegotiation() {
    return {Event(RxHeader::SignalStrength, Direction::Rx, "SignalStrength 255"),
            Event(RxHeader::Identification, Direction::Rx, "Identification v1.3"),
            Event(RxHeader::Configuration, Direction::Rx, "Configuration 15W"),
            Event(EventType::ReceiverDeviceStatus, Direction::None, "Receiver Device Status : 15W"),
            Event(EventType::PowerTransferContract, Direction::None, "Power Transfer Contract : 15W"),
            Event(EventType::TxPattern, Direction::Tx, "Pattern: ACK"),
            Event(RxHeader::GeneralRequest, Direction::Rx, "GeneralRequest FSKIdentification"),
            Event(TxHeader::FSKIdentification, Direction::Tx, "FSKIdentification v1.3"),
            Event(RxHeader::GeneralRequest, Direction::Rx, "GeneralRequest FSKCapability"),
            Event(TxHeader::FSKCapability, Direction::Tx, "FSKCapability 15W"),
            Event(RxHeader::SpecificRequest, Direction::Rx, "SpecificRequest guaranteed power"),
            Event(EventType::TxPattern, Direction::Tx, "Pattern: ACK"),
            Event(RxHeader::SpecificRequest, Direction::Rx, "SpecificRequest end negotiation"),
            Event(EventType::TxPattern, Direction::Tx, "Pattern: ACK"),
            Event(RxHeader::ControlError, Direction::Rx, "ControlError 6"),
            Event(RxHeader::ReceivedPower1_2_2, Direction::Rx, "ReceivedPower Mode 1"),
            Event(EventType::TxPattern, Direction::Tx, "Pattern: ACK")};
}

// Every row below the root with its depth, but the start and stop rows.
QStringList TreeTexts(const QStandardItem* item, int depth = 0) {
    QStringList out;
    for (int i = 0; i < item->rowCount(); ++i) {
        const auto* child = static_cast<const QStandardItemEx*>(item->child(i));
        if (depth == 0 && (child->Mode() == ModeStart || child->Mode() == ModeStop)) continue;
        out << QString(depth * 2, QLatin1Char(' ')) + child->text();
        out << TreeTexts(child, depth + 1);
    }
    return out;
}

QStringList WithoutStartAndStop(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (!line.contains(QStringLiteral(" Acquisition"))) out << line;
    return out;
}

// The log pane's lines and the event log file's lines (with their FSK and
// ASK columns), but the start and stop lines.
std::string LogTexts(const QEventWindow& window) {
    QStringList pane;
    for (const QString& line : window.LogLines()) pane << line;
    const QString file = QString::fromStdString(testsupport::ReadFile(window.Files().LogPath()));
    return (WithoutStartAndStop(pane).join('\n') + "\n--- file ---\n" +
            WithoutStartAndStop(file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)).join('\n'))
        .toStdString();
}

class ReviewTreeTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AppParams::Instance()->m_event_dir = (m_dir.path() + "/").toStdString();
        AppParams::Instance()->m_log_dir = (m_dir.path() + "/").toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(ReviewTreeTest, ReviewOfTheEventFileShowsTheLiveTreeAndLog) {
    QWindowReal live;
    live.StartAcquisition();
    const QString sid = live.EventWindow()->Files().EventPath();
    ASSERT_FALSE(sid.isEmpty());
    CRealTimeSample sample;
    sample.events = OneNegotiation();
    live.AddSample(sample);
    live.Refresh();
    live.StopAcquisition();
    const QStringList liveTree = TreeTexts(live.EventWindow()->RootItem());
    // One negotiation group, its transmitter rows marked as such.
    ASSERT_EQ(1, liveTree.filter(QStringLiteral("Negotiation Phase")).size()) << liveTree.join('\n').toStdString();
    ASSERT_TRUE(liveTree.contains(QStringLiteral("Negotiation Phase (8 events)"))) << liveTree.join('\n').toStdString();
    ASSERT_TRUE(liveTree.contains(QStringLiteral("  Tx FSKCapability 15W")));
    ASSERT_NE(std::string::npos, LogTexts(*live.EventWindow()).find("\n FSK Tx [11] FSKCapability 15W\n"))
        << LogTexts(*live.EventWindow());

    Events loaded;
    ASSERT_TRUE(CaptureReview::ReadEventFile(sid, loaded));
    ASSERT_EQ(OneNegotiation().size(), loaded.size());
    QWindowReal review;
    CaptureReview::Replay(review, loaded);

    EXPECT_EQ(liveTree.join('\n').toStdString(),
              TreeTexts(review.EventWindow()->RootItem()).join('\n').toStdString());
    EXPECT_EQ(LogTexts(*live.EventWindow()), LogTexts(*review.EventWindow()));
}

}  // namespace

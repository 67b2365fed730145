/*
 * Checks QEventWindow, which takes batches of records through ProcessEvents, gives each a number,
 * and files them into a tree under a root row. The tree holds start and stop rows, phase groups
 * with counts and time spans, control-error and digital-ping runs with capped leaves, and warning
 * rows. Each event also gets a log line, and StartAcquisition opens an event file and a log file
 * that take every record. The fixture points both capture folders at fresh directories and uses a
 * fixed clock at 10:00 on 2026-01-02, so numbers, file names and stamps are predictable. Tests
 * cover numbering, run titles, group sums for out-of-range values read from a file, trimming to
 * the row cap, log formats, file failures, Clear, selection and expansion of the visible tree.
 */
#include "QEventWindow.h"

#include "AppParams.h"
#include "EventFileReader.h"
#include "FileSizeLimit.h"
#include "LogFile.h"
#include "QStandardItemEx.h"
#include "ScopedParams.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

using viewtest::ControlError;
using viewtest::Event;
using viewtest::WithBurst;

namespace {

// An event window with fresh capture folders and a clock standing at 10:00.
struct EventWindowFixture : ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

    // A window time of 15 gives a row cap of 7,500, and text logging is the default that the hex
    // tests switch on themselves.
    void SetUp() override {
        AppParams* p = AppParams::Instance();
        p->m_event_dir = viewtest::FreshCaptureDir();
        p->m_log_dir = viewtest::FreshCaptureDir();
        p->m_window_time = 15;
        p->m_b_log_hex = false;
        window = std::make_unique<QEventWindow>(nullptr, std::make_shared<viewtest::FixedClock>());
    }
    // The window is destroyed before the folder settings are cleared, so it cannot touch the
    // capture files after its paths are gone.
    void TearDown() override {
        window.reset();
        AppParams::Instance()->m_event_dir.clear();
        AppParams::Instance()->m_log_dir.clear();
    }
    QStandardItemEx* Root() { return window->RootItem(); }
    // Every row under the root is a QStandardItemEx, so the downcast gives access to the row's
    // mode and record.
    QStandardItemEx* RootChild(int i) { return static_cast<QStandardItemEx*>(Root()->child(i)); }
    QStringList RootTexts() {
        QStringList t;
        for (int i = 0; i < Root()->rowCount(); ++i) t << Root()->child(i)->text();
        return t;
    }

    std::unique_ptr<QEventWindow> window;
};

// The start row takes number 1 and the five RP events take 2 to 6. The time-out keeps 7 in the
// batch, but its tree row holds 8, and the next event gets 9.
TEST_F(EventWindowFixture, NumbersWithCepTimeoutTakingTwoNumbers) {
    window->StartAcquisition();
    std::vector<std::shared_ptr<MsgInfo>> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(Event(0x04, 2, "RP"));
    auto cep = Event(256, 0, "Violation: CEP Timeout");
    cep->common.typeString = "Violation";
    cep->common.Summary = "CEP Timeout";
    batch.push_back(cep);
    auto after = Event(0x01, 2, "SS");
    batch.push_back(after);
    window->ProcessEvents(batch);

    // The batch record keeps the first of the two numbers; the tree row and its log line show the
    // second.
    EXPECT_EQ(cep->id, 7);
    EXPECT_EQ(cep->common.eventNumber, 7);
    auto* item = RootChild(2);  // start, transfer group, CEP item
    ASSERT_EQ(item->Mode(), ModeErrorItem);
    EXPECT_EQ(item->text(), "Violation: CEP Timeout");
    EXPECT_EQ(item->Record().id, 8);
    EXPECT_EQ(item->Record().common.Summary, "CEP Timeout");
    EXPECT_EQ(after->id, 9);
    EXPECT_EQ(window->LogLines().back(), "Rx [9] SS");
    // A record made with direction 0 logs three spaces where "Rx" or "Tx" would stand.
    EXPECT_EQ(window->LogLines()[window->LogLines().size() - 2], "   [8] Violation: CEP Timeout");
    // After the time-out the phase starts over with a group of its own.
    EXPECT_EQ(RootChild(3)->text(), "Power Ping Phase (1 events)");
}

// The run title shows the lowest and the highest error with their frequencies. Of the two -3.0%
// entries, the earlier one at 141000 Hz is kept, not the one at 143000 Hz.
TEST_F(EventWindowFixture, ControlErrorRunTitleKeepsEarliestExtremes) {
    window->ProcessEvents({ControlError(2.0f, 140000), ControlError(-3.0f, 141000),
                           ControlError(5.0f, 142000), ControlError(-3.0f, 143000)});
    auto* phase = RootChild(0);
    EXPECT_EQ(phase->text(), "Power Transfer Phase (4 events)");
    ASSERT_EQ(phase->rowCount(), 1);
    auto* run = static_cast<QStandardItemEx*>(phase->child(0));
    EXPECT_EQ(run->Mode(), ModeControlErrorRun);
    EXPECT_EQ(run->text(), "Control Error: -3.0% 141000HZ to 5.0% 142000HZ (4 events)");
    EXPECT_EQ(run->rowCount(), 4);

    // Any other event ends the run; the next control error opens a new one.
    window->ProcessEvents({Event(0x04, 2, "RP"), ControlError(1.0f, 150000)});
    // The RP row ends the open run, so the next control error opens a second run with one event,
    // whose low and high ends are the same.
    ASSERT_EQ(phase->rowCount(), 3);
    EXPECT_EQ(phase->child(1)->text(), "Rx RP");
    EXPECT_EQ(phase->child(2)->text(), "Control Error: 1.0% 150000HZ to 1.0% 150000HZ (1 events)");
}

// The SS event is a leaf at child 0 and the three DPs join one run at child 1. Their title shows
// 0.0% and 0 Hz because these records carry no error or frequency.
TEST_F(EventWindowFixture, DigitalPingRunInPowerPing) {
    window->ProcessEvents({Event(0x01, 2, "SS"), Event(253, 0, "DP"), Event(253, 0, "DP"),
                           Event(253, 0, "DP")});
    auto* phase = RootChild(0);
    EXPECT_EQ(phase->text(), "Power Ping Phase (4 events)");
    auto* run = static_cast<QStandardItemEx*>(phase->child(1));
    EXPECT_EQ(run->Mode(), ModeDigitalPingRun);
    EXPECT_EQ(run->text(), "Digital Ping: 0.0% 0HZ to 0.0% 0HZ (3 events)");
    // Digital Pings log with no direction and no time.
    EXPECT_EQ(window->LogLines().back(), "   [4] DP");
}

// 60 control errors: the first is -90% at 1 Hz, and the rest take i % 7, with a highest value of 6
// at 2 Hz. The run keeps only kRunLeafCap leaf rows, but its title, count and first and last
// numbers still cover all 60.
TEST_F(EventWindowFixture, LongRunKeepsNewestLeavesButCountsAndRangesEveryMember) {
    std::vector<std::shared_ptr<MsgInfo>> batch{ControlError(-90.0f, 1)};
    for (int i = 0; i < 59; ++i) batch.push_back(ControlError(float(i % 7), 2));
    window->ProcessEvents(batch);
    auto* run = static_cast<QStandardItemEx*>(RootChild(0)->child(0));
    EXPECT_EQ(run->rowCount(), QEventWindow::kRunLeafCap);
    EXPECT_EQ(run->text(), "Control Error: -90.0% 1HZ to 6.0% 2HZ (60 events)");
    EXPECT_EQ(run->Record().eventG.eventCount, 60);
    EXPECT_EQ(run->Record().eventG.FirstEventNumber, 1);
    EXPECT_EQ(run->Record().eventG.lastEventNumber, 60);
}

// The group's span runs from the earliest start, 100, to the latest end, 5000000, so its duration
// is 5000000 - 100 = 4999900 us, shown as "00:00:04.999900". Failure and warning counts add up
// across the records.
TEST_F(EventWindowFixture, GroupsAddUpCountsAndTimes) {
    auto first = Event(0x04, 2, "a");
    first->timing.startTime = 100;
    first->timing.endTime = 200;
    first->eventG.failureCount = 1;
    auto last = Event(0x04, 2, "b");
    last->timing.startTime = 4000000;
    last->timing.endTime = 5000000;
    last->eventG.warningCount = 1;
    window->ProcessEvents({first, last});
    const MsgInfo& g = RootChild(0)->Record();
    EXPECT_EQ(g.timings.startTime, 100);
    EXPECT_EQ(g.timings.endTime, 5000000);
    EXPECT_EQ(g.timings.duration, "00:00:04.999900");
    EXPECT_EQ(g.eventG.eventCount, 2);
    EXPECT_EQ(g.eventG.failureCount, 1);
    EXPECT_EQ(g.eventG.warningCount, 1);
    EXPECT_EQ(Root()->text().endsWith("(2 events)"), true);
    // Leaves share the batch's record rather than copying it.
    EXPECT_EQ(static_cast<QStandardItemEx*>(RootChild(0)->child(0))->SharedRecord().get(), first.get());
}

// A file may hold any number where a count or a time belongs: a group row
// adds them up and takes their difference without leaving the 64-bit range.
// A count outside 0..2^31 or a time outside 0..2^62 us is read as absent;
// the rest of the record stays.
TEST_F(EventWindowFixture, GroupsOfRecordsFromAFileStayInRangeWhateverNumbersItHolds) {
    // Each case writes two records as JSON, each followed by a zero byte, reads them back through
    // EventFileReader, and checks the one group they form. Counts add up only inside 0..2^31: two
    // int64 maxima give 0, and two counts at exactly 2^31 give 2^32. Times outside 0..2^62 are
    // ignored, so with a start of -2^63 the span runs from the first record's end, 200, to
    // 5000000: 4999800 us.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kCountLimit = int64_t(1) << 31;
    constexpr int64_t kTimeLimit = int64_t(1) << 62;
    struct Record {
        int64_t count;
        int64_t start;
        int64_t end;
    };
    struct Case {
        const char* name;
        Record records[2];
        int64_t events;        // the group's count
        const char* duration;  // the group's duration
    };
    const Case cases[] = {
        {"two huge counts", {{kMax, 100, 200}, {kMax, 4000000, 5000000}}, 0, "00:00:04.999900"},
        {"a negative count", {{-5, 100, 200}, {1, 4000000, 5000000}}, 1, "00:00:04.999900"},
        {"counts at the limit", {{kCountLimit, 100, 200}, {kCountLimit, 4000000, 5000000}}, 2 * kCountLimit,
         "00:00:04.999900"},
        {"a count past it", {{kCountLimit + 1, 100, 200}, {1, 4000000, 5000000}}, 1, "00:00:04.999900"},
        // An absent time moves neither end of the group's span.
        {"a start of -2^63", {{1, kMin, 200}, {1, 4000000, 5000000}}, 2, "00:00:04.999800"},
        {"a start of 2^63-1", {{1, kMax, 200}, {1, 4000000, 5000000}}, 2, "00:00:04.999800"},
        {"an end of 2^63-1", {{1, 100, 200}, {1, 4000000, kMax}}, 2, "00:00:03.999900"},
        {"an end of -2^63", {{1, 100, 200}, {1, 4000000, kMin}}, 2, "00:00:03.999900"},
        {"an end before the start", {{1, 4000000, 5000000}, {1, 100, 200}}, 2, "00:00:04.999900"},
        {"times at the limit", {{1, 1, 2}, {1, 3, kTimeLimit - 1}}, 2, "1281023894:00:27.387902"},
        {"times past it", {{1, -kTimeLimit, 200}, {1, 4000000, kTimeLimit}}, 2, "00:00:03.999800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        for (int i = 0; i < 2; ++i) {
            MsgInfo e;
            e.type = 0x04;
            e.m_direction = 2;
            e.str = QString("event %1").arg(i + 1);
            e.eventG.eventCount = c.records[i].count;
            // Each record carries one failure, so the group's failure count of 2 shows that a
            // discarded count or time leaves the rest of the record in use.
            e.eventG.failureCount = 1;
            e.timing.startTime = c.records[i].start;
            e.timing.endTime = c.records[i].end;
            e.timing.startTimeStamp = "kept";
            file += e.ToJson() + '\0';
        }
        // A new window for each case keeps the cases from adding up in a single group.
        window = std::make_unique<QEventWindow>(nullptr, std::make_shared<viewtest::FixedClock>());
        window->ProcessEvents(EventFileReader::ReadBytes(file));
        ASSERT_EQ(1, Root()->rowCount());
        const MsgInfo& g = RootChild(0)->Record();
        EXPECT_EQ(c.events, g.eventG.eventCount);
        const QString title = QString("(%1 events)").arg(c.events);
        EXPECT_TRUE(RootChild(0)->text().endsWith(title)) << RootChild(0)->text().toStdString();
        EXPECT_TRUE(Root()->text().endsWith(title)) << Root()->text().toStdString();
        EXPECT_EQ(c.duration, g.timings.duration);
        EXPECT_EQ(2, g.eventG.failureCount);
        ASSERT_EQ(2, RootChild(0)->rowCount());
        const MsgInfo& leaf = static_cast<QStandardItemEx*>(RootChild(0)->child(1))->Record();
        EXPECT_EQ("event 2", leaf.str);
        EXPECT_EQ("kept", leaf.timing.startTimeStamp);
    }
}

// A group row spans from the earliest to the latest time its records give,
// in whatever order they come, each end with the stamp of the time it took.
// A time a file holds outside 0..2^62 us is absent, as is the 0 of a record
// without times, and an absent time moves neither end.
TEST_F(EventWindowFixture, GroupRowsSpanTheKnownTimesOfTheirRecords) {
    // The start is the smallest known time among all starts and ends, and the end is the largest.
    // Each takes the stamp of the field it came from: in "a time below 0" the -369 start is
    // dropped, so the span begins at 200 and carries the stamp "end 1".
    constexpr int64_t kLimit = int64_t(1) << 62;
    struct Span {
        int64_t start;
        int64_t end;
    };
    struct Case {
        const char* name;
        std::vector<Span> records;  // as the file holds them
        int64_t start;
        const char* startStamp;
        int64_t end;
        const char* endStamp;
        const char* duration;
    };
    const Case cases[] = {
        {"in order", {{100, 200}, {4000000, 5000000}}, 100, "start 1", 5000000, "end 2", "00:00:04.999900"},
        {"out of order", {{4000000, 5000000}, {100, 200}}, 100, "start 2", 5000000, "end 1", "00:00:04.999900"},
        {"times down to -2^62", {{kLimit - 1, kLimit - 1}, {1 - kLimit, 1 - kLimit}}, kLimit - 1, "start 1",
         kLimit - 1, "end 1", "00:00:00.000000"},
        {"a time below 0", {{-369, 200}, {4000000, 5000000}}, 200, "end 1", 5000000, "end 2", "00:00:04.999800"},
        {"an end past 2^62", {{100, 200}, {4000000, kLimit}}, 100, "start 1", 4000000, "start 2",
         "00:00:03.999900"},
        {"a record without times last", {{100, 200}, {4000000, 5000000}, {0, 0}}, 100, "start 1", 5000000, "end 2",
         "00:00:04.999900"},
        {"no times at all", {{0, 0}}, 0, "", 0, "", "00:00:00.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        int n = 0;
        for (const Span& s : c.records) {
            MsgInfo e;
            e.type = 0x04;
            e.str = QString("event %1").arg(++n);
            e.timing.startTime = s.start;
            e.timing.endTime = s.end;
            // Stamps are set only for nonzero times, so a time treated as absent also leaves its
            // stamp empty, and the "no times at all" case expects empty stamps.
            if (s.start != 0) e.timing.startTimeStamp = "start " + std::to_string(n);
            if (s.end != 0) e.timing.endTimeStamp = "end " + std::to_string(n);
            file += e.ToJson() + '\0';
        }
        window = std::make_unique<QEventWindow>(nullptr, std::make_shared<viewtest::FixedClock>());
        window->ProcessEvents(EventFileReader::ReadBytes(file));
        ASSERT_EQ(1, Root()->rowCount());
        // The span rule must hold at both levels, for the phase group and for the root that sums
        // it.
        for (const QStandardItemEx* group : {RootChild(0), Root()}) {
            const EventTimings& t = group->Record().timings;
            EXPECT_EQ(c.start, t.startTime);
            EXPECT_EQ(c.startStamp, t.startTimeStamp);
            EXPECT_EQ(c.end, t.endTime);
            EXPECT_EQ(c.endStamp, t.endTimeStamp);
            EXPECT_EQ(c.duration, t.duration);
        }
    }
}

// The tree row keeps a copy of the record without its trigger, while the batch's record keeps its
// own. After the batch pointers are released, both bursts expire: neither the plain row nor the
// control-error run holds a reference.
TEST_F(EventWindowFixture, RowsDoNotKeepBurstsAlive) {
    auto withBurst = WithBurst(Event(0x04, 2, "RP"), 1000);
    std::weak_ptr<TriggerData> burst = withBurst->m_trigger;
    auto ce = WithBurst(ControlError(3.0f, 1), 2000);
    std::weak_ptr<TriggerData> ceBurst = ce->m_trigger;
    window->ProcessEvents({withBurst, ce});
    const MsgInfo& kept = static_cast<QStandardItemEx*>(RootChild(0)->child(0))->Record();
    EXPECT_EQ(kept.id, 1);
    EXPECT_EQ(kept.str, "RP");
    EXPECT_EQ(kept.m_trigger, nullptr);
    EXPECT_NE(withBurst->m_trigger, nullptr);  // the batch's record is left whole
    withBurst.reset();
    ce.reset();
    EXPECT_TRUE(burst.expired());
    EXPECT_TRUE(ceBurst.expired());
}

// 799 RP rows and one run make 800 rows in the transfer group. Trimming brings the group to 750, a
// tenth of the 7,500 cap, keeping the first row, while the title still counts all 800. The group
// is root child 1 because the start row comes first.
TEST_F(EventWindowFixture, TrimKeepsFirstRowAndNeverLosesTheOpenRun) {
    window->StartAcquisition();  // row cap 7,500: a phase group keeps 750 rows
    ASSERT_EQ(window->RowCap(), 7500);
    std::vector<std::shared_ptr<MsgInfo>> batch;
    for (int i = 0; i < 799; ++i) batch.push_back(Event(0x04, 2, QString("RP %1").arg(i)));
    batch.push_back(ControlError(1.0f, 1));
    window->ProcessEvents(batch);
    auto* phase = RootChild(1);
    EXPECT_EQ(phase->rowCount(), 750);
    EXPECT_EQ(phase->child(0)->text(), "Rx RP 0");
    EXPECT_EQ(phase->text(), "Power Transfer Phase (800 events)");  // counts keep trimmed rows
    // The open run survived the trim and is still joined.
    window->ProcessEvents({ControlError(2.0f, 1)});
    // After the trim, the next control error still joins the same run, which now counts 2 events.
    EXPECT_EQ(phase->child(phase->rowCount() - 1)->text(),
              "Control Error: 1.0% 1HZ to 2.0% 1HZ (2 events)");
}

// The same batch of 2000 RPs and 60 control errors goes through a review and through a live
// capture. A review removes only ten rows, leaving 2000 + 1 - 10 = 1991, and keeps all 60 run
// leaves. A live capture cuts the group to 750 and keeps kRunLeafCap leaves.
TEST_F(EventWindowFixture, AReviewShowsEveryRowAndTrimsTenABatchAsTheBatchStepAlwaysHas) {
    std::vector<std::shared_ptr<MsgInfo>> batch;
    for (int i = 0; i < 2000; ++i) batch.push_back(Event(0x04, 2, QString("RP %1").arg(i)));
    for (int i = 0; i < 60; ++i) batch.push_back(ControlError(float(i), 1));
    struct Case {
        bool review;
        int groupRows;  // after the one batch
        int runLeaves;
    };
    // A live capture trims all at once to the tenth of the row cap and keeps
    // the newest run leaves; a review takes at most ten rows and keeps all.
    const Case cases[] = {{true, 2000 + 1 - 10, 60}, {false, 750, QEventWindow::kRunLeafCap}};
    for (const Case& c : cases) {
        // Clear and SetReview come before StartAcquisition, so each case starts from an empty tree
        // in its own mode.
        window->Clear();
        window->SetReview(c.review);
        window->StartAcquisition();
        window->ProcessEvents(batch);
        window->StopAcquisition();
        auto* phase = RootChild(1);
        EXPECT_EQ(phase->text(), "Power Transfer Phase (2060 events)") << c.review;
        EXPECT_EQ(phase->rowCount(), c.groupRows) << c.review;
        EXPECT_EQ(phase->child(0)->text(), "Rx RP 0") << c.review;
        QStandardItem* run = phase->child(phase->rowCount() - 1);
        EXPECT_EQ(run->rowCount(), c.runLeaves) << c.review;
        // TreeRows counts the start row, the phase group, the group's rows, the run's leaves and
        // the stop row, but not the root itself.
        EXPECT_EQ(window->TreeRows(), 1 + 1 + phase->rowCount() + run->rowCount() + 1) << c.review;
    }
}

// 60 sessions of 206 rows make 12,360 rows, well over the 7,500 cap, so whole finished groups from
// the oldest sessions must go after each batch.
TEST_F(EventWindowFixture, LiveTreeStaysWithinTheRowCapDroppingTheOldestFinishedGroups) {
    window->StartAcquisition();
    ASSERT_EQ(window->RowCap(), 7500);
    // One session: a ping group, an identification group, a transfer group
    // of 200 rows, the time-out row: 206 rows.
    auto session = [](int n) {
        std::vector<std::shared_ptr<MsgInfo>> b{Event(0x01, 2, QString("SS %1").arg(n)),
                                                Event(0x51, 2, "CFG")};
        for (int i = 0; i < 200; ++i) b.push_back(Event(0x04, 2, "RP"));
        b.push_back(Event(256, 0, "Violation: CEP Timeout"));
        return b;
    };
    for (int n = 0; n < 60; ++n) {
        window->ProcessEvents(session(n));
        ASSERT_LE(window->TreeRows(), window->RowCap()) << n;
    }
    // A last, open transfer group is never cut from above.
    std::vector<std::shared_ptr<MsgInfo>> open{Event(0x01, 2, "SS last"), Event(0x51, 2, "CFG")};
    for (int i = 0; i < 700; ++i) open.push_back(Event(0x04, 2, "RP"));
    window->ProcessEvents(open);
    EXPECT_LE(window->TreeRows(), window->RowCap());
    // The drop removes whole groups of at most about 206 rows, so the tree stays within 210 rows
    // of the cap rather than being cut far below it.
    EXPECT_GT(window->TreeRows(), window->RowCap() - 210);  // whole rows go, no more than needed

    // The start row stays on top; the oldest sessions went, the newest stayed.
    EXPECT_EQ(RootChild(0)->Mode(), ModeStart);
    QStringList firstLeaves;
    for (int i = 0; i < Root()->rowCount(); ++i)
        if (QStandardItem* leaf = Root()->child(i)->child(0)) firstLeaves << leaf->text();
    EXPECT_FALSE(firstLeaves.contains("Rx SS 0"));
    EXPECT_TRUE(firstLeaves.contains("Rx SS 59"));
    const int last = Root()->rowCount() - 1;
    // The open transfer group, with all 700 rows, is the last root child; its ping group, whose
    // leaf is "Rx SS last", sits two rows above it.
    EXPECT_EQ(RootChild(last)->rowCount(), 700);
    EXPECT_EQ(RootChild(last - 2)->child(0)->text(), "Rx SS last");
    // The counts still take every event, and the row count is the tree's.
    EXPECT_EQ(Root()->Record().eventG.eventCount, 60 * 202 + 702);  // time-outs count apart
    int rows = 0;
    // Walks every row under the root, recursively, so TreeRows can be compared with the rows
    // actually in the model.
    std::function<void(QStandardItem*)> count = [&](QStandardItem* i) {
        for (int r = 0; r < i->rowCount(); ++r) {
            ++rows;
            count(i->child(r));
        }
    };
    count(Root());
    EXPECT_EQ(window->TreeRows(), rows);
    // The log keeps its own cap of lines.
    EXPECT_LE(int(window->LogLines().size()), window->RowCap());
}

// The cases show 500 rows per second of window time: 15 gives 7,500 and 60 gives 30,000. 0 and -3
// get the cap of 15, and 1000 gets the cap of 60.
TEST_F(EventWindowFixture, RowCapFollowsClampedWindowTime) {
    const std::pair<int, int> cases[] = {{15, 7500}, {0, 7500}, {-3, 7500}, {60, 30000}, {1000, 30000}};
    for (const auto& c : cases) {
        AppParams::Instance()->m_window_time = c.first;
        // The cap is read again at each StartAcquisition, so changing the setting alone does not
        // change RowCap.
        window->StartAcquisition();
        EXPECT_EQ(window->RowCap(), c.second) << c.first;
    }
}

// Times are the fixed clock's 10:00 plus each event's start in microseconds. 1500000 gives
// 10:00:01.500, and 90002000000 us is 25 h 0 min 2 s, which passes midnight and shows as
// 11:00:02.000. The untimed packet's line has no time at all.
TEST_F(EventWindowFixture, LogLineTimesComeFromTheEventsStartAfterTheInjectedStart) {
    window->StartAcquisition();
    auto pattern = WithBurst(Event(240, 1, "Pattern: ACK"), 1500000);
    // FSK packets carry no burst: their line shows the packet's own start.
    auto fskPacket = Event(0x31, 1, "FSK Capability");
    fskPacket->m_packet_start_us = 1750000;
    auto untimed = Event(0x30, 1, "FSK Identification");  // no start known
    auto askPacket = WithBurst(Event(0x04, 2, "RP"), 90000000000LL + 2000000);  // wraps a day
    window->ProcessEvents({pattern, fskPacket, untimed, askPacket});
    window->StopAcquisition();

    const auto& lines = window->LogLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "   [1] Start Acquisition: Acquisition started");
    EXPECT_EQ(lines[1], "10:00:01.500 Tx [2] Pattern: ACK");
    EXPECT_EQ(lines[2], "10:00:01.750 Tx [3] FSK Capability");
    EXPECT_EQ(lines[3], "Tx [4] FSK Identification");
    EXPECT_EQ(lines[4], "11:00:02.000 Rx [5] RP");
    EXPECT_TRUE(lines[5].startsWith("   [6] Stop Acquisition: Acquisition stoped at 2026-01-02 10:00:00"));
    // The text pane shows the same six lines as LogLines.
    EXPECT_EQ(window->Form().plainTextEdit->toPlainText().split('\n').size(), 6);

    // The log file starts at the first event: the start line is not in it. Each line is the event
    // time, an FSK or ASK tag, then the shown line, and ends in CRLF.
    const std::string log = testsupport::ReadFile(window->Files().LogPath());
    EXPECT_EQ(log,
              "10:00:01.500  FSK 10:00:01.500 Tx [2] Pattern: ACK\r\n"
              "10:00:01.750  FSK 10:00:01.750 Tx [3] FSK Capability\r\n"
              " FSK Tx [4] FSK Identification\r\n"
              "11:00:02.000  ASK 11:00:02.000 Rx [5] RP\r\n"
              "   [6] Stop Acquisition: Acquisition stoped at 2026-01-02 10:00:00\r\n");
}

// With hex logging, the RP line shows its packet bytes, and the DP line keeps its text. The
// records of type 258 and 259 produce no log line.
TEST_F(EventWindowFixture, HexLogShowsPacketBytesButPingsKeepTheirText) {
    AppParams::Instance()->m_b_log_hex = true;
    auto rp = Event(0x04, 2, "RP");
    rp->packet.PacketData = "04 80 84 ";
    window->ProcessEvents({rp, Event(253, 0, "DP"), Event(258, 0, "status"), Event(259, 0, "contract")});
    ASSERT_EQ(window->LogLines().size(), 2u);  // 258 and 259 get no line
    EXPECT_EQ(window->LogLines()[0], "Rx [1] 04 80 84 ");
    EXPECT_EQ(window->LogLines()[1], "   [2] DP");
}

// The expected JSON is taken before ProcessEvents numbers the records, so the file holds the
// records as they came in. Records 258, 259 and 256, which have no log line, still go to the file.
TEST_F(EventWindowFixture, EventFileHoldsEachRecordsJsonAndZeroByteAsItArrived) {
    window->StartAcquisition();
    std::vector<std::shared_ptr<MsgInfo>> batch{Event(0x01, 2, "SS"), Event(258, 0, "status"),
                                                Event(259, 0, "contract"), Event(256, 0, "cep")};
    std::vector<std::string> expected;
    for (const auto& e : batch) expected.push_back(e->ToJson());  // unnumbered
    window->ProcessEvents(batch);
    // Flushed record by record: complete on disk before the stop.
    EXPECT_EQ(viewtest::SplitRecords(testsupport::ReadFile(window->Files().EventPath())), expected);
    const QString path = window->Files().EventPath();
    window->StopAcquisition();
    EXPECT_FALSE(window->Files().EventFileOpen());
    EXPECT_EQ(viewtest::SplitRecords(testsupport::ReadFile(path)), expected);
    // The file name comes from the fixed clock's date and time.
    EXPECT_TRUE(path.startsWith(QString::fromStdString(AppParams::Instance()->m_event_dir) +
                                "EventWindow_2026_01_02 10_00_00"));
}

// Both starts fall in the clock's same second, so the second pair of files gets the suffix "_2",
// and the first file keeps only its own event.
TEST_F(EventWindowFixture, TwoStartsInOneSecondKeepBothFiles) {
    window->StartAcquisition();
    window->ProcessEvents({Event(0x01, 2, "first")});
    const QString firstSid = window->Files().EventPath();
    const QString firstLog = window->Files().LogPath();
    window->StartAcquisition();  // same clock second
    window->ProcessEvents({Event(0x01, 2, "second")});
    EXPECT_NE(window->Files().EventPath(), firstSid);
    EXPECT_NE(window->Files().LogPath(), firstLog);
    EXPECT_TRUE(window->Files().EventPath().endsWith("10_00_00_2.sid"));
    EXPECT_NE(testsupport::ReadFile(firstSid).find("first"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(firstSid).find("second"), std::string::npos);
}

// The event folder cannot be opened. CaptureFileFailed fires once even though two events arrive,
// the log file still opens, and numbering goes on: start 1, events 2 and 3, next 4.
TEST_F(EventWindowFixture, UnopenableFileIsReportedOnceAndCaptureGoesOn) {
    AppParams::Instance()->m_event_dir = "/nonexistent-folder/x/";
    int failures = 0;
    QString message;
    QObject::connect(window.get(), &QEventWindow::CaptureFileFailed, [&](const QString& m) {
        ++failures;
        message = m;
    });
    window->StartAcquisition();
    window->ProcessEvents({Event(0x01, 2, "SS"), Event(0x71, 2, "ID")});
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(message.contains("/nonexistent-folder/x/EventWindow_"));
    EXPECT_FALSE(window->Files().EventFileOpen());
    EXPECT_TRUE(window->Files().LogFileOpen());  // the other file still records
    EXPECT_EQ(window->NextEventNumber(), 4);
    EXPECT_EQ(window->LogLines().size(), 3u);
    bool shown = false;
    // The box is found among the top-level widgets and closed whatever its text, so no box is left
    // open for later tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (box->text() == message) {
                shown = true;
                // The program's box convention: title, the Yes button alone, modal.
                EXPECT_EQ(box->windowTitle(), "Waring");
                EXPECT_EQ(box->standardButtons(), QMessageBox::Yes);
                EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            }
            box->close();
        }
    EXPECT_TRUE(shown);
}

// A file size limit 32 KiB above the current process log applies only inside the block. Batches of
// ten SS events continue until both capture files have failed, then one more, with the loop
// bounded by limit / 150 + 2. Each file must be reported once, with the EFBIG message, both to
// TakeFileFailures and in the process log.
TEST_F(EventWindowFixture, FilesOnAFullDiskAreToldOnceAndKeepWholeRecordsWhileTheTreeGoesOn) {
    LogFile::Instance()->Write("full disk test");  // the process log exists and has room
    const QString logPath = QString::fromStdString(LogFile::Instance()->Path());
    // The process log grows during the test as well, so the limit is set relative to its size,
    // giving it room.
    const uint64_t limit = uint64_t(QFileInfo(logPath).size()) + 32 * 1024;
    std::vector<std::string> failures;
    int events = 0;
    {
        testsupport::ScopedFileSizeLimit full(limit);
        window->StartAcquisition();
        // Batches until both files are refused (a log line takes at least
        // 15 bytes), then one more.
        bool more = true;
        for (uint64_t batch = 0; more && batch < limit / 150 + 2; ++batch) {
            more = failures.size() < 2;
            std::vector<std::shared_ptr<MsgInfo>> ten;
            for (int i = 0; i < 10; ++i) ten.push_back(Event(0x01, 2, "SS"));
            window->ProcessEvents(ten);
            events += 10;
            for (std::string& text : window->TakeFileFailures()) failures.push_back(text);
        }
        window->StopAcquisition();
        for (std::string& text : window->TakeFileFailures()) failures.push_back(text);
    }
    const std::string sid = window->Files().EventPath().toStdString();
    const std::string log = window->Files().LogPath().toStdString();
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EQ(failures, (std::vector<std::string>{"Can't write " + sid + ": " + reason,
                                                  "Can't write " + log + ": " + reason}));
    const std::string processLog = testsupport::ReadFile(logPath);
    for (const std::string& path : {sid, log})
        EXPECT_EQ(testsupport::Occurrences(processLog, "Can't write " + path), 1) << path;
    // The tree took every event.
    EXPECT_EQ(window->NextEventNumber(), events + 3);

    // The event file: whole records, each read back.
    const std::string bytes = testsupport::ReadFile(QString::fromStdString(sid));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    const auto kept = EventFileReader::ReadBytes(bytes);
    // Every zero byte in the file ends a record that reads back, and the file ends with one, so no
    // partial record was written.
    EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\0')), kept.size());
    EXPECT_LT(kept.size(), size_t(events));
    for (const auto& e : kept) EXPECT_EQ(e->type, 0x01u);
    // The event log: whole lines only.
    const QString text = QString::fromStdString(testsupport::ReadFile(QString::fromStdString(log)));
    ASSERT_TRUE(text.endsWith("\r\n"));
    // Each line may begin with a time and " ASK ", then "Rx " or three spaces, a bracketed number
    // and text; a cut line would fail this match.
    const QRegularExpression line(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})?( ASK )?(Rx |   )\\[\\d+\\] .+$"));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_LT(lines.size(), events);
    for (const QString& l : lines) EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
}

// Clear empties the root, the log and the pane, but the model still holds the root row, the event
// file stays open, and numbering goes on: start 1, SS 2, and the next SS is 3.
TEST_F(EventWindowFixture, ClearEmptiesTreeAndLogButKeepsCounterAndFiles) {
    window->StartAcquisition();
    window->ProcessEvents({Event(0x01, 2, "SS")});
    window->Clear();
    EXPECT_EQ(Root()->rowCount(), 0);
    EXPECT_EQ(window->Model()->rowCount(), 1);
    EXPECT_TRUE(window->LogLines().empty());
    EXPECT_TRUE(window->Form().plainTextEdit->toPlainText().isEmpty());
    EXPECT_TRUE(window->Files().EventFileOpen());
    window->ProcessEvents({Event(0x01, 2, "SS")});
    EXPECT_EQ(window->LogLines().front(), "Rx [3] SS");
}

// Root and phase group rows send id 0, the start row and the leaves send their own numbers, and
// clicking the Digital Ping run row emits nothing, though its leaf does.
TEST_F(EventWindowFixture, ClickingARowSelectsItsRecordExceptDigitalPingRuns) {
    window->StartAcquisition();
    window->ProcessEvents({Event(0x01, 2, "SS"), Event(253, 0, "DP")});
    std::vector<std::pair<int, int64_t>> selected;
    QObject::connect(window.get(), &QEventWindow::EventWindowSelect_Signal,
                     [&](const MsgInfo& r, StandardItemMode m) { selected.push_back({m, r.id}); });
    auto* phase = RootChild(1);
    window->eventClidked(Root()->index());
    window->eventClidked(RootChild(0)->index());
    window->eventClidked(phase->index());
    window->eventClidked(phase->child(0)->index());
    window->eventClidked(phase->child(1)->index());              // Digital Ping run: nothing
    window->eventClidked(phase->child(1)->child(0)->index());
    const std::vector<std::pair<int, int64_t>> want{
        {ModeRoot, 0}, {ModeStart, 1}, {ModePhaseGroup, 0}, {ModeRecord, 2}, {ModeRecord, 3}};
    EXPECT_EQ(selected, want);
}

// Tab 1 holds the tree view, which must be visible before the window expands rows and widens the
// column as batches arrive.
TEST_F(EventWindowFixture, VisibleTreeExpandsNewGroupsAndWidensToNewRows) {
    window->show();
    window->Form().tabWidget->setCurrentIndex(1);
    ASSERT_TRUE(window->Form().eventView->isVisible());
    window->ProcessEvents({Event(0x01, 2, "SS"), ControlError(1.0f, 1)});
    QTreeView* view = window->Form().eventView;
    auto* phase = RootChild(1);
    EXPECT_TRUE(view->isExpanded(Root()->index()));
    EXPECT_TRUE(view->isExpanded(phase->index()));
    const int before = view->columnWidth(0);
    const QString longText(300, QLatin1Char('W'));
    window->ProcessEvents({Event(0x04, 2, longText)});
    EXPECT_GT(view->columnWidth(0), before);
    // The column becomes at least as wide as the 300-character text, measured with the view's
    // font.
    EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(longText));

    // A finished phase folds, its runs with it; the new one opens.
    const QModelIndex run = phase->child(0)->index();  // the control error run
    EXPECT_TRUE(view->isExpanded(run));
    // The configuration event closes the transfer phase. That group and its run fold, and the new
    // group, root child 2, opens.
    window->ProcessEvents({Event(0x51, 2, "Configuration")});
    EXPECT_FALSE(view->isExpanded(phase->index()));
    EXPECT_FALSE(view->isExpanded(run));
    EXPECT_TRUE(view->isExpanded(RootChild(2)->index()));
    // A whole session in one batch leaves only its last phase open.
    window->ProcessEvents({Event(0x20, 2, "SR"), ControlError(1.0f, 1), Event(0x04, 2, "RP")});
    const int last = Root()->rowCount() - 1;
    for (int i = 1; i < last; ++i) EXPECT_FALSE(view->isExpanded(RootChild(i)->index())) << i;
    // Only the last root child stays open; all rows between the start row and it are folded.
    EXPECT_TRUE(view->isExpanded(RootChild(last)->index()));
    phase = RootChild(last);

    // Collapsed by the user's button: later batches leave the tree alone.
    window->Form().pushButton_eventExpand->click();
    EXPECT_FALSE(view->isExpanded(phase->index()));
    window->ProcessEvents({Event(0x71, 2, "ID")});
    EXPECT_FALSE(view->isExpanded(RootChild(Root()->rowCount() - 1)->index()));
}

TEST_F(EventWindowFixture, StartAndStopRowsWidenTheColumnAfterAClearOrAReconnect) {
    window->show();
    window->Form().tabWidget->setCurrentIndex(1);
    QTreeView* view = window->Form().eventView;
    // A row under the root: two indentations, its icon and its text.
    auto fits = [&](QStandardItem* row) {
        const int icon = row->icon().pixmap(16).isNull() ? 0 : view->style()->pixelMetric(QStyle::PM_SmallIconSize);
        return view->columnWidth(0) >= 2 * view->indentation() + icon +
                                           view->fontMetrics().horizontalAdvance(row->text());
    };
    // Each way a start row comes: the first start, a start after a batch
    // (a reconnect), a start after the Clear action, a review with no events.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) window->ProcessEvents({Event(0x01, 2, "SS")});
        if (round == 2) window->Clear();
        window->StartAcquisition();
        QStandardItem* start = Root()->child(Root()->rowCount() - 1);
        EXPECT_TRUE(fits(start)) << round << " " << start->text().toStdString();
        window->StopAcquisition();
        QStandardItem* stop = Root()->child(Root()->rowCount() - 1);
        EXPECT_TRUE(fits(stop)) << round << " " << stop->text().toStdString();
    }
}

TEST_F(EventWindowFixture, OpenSavedDirWithoutConnectionTellsTheUser) {
    // With no log folder there is no saved folder to open, so slot_openDir shows a message
    // instead.
    AppParams::Instance()->m_log_dir.clear();
    QString text;
    // The box is modal, so this zero-delay timer runs inside its event loop, reads the text and
    // closes it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->done(QMessageBox::Yes);
        }
    });
    window->slot_openDir(false);
    EXPECT_EQ(text, "Support After Start Capture.");
}

}  // namespace

// Signal the device never delivered is a warning row where it happened: in
// the open phase group (the phase goes on), with the time-out's warning
// icon, counted as a warning, and a log line with its text even in the hex
// log.
TEST_F(EventWindowFixture, ASignalLostRowIsAWarningInItsPhaseAndInTheLog) {
    // A Signal Lost record in the middle of a run ends that run and becomes a plain row, so the
    // phase holds a run, the lost row and a new run. The phase counts 3 events and one warning;
    // the time-out after it becomes root child 1, and the lost row shares that row's icon.
    AppParams::Instance()->m_b_log_hex = true;
    auto lost = Event(257, 0, "Signal Lost: ASK port, from 00:00:01.000000 for 00:00:02.000000");
    lost->eventG.warningCount = 1;
    window->ProcessEvents({ControlError(1, 150000), lost, ControlError(2, 150000), Event(256, 0, "cep")});
    ASSERT_EQ(Root()->rowCount(), 2);
    QStandardItemEx* phase = RootChild(0);
    EXPECT_EQ(phase->text(), "Power Transfer Phase (3 events)");
    EXPECT_EQ(phase->Record().eventG.warningCount, 1);
    ASSERT_EQ(phase->rowCount(), 3);
    QStandardItem* row = phase->child(1);
    EXPECT_EQ(row->text(), lost->str);
    EXPECT_EQ(row->icon().cacheKey(), RootChild(1)->icon().cacheKey()) << "the time-out's warning icon";
    EXPECT_NE(row->icon().cacheKey(), phase->child(0)->child(0)->icon().cacheKey());
    ASSERT_GE(window->LogLines().size(), 2u);
    // Even with hex logging on, the lost row's log line shows its text, after three spaces for
    // direction 0.
    EXPECT_EQ(window->LogLines()[1], "   [2] " + lost->str);
}

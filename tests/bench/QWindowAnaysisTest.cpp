/*
 * Drives QWindowAnaysis by hand through a subclass that exposes its queue lock. AddPackets hands
 * records to a queue, or leaves them in the caller's list when the lock is busy. Each on_timer
 * tick moves queued records into the stored list and the table. Type check boxes decide which
 * header bytes are kept at all, and each click on one rebuilds the table from what was kept; the
 * select-all boxes only flip the other boxes. The tests also pin the text of each cell, what Clear
 * empties, and how a click or a Clear that arrives in the middle of a batch is handled.
 */
#include "QWindowAnaysis.h"

#include "BenchTestSupport.h"
#include "CMsgData.h"
#include "QwtChart.h"
#include "Ui_QWindowAnaysis.h"

#include <QCheckBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Record = QWindowAnaysis::Record;

// Builds a record from raw bytes. Bytes past the record's buffer are dropped, while m_data_length
// keeps the full count cast to uint8_t, so a 60-byte input stores 50 bytes with length 60.
Record Packet(std::vector<uint8_t> bytes, const char* text = "") {
    auto r = std::make_shared<CMsgData>();
    for (size_t i = 0; i < bytes.size() && i < sizeof r->m_data; ++i) r->m_data[i] = bytes[i];
    r->m_data_length = static_cast<uint8_t>(bytes.size());
    r->m_text = text;
    return r;
}

// Exposes the queue lock, to hold it as a producer on another thread would.
class ProbedWindow : public QWindowAnaysis {
public:
    using QWindowAnaysis::m_queue_mutex;
};

// Each test gets a fresh window whose timer SetUp stops, so rows appear only when a test calls
// on_timer itself.
class AnalysisWindow : public ::testing::Test {
protected:
    ProbedWindow window;
    // Members are initialised in declaration order, so Form() is called on a window that is
    // already constructed.
    Ui_QWindowAnaysis* ui = window.Form();

    void SetUp() override { window.Timer()->stop(); }  // ticks are driven by hand
    // Fails the test at once if any record stayed in the list, which would mean the queue lock was
    // busy; one tick then moves the records into the table.
    void Feed(std::initializer_list<Record> records) {
        std::list<Record> list(records);
        window.AddPackets(list);
        ASSERT_TRUE(list.empty());
        window.on_timer();
    }
    // Column 0 of every row: the headers in table order.
    QStringList Headers() const {
        QStringList headers;
        for (int r = 0; r < window.Model()->rowCount(); ++r) headers << window.Model()->item(r, 0)->text();
        return headers;
    }
};

TEST(QWindowAnaysisRows, CellTextsOfAnyByteCount) {
    std::vector<uint8_t> sixty(60);
    for (size_t i = 0; i < sixty.size(); ++i) sixty[i] = static_cast<uint8_t>(i);
    QString fortyEight;
    // Builds "01 02 ... 30 ", the upper-case two-digit hex of bytes 1 to 48, each followed by a
    // space.
    for (int i = 1; i <= 48; ++i) fortyEight += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    const struct {
        Record record;
        QStringList cells;
    } cases[] = {
        {Packet({0x51, 0x0A, 0xFF, 0x00, 0xC4}, "Configuration"), {"51 ", "0A FF 00 ", "C4", "Configuration"}},
        {Packet({0x01, 0xFF}), {"01 ", "", "FF", ""}},
        {Packet({0x51}), {"51 ", "", "", ""}},
        {Packet({}), {"", "", "", ""}},
        {Packet(sixty), {"00 ", fortyEight, "31", ""}},  // clamped to the 50 bytes a record holds
        {Packet({0x03, 0x05, 0x06}, "Leistung \xC3\xBC"), {"03 ", "05 ", "06", QString::fromUtf8("Leistung \xC3\xBC")}},
    };
    // A cell holds the header byte with a trailing space, then every byte between header and last
    // byte with trailing spaces, then the last byte bare, then the text. One byte fills only the
    // header; two bytes leave the middle empty. The 60-byte packet keeps bytes 0x00 to 0x31, so it
    // reads header "00 ", middle 0x01 to 0x30, and last "31".
    for (const auto& c : cases) EXPECT_EQ(QWindowAnaysis::RowTexts(*c.record), c.cells) << c.cells.join('|').toStdString();
}

TEST_F(AnalysisWindow, FilterByHeaderByte) {
    const struct {
        unsigned header;
        QCheckBox* box;
    } cases[] = {
        {0x01, ui->m_checkBox_SignalStrength},   {0x02, ui->m_checkBox_EndPowerTransfer},
        {0x71, ui->m_checkBox_Identification},   {0x81, ui->m_checkBox_ExtendedIdentification},
        {0x51, ui->m_checkBox_Configuration},    {0x06, ui->m_checkBox_PowerControlHoldOff},
        {0x04, ui->m_checkBox_ReceivedPower},    {0x03, ui->m_checkBox_ControlError},
        {0x05, ui->m_checkBox_ChargeStatus},     {0x00, ui->m_checkBox_Proprietary},
        {0x07, ui->m_checkBox_Proprietary},      {0x31, ui->m_checkBox_Proprietary},
        {0xFF, ui->m_checkBox_Proprietary},      {0x151, ui->m_checkBox_Proprietary},
    };
    for (const auto& c : cases) {
        // Every box starts checked. The box is checked again after each case because 0x00, 0x07,
        // 0x31, 0xFF and 0x151 all fall to the Proprietary box, even a value wider than a byte.
        EXPECT_TRUE(window.IsTypeSelected(c.header)) << c.header;
        c.box->setChecked(false);
        EXPECT_FALSE(window.IsTypeSelected(c.header)) << c.header;
        c.box->setChecked(true);
    }
}

TEST_F(AnalysisWindow, UncheckedTypesAreDroppedForGood) {
    // The click unchecks ControlError, so select-all no longer holds.
    ui->m_checkBox_ControlError->click();  // rebuilds an empty table
    EXPECT_FALSE(ui->m_checkBox_SelectAll->isChecked());
    // The null entry is skipped and the 0x03 record is discarded as it arrives, so only two
    // records are stored.
    Feed({Packet({0x03, 0x01, 0x02}), Packet({0x51, 0, 0, 0, 0, 0x51}), nullptr, Packet({0x00, 0x11, 0x11})});
    EXPECT_EQ(Headers(), QStringList({"51 ", "00 "}));
    EXPECT_EQ(window.StoredCount(), 2u);
    // Checking the box again makes every type box checked, which sets select-all back. The rebuild
    // can only use what was stored.
    ui->m_checkBox_ControlError->click();
    EXPECT_TRUE(ui->m_checkBox_SelectAll->isChecked());
    EXPECT_EQ(Headers(), QStringList({"51 ", "00 "}));  // the control error never comes back
}

TEST_F(AnalysisWindow, SelectAllChecksEveryBoxWithoutRebuilding) {
    Feed({Packet({0x03, 0x01, 0x02}), Packet({0x04, 0x01, 0x05})});
    ui->m_checkBox_ControlError->click();
    ui->m_checkBox_ReceivedPower->click();
    // With both types unchecked the rebuild shows no rows, yet both records remain stored.
    EXPECT_TRUE(Headers().isEmpty());

    ui->m_checkBox_SelectAll->click();  // unchecked → checked
    EXPECT_TRUE(ui->m_checkBox_ControlError->isChecked());
    EXPECT_TRUE(ui->m_checkBox_ReceivedPower->isChecked());
    EXPECT_TRUE(Headers().isEmpty());  // not rebuilt
    Feed({Packet({0x05, 0x01, 0x04})});
    EXPECT_EQ(Headers(), QStringList({"05 "}));
    ui->m_checkBox_ChargeStatus->click();  // a type box rebuilds from the kept records
    // Unchecking ChargeStatus hides the 0x05 row and brings back the 0x03 and 0x04 rows, in
    // arrival order, from the records kept before SelectAll was clicked.
    EXPECT_EQ(Headers(), QStringList({"03 ", "04 "}));
    ui->m_checkBox_ChargeStatus->click();
    EXPECT_EQ(Headers(), QStringList({"03 ", "04 ", "05 "}));

    ui->m_checkBox_SelectAll->click();  // checked → unchecked: no box changes
    EXPECT_FALSE(ui->m_checkBox_SelectAll->isChecked());
    EXPECT_TRUE(ui->m_checkBox_ChargeStatus->isChecked());

    // UnSelectAll acts only when called with true. It then unchecks every type box, Proprietary
    // included, and leaves the table as it was.
    window.on_m_checkBox_UnSelectAll_clicked(false);
    EXPECT_TRUE(ui->m_checkBox_ChargeStatus->isChecked());
    window.on_m_checkBox_UnSelectAll_clicked(true);
    EXPECT_FALSE(ui->m_checkBox_ChargeStatus->isChecked());
    EXPECT_FALSE(ui->m_checkBox_Proprietary->isChecked());
    EXPECT_EQ(Headers(), QStringList({"03 ", "04 ", "05 "}));
}

TEST_F(AnalysisWindow, AddPacketsNeverWaitsForABusyQueue) {
    std::list<Record> records = {Packet({0x01, 0x02, 0x03}), Packet({0x02, 0x00, 0x02})};
    {
        // Holding the lock on this thread stands in for a busy queue. The producer thread must
        // return without blocking, or join would hang the test.
        std::lock_guard<std::mutex> held(window.m_queue_mutex);
        std::thread producer([&] { window.AddPackets(records); });
        producer.join();
        EXPECT_EQ(records.size(), 2u);  // untouched, kept to offer again
        window.on_timer();              // the tick skips its turn too
        EXPECT_EQ(window.RowCount(), 0);
    }
    // Once the lock is free, the same list is taken whole.
    window.AddPackets(records);
    EXPECT_TRUE(records.empty());
    window.on_timer();
    EXPECT_EQ(Headers(), QStringList({"01 ", "02 "}));
}

TEST_F(AnalysisWindow, ProducerRecordsArriveInOrderWhileTicksRun) {
    constexpr int kRecords = 300;
    std::atomic<bool> done{false};
    // Refused records stay at the front of the producer's own list and each new one goes behind
    // them, so every offer presents them in creation order.
    std::thread producer([&] {
        std::list<Record> mine;
        for (int i = 0; i < kRecords; ++i) {
            mine.push_back(Packet({0x03, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}));
            window.AddPackets(mine);  // what a busy queue refused goes with the next offer
        }
        while (!mine.empty()) window.AddPackets(mine);
        done = true;
    });
    while (!done) window.on_timer();
    producer.join();
    window.on_timer();
    ASSERT_EQ(window.RowCount(), kRecords);
    // Column 2 is the last byte, i >> 8. It reads "00" for rows 0 to 255 and "01" for rows 256 to
    // 299, so a record out of place across that boundary lands in the wrong row.
    for (int i = 0; i < kRecords; ++i)
        EXPECT_EQ(window.Model()->item(i, 2)->text(), QStringLiteral("%1").arg(i >> 8, 2, 16, QLatin1Char('0')).toUpper());
}

TEST_F(AnalysisWindow, ClickDuringABatchRebuildsOnceAfterIt) {
    Feed({Packet({0x03, 1, 4}), Packet({0x04, 1, 5})});
    std::list<Record> batch;
    // For i = 0 to 4 the headers are 0x05, 0x03, 0x05, 0x03, 0x05.
    for (int i = 0; i < 5; ++i) batch.push_back(Packet({static_cast<uint8_t>(i % 2 ? 0x03 : 0x05), 0, 0}));
    window.AddPackets(batch);
    int clicks = 0;
    // Runs while the first row of the batch lets events through.
    QTimer::singleShot(0, &window, [&] {
        ++clicks;
        // The click unchecks ControlError while the batch is still being added, so its rebuild
        // waits until the batch ends.
        ui->m_checkBox_ControlError->click();
        std::list<Record> late = {Packet({0x02, 0, 2})};
        window.AddPackets(late);
        window.on_timer();  // a tick meanwhile leaves it pending
    });
    // The singleShot runs inside this tick once the first batch row is added, so the two 0x03
    // records after it are dropped.
    window.on_timer();
    EXPECT_EQ(clicks, 1);
    // The batch finished, then one rebuild without control errors.
    EXPECT_EQ(window.StoredCount(), 5u);  // 2 before, 0x05 at once, then 2 more 0x05 after the click
    // The 0x03 fed before the batch is still stored and counted, but the rebuild hides it.
    EXPECT_EQ(Headers(), QStringList({"04 ", "05 ", "05 ", "05 "}));
    // The late 0x02 record waited in the queue and arrives on this tick.
    window.on_timer();
    EXPECT_EQ(Headers(), QStringList({"04 ", "05 ", "05 ", "05 ", "02 "}));
}

TEST_F(AnalysisWindow, ClearDuringABatchStopsIt) {
    std::list<Record> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(Packet({0x51, static_cast<uint8_t>(i), 0}));
    window.AddPackets(batch);
    QTimer::singleShot(0, &window, [&] {
        std::list<Record> more = {Packet({0x01, 0, 1})};
        window.AddPackets(more);
        window.Clear();
    });
    // Clear inside the batch drops the rest of the batch, the stored records, and the record
    // queued just before it.
    window.on_timer();
    EXPECT_EQ(window.RowCount(), 0);
    EXPECT_EQ(window.Model()->rowCount(), 0);
    EXPECT_EQ(window.StoredCount(), 0u);
    window.on_timer();  // the pending queue went too
    EXPECT_EQ(window.RowCount(), 0);
    ui->m_checkBox_Configuration->click();
    // Toggling a type box rebuilds from an empty store.
    ui->m_checkBox_Configuration->click();
    EXPECT_EQ(window.RowCount(), 0);  // nothing left to rebuild from
    // Clear keeps the four columns and their header texts.
    EXPECT_EQ(window.Model()->columnCount(), 4);
    EXPECT_EQ(window.Model()->horizontalHeaderItem(3)->text(), QStringLiteral("Comment"));
    Feed({Packet({0x02, 0, 2})});
    EXPECT_EQ(Headers(), QStringList({"02 "}));
}

TEST_F(AnalysisWindow, ClearEmptiesTheChartEvenWhenHidden) {
    window.show();
    window.Chart()->SetSeriesByIndex({0, 1, 2}, {0.1, 0.5, 0.2});
    ASSERT_EQ(window.Chart()->Series1()->count(), 3);
    window.hide();
    window.Clear();
    // The chart is emptied even while the window is hidden, and it returns to a wave with a
    // 200-point limit.
    EXPECT_EQ(window.Chart()->Series1()->count(), 0);
    EXPECT_EQ(window.Chart()->Kind(), ChartKind::Wave);
    EXPECT_EQ(window.Chart()->MaxPoints(), 200);
}

TEST_F(AnalysisWindow, ClickFindsTheRowsRecord) {
    const Record first = Packet({0x01, 0, 1});
    const Record second = Packet({0x02, 0, 2});
    Feed({first, second});
    // The clicked row picks the stored record, whatever the column; row 1 is the second record.
    window.onTableClicked(window.Model()->index(1, 3));
    EXPECT_EQ(window.ClickedRecord(), second);
    // An invalid index, and a row past the stored records, both leave the last clicked record as
    // it was.
    window.onTableClicked(QModelIndex());
    EXPECT_EQ(window.ClickedRecord(), second);
    QStandardItemModel other(5, 4);
    window.onTableClicked(other.index(4, 0));  // a row the list does not have
    EXPECT_EQ(window.ClickedRecord(), second);
}

}  // namespace

/*
 * Drives a shown real-time window through whole acquisitions and checks what each pane ends up
 * holding. SetUp gives each test a fixed clock, fresh capture directories and a 110 to 400 kHz
 * frequency range. The guard member puts AppParams back after TearDown drops the window. Samples
 * reach the window only through AddSample, and the tests call Refresh before reading charts or
 * fields. Panes are shown and hidden by sending HandleViewAction a throwaway action whose text
 * names the pane.
 */
#include "QWindowReal.h"

#include "AppParams.h"
#include "Properties.h"
#include "QEventInfo.h"
#include "QEventWindow.h"
#include "QStandardItemEx.h"
#include "QwtChart.h"
#include "ScopedParams.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

using viewtest::Event;

namespace {

struct RealWindow : ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

    void SetUp() override {
        AppParams* p = AppParams::Instance();
        // Each test gets new directories, so its event and log files never mix with another
        // test's.
        p->m_event_dir = viewtest::FreshCaptureDir();
        p->m_log_dir = viewtest::FreshCaptureDir();
        p->m_window_time = 15;
        // The range is in Hz and the chart shows kHz, so the Y axis starts at 110 to 400; the
        // hidden-pane test reads that 400.
        p->m_min_freq = 110000;
        p->m_max_freq = 400000;
        // The fixed clock makes every timestamp in the tree text the same, so the expected row
        // texts can be written out in full.
        window = std::make_unique<QWindowReal>(nullptr, std::make_shared<viewtest::FixedClock>());
        window->show();  // charts draw only while visible
    }
    // The window goes here, before paramsGuard restores the settings.
    void TearDown() override { window.reset(); }

    // HandleViewAction matches the action's text exactly and returns false for any text it does
    // not know, as the view-action test shows.
    bool Toggle(const QString& iconText) {
        QAction a(iconText, nullptr);
        return window->HandleViewAction(&a);
    }
    // Top-level rows in order: start and stop markers, one row per phase group, and events kept
    // outside any group.
    QStringList RootTexts() {
        QStandardItemEx* root = window->EventWindow()->RootItem();
        QStringList t;
        for (int i = 0; i < root->rowCount(); ++i) t << root->child(i)->text();
        return t;
    }

    // Declared after paramsGuard, so it is destroyed before the settings come back even if
    // TearDown is skipped.
    std::unique_ptr<QWindowReal> window;
};

// One Qi session from ping to a CEP time-out, as the data hub hands it over.
std::vector<std::shared_ptr<MsgInfo>> Session() {
    auto cep = Event(256, 0, "Violation: CEP Timeout");
    cep->common.typeString = "Violation";
    cep->common.Summary = "CEP Timeout";
    // Fifteen records, including two control errors at 140000 Hz on either side of the Mode 2
    // received power, which ends calibration.
    return {Event(0x01, 2, "Signal Strength"),
            Event(0x71, 2, "Identification"),
            Event(0x81, 2, "Extended Identification"),
            Event(0x51, 2, "Configuration"),
            Event(258, 0, "Receiver Device Status"),
            Event(259, 0, "Power Transfer Contract"),
            Event(0x20, 2, "Specific Request"),
            Event(240, 1, "Pattern: ACK"),
            Event(0x31, 1, "FSK Capability"),
            viewtest::ControlError(1.0f, 140000),
            Event(0x31, 2, "Received Power 1.2.2 Mode 2"),
            viewtest::ControlError(-1.0f, 140000),
            Event(0x04, 2, "Received Power"),
            Event(0x02, 2, "End Power Transfer"),
            cep};
}

TEST_F(RealWindow, WholeSessionGroupsByPhaseAndFilesEveryRecord) {
    auto session = Session();
    std::vector<std::string> json;
    // JSON is taken before the window sees the records, so the file is compared with them as
    // given.
    for (const auto& e : session) json.push_back(e->ToJson());
    // Clear comes before Start so the tree holds only this session.
    window->Clear();
    window->StartAcquisition();
    CRealTimeSample s;
    s.events = session;
    window->AddSample(s);
    window->Refresh();

    // Ping 1, identify 4, negotiation 3 (the ACK pattern keeps the phase), calibration 2 and
    // transfer 3; the contract and the CEP time-out stay single rows between groups.
    EXPECT_EQ(RootTexts(), (QStringList{
        "Start Acquisition: Acquisition started at 2026-01-02 10:00:00",
        "Power Ping Phase (1 events)",
        "Power Identify&Configure Phase (4 events)",
        "Power Transfer Contract",
        "Negotiation Phase (3 events)",
        "Calibration Phase (2 events)",
        "Power Transfer Phase (3 events)",
        "Violation: CEP Timeout"}));
    // The log in the hidden-pane test numbers the CEP time-out 17, so the next free number is 18.
    EXPECT_EQ(window->EventWindow()->NextEventNumber(), 18);
    EXPECT_EQ(window->EventWindow()->RootItem()->text(), "Vuvaziv @ 2026-01-02 10:00:00 (13 events)");
    const QString sid = window->EventWindow()->Files().EventPath();
    // The event file holds all fifteen records, control errors included, in the order given.
    EXPECT_EQ(viewtest::SplitRecords(testsupport::ReadFile(sid)), json);
    window->StopAcquisition();
    // Stop adds its marker as the last root row.
    EXPECT_EQ(RootTexts().last(), "Stop Acquisition: Acquisition stoped at 2026-01-02 10:00:00");
}

TEST_F(RealWindow, HiddenEventPaneStillRecordsEverything) {
    // Hiding the event pane first shows that recording goes on regardless of its visibility.
    ASSERT_TRUE(Toggle("Sniffer Events"));
    ASSERT_FALSE(window->EventWindow()->isVisible());
    window->StartAcquisition();
    const QString sid = window->EventWindow()->Files().EventPath();
    const QString log = window->EventWindow()->Files().LogPath();
    // StartAcquisition has set the event path even with the pane hidden.
    ASSERT_FALSE(sid.isEmpty());
    auto session = Session();
    std::vector<std::string> json;
    for (const auto& e : session) json.push_back(e->ToJson());
    CRealTimeSample s;
    s.events = session;
    window->AddSample(s);
    window->Refresh();
    window->StopAcquisition();
    EXPECT_EQ(viewtest::SplitRecords(testsupport::ReadFile(sid)), json);
    // Stop has closed the event file, yet its records stay readable by path.
    EXPECT_FALSE(window->EventWindow()->Files().EventFileOpen());
    EXPECT_NE(testsupport::ReadFile(log).find("[17] Violation: CEP Timeout"), std::string::npos);
    // Start, the seven session rows and stop.
    EXPECT_EQ(RootTexts().size(), 9);
    // Shown again, the pane has every event and the numbering went on.
    ASSERT_TRUE(Toggle("Sniffer Events"));
    // The stop marker took 18 after the CEP time-out's 17.
    EXPECT_EQ(window->EventWindow()->NextEventNumber(), 19);
}

TEST_F(RealWindow, HistoriesKeepTwentySecondsAndChartsDrawThem) {
    for (int i = 0; i <= 41; ++i) {  // 0.0 .. 20.5 s
        CRealTimeSample s;
        s.m_time_s = float(i * 0.5);
        s.m_frequency_hz = 140000 + i;
        s.m_power_percent = i;
        s.m_tx_charge = 10;
        s.m_rx_charge = 20;
        s.m_power_w = 5;
        s.m_control_error = -2.5;
        s.m_packet_counts = (int64_t(1) << 32) | 40;
        window->AddSample(s);
    }
    window->Refresh();
    // Forty-two samples cover 0.0 to 20.5 s; the history keeps 41, so the sample at 0.0 is gone
    // and the front is 0.5.
    ASSERT_EQ(window->TimeHistory().size(), 41u);
    EXPECT_EQ(window->TimeHistory().front(), 0.5);
    const QVector<QPointF> f = window->FrequencyChart()->Series1()->pointsVector();
    ASSERT_EQ(f.size(), 41);
    // X is measured from the oldest kept sample (0.5 becomes 0.0, 20.5 becomes 20.0), and y is in
    // kHz: sample 1 at 140001 Hz draws at 140.001.
    EXPECT_EQ(f.front(), QPointF(0.0, 140.001));
    EXPECT_EQ(f.back(), QPointF(20.0, 140.041));
    // Series 2 holds the rx charge of 20, not the tx charge of 10.
    EXPECT_EQ(window->ChargedChart()->Series2()->pointsVector().back(), QPointF(20.0, 20));
    EXPECT_EQ(window->PercentageChart()->Series1()->pointsVector().size(), 41);
    EXPECT_EQ(window->PowerChart()->Series1()->pointsVector().back(), QPointF(20.0, 5));
    // Fields show the newest sample: 140000 + 41 Hz, and power percent 41.
    EXPECT_EQ(window->EventInfo()->FrequencyField()->text(), "140041 HZ");
    EXPECT_EQ(window->EventInfo()->ErrorField()->text(), "-2.5%");
    // The high 32 bits (1) and low 32 bits (40) show as high/low.
    EXPECT_EQ(window->EventInfo()->PacketsField()->text(), "1/40");
    EXPECT_EQ(window->EventInfo()->PowerField()->text(), "41.0%");

    // Clear, then Refresh with no history: zeros, packet counts reset by Clear.
    window->Clear();
    window->Refresh();
    EXPECT_TRUE(window->FrequencyChart()->Series1()->pointsVector().isEmpty());
    EXPECT_EQ(window->EventInfo()->FrequencyField()->text(), "0 HZ");
    EXPECT_EQ(window->EventInfo()->PacketsField()->text(), "0/0");
}

TEST_F(RealWindow, ReplayAddsOneSampleAtTimeZero) {
    window->StartAcquisition();
    CRealTimeSample s;
    s.events = {Event(0x01, 0, "SS"), Event(0x71, 0, "ID")};
    window->AddSample(s);
    window->Refresh();
    window->StopAcquisition();
    // A sample carrying only events still adds one point, at time zero with value zero.
    EXPECT_EQ(window->FrequencyChart()->Series1()->pointsVector(), (QVector<QPointF>{{0, 0}}));
    EXPECT_EQ(window->EventInfo()->PowerField()->text(), "0.0%");
    EXPECT_EQ(RootTexts().size(), 4);  // start, ping, ID group, stop
}

TEST_F(RealWindow, ViewActionsToggleTheirPaneExactly) {
    struct ActionCase {
        const char* text;
        QWindowReal::Pane pane;
    };
    const ActionCase cases[] = {
        {"Sniffer Events", QWindowReal::EventsPane}, {"EventInfo", QWindowReal::InfoPane},
        {"FrequencyChart", QWindowReal::FrequencyPane}, {"PercentageChart", QWindowReal::PercentagePane},
        {"EventPropertyChart", QWindowReal::PropertyPane}, {"ChargedChart", QWindowReal::ChargedPane},
        {"PowerChart", QWindowReal::PowerPane},
    };
    for (const ActionCase& c : cases) {
        EXPECT_TRUE(Toggle(c.text)) << c.text;
        // PaneShown reports the window's own flag, and isVisible reports the widget's state; both
        // must follow the toggle.
        EXPECT_FALSE(window->PaneShown(c.pane)) << c.text;
        EXPECT_FALSE(window->PaneWidget(c.pane)->isVisible()) << c.text;
        EXPECT_TRUE(Toggle(c.text)) << c.text;
        EXPECT_TRUE(window->PaneWidget(c.pane)->isVisible()) << c.text;
    }
    // Matching is case-sensitive.
    EXPECT_FALSE(Toggle("sniffer events"));
    EXPECT_FALSE(Toggle("ASK"));
    // A null action is refused, not dereferenced.
    EXPECT_FALSE(window->HandleViewAction(nullptr));
}

TEST_F(RealWindow, HiddenPanesKeepTheirRangeAndMissSelections) {
    ASSERT_TRUE(Toggle("FrequencyChart"));
    AppParams::Instance()->m_min_freq = 100000;
    AppParams::Instance()->m_max_freq = 300000;
    // The hidden frequency chart keeps its old range, while the info bar takes the new maximum at
    // once.
    window->ApplyFrequencyRange();
    ASSERT_TRUE(Toggle("FrequencyChart"));
    // SetUp's 400000 Hz stays as 400 until ApplyFrequencyRange runs again with the chart shown.
    EXPECT_EQ(window->FrequencyChart()->AxisY()->max(), 400);
    EXPECT_EQ(window->EventInfo()->FrequencyBar()->maximum(), 300000);
    window->ApplyFrequencyRange();
    EXPECT_EQ(window->FrequencyChart()->AxisY()->max(), 300);

    MsgInfo r;
    ASSERT_TRUE(Toggle("EventPropertyChart"));
    // A selection made while the property pane is hidden fills no section.
    window->EventWindowSelected(r, ModeRecord);
    EXPECT_TRUE(window->PropertyPanel()->ShownSections().empty());
    ASSERT_TRUE(Toggle("EventPropertyChart"));
    window->EventWindowSelected(r, ModeRecord);
    // Once shown, the same empty record fills three sections.
    EXPECT_EQ(window->PropertyPanel()->ShownSections().size(), 3u);
}

TEST_F(RealWindow, FocusedPaneFindsTheEventWindowFromItsLog) {
    window->activateWindow();
    window->EventWindow()->Form().plainTextEdit->setFocus();
    QApplication::processEvents();
    // Focus depends on the window system granting it; without focus the test is skipped rather
    // than failed.
    if (!window->EventWindow()->Form().plainTextEdit->hasFocus()) GTEST_SKIP() << "no focus";
    EXPECT_EQ(window->FocusedPane(), window->EventWindow());
    // All seven panes of the view-action table are grabbed.
    EXPECT_EQ(window->GrabPanes().size(), 7);
}

}  // namespace

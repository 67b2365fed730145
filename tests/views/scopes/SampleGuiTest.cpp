/*
 * Tests the SampleGui scope window by finding its widgets by object name and reading its chart's
 * first series and axes. SettingsTest resets the shared DAC and trigger settings before each test,
 * and a scope reads those values when it is constructed. Each test builds one or more scopes,
 * drives them through clicks, key presses and direct calls, then checks widget states, the saved
 * settings file, emitted signal_dac_change values and the plotted points. Event and TextsOf build
 * a message and the four texts the scope should show for it, so both are keyed by the same tag.
 */
#include "SampleGui.h"

#include "MsgInfo.h"
#include "QwtChart.h"
#include "ScopeTestSupport.h"
#include "TriggerData.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <thread>

namespace {

using scopetest::SettingsTest;

class SampleGuiTest : public SettingsTest {
protected:
    // A shown scope (the chart draws only while visible).
    std::unique_ptr<SampleGui> Scope(int kind) {
        auto scope = std::make_unique<SampleGui>(kind, nullptr);
        scope->show();
        return scope;
    }
    template <class T>
    static T* Find(SampleGui& s, const char* name) {
        // findChild returns null when no child has that object name, and the helpers below
        // dereference the result, so these names must match the form's widget names.
        return s.findChild<T*>(QString::fromLatin1(name));
    }
    static QSlider* Slider(SampleGui& s) { return Find<QSlider>(s, "horizontalSlider"); }
    static QCheckBox* Manual(SampleGui& s) { return Find<QCheckBox>(s, "checkBox"); }
    static QCheckBox* Lock(SampleGui& s) { return Find<QCheckBox>(s, "checkBox_Lock"); }
    // Looks the chart up by type only, so the first QwtChart child found is used.
    static QwtChart* Chart(SampleGui& s) { return s.findChild<QwtChart*>(); }
    // The order is summary, type, log, packet data, which is the same order TextsOf builds.
    static QStringList Texts(SampleGui& s) {
        return {Find<QLineEdit>(s, "lineEdit_summary")->text(),
                Find<QLineEdit>(s, "lineEdit_typestring")->text(),
                Find<QLineEdit>(s, "lineEdit_logdata")->text(),
                Find<QLineEdit>(s, "lineEdit_packetdata")->text()};
    }
    static QVector<double> Ys(SampleGui& s) {
        QVector<double> ys;
        // Only the y values are kept; tests that also care about x read pointsVector directly.
        for (const QPointF& p : Chart(s)->Series1()->pointsVector()) ys.append(p.y());
        return ys;
    }
    static std::pair<double, double> XRange(SampleGui& s) {
        return {Chart(s)->AxisX()->min(), Chart(s)->AxisX()->max()};
    }
    static std::pair<double, double> YRange(SampleGui& s) {
        return {Chart(s)->AxisY()->min(), Chart(s)->AxisY()->max()};
    }
};

// When samples is empty, no TriggerData is attached and m_trigger stays null, so the event carries
// texts but no burst. The tests use 2 for "rx" events, 1 for Tx and 0 for an event with no
// direction.
std::shared_ptr<MsgInfo> Event(uint32_t direction, const std::string& tag,
                               std::vector<int32_t> samples = {}) {
    auto e = std::make_shared<MsgInfo>();
    e->m_direction = direction;
    e->common.Summary = tag + " summary";
    e->common.typeString = tag + " type";
    e->common.logData = tag + " log";
    e->packet.PacketData = tag + " data";
    if (!samples.empty()) {
        e->m_trigger = std::make_shared<TriggerData>();
        e->m_trigger->m_samples = std::move(samples);
    }
    return e;
}

// These are the texts the scope shows once Event(direction, tag) has been shown.
QStringList TextsOf(const std::string& tag) {
    const QString t = QString::fromStdString(tag);
    return {t + " summary", t + " type", t + " log", t + " data"};
}

TEST_F(SampleGuiTest, AskScopeStartsWithTheSettingsAndFskScopeHidesTheDacControls) {
    params->m_dac_value = 5000;  // beyond the slider: clamped, nothing sent
    auto ask = Scope(ChartKind::AskSamples);
    EXPECT_EQ(ask->windowTitle(), "ASK");
    EXPECT_EQ(Slider(*ask)->minimum(), 1100);
    EXPECT_EQ(Slider(*ask)->maximum(), 2700);
    // 5000 is clamped to the slider maximum, so the slider shows 2700.
    EXPECT_EQ(Slider(*ask)->value(), 2700);
    EXPECT_EQ(Find<QLabel>(*ask, "label_dac_min")->text(), "1100");
    EXPECT_EQ(Find<QLabel>(*ask, "label_dac_max")->text(), "2700");
    // With auto trigger unchecked the scope starts free-running, with a 500-point window and a
    // fixed 0..4000 y range.
    EXPECT_TRUE(ask->IsFreeRunning());
    EXPECT_EQ(Chart(*ask)->MaxPoints(), 500);
    EXPECT_EQ(YRange(*ask), std::make_pair(0.0, 4000.0));
    EXPECT_EQ(params->m_dac_value.load(), 5000);  // the slider never writes the saved level

    auto fsk = Scope(ChartKind::FskPeriods);
    EXPECT_EQ(fsk->windowTitle(), "FSK");
    // The FSK scope hides all five DAC widgets but keeps the auto-trigger box, which it still
    // uses.
    for (const char* name : {"checkBox", "checkBox_Lock", "horizontalSlider", "label_dac_min", "label_dac_max"})
        EXPECT_FALSE(Find<QWidget>(*fsk, name)->isVisible()) << name;
    EXPECT_TRUE(Find<QWidget>(*fsk, "checkBox_autoTrigger")->isVisible());
}

// The Lock / Manual Acting states: start from the settings, then the clicks.
TEST_F(SampleGuiTest, LockAndManualActingTable) {
    // locked and manual are the saved flags; the four bools are the widget states and auto-DAC
    // mode expected from them.
    struct Row {
        int locked, manual;
        bool manualChecked, manualEnabled, sliderEnabled, autoDac;
    };
    const Row rows[] = {
        {0, 0, false, true, false, true},
        {0, 1, true, true, true, false},   // Manual Acting starts as saved
        {1, 0, false, false, false, true},
        {1, 1, true, false, false, false},  // locked while left manual
    };
    // A fresh scope is built for each row because the flags are read only when the scope is
    // constructed.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "locked " << r.locked << " manual " << r.manual);
        params->m_dac_locked = r.locked;
        params->m_dac_manual = r.manual;
        auto s = Scope(ChartKind::AskSamples);
        EXPECT_EQ(Lock(*s)->isChecked(), r.locked != 0);
        EXPECT_EQ(Manual(*s)->isChecked(), r.manualChecked);
        EXPECT_EQ(Manual(*s)->isEnabled(), r.manualEnabled);
        EXPECT_EQ(Slider(*s)->isEnabled(), r.sliderEnabled);
        EXPECT_EQ(s->IsAutoDac(), r.autoDac);
    }
}

TEST_F(SampleGuiTest, ClickingTheBoxesMovesTheFlagsAndSavesOnLock) {
    params->m_dac_locked = 1;
    auto s = Scope(ChartKind::AskSamples);
    ASSERT_FALSE(Manual(*s)->isEnabled());

    Lock(*s)->click();  // unlock: Manual Acting enabled, slider still off
    EXPECT_EQ(params->m_dac_locked, 0);
    EXPECT_TRUE(Manual(*s)->isEnabled());
    EXPECT_FALSE(Slider(*s)->isEnabled());
    AppParams saved;
    // Reads the file back from disk, which proves the click saved the setting rather than only
    // changing params.
    ASSERT_TRUE(saved.FromJson(testsupport::ReadFile(QString::fromStdString(settings->Path()))));
    EXPECT_EQ(saved.m_dac_locked, 0);

    // Clicking Manual Acting while unlocked enables the slider and turns auto DAC off; the flag
    // lands in params, and the lock click below is what saves it.
    Manual(*s)->click();
    EXPECT_TRUE(Slider(*s)->isEnabled());
    EXPECT_FALSE(s->IsAutoDac());
    EXPECT_EQ(params->m_dac_manual.load(), 1);

    Lock(*s)->click();  // lock while manual: both off, manual kept and saved
    EXPECT_FALSE(Manual(*s)->isEnabled());
    EXPECT_FALSE(Slider(*s)->isEnabled());
    EXPECT_FALSE(s->IsAutoDac());
    ASSERT_TRUE(saved.FromJson(testsupport::ReadFile(QString::fromStdString(settings->Path()))));
    EXPECT_EQ(saved.m_dac_locked, 1);
    EXPECT_EQ(saved.m_dac_manual.load(), 1);

    // Unlocking and then unchecking Manual Acting brings auto DAC back and disables the slider
    // again.
    Lock(*s)->click();
    Manual(*s)->click();
    EXPECT_TRUE(s->IsAutoDac());
    EXPECT_FALSE(Slider(*s)->isEnabled());
    EXPECT_EQ(params->m_dac_manual.load(), 0);
}

TEST_F(SampleGuiTest, SetDacValueFromAnotherThreadIsPostedClampedAndSendsNothing) {
    auto s = Scope(ChartKind::AskSamples);
    QSignalSpy sent(s.get(), &SampleGui::signal_dac_change);
    std::thread loop([&] {
        // Both calls are posted in order, so the later, clamped 3000 is the one left after
        // processing: 3000 becomes 2700.
        s->SetDacValue(1500);
        s->SetDacValue(3000);
    });
    loop.join();
    // Posted, not applied on the caller's thread.
    EXPECT_EQ(Slider(*s)->value(), 1700);
    QCoreApplication::processEvents();
    EXPECT_EQ(Slider(*s)->value(), 2700);
    EXPECT_EQ(sent.count(), 0);  // the loop sent the level itself

    s->SetDacValue(1000);  // on the GUI thread: at once
    // 1000 is below the minimum, so it is clamped to 1100; programmatic levels never emit
    // signal_dac_change.
    EXPECT_EQ(Slider(*s)->value(), 1100);
    EXPECT_EQ(sent.count(), 0);
}

// Counts the queued calls delivered on the GUI thread, by receiver address
// only: a receiver may be gone, so it is never dereferenced.
class QueuedCallCounter : public QObject {
public:
    // MetaCall events are queued slot invocations. Returning false lets each one through after it
    // is counted.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++m_calls[receiver];
        return false;
    }
    int CallsTo(const void* receiver) const { return m_calls.value(receiver); }

private:
    // Keys are plain addresses, so hashing never touches an object that may already be destroyed.
    QHash<const void*, int> m_calls;
};

TEST_F(SampleGuiTest, PostedLevelsAreDroppedWhenTheScopeGoes) {
    auto gone = std::make_unique<SampleGui>(ChartKind::AskSamples, nullptr);
    SampleGui kept(ChartKind::AskSamples, nullptr);
    const void* goneAddress = gone.get();
    std::thread([&] {
        gone->SetDacValue(2000);
        kept.SetDacValue(2000);
    }).join();
    // The scope is destroyed before the queue runs; Qt drops posted events whose receiver is
    // deleted, which is the behaviour checked below.
    gone.reset();

    QueuedCallCounter counter;
    // A filter on the application instance sees the events for every object on this thread.
    QCoreApplication::instance()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&counter);

    // The kept scope's level arrived, so the queue was run; the gone one's was
    // dropped with its window, never delivered to the freed address.
    EXPECT_EQ(counter.CallsTo(&kept), 1);
    // 2000 lies within 1100..2700, so it arrives unclamped.
    EXPECT_EQ(Slider(kept)->value(), 2000);
    EXPECT_EQ(counter.CallsTo(goneAddress), 0);
}

TEST_F(SampleGuiTest, UserMovesSendOncePerNewLevel) {
    // Manual Acting enables the slider so the key presses move it.
    params->m_dac_manual = 1;
    auto s = Scope(ChartKind::AskSamples);
    QSignalSpy sent(s.get(), &SampleGui::signal_dac_change);
    QSlider* slider = Slider(*s);
    // Right steps from 1700 to 1701, and End jumps to the maximum, 2700; repeating End leaves the
    // value unchanged and so sends nothing.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_End);  // no new value: nothing sent
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 1701);
    EXPECT_EQ(sent.at(1).at(0).toInt(), 2700);
}

TEST_F(SampleGuiTest, AutoTriggerSetsTheSpanAndClearsTheTextsWhenUnchecked) {
    auto ask = Scope(ChartKind::AskSamples);
    QCheckBox* trigger = Find<QCheckBox>(*ask, "checkBox_autoTrigger");
    trigger->click();
    EXPECT_FALSE(ask->IsFreeRunning());
    // Checking the box sets the x span to m_ask_trigger_samples, which SetUp sets to 2200.
    EXPECT_EQ(XRange(*ask), std::make_pair(0.0, 2200.0));
    // An event without samples still updates the texts.
    ask->ShowLastEvent({Event(2, "rx")});
    EXPECT_EQ(Texts(*ask), TextsOf("rx"));

    // Unchecking returns to the 500-sample window and clears all four texts.
    trigger->click();
    EXPECT_TRUE(ask->IsFreeRunning());
    EXPECT_EQ(XRange(*ask), std::make_pair(0.0, 500.0));
    EXPECT_EQ(Texts(*ask), QStringList({"", "", "", ""}));

    // Changed while the box is unchecked, so the next check picks up 3000.
    params->m_ask_trigger_samples = 3000;  // taken at the next check
    trigger->click();
    EXPECT_EQ(XRange(*ask), std::make_pair(0.0, 3000.0));

    auto fsk = Scope(ChartKind::FskPeriods);
    Find<QCheckBox>(*fsk, "checkBox_autoTrigger")->click();
    EXPECT_EQ(XRange(*fsk), std::make_pair(0.0, 2000.0));
}

// ShowLastEvent looks only at the last element of the batch: the ASK scope takes direction 2 and
// the FSK scope takes direction 1.
TEST_F(SampleGuiTest, OnlyABelongingLastEventChangesPlotAndTexts) {
    auto ask = Scope(ChartKind::AskSamples);
    ask->ShowLastEvent({Event(2, "first", {10, 20, 30})});
    EXPECT_EQ(Texts(*ask), TextsOf("first"));
    EXPECT_EQ(Ys(*ask), QVector<double>({10, 20, 30}));

    struct Case {
        const char* what;
        std::vector<std::shared_ptr<MsgInfo>> batch;
    };
    // Each of these batches must leave both the texts and the plot exactly as the "first" event
    // left them.
    const Case untouched[] = {
        {"empty batch", {}},
        {"last is Tx", {Event(2, "rx", {1}), Event(1, "tx", {2})}},
        {"last has no direction", {Event(2, "rx", {1}), Event(0, "cep", {3})}},
    };
    for (const Case& c : untouched) {
        ask->ShowLastEvent(c.batch);
        EXPECT_EQ(Texts(*ask), TextsOf("first")) << c.what;
        EXPECT_EQ(Ys(*ask), QVector<double>({10, 20, 30})) << c.what;
    }

    ask->ShowLastEvent({Event(2, "noburst")});  // texts change, plot stays
    EXPECT_EQ(Texts(*ask), TextsOf("noburst"));
    EXPECT_EQ(Ys(*ask), QVector<double>({10, 20, 30}));

    auto fsk = Scope(ChartKind::FskPeriods);
    fsk->ShowLastEvent({Event(2, "rx", {1}), Event(1, "tx", {7000, 7100})});
    EXPECT_EQ(Texts(*fsk), TextsOf("tx"));
    EXPECT_EQ(Ys(*fsk), QVector<double>({7000, 7100}));
}

// A 2000-sample burst is four times the 500-point MaxPoints limit, yet every point is drawn.
TEST_F(SampleGuiTest, AWholeBurstIsDrawnBeyondTheScrollLimit) {
    auto ask = Scope(ChartKind::AskSamples);
    std::vector<int32_t> burst(2000);
    for (int i = 0; i < 2000; ++i) burst[i] = i;
    // A null trigger and an empty one both leave the plot empty.
    ask->PlotEventSamples(nullptr);
    ask->PlotEventSamples(std::make_shared<TriggerData>());
    EXPECT_TRUE(Ys(*ask).isEmpty());
    ask->ShowLastEvent({Event(2, "long", burst)});
    EXPECT_EQ(Ys(*ask).size(), 2000);
}

// While paused, appended samples and shown events are both dropped, so the texts stay empty;
// resuming continues after the points already plotted.
TEST_F(SampleGuiTest, PauseDropsWhatArrivesAndRunGoesOnAfterTheOldPoints) {
    auto ask = Scope(ChartKind::AskSamples);
    QPushButton* pause = Find<QPushButton>(*ask, "pushButton");
    ask->AppendSamples({1, 2, 3});
    pause->click();
    EXPECT_EQ(pause->text(), "Run");
    ask->AppendSamples({100, 200});
    ask->ShowLastEvent({Event(2, "paused", {9, 9})});
    EXPECT_EQ(Ys(*ask), QVector<double>({1, 2, 3}));
    EXPECT_EQ(Texts(*ask), QStringList({"", "", "", ""}));
    pause->click();
    EXPECT_EQ(pause->text(), "Pause");
    ask->AppendSamples({4});
    // An empty append changes nothing.
    ask->AppendSamples({});
    EXPECT_EQ(Ys(*ask), QVector<double>({1, 2, 3, 4}));
}

// 490 + 30 = 520 samples, so the first 20 fall off: the first kept y is 20 and x is renumbered
// from 0 to 499.
TEST_F(SampleGuiTest, FreeRunningPlotKeepsTheLast500Samples) {
    auto ask = Scope(ChartKind::AskSamples);
    std::vector<uint16_t> first(490), second(30);
    for (int i = 0; i < 490; ++i) first[i] = static_cast<uint16_t>(i);
    for (int i = 0; i < 30; ++i) second[i] = static_cast<uint16_t>(60000 + i);
    ask->AppendSamples(first);
    ask->AppendSamples(second);
    const QVector<QPointF> pts = Chart(*ask)->Series1()->pointsVector();
    ASSERT_EQ(pts.size(), 500);
    EXPECT_EQ(pts.front(), QPointF(0, 20));
    // 60029 is above 32767, which shows uint16 samples are not read back as signed values.
    EXPECT_EQ(pts.back(), QPointF(499, 60029));  // unsigned samples stay unsigned
}

// The initial FSK range is 100..10000. A new range applies only on a move of more than 100: 6807 -
// 6707 = 100 is ignored, while 6808 - 6707 = 101 is applied.
TEST_F(SampleGuiTest, FskYRangeFollowsOnlyMovesOfMoreThan100) {
    auto fsk = Scope(ChartKind::FskPeriods);
    EXPECT_EQ(YRange(*fsk), std::make_pair(100.0, 10000.0));
    const int oldest = 6857;
    fsk->SetYRange(oldest - 150, oldest + 150);
    EXPECT_EQ(YRange(*fsk), std::make_pair(6707.0, 7007.0));
    fsk->SetYRange(6807, 7107);
    EXPECT_EQ(YRange(*fsk), std::make_pair(6707.0, 7007.0));
    fsk->SetYRange(6808, 7108);
    EXPECT_EQ(YRange(*fsk), std::make_pair(6808.0, 7108.0));
}

TEST_F(SampleGuiTest, TriggeredFskScopeFitsItsRangeToTheBurstItDraws) {
    auto fsk = Scope(ChartKind::FskPeriods);
    fsk->SetYRange(6707, 7007);  // free-running: the live carrier
    Find<QCheckBox>(*fsk, "checkBox_autoTrigger")->click();
    // A burst far from the carrier the tick still reports.
    fsk->ShowLastEvent({Event(1, "tx", {5000, 5400, 5200, 5400})});
    // While triggered, the carrier range from the tick is ignored and the drawn burst decides.
    fsk->SetYRange(6857 - 150, 6857 + 150);
    // The burst spans 5000..5400, a height of 400; 10 % of that, 40, is added below and above.
    EXPECT_EQ(YRange(*fsk), std::make_pair(4960.0, 5440.0));  // 400 high, 40 either side
    // A flat burst still gets a visible band.
    fsk->ShowLastEvent({Event(1, "flat", {7000, 7000})});
    // Span 0 gets ±10, giving 6990..7010.
    EXPECT_EQ(YRange(*fsk), std::make_pair(6990.0, 7010.0));

    // Free-running again: the next carrier range applies at once, even
    // within 100 of the burst's.
    Find<QCheckBox>(*fsk, "checkBox_autoTrigger")->click();
    fsk->SetYRange(6950, 7050);
    // The change from the burst's 6990 is only 40, yet it applies, because leaving trigger mode
    // resets the comparison.
    EXPECT_EQ(YRange(*fsk), std::make_pair(6950.0, 7050.0));
    fsk->SetYRange(6960, 7060);
    // The threshold is in force again: a 10 move is ignored.
    EXPECT_EQ(YRange(*fsk), std::make_pair(6950.0, 7050.0));

    // The ASK scope keeps its fixed range when triggered.
    auto ask = Scope(ChartKind::AskSamples);
    Find<QCheckBox>(*ask, "checkBox_autoTrigger")->click();
    ask->ShowLastEvent({Event(2, "rx", {100, 200})});
    // Triggered ASK plots keep 0..4000 regardless of the burst values.
    EXPECT_EQ(YRange(*ask), std::make_pair(0.0, 4000.0));
}

}  // namespace

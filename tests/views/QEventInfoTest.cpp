/*
 * Checks the event info panel, whose setters write formatted text into line edits and move the
 * frequency, power and control-error progress bars. A bar moves only when the value lies inside
 * its range; otherwise it keeps its previous value. The frequency range comes from AppParams, so
 * each test sets the minimum and maximum before it builds the panel, and the range labels show
 * those bounds truncated to kHz. The last test checks that the tab bar's font is bold only while
 * the keyboard focus is inside the panel.
 */
#include "QEventInfo.h"

#include "AppParams.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the setter table: call runs a setter, field picks the line edit to read, and bar
// picks the progress bar whose value is checked, or is left empty to skip that check.
struct SetterCase {
    const char* what;
    std::function<void(QEventInfo&)> call;
    std::function<QLineEdit*(QEventInfo&)> field;
    QString text;
    std::function<QProgressBar*(QEventInfo&)> bar;  // may be empty
    int barValue;
};

QLineEdit* Freq(QEventInfo& i) { return i.FrequencyField(); }
QLineEdit* Err(QEventInfo& i) { return i.ErrorField(); }
QLineEdit* Pow(QEventInfo& i) { return i.PowerField(); }
QLineEdit* Pkts(QEventInfo& i) { return i.PacketsField(); }
QProgressBar* FreqBar(QEventInfo& i) { return i.FrequencyBar(); }
QProgressBar* ErrBar(QEventInfo& i) { return i.ErrorBar(); }
QProgressBar* PowBar(QEventInfo& i) { return i.PowerBar(); }

}  // namespace

// SetFrequency takes kHz and shows Hz, so 110 gives "110000 HZ", 110.0009 is truncated to the same
// value, and 1e12 is shown saturated at 2147483647. The power bar reads 200 for 250 and stays at
// 200 for -5; the error bar truncates -100.9 to -100 and keeps -100 when 101 comes. Packet counts
// show the high 32 bits, then the low 32 bits: (3 << 32) | 250 becomes "3/250".
TEST(QEventInfo, SettersWriteFieldsAndBarsKeepOutOfRangeValuesOut) {
    AppParams::Instance()->m_min_freq = 110000;
    AppParams::Instance()->m_max_freq = 400000;
    // Cases run in order on a single panel, so each expected bar value assumes the value the case
    // before left behind.
    const SetterCase cases[] = {
        {"freq at minimum", [](QEventInfo& i) { i.SetFrequency(110); }, Freq, "110000 HZ", FreqBar, 110000},
        {"freq below range", [](QEventInfo& i) { i.SetFrequency(85); }, Freq, "85000 HZ", FreqBar, 110000},
        {"freq truncated", [](QEventInfo& i) { i.SetFrequency(110.0009); }, Freq, "110000 HZ", FreqBar, 110000},
        {"freq huge", [](QEventInfo& i) { i.SetFrequency(1e12); }, Freq, "2147483647 HZ", FreqBar, 110000},
        {"power full bar", [](QEventInfo& i) { i.SetPowerPercent(250); }, Pow, "250.0%", PowBar, 200},
        {"power 200", [](QEventInfo& i) { i.SetPowerPercent(200); }, Pow, "200.0%", PowBar, 200},
        {"power negative", [](QEventInfo& i) { i.SetPowerPercent(-5); }, Pow, "-5.0%", PowBar, 200},
        {"power rounds text", [](QEventInfo& i) { i.SetPowerPercent(12.36); }, Pow, "12.4%", PowBar, 12},
        {"error truncated", [](QEventInfo& i) { i.SetControlError(-100.9); }, Err, "-100.9%", ErrBar, -100},
        {"error beyond", [](QEventInfo& i) { i.SetControlError(101); }, Err, "101.0%", ErrBar, -100},
        {"error", [](QEventInfo& i) { i.SetControlError(-2.5); }, Err, "-2.5%", ErrBar, -2},
        {"packets", [](QEventInfo& i) { i.SetPacketCounts((3ULL << 32) | 250); }, Pkts, "3/250", {}, 0},
        {"reset", [](QEventInfo& i) { i.Reset(); }, Pkts, "0/0", ErrBar, 0},
    };
    QEventInfo info;  // one panel: each case starts from what the previous left
    for (const SetterCase& c : cases) {
        c.call(info);
        EXPECT_EQ(c.field(info)->text(), c.text) << c.what;
        if (c.bar) {
            EXPECT_EQ(c.bar(info)->value(), c.barValue) << c.what;
        }
    }
    // After Reset the frequency bar keeps its value (0 lies below its range).
    EXPECT_EQ(info.FrequencyField()->text(), "0 HZ");
    EXPECT_EQ(info.ErrorField()->text(), "0.0%");
    EXPECT_EQ(info.PowerField()->text(), "0.0%");
    EXPECT_EQ(info.PowerBar()->value(), 0);
    // Reset zeroes the fields and the other bars, but 0 lies below the frequency bar's 110000
    // minimum, so that bar keeps its last value.
    EXPECT_EQ(info.FrequencyBar()->value(), 110000);
}

TEST(QEventInfo, FrequencyLabelsFollowTheSettingsTruncatedToKhz) {
    AppParams::Instance()->m_min_freq = 110000;
    AppParams::Instance()->m_max_freq = 400000;
    QEventInfo info;
    // The labels show each bound divided by 1000 and truncated: 110000 gives "110KHZ", and later
    // 399999 gives "399KHZ", not 400.
    EXPECT_EQ(info.FrequencyLeftLabel()->text(), "110KHZ");
    EXPECT_EQ(info.FrequencyRightLabel()->text(), "400KHZ");
    AppParams::Instance()->m_min_freq = 100500;
    AppParams::Instance()->m_max_freq = 399999;
    // The new bounds are written both to the settings and through ApplyFrequencyRange; the bar
    // takes them exactly, without the truncation the labels apply.
    info.ApplyFrequencyRange(100500, 399999);
    EXPECT_EQ(info.FrequencyLeftLabel()->text(), "100KHZ");
    EXPECT_EQ(info.FrequencyRightLabel()->text(), "399KHZ");
    EXPECT_EQ(info.FrequencyBar()->minimum(), 100500);
    EXPECT_EQ(info.FrequencyBar()->maximum(), 399999);
}

TEST(QEventInfo, TabTextIsBoldExactlyWhileTheFocusIsInside) {
    QEventInfo info;
    QLineEdit outside;
    info.show();
    outside.show();
    info.activateWindow();
    info.PacketsField()->setFocus();
    QApplication::processEvents();
    // Some platforms never give focus to a widget in a test, and the bold check would be
    // meaningless there.
    if (!info.PacketsField()->hasFocus()) GTEST_SKIP() << "platform gives no focus";
    // UpdateTabFont returns whether it made the tab bar bold, so the return value and the font
    // must agree.
    EXPECT_TRUE(info.UpdateTabFont());
    EXPECT_TRUE(info.Tabs()->tabBar()->font().bold());
    outside.activateWindow();
    outside.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(info.UpdateTabFont());
    EXPECT_FALSE(info.Tabs()->tabBar()->font().bold());
}

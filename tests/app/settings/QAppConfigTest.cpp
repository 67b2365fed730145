/*
 * Tests the settings dialog QAppConfig, which edits an AppParams through a SettingsFile kept in a
 * temporary folder. Helpers find a property row by group and title in the tree browser, set its
 * value through the row's manager as an edit would, and click buttons by object name. BoxCatcher
 * answers the warning boxes that Save opens. The table of cases shows that checks run in the order
 * band, then window time, then DAC value. A refusal leaves the parameters, the file and the dialog
 * as they were. A success hides the dialog, emits the save signal once and writes values that a
 * fresh SettingsFile reads back.
 */
#include "QAppConfig.h"

#include "AppParams.h"
#include "PropertyManager.h"
#include "PropertyTreeBrowser.h"
#include "SettingsFile.h"
#include "TestSupport.h"
#include "TreeProperty.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers every message box that opens while it lives, noting title and text.
class BoxCatcher {
public:
    // A message box runs its own modal loop inside click(), so polling every 5 ms is the only way
    // to see and answer it.
    BoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxes << box->windowTitle() + "|" + box->text();
            buttons << box->standardButtons();
            // Answering with Yes ends the box's loop, so the click returns.
            box->done(QMessageBox::Yes);
        });
        m_timer.start(5);
    }
    QStringList boxes;
    QList<QMessageBox::StandardButtons> buttons;

private:
    QTimer m_timer;
};

class QAppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("setting.txt");
        // The settings file is bound to the fixture's own AppParams, which keeps the application's
        // global parameters out of these tests.
        m_settings = std::make_unique<SettingsFile>(m_path.toStdString(), &m_params);
    }

    // The dialog is made only on request, so a test can change the stored values first, as the
    // out-of-range test does.
    void MakeDialog() {
        m_dialog = std::make_unique<QAppConfig>(nullptr, m_settings.get());
        m_dialog->show();
    }

    TreeProperty* Row(const QString& group, const QString& title) {
        auto* browser = m_dialog->findChild<PropertyTreeBrowser*>("qttreepropertybrowser");
        for (TreeProperty* g : browser->TopLevelProperties()) {
            if (g->Title() != group) continue;
            for (TreeProperty* row : g->SubProperties())
                if (row->Title() == title) return row;
        }
        // ADD_FAILURE does not stop the test, so null is returned for the caller's ASSERT_NE to
        // stop it.
        ADD_FAILURE() << "no row " << group.toStdString() << "/" << title.toStdString();
        return nullptr;
    }

    void Type(const QString& group, const QString& title, const QVariant& value) {
        TreeProperty* row = Row(group, title);
        ASSERT_NE(row, nullptr);
        row->Manager()->SetValue(row, value);
    }

    void Click(const char* button) { m_dialog->findChild<QPushButton*>(button)->click(); }

    QTemporaryDir m_dir;
    QString m_path;
    AppParams m_params;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<QAppConfig> m_dialog;
};

struct CheckCase {
    const char* name;
    int min_freq, max_freq, window_time, dac_value;
    // An empty string means the save is accepted. A non-empty string is the expected warning text.
    const char* refusal;  // empty: stored
};

// Makes gtest print the case by its name instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class SaveChecks : public QAppConfigTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SaveChecks, RefusesWithWarningOrStoresAndSavesOnce) {
    const CheckCase& c = GetParam();
    MakeDialog();
    const std::string file_before = testsupport::ReadFile(m_path);
    const std::string params_before = m_params.ToJson();
    Type("Frequency", "Min Frequency", c.min_freq);
    Type("Frequency", "Max Frequency", c.max_freq);
    Type("Common", "WindowLimitTime(minute)", c.window_time);
    Type("ASK", "DAC Value", c.dac_value);

    QSignalSpy saved(m_dialog.get(), &QAppConfig::signals_QAppSave);
    BoxCatcher catcher;
    Click("pushButton_save");

    if (*c.refusal) {
        // Exactly one box must appear, and its title and text are joined with "|" by the catcher.
        EXPECT_EQ(catcher.boxes, QStringList{QString("Waring|") + c.refusal});
        ASSERT_EQ(catcher.buttons.size(), 1);
        EXPECT_EQ(catcher.buttons[0], QMessageBox::Yes);
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(saved.count(), 0);
        EXPECT_EQ(m_params.ToJson(), params_before);
        EXPECT_EQ(testsupport::ReadFile(m_path), file_before);
        return;
    }
    EXPECT_TRUE(catcher.boxes.isEmpty()) << catcher.boxes.join(", ").toStdString();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(saved.count(), 1);
    AppParams reloaded;
    // A separate AppParams reloaded from the file proves the values reached the disk, not only
    // memory.
    SettingsFile file(m_path.toStdString(), &reloaded);
    EXPECT_EQ(reloaded.m_min_freq, c.min_freq);
    EXPECT_EQ(reloaded.m_max_freq, c.max_freq);
    EXPECT_EQ(reloaded.m_window_time, c.window_time);
    EXPECT_EQ(reloaded.m_dac_value.load(), c.dac_value);
}

const char* const kBand = "Frequency property is Invalid.";
const char* const kWindow = "m_window_time property is 15 - 60 minute.";
const char* const kDac = "m_dac_value property is 1100 - 2700.";

// The inclusive bounds are 15 and 60 for window time and 1100 and 2700 for DAC. When two values
// are bad, only the first check's warning appears. The case with min 1 and max 2 passes, so any
// band with 0 < min < max is accepted.
const CheckCase kChecks[] = {
    {"min_above_max", 400000, 110000, 15, 1700, kBand},
    {"min_equals_max", 200000, 200000, 15, 1700, kBand},
    {"min_zero", 0, 400000, 15, 1700, kBand},
    {"min_negative", -100, 400000, 15, 1700, kBand},
    {"window_14", 110000, 400000, 14, 1700, kWindow},
    {"window_15", 110000, 400000, 15, 1700, ""},
    {"window_60", 110000, 400000, 60, 1700, ""},
    {"window_61", 110000, 400000, 61, 1700, kWindow},
    {"band_and_window_both_bad", 400000, 110000, 61, 1700, kBand},
    {"window_and_dac_both_bad", 110000, 400000, 14, 99, kWindow},
    {"dac_1099", 110000, 400000, 30, 1099, kDac},
    {"dac_1100", 1, 2, 30, 1100, ""},
    {"dac_2700", 110000, 400000, 30, 2700, ""},
    {"dac_2701", 110000, 400000, 30, 2701, kDac},
};

// Each instance is named after its case, for example
// Table/SaveChecks.RefusesWithWarningOrStoresAndSavesOnce/dac_2701.
INSTANTIATE_TEST_SUITE_P(Table, SaveChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QAppConfigTest, SaveStoresEveryRowIntoItsOwnSetting) {
    MakeDialog();
    Type("ASK", "Signal Reverse", true);
    Type("ASK", "Catpure Data", false);
    Type("ASK", "Trigger Samples", 1234);
    Type("ASK", "DAC Value", 2500);
    Type("FSK", "Catpure Data", true);
    Type("Frequency", "Min Frequency", 120000);
    Type("Frequency", "Max Frequency", 300000);
    // A non-ASCII path checks that UTF-8 survives the round trip through the file.
    Type("SavePath", "DataSavePath", QString::fromUtf8("/data/d\xC3\xA9p\xC3\xB4t"));
    Type("Common", "WindowLimitTime(minute)", 42);
    Type("Common", "Default Polarity", true);
    Type("Common", "LogWindow show hex", true);
    BoxCatcher catcher;
    Click("pushButton_save");
    ASSERT_TRUE(catcher.boxes.isEmpty());

    AppParams r;
    SettingsFile file(m_path.toStdString(), &r);
    // Boolean rows are stored as the integers 1 and 0.
    EXPECT_EQ(r.m_ask_signal_reverse, 1);
    EXPECT_EQ(r.m_ask_capture_data, 0);
    EXPECT_EQ(r.m_ask_trigger_samples, 1234);
    EXPECT_EQ(r.m_dac_value.load(), 2500);
    EXPECT_EQ(r.m_fsk_capture_data, 1);
    EXPECT_EQ(r.m_min_freq, 120000);
    EXPECT_EQ(r.m_max_freq, 300000);
    EXPECT_EQ(r.savePath, "/data/d\xC3\xA9p\xC3\xB4t");
    EXPECT_EQ(r.m_window_time, 42);
    EXPECT_TRUE(r.m_Polarity.load());
    EXPECT_TRUE(r.m_b_log_hex);
}

TEST_F(QAppConfigTest, CloseStoresNothingAndTheNextShowingReloadsStoredValues) {
    MakeDialog();
    const std::string before = m_params.ToJson();
    Type("Frequency", "Min Frequency", 150000);
    Type("FSK", "Catpure Data", true);
    QSignalSpy saved(m_dialog.get(), &QAppConfig::signals_QAppSave);
    Click("pushButton_cancle");
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_params.ToJson(), before);
    EXPECT_EQ(saved.count(), 0);
    // Cancel stores nothing, but the rows keep the typed values until signals_UpdateUI reloads
    // them from the parameters.
    EXPECT_EQ(Row("Frequency", "Min Frequency")->IntegerValue(), 150000) << "rows keep what was typed";

    emit m_dialog->signals_UpdateUI();
    EXPECT_EQ(Row("Frequency", "Min Frequency")->IntegerValue(), m_params.m_min_freq);
    EXPECT_FALSE(Row("FSK", "Catpure Data")->BoolValue());
}

// Out-of-range stored values are shown clamped: 3000 becomes 2700, 5 becomes 15, 12 becomes 1100,
// and a min frequency of 0 becomes the default. Saving then stores these shown values without any
// warning.
TEST_F(QAppConfigTest, StoredValuesOutOfRangeAreShownAsRunAndNeverBlockASave) {
    m_params.m_dac_value = 3000;
    m_params.m_window_time = 5;
    m_params.m_min_freq = 0;
    MakeDialog();
    EXPECT_EQ(Row("ASK", "DAC Value")->IntegerValue(), 2700);
    EXPECT_EQ(Row("Common", "WindowLimitTime(minute)")->IntegerValue(), 15);
    EXPECT_EQ(Row("Frequency", "Min Frequency")->IntegerValue(), AppParams::kDefaultMinFreq);

    m_params.m_dac_value = 12;
    emit m_dialog->signals_UpdateUI();
    EXPECT_EQ(Row("ASK", "DAC Value")->IntegerValue(), 1100);

    BoxCatcher catcher;
    Click("pushButton_save");
    EXPECT_TRUE(catcher.boxes.isEmpty()) << catcher.boxes.join(", ").toStdString();
    EXPECT_EQ(m_params.m_dac_value.load(), 1100);
    EXPECT_EQ(m_params.m_window_time, 15);
}

}  // namespace

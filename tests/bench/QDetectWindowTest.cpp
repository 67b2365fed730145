/*
 * Tests for QDetectWindow, driven through its form: text fields are filled, buttons clicked, and
 * warnings land in RecordingServices instead of dialogs. They cover the static judging of a
 * measurement, field validation, how the first point fixes the table's mode, Start and Stop,
 * SetRowState's bounds, and how OnMeasurement moves the current row down the table and wraps.
 */
#include "QDetectWindow.h"

#include "BenchTestSupport.h"
#include "RecordingServices.h"
#include "Ui_QDetectWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Texts for the form's fields, read as Latin-1.
struct Fields {
    const char* voltage;
    const char* current;
    const char* value;  // duty or frequency, by the button pressed
    const char* tolerance;
};

// services is declared before window, so it is already made when the window is built with it; ui
// comes after window for the same reason.
class DetectWindow : public ::testing::Test {
protected:
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    QDetectWindow window{nullptr, services};
    Ui_QDetectWindow* ui = window.Form();

    // Only the duty or the frequency field is set, as the flag picks; the other keeps whatever it
    // held.
    void Fill(const Fields& f, bool duty) {
        ui->m_line_volate->setText(QString::fromLatin1(f.voltage));
        ui->m_line_current->setText(QString::fromLatin1(f.current));
        ui->m_line_maxError->setText(QString::fromLatin1(f.tolerance));
        (duty ? ui->m_line_duty : ui->m_lineEdit_freq)->setText(QString::fromLatin1(f.value));
    }
    void AddDuty(const Fields& f) {
        Fill(f, true);
        ui->btnAddDuty_2->click();
    }
    void AddFreq(const Fields& f) {
        Fill(f, false);
        ui->btnAddFreq->click();
    }
    QString Cell(int row, int column) const {
        const QStandardItem* item = window.Model()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // Empty when nothing was reported yet.
    QString LastMessage() const { return services->messages.empty() ? QString() : services->messages.back().text; }
    // -1 when the table has no current index.
    int CurrentRow() const { return ui->tableView->currentIndex().row(); }
};

// The cases imply the error is the distance between the measured value and the table value times
// 1000, divided by the table value: 150 and 150500 give 500 / 150. A pass needs the error strictly
// below the tolerance, so 150750, exactly 5, fails, as do a zero or negative table value and a NaN
// tolerance.
TEST(QDetectWindowJudging, ErrorAgainstTheTableValueInThousands) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double expected, measured, tolerance;
        bool passes;
    } cases[] = {
        {150, 150500, 5, true},    // 500 / 150, about 3.33
        {150, 151000, 5, false},   // about 6.67
        {150, 150750, 5, false},   // exactly 5 is no pass
        {150, 149500, 5, true},    // below the value counts the same
        {0, 0, 5, false},          // 0 / 0
        {0, 150000, 5, false},     // infinite
        {-150, 150500, 5, false},  // a negative value cannot pass everything
        {150, 150000, nan, false},
    };
    for (const auto& c : cases) {
        const double error = QDetectWindow::MeasurementError(c.expected, c.measured);
        EXPECT_EQ(QDetectWindow::Passes(error, c.tolerance), c.passes) << c.expected << " " << c.measured;
    }
}

// Ranges the cases check: duty strictly between 0 and 100, frequency 110 to 205 inclusive,
// tolerance strictly between 0 and 100, voltage and current not negative.
TEST_F(DetectWindow, ValidatesTheFrequencyTabsFields) {
    const struct {
        bool duty;
        Fields fields;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {true, {"5", "1", "0", "5"}, "Error Duty(Valid is 0~100)"},
        {true, {"5", "1", "100", "5"}, "Error Duty(Valid is 0~100)"},
        {true, {"5", "1", "abc", "5"}, "Error Duty(Valid is 0~100)"},
        {true, {"5", "1", "0.5", "5"}, nullptr},
        {true, {"5", "1", "99.9", "5"}, nullptr},
        {false, {"5", "1", "110", "5"}, nullptr},
        {false, {"5", "1", "205", "5"}, nullptr},
        {false, {"5", "1", "109.9", "5"}, "Error Freq(Valid is 110~205KHZ)"},
        {false, {"5", "1", "205.1", "5"}, "Error Freq(Valid is 110~205KHZ)"},
        {false, {"5", "1", "nan", "5"}, "Error Freq(Valid is 110~205KHZ)"},
        {false, {"-0.1", "1", "150", "5"}, "Error Voltage"},
        {false, {"5", "-1", "150", "5"}, "Error Current"},
        {false, {"5", "1", "150", "0"}, "Error Tolerance(Valid is 0~100)"},
        {false, {"5", "1", "150", "100"}, "Error Tolerance(Valid is 0~100)"},
        {false, {"", "", "150", "99"}, nullptr},  // empty reads as 0 and is taken
    };
    for (const auto& c : cases) {
        // A fresh window and services per case, so the message count and the mode start from
        // nothing each time.
        auto services = std::make_shared<RecordingServices>();
        QDetectWindow w(nullptr, services);
        Ui_QDetectWindow* form = w.Form();
        form->m_line_volate->setText(QString::fromLatin1(c.fields.voltage));
        form->m_line_current->setText(QString::fromLatin1(c.fields.current));
        form->m_line_maxError->setText(QString::fromLatin1(c.fields.tolerance));
        (c.duty ? form->m_line_duty : form->m_lineEdit_freq)->setText(QString::fromLatin1(c.fields.value));
        (c.duty ? form->btnAddDuty_2 : form->btnAddFreq)->click();
        const std::string label = std::string(c.fields.value) + " / " + c.fields.voltage;
        if (c.refusal) {
            // A refusal is exactly one message with the "Waring" title and a Yes button, and it
            // leaves no row and mode -1.
            ASSERT_EQ(services->messages.size(), 1u) << label;
            EXPECT_EQ(services->messages[0].text, QString::fromLatin1(c.refusal)) << label;
            EXPECT_EQ(services->messages[0].title, QStringLiteral("Waring"));
            EXPECT_EQ(services->messages[0].button, ShellServices::Button::Yes);
            EXPECT_EQ(w.RowCount(), 0) << label;
            EXPECT_EQ(w.Mode(), -1) << label;
        } else {
            EXPECT_TRUE(services->messages.empty()) << label;
            ASSERT_EQ(w.RowCount(), 1) << label;
            // A taken point fills column 0 with the voltage, column 2 with the value and column 4
            // with "Wait"; mode is 0 for duty and 1 for frequency.
            EXPECT_EQ(w.Model()->item(0, 0)->text(), QString::fromLatin1(c.fields.voltage));
            EXPECT_EQ(w.Model()->item(0, 2)->text(), QString::fromLatin1(c.fields.value));
            EXPECT_EQ(w.Model()->item(0, 4)->text(), QStringLiteral("Wait"));
            EXPECT_EQ(w.Mode(), c.duty ? 0 : 1);
        }
    }
}

// After a frequency point, adding a duty point is refused with a message. Deleting the last row
// resets the mode to -1, but the header keeps "Freq" until the next add sets it again.
TEST_F(DetectWindow, FirstPointFixesTheKindUntilTheLastRowGoes) {
    AddFreq({"5", "1", "150", "5"});
    EXPECT_EQ(window.Model()->horizontalHeaderItem(2)->text(), QStringLiteral("Freq"));
    AddDuty({"5", "1", "50", "5"});
    EXPECT_EQ(LastMessage(), QStringLiteral("Current is Freq Test."));
    EXPECT_EQ(window.RowCount(), 1);

    // Delete acts on the current index, so one is set before each click.
    ui->tableView->setCurrentIndex(window.Model()->index(0, 0));
    ui->btnDelete->click();
    EXPECT_EQ(window.RowCount(), 0);
    EXPECT_EQ(window.Mode(), -1);
    EXPECT_EQ(window.Model()->horizontalHeaderItem(2)->text(), QStringLiteral("Freq"));  // until the next add

    AddDuty({"5", "1", "50", "5"});
    EXPECT_EQ(window.Mode(), 0);
    EXPECT_EQ(window.Model()->horizontalHeaderItem(2)->text(), QStringLiteral("Duty"));
    // Once a duty point was added, the frequency button stays disabled even after the table is
    // emptied.
    EXPECT_FALSE(ui->btnAddFreq->isEnabled());
    ui->tableView->setCurrentIndex(window.Model()->index(0, 0));
    ui->btnDelete->click();
    EXPECT_FALSE(ui->btnAddFreq->isEnabled());  // stays off for good
}

TEST_F(DetectWindow, DeleteNeedsACurrentRow) {
    ui->btnDelete->click();
    EXPECT_EQ(LastMessage(), QStringLiteral("Please select a row in table."));
    EXPECT_EQ(services->messages.back().title, QStringLiteral("Waring"));
}

// Start refuses an empty table. With rows it marks row 0 "Testing" and current, resets every other
// row to "Wait", disables Delete and relabels itself "Stop"; the second click stops and leaves the
// states as they were.
TEST_F(DetectWindow, StartAndStop) {
    ui->btnStart->click();
    EXPECT_EQ(LastMessage(), QStringLiteral("Please add test points first."));
    EXPECT_FALSE(window.IsRunning());

    for (const char* f : {"120", "150", "180"}) AddFreq({"5", "1", f, "5"});
    // Puts row 2 in state 2, which Start must then overwrite with "Wait".
    window.SetRowState(2, 2);
    ui->btnStart->click();
    EXPECT_TRUE(window.IsRunning());
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Testing"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("Wait"));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("Wait"));  // "OK" rows too
    EXPECT_FALSE(ui->btnDelete->isEnabled());
    EXPECT_EQ(ui->btnStart->text(), QStringLiteral("Stop"));

    ui->btnStart->click();
    EXPECT_FALSE(window.IsRunning());
    EXPECT_TRUE(ui->btnDelete->isEnabled());
    EXPECT_EQ(ui->btnStart->text(), QStringLiteral("Start"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Testing"));  // states stay
}

// State 3 and rows 1 and -1 are outside what the table has, so none of the calls changes anything;
// SetHeaderMode(2) likewise leaves the header as "Freq".
TEST_F(DetectWindow, SetRowStateIgnoresUnknownRowsAndStates) {
    AddFreq({"5", "1", "150", "5"});
    window.SetRowState(0, 3);
    window.SetRowState(1, 2);
    window.SetRowState(-1, 2);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Wait"));
    EXPECT_EQ(window.Model()->rowCount(), 1);
    window.SetHeaderMode(2);
    EXPECT_EQ(window.Model()->horizontalHeaderItem(2)->text(), QStringLiteral("Freq"));
}

// Row 0 expects 150 with tolerance 5: 151000 gives 1000 / 150, about 6.67, so it stays "Wait" and
// current. 150500 gives about 3.33: row 0 turns "OK" and row 1 becomes "Testing" and current. Row
// 1 expects 180 with tolerance 1: 180100 passes, and the walk wraps to row 0, which is marked
// "Testing" again.
TEST_F(DetectWindow, MeasurementsWalkTheTableAndWrapToRowZero) {
    AddFreq({"5", "1", "150", "5"});
    AddFreq({"12", "2", "180", "1"});
    window.OnMeasurement(42.5f, 150500.0f);  // no current row: display only
    // Both readings are shown with six decimals, whether or not a row is current.
    EXPECT_EQ(ui->m_line_current_duty->text(), QStringLiteral("42.500000"));
    EXPECT_EQ(ui->m_line_current_freq->text(), QStringLiteral("150500.000000"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Wait"));

    // The running flag is not consulted: a current row is all it takes.
    ui->tableView->setCurrentIndex(window.Model()->index(0, 0));
    window.OnMeasurement(0, 151000.0f);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Wait"));
    EXPECT_EQ(CurrentRow(), 0);
    window.OnMeasurement(0, 150500.0f);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("OK"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("Testing"));
    EXPECT_EQ(CurrentRow(), 1);
    window.OnMeasurement(0, 180100.0f);  // 100/180 < 1
    EXPECT_EQ(Cell(1, 4), QStringLiteral("OK"));
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Testing"));
}

// A duty row's value 50 is compared with the frequency reading: 40000 gives 10000 / 50 = 200 and
// fails although the duty matches, while 50004 gives 4 / 50 = 0.08 and passes.
TEST_F(DetectWindow, DutyTablesAreJudgedByTheFrequencyToo) {
    AddDuty({"5", "1", "50", "10"});
    ui->tableView->setCurrentIndex(window.Model()->index(0, 0));
    window.OnMeasurement(50.0f, 40000.0f);  // duty matches, frequency does not
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Wait"));
    window.OnMeasurement(10.0f, 52000.0f);  // 2000 / 50 = 40
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Wait"));
    window.OnMeasurement(10.0f, 50004.0f);
    // With one row, wrapping brings the current row back to row 0, which is then marked "Testing".
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Testing"));  // the only row passed and is current again
}

}  // namespace

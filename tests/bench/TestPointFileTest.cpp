/*
 * Covers QDetectWindow's test-point files and test log. Points become JSON through
 * TestPointsToJson and TestResultsToJson and come back through ParseTestPoints. SaveTestPoints and
 * OpenTestPoints wrap these with a file chooser and message boxes from RecordingServices, which
 * records every title and message and returns the answers a test sets. OpenLog, LogStart, LogStop
 * and OnMeasurement append timestamped entries to a .txt file in a Vuvaziv folder under the home
 * directory, so TestLog creates that folder first. A named pipe is refused for both reading and
 * writing before it is opened.
 */
#include "QDetectWindow.h"

#include "BenchTestSupport.h"
#include "RecordingServices.h"
#include "TestSupport.h"
#include "Ui_QDetectWindow.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills every member of a test point; diff defaults to 0 for points that carry no result.
CTestPoint Point(float volate, float current, float duty, float freq, int mode, float diff = 0) {
    CTestPoint p;
    p.volate = volate;
    p.current = current;
    p.duty = duty;
    p.freq = freq;
    p.mode = mode;
    p.diff = diff;
    return p;
}

TEST(TestPointFile, GoldenTextOfBothKinds) {
    const TestPointList points = {Point(5, 1.5f, 50, 150, 7), Point(12, 2, 25.5f, 180, 7)};
    // The mode argument, not the points' own, picks the member and fills "mode".
    EXPECT_EQ(QDetectWindow::TestPointsToJson(points, 0).toStdString(),
              "[\n"
              "   {\n"
              "      \"current\" : 1.5,\n"
              "      \"duty\" : 50.0,\n"
              "      \"mode\" : 0,\n"
              "      \"volate\" : 5.0\n"
              "   },\n"
              "   {\n"
              "      \"current\" : 2.0,\n"
              "      \"duty\" : 25.5,\n"
              "      \"mode\" : 0,\n"
              "      \"volate\" : 12.0\n"
              "   }\n"
              "]\n");
    EXPECT_EQ(QDetectWindow::TestPointsToJson(points, 1).toStdString(),
              "[\n"
              "   {\n"
              "      \"current\" : 1.5,\n"
              "      \"freq\" : 150.0,\n"
              "      \"mode\" : 1,\n"
              "      \"volate\" : 5.0\n"
              "   },\n"
              "   {\n"
              "      \"current\" : 2.0,\n"
              "      \"freq\" : 180.0,\n"
              "      \"mode\" : 1,\n"
              "      \"volate\" : 12.0\n"
              "   }\n"
              "]\n");
    // A result adds the diff member beside freq.
    EXPECT_EQ(QDetectWindow::TestResultsToJson({Point(5, 1, 150, 150, 1, 0.25f)}, 1).toStdString(),
              "[\n"
              "   {\n"
              "      \"current\" : 1.0,\n"
              "      \"diff\" : 0.25,\n"
              "      \"freq\" : 150.0,\n"
              "      \"mode\" : 1,\n"
              "      \"volate\" : 5.0\n"
              "   }\n"
              "]\n");
}

TEST(TestPointFile, FloatsSurviveTheirWideningToDouble) {
    // 0.1f is not 0.1 as a double. The text must carry enough digits for the parsed double to
    // narrow back to the very same float, which the exact EXPECT_EQ checks.
    const TestPointList back =
        QDetectWindow::ParseTestPoints(QDetectWindow::TestPointsToJson({Point(0.1f, 0.3f, 0.7f, 0, 0)}, 0));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].volate, 0.1f);
    EXPECT_EQ(back[0].current, 0.3f);
    EXPECT_EQ(back[0].duty, 0.7f);
}

TEST(TestPointFile, ReadsMembersLeniently) {
    const struct {
        const char* text;
        float volate, current, duty, freq;
        int mode;
    } cases[] = {
        {R"([{"volate":5,"current":1,"duty":40}])", 5, 1, 40, 0, 0},               // no mode: a duty point
        {R"([{"volate":5,"current":1,"freq":150,"duty":9,"mode":2}])", 5, 1, 0, 150, 2},  // any non-zero mode reads freq
        {R"([{"current":1,"freq":150,"mode":1}])", 0, 1, 0, 150, 1},               // missing reads 0
        {R"([{"volate":true,"current":false,"duty":null,"mode":0}])", 1, 0, 0, 0, 0},
        {"// saved by hand\n[{\"volate\":3,/* V */\"current\":1,\"duty\":10,\"mode\":0}]", 3, 1, 10, 0, 0},
        {R"([{"volate":5,"current":1,"duty":40,"mode":1.0,"freq":120}])", 5, 1, 0, 120, 1},
    };
    for (const auto& c : cases) {
        const TestPointList points = QDetectWindow::ParseTestPoints(QByteArray(c.text));
        ASSERT_EQ(points.size(), 1u) << c.text;
        EXPECT_EQ(points[0].volate, c.volate) << c.text;
        EXPECT_EQ(points[0].current, c.current) << c.text;
        EXPECT_EQ(points[0].duty, c.duty) << c.text;
        EXPECT_EQ(points[0].freq, c.freq) << c.text;
        EXPECT_EQ(points[0].mode, c.mode) << c.text;
        EXPECT_EQ(points[0].diff, 0.0f) << c.text;
    }
}

TEST(TestPointFile, MalformedTextReadsAsNoPoints) {
    for (const char* text : {
             "",
             "[]",
             "not json",
             R"({"volate":5})",
             R"([5, 6])",
             R"([{"volate":"5","current":1,"duty":40,"mode":0}])",
             R"([{"volate":5,"current":[1],"duty":40,"mode":0}])",
             R"([{"volate":5,"current":1,"duty":{},"mode":0}])",
             R"([{"volate":5,"current":1,"duty":40,"mode":"1"}])",
             R"([{"volate":5,"current":1,"duty":40,"mode":1e12}])",
             R"([{"volate":1e300,"current":1,"duty":40,"mode":0}])",
             R"([{"volate":5,"current":1,"duty":40,"mode":0}, 7])",
         }) {
        // One bad element empties the whole result, not just that element. Bad elements are
        // strings, arrays or objects where numbers go, a string mode, a mode too large for an int,
        // a volate beyond float range, or a non-object in the array. Empty text and an empty array
        // also read as no points.
        EXPECT_TRUE(QDetectWindow::ParseTestPoints(QByteArray(text)).empty()) << text;
    }
}

class TestPointFiles : public ::testing::Test {
protected:
    // Each test gets its own recording services, a window built on them, and a new folder for its
    // files.
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    QDetectWindow window{nullptr, services};
    Ui_QDetectWindow* ui = window.Form();
    QString folder = benchtest::NewFolder();

    // Fills the voltage, current, frequency and tolerance fields and presses the add-frequency
    // button, adding one frequency-mode row.
    void AddFreq(const char* voltage, const char* current, const char* freq, const char* tolerance) {
        ui->m_line_volate->setText(QString::fromLatin1(voltage));
        ui->m_line_current->setText(QString::fromLatin1(current));
        ui->m_lineEdit_freq->setText(QString::fromLatin1(freq));
        ui->m_line_maxError->setText(QString::fromLatin1(tolerance));
        ui->btnAddFreq->click();
    }
    QString Cell(int row, int column) const { return window.Model()->item(row, column)->text(); }
    // Empty when no message box was shown.
    QString LastMessage() const { return services->messages.empty() ? QString() : services->messages.back().text; }
};

TEST_F(TestPointFiles, SaveAndOpenAgain) {
    // With no rows, the save stops with a message before any chooser is shown.
    window.SaveTestPoints();
    EXPECT_EQ(LastMessage(), QStringLiteral("table empty,can't save."));
    EXPECT_EQ(services->messages.back().title, QStringLiteral("information"));
    EXPECT_TRUE(services->chooserTitles.isEmpty());

    AddFreq("5", "1.5", "150", "5");
    AddFreq("0.1", "2", "110.5", "5");
    services->saveAnswer = folder + QStringLiteral("/points.kbin");
    window.SaveTestPoints();
    EXPECT_EQ(services->chooserTitles.back(), QStringLiteral("Save Sniffer File"));
    EXPECT_EQ(services->messages.size(), 1u);  // nothing after a good save
    const std::string saved = testsupport::ReadFile(services->saveAnswer);
    // The file is exactly the mode 1 JSON of the table's points, so it holds freq and no duty.
    EXPECT_EQ(saved, QDetectWindow::TestPointsToJson(window.TablePoints(), 1).toStdString());
    EXPECT_EQ(saved.find("duty"), std::string::npos);

    services->fileAnswer = services->saveAnswer;
    // Opening into a table that already has rows is refused, and the two rows stay.
    window.OpenTestPoints();
    EXPECT_EQ(LastMessage(), QStringLiteral("please empty table, and try again."));
    EXPECT_EQ(window.RowCount(), 2);

    auto otherServices = std::make_shared<RecordingServices>();
    // A second window with an empty table opens the same file without any message.
    QDetectWindow other(nullptr, otherServices);
    other.Form()->m_line_maxError->setText(QStringLiteral("7"));
    otherServices->fileAnswer = services->saveAnswer;
    other.OpenTestPoints();
    EXPECT_TRUE(otherServices->messages.empty());
    EXPECT_EQ(otherServices->chooserTitles.back(), QStringLiteral("Open Sniffer File"));
    ASSERT_EQ(other.RowCount(), 2);
    EXPECT_EQ(other.Mode(), 1);
    EXPECT_EQ(other.Model()->horizontalHeaderItem(2)->text(), QStringLiteral("Freq"));
    const QStringList row1 = {other.Model()->item(1, 0)->text(), other.Model()->item(1, 1)->text(),
                              other.Model()->item(1, 2)->text(), other.Model()->item(1, 3)->text(),
                              other.Model()->item(1, 4)->text()};
    // The file stores no tolerance, so that column comes from the opening window's field, and
    // column 4 starts as Wait.
    EXPECT_EQ(row1, QStringList({"0.1", "2", "110.5", "7", "Wait"}));  // the tolerance field's text
}

TEST_F(TestPointFiles, CancelledChoosersDoNothing) {
    AddFreq("5", "1", "150", "5");
    // The services answer with an empty path until a test sets one. An empty path counts as a
    // cancel: no file, message or row follows.
    window.SaveTestPoints();  // empty answers: cancelled
    QDetectWindow empty(nullptr, services);
    empty.OpenTestPoints();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(empty.RowCount(), 0);
}

TEST_F(TestPointFiles, SaveFailuresAreReported) {
    AddFreq("5", "1", "150", "5");
    // A path inside a folder that does not exist cannot be opened.
    services->saveAnswer = folder + QStringLiteral("/missing/points.kbin");
    window.SaveTestPoints();
    EXPECT_EQ(LastMessage(), QStringLiteral("Can't open file."));
    EXPECT_EQ(services->messages.back().title, QStringLiteral("Waring"));
    EXPECT_EQ(services->messages.back().kind, ShellServices::Box::Warning);
    // /dev/full opens, but every write to it fails, and the window reports that apart from a
    // failed open. The check is skipped where the device does not exist.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        services->saveAnswer = QStringLiteral("/dev/full");
        window.SaveTestPoints();
        EXPECT_EQ(LastMessage(), QStringLiteral("Can't write file."));
    }
}

TEST_F(TestPointFiles, MalformedFilesAreRefusedWithoutRows) {
    // One MiB of spaces inside brackets is valid JSON; it is refused only for its size.
    const QByteArray big = "[" + QByteArray(1024 * 1024, ' ') + "]";
    const struct {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"empty", "", "file is empty or format error."},
        {"empty-array", "[]\n", "file is empty or format error."},
        {"too-big", big, "file is too big."},
        {"mixed", R"([{"duty":40,"mode":0},{"freq":150,"mode":1}])", "file is empty or format error."},
        {"mode-2", R"([{"freq":150,"mode":2}])", "file is empty or format error."},
        {"not-objects", R"([[1,2]])", "file is empty or format error."},
        {"string-member", R"([{"volate":"x","freq":150,"mode":1}])", "file is empty or format error."},
        {"binary", QByteArray("\x00\xff\x5b\x7b", 4), "file is empty or format error."},
    };
    // Each case gets a fresh window and fresh services, so messages count from zero, and mode -1
    // shows nothing was loaded. ParseTestPoints accepts mode 2 and per-point modes, yet opening
    // refuses a file with mode 2 or with points of mixed modes.
    for (const auto& c : cases) {
        auto services = std::make_shared<RecordingServices>();
        QDetectWindow w(nullptr, services);
        services->fileAnswer = folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".kbin");
        ASSERT_TRUE(benchtest::WriteFile(services->fileAnswer, c.content));
        w.OpenTestPoints();
        ASSERT_EQ(services->messages.size(), 1u) << c.name;
        EXPECT_EQ(services->messages[0].text, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(services->messages[0].title, QStringLiteral("Waring"));
        EXPECT_EQ(w.RowCount(), 0) << c.name;
        EXPECT_EQ(w.Mode(), -1) << c.name;
    }
    services->fileAnswer = folder + QStringLiteral("/none.kbin");
    window.OpenTestPoints();
    EXPECT_EQ(LastMessage(), QStringLiteral("Can't open file."));
    // A folder path passes the chooser but fails the same way as a missing file.
    services->fileAnswer = folder;  // a folder opens but cannot be read
    window.OpenTestPoints();
    EXPECT_EQ(LastMessage(), QStringLiteral("Can't open file."));
}

// A named pipe chosen as a test-point file is refused as it is, before it is
// opened: opening a pipe waits for its other end, for ever when none comes.
TEST_F(TestPointFiles, APipeIsRefusedWithoutWaitingForItsOtherEnd) {
    const QString pipe = folder + QStringLiteral("/points.kbin");
    const QByteArray name = QFile::encodeName(pipe);
    // mkfifo creates the pipe in this test's new folder and fails if the name already exists.
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);

    // Plays the writer a window blocked in opening the pipe waits for: it
    // lets such a window go on, and tells that it had opened the pipe.
    std::atomic<bool> done{false};
    std::atomic<bool> openedByWindow{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // only with a reader
            // A non-blocking write-only open of a FIFO fails while no one holds it for reading, so
            // success here means the window had opened it.
            if (fd >= 0) {
                openedByWindow = true;
                ::close(fd);
                return;
            }
            // Polls every 2 ms until OpenTestPoints has returned and set done.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    services->fileAnswer = pipe;
    // Had the window opened the pipe, this call would block until the writer thread's open
    // succeeded.
    window.OpenTestPoints();
    done = true;
    writer.join();
    EXPECT_FALSE(openedByWindow) << "the window opened the pipe and waited for a writer";
    EXPECT_EQ(LastMessage(), QStringLiteral("Can't open file."));
    EXPECT_EQ(window.RowCount(), 0);
    EXPECT_EQ(window.Mode(), -1);

    // Saving onto a pipe is refused too. A reader holds it open, so that a
    // window that writes into it does not wait: what it wrote would be read.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    AddFreq("5", "1", "150", "5");
    services->saveAnswer = pipe;
    const size_t before = services->messages.size();
    window.SaveTestPoints();
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);  // end of file: no writer ever came
    ::close(reader);
    // Exactly one message is added, the same open failure as for reading.
    ASSERT_EQ(services->messages.size(), before + 1);
    EXPECT_EQ(LastMessage(), QStringLiteral("Can't open file."));
}

// Test log.

class TestLog : public TestPointFiles {
protected:
    // Creates the Vuvaziv folder under the home directory, where OpenLog places its files.
    void SetUp() override { QDir().mkpath(QDir::homePath() + QStringLiteral("/Vuvaziv")); }
    // Reads the whole file at the current log path.
    std::string Log() const { return testsupport::ReadFile(window.LogPath()); }
};

TEST_F(TestLog, EntriesOfStartStopAndResult) {
    window.LogStop();  // no log yet: nothing, no crash
    window.OpenLog(false);  // closing a log that is not open
    EXPECT_TRUE(window.LogPath().isEmpty());

    AddFreq("5", "1", "150", "5");
    // Opening creates a .txt file in the folder and remembers its path.
    window.OpenLog(true);
    ASSERT_FALSE(window.LogPath().isEmpty());
    EXPECT_EQ(QFileInfo(window.LogPath()).dir().path(), QDir::homePath() + QStringLiteral("/Vuvaziv"));
    EXPECT_TRUE(QFileInfo(window.LogPath()).fileName().endsWith(QStringLiteral(".txt")));

    const std::string points = QDetectWindow::TestPointsToJson(window.TablePoints(), 1).toStdString();
    window.LogStart();
    const std::string start = Log();
    // The start entry is the time as yyyy-MM-dd hh:mm:ss, then at once "Start: " and the mode 1
    // JSON of the table, then CRLF. DotMatchesEverything lets (.*) take the JSON's own line
    // breaks.
    const QRegularExpression startForm(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\dStart: (.*)\r\n$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch startMatch = startForm.match(QString::fromStdString(start));
    ASSERT_TRUE(startMatch.hasMatch()) << start;
    EXPECT_EQ(startMatch.captured(1).toStdString(), points);

    window.LogStop();
    // Entries are appended, so the stop entry is whatever follows the start entry.
    const std::string stop = Log().substr(start.size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\dStop: \r\n$"))
                    .match(QString::fromStdString(stop))
                    .hasMatch())
        << stop;

    // OnMeasurement uses the current row. Its freq 150 and the measured 150300 give diff 300 / 150
    // = 2 in the result.
    ui->tableView->setCurrentIndex(window.Model()->index(0, 0));
    window.OnMeasurement(0, 150300.0f);  // a pass writes the result
    const std::string result = Log().substr(start.size() + stop.size());
    // The result entry adds a space and the system locale's short day name after the time, then
    // "Stop: " and the results JSON of the measured point.
    const QRegularExpression resultForm(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d (\\S+)Stop: (.*)\r\n$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = resultForm.match(QString::fromStdString(result));
    ASSERT_TRUE(m.hasMatch()) << result;
    const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(m.captured(2), QLocale::system().dayName(day.dayOfWeek(), QLocale::ShortFormat));
    EXPECT_EQ(m.captured(3).toStdString(),
              QDetectWindow::TestResultsToJson({Point(5, 1, 150, 150, 1, 300.0f / 150)}, 1).toStdString());

    window.OpenLog(false);
    // Closing clears LogPath, and a stop after that is harmless again.
    EXPECT_TRUE(window.LogPath().isEmpty());
    window.LogStop();
}

// The file name's time part ("yyyy_MM_dd hh_mm_ss") and its number: 1 for
// no suffix, n for "_n".
std::pair<QString, int> LogName(const QString& path) {
    const QString name = QFileInfo(path).completeBaseName();
    const int kTimeLength = 19;
    // A 19-character base name gives 1. Otherwise the text after the underscore at position 19 is
    // read, so a "_3" suffix gives 3.
    return {name.left(kTimeLength), name.size() == kTimeLength ? 1 : name.mid(kTimeLength + 1).toInt()};
}

TEST_F(TestLog, ReopeningInTheSameSecondKeepsTheFirstLog) {
    // Retry when the two opens straddle a second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        window.OpenLog(true);
        const QString first = window.LogPath();
        window.LogStop();
        window.OpenLog(true);  // closes the first
        const QString second = window.LogPath();
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(second.isEmpty());
        // Opens that fall in different seconds have unrelated names, so the attempt is repeated.
        if (LogName(first).first != LogName(second).first) continue;
        // A second open within the same second takes the next number instead of reusing the first
        // file's name.
        EXPECT_EQ(LogName(second).second, LogName(first).second + 1) << second.toStdString();
        EXPECT_EQ(QFileInfo(second).fileName(),
                  LogName(first).first + QStringLiteral("_%1.txt").arg(LogName(second).second));
        EXPECT_FALSE(testsupport::ReadFile(first).empty());  // not emptied
        window.OpenLog(false);
        return;
    }
    FAIL() << "no two opens within one second";
}

TEST_F(TestLog, ALogThatCannotBeOpenedLogsNothing) {
    QDir(QDir::homePath() + QStringLiteral("/Vuvaziv")).removeRecursively();
    // With the folder gone, the file cannot be created and LogPath stays empty.
    window.OpenLog(true);
    EXPECT_TRUE(window.LogPath().isEmpty());
    window.LogStop();
}

}  // namespace

/*
 * Tests the power and charge monitor windows through their public calls and child widgets, and the
 * FormatElapsed and ThinnedHistory helpers. Each monitor test builds a monitor, feeds it updates
 * stamped in milliseconds, and then checks three things: the text file the run wrote into the
 * fixture's data folder, the labels, and the points and axes of the monitor's QwtChart. The
 * fixture supplies params, dataDir, Files and Read. Tests change params->m_data_dir to reach the
 * empty-folder and missing-folder cases. A parameterized suite runs both monitors against a capped
 * file size to check how a full disk is reported.
 */
#include "ChargeMonitor.h"
#include "FileSizeLimit.h"
#include "FormatElapsed.h"
#include "LogFile.h"
#include "MonitorLimits.h"
#include "PercentMonitor.h"
#include "QwtChart.h"
#include "ScopeTestSupport.h"
#include "ThinnedHistory.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

using scopetest::SettingsTest;

// Returns both bounds as a pair, so one EXPECT_EQ against std::make_pair checks min and max
// together.
std::pair<double, double> YRange(QwtChart* chart) { return {chart->AxisY()->min(), chart->AxisY()->max()}; }

// Takes the first QwtChart child found; the result is null if the widget has none.
QwtChart* ChartOf(QWidget& w) { return w.findChild<QwtChart*>(); }

// The name must be the label's object name as set on the window.
QString Label(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name))->text(); }

// Keeps only the y values, so a check on them does not depend on where thinning or whole-second
// rounding put the x values.
QVector<double> Ys(QtCharts::QLineSeries* s) {
    QVector<double> ys;
    for (const QPointF& p : s->pointsVector()) ys.append(p.y());
    return ys;
}

// Worked case: 3723004 ms is 3600000 + 120000 + 3000 + 4, which gives 01:02:03.004. Hours keep
// counting past 24, so 90000000 ms is 25 h. Negative input comes out as zero.
TEST(FormatElapsedTest, HoursRunOnPastADayAndNeverGoNegative) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000"},
        {3723004, "01:02:03.004"},
        {86399000, "23:59:59.000"},
        {86399999, "23:59:59.999"},
        {86400000, "24:00:00.000"},
        {90000000, "25:00:00.000"},
        {176400000, "49:00:00.000"},
        {int64_t(3000000000), "833:20:00.000"},  // past 32 bits
        {int64_t(40) * 86400000 + 61001, "960:01:01.001"},
        {-5, "00:00:00.000"},
    };
    // Streaming c.ms names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(FormatElapsed(c.ms).toStdString(), c.text) << c.ms;
}

// Appends 1000 points at times 0..999, with channel 0 equal to the time and channel 1 its
// negative, so any mix-up of times or channels shows. After the run the test expects stride 128:
// points 0, 128, ..., 896 are kept, plus the newest, 999.
TEST(ThinnedHistoryTest, StaysBoundedAndEvenlySpacedOverALongRun) {
    ThinnedHistory h(2, 8);
    for (int n = 1; n <= 1000; ++n) {
        const int i = n - 1;
        h.Append(i, {double(i), double(-i)});
        // Checked after every append, not only at the end, so a size that is exceeded only briefly
        // still fails.
        ASSERT_LE(h.Size(), 9) << n;  // the kept points and the newest
        ASSERT_EQ(h.Values(0).size(), h.Size());
        ASSERT_EQ(h.Values(1).size(), h.Size());
        // Every point keeps its own time; the start of the run and the
        // newest point always show.
        ASSERT_EQ(h.Times().front(), 0.0) << n;
        ASSERT_EQ(h.Times().back(), double(i)) << n;
        for (int k = 0; k < h.Size(); ++k) {
            // Each value must still match its own time after thinning, which shows that points
            // were dropped whole and not shifted between channels.
            ASSERT_EQ(h.Values(0)[k], h.Times()[k]) << n;
            ASSERT_EQ(h.Values(1)[k], -h.Times()[k]) << n;
        }
        // Kept points are evenly spaced; the newest follows within a stride.
        for (int k = 1; k + 1 < h.Size(); ++k) ASSERT_EQ(h.Times()[k] - h.Times()[k - 1], h.Stride()) << n;
        if (h.Size() > 1) {
            const double lastGap = h.Times()[h.Size() - 1] - h.Times()[h.Size() - 2];
            ASSERT_GT(lastGap, 0) << n;
            // For the final run: 999 - 896 = 103, which is greater than 0 and at most 128.
            ASSERT_LE(lastGap, h.Stride()) << n;
        }
    }
    EXPECT_GT(h.Size(), 4);
    EXPECT_EQ(h.Stride(), 128);
    // Clear must empty the points and also bring the stride back to 1.
    h.Clear();
    EXPECT_EQ(h.Size(), 0);
    EXPECT_EQ(h.Stride(), 1);
}

class PercentMonitorTest : public SettingsTest {};

// The call order is (ms, y maximum, watts, percent, value), and a line reads "seconds value
// percent% watts W". A line is written only when at least 1000 ms have passed since the last
// written one: 1000 and 2499 fall short, while 500, 1500 and 2500 are written. Watts are rounded
// to two places: 3.456 gives 3.46W.
TEST_F(PercentMonitorTest, WritesAtMostOneLineASecondAndFlushesEachLine) {
    PercentMonitor m(nullptr);
    m.UpdatePower(500, 0, 0, 0, 0);
    m.UpdatePower(1000, 5, 1.5, 30, 40);
    m.UpdatePower(1500, 5, 3.4, 67.97, 87);
    m.UpdatePower(2499, 5, 9, 9, 9);
    m.UpdatePower(2500, 5, 3.456, 100, 255);
    const QStringList files = Files("*.Percent.txt");
    ASSERT_EQ(files.size(), 1);
    // Read while the run goes on: every line is already on disk.
    EXPECT_EQ(Read(files[0]),
              "0.500 0 0.00% 0.00W\r\n"
              "1.500 87 67.97% 3.40W\r\n"
              "2.500 255 100.00% 3.46W\r\n");
    // The label shows the latest update even when that update wrote no line.
    EXPECT_EQ(Label(m, "label_power"), "Power: 3.46W");
    EXPECT_EQ(Label(m, "label_time"), "Time: 00:00:02.500");
}

TEST_F(PercentMonitorTest, ZeroAfterResetAndAClockGoingBack) {
    PercentMonitor m(nullptr);
    m.UpdatePower(0, 0, 1, 1, 1);
    m.UpdatePower(400, 0, 2, 2, 2);  // 0 counts as "nothing written yet"
    m.UpdatePower(5000, 0, 3, 3, 3);
    m.UpdatePower(3000, 0, 4, 4, 4);  // back: nothing until 6000
    m.UpdatePower(5999, 0, 5, 5, 5);
    m.UpdatePower(6000, 0, 6, 6, 6);
    const QStringList files = Files("*.Percent.txt");
    ASSERT_EQ(files.size(), 1);
    // The 5999 update is one millisecond short of a second after the 5000 line. So after the clock
    // goes back, the gate still counts from the last written time, not from 3000.
    EXPECT_EQ(Read(files[0]),
              "0.000 1 1.00% 1.00W\r\n"
              "0.400 2 2.00% 2.00W\r\n"
              "5.000 3 3.00% 3.00W\r\n"
              "6.000 6 6.00% 6.00W\r\n");
}

// Two runs both start at 500 ms, probably within the same wall-clock second, so their file names
// must still differ.
TEST_F(PercentMonitorTest, EachRunWritesItsOwnFile) {
    PercentMonitor m(nullptr);
    m.UpdatePower(500, 0, 1, 1, 1);
    m.Reset();
    m.UpdatePower(500, 0, 2, 2, 2);  // most likely in the same second
    m.Reset();
    const QStringList files = Files("*.Percent.txt");
    ASSERT_EQ(files.size(), 2);
    QStringList contents{QString::fromStdString(Read(files[0])), QString::fromStdString(Read(files[1]))};
    // Sorted because the test does not rely on the order of the file list.
    contents.sort();
    EXPECT_EQ(contents, QStringList({"0.500 1 1.00% 1.00W\r\n", "0.500 2 2.00% 2.00W\r\n"}));
}

// The first loop writes 7 lines, one each second from day-3000 to day+3000. The second loop writes
// 3000 more, and the final update writes one. 86400000 + 4000000 ms is 90400 s, which is 25:06:40.
TEST_F(PercentMonitorTest, ADayLongRunKeepsWritingAndTheChartStaysBounded) {
    PercentMonitor m(nullptr);
    const int64_t day = 86400000;
    // Hidden: the points only gather (bounded), the file gets every line.
    for (int64_t t = day - 3000; t <= day + 3000; t += 500) m.UpdatePower(t, 0, 1, 1, 1);
    for (int i = 1; i <= 3000; ++i) m.UpdatePower(day + 3000 + i * 1000, 0, 2, 2, 2);
    // Shown only now, so the single update that follows must move all the gathered, thinned points
    // into the series at once.
    m.show();
    m.UpdatePower(day + 4000000, 0, 3, 3, 3);
    EXPECT_EQ(Label(m, "label_time"), "Time: 25:06:40.000");
    const QStringList files = Files("*.Percent.txt");
    ASSERT_EQ(files.size(), 1);
    const std::string text = Read(files[0]);
    EXPECT_EQ(QString::fromStdString(text).count("\r\n"), 7 + 3000 + 1);
    EXPECT_NE(text.find("86400.000 1 1.00% 1.00W\r\n"), std::string::npos);
    EXPECT_NE(text.find("90400.000 3 3.00% 3.00W\r\n"), std::string::npos);
    const int points = ChartOf(m)->Series1()->count();
    EXPECT_GT(points, kMonitorChartPoints / 2);
    EXPECT_LE(points, kMonitorChartPoints + 1);
    // The x axis is the run's time: thinned points keep their second.
    const QVector<QPointF> pts = ChartOf(m)->Series1()->pointsVector();
    // The first update at 86397000 ms appears at whole second 86397, and the thinning keeps it.
    EXPECT_EQ(pts.front().x(), 86397.0);
    EXPECT_EQ(pts.back(), QPointF(90400, 3));
    for (int i = 1; i < pts.size(); ++i) EXPECT_GT(pts[i].x(), pts[i - 1].x()) << i;
    EXPECT_EQ(ChartOf(m)->AxisX()->min(), 0.0);
    // The axis runs from 0 to one second past the newest point's second, 90400.
    EXPECT_EQ(ChartOf(m)->AxisX()->max(), 90401.0);
}

// The second UpdatePower argument sets the top of the y axis. The range that Reset shows is
// checked after two runs: 256 after the first, 200 after a run whose only maximum was 200.
TEST_F(PercentMonitorTest, YRangeFollowsTheMaximumPowerAndResetShows0To256) {
    PercentMonitor m(nullptr);
    m.UpdatePower(500, 30, 0, 0, 0);
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 30.0));
    m.UpdatePower(1000, 31, 0, 0, 0);
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 31.0));
    // Going back to 30 is not asserted; only the range after Reset is.
    m.UpdatePower(1500, 30, 0, 0, 0);
    m.Reset();
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 256.0));
    m.UpdatePower(500, 200, 0, 0, 0);
    m.Reset();
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 200.0));
}

// Points use whole seconds: 500 ms goes to x 0 and 1500 ms to x 1. The axis max is one past the
// last x, so it is 2.0, and later 298 for x 297.
TEST_F(PercentMonitorTest, ChartShowsOnePointPerLineWhileVisible) {
    PercentMonitor m(nullptr);
    m.show();
    m.UpdatePower(500, 0, 1.25, 0, 0);
    m.UpdatePower(1000, 0, 9, 0, 0);  // within the second: no point
    m.UpdatePower(1500, 0, 2.5, 0, 0);
    EXPECT_EQ(ChartOf(m)->Series1()->pointsVector(), QVector<QPointF>({{0, 1.25}, {1, 2.5}}));
    EXPECT_EQ(ChartOf(m)->AxisX()->max(), 2.0);
    m.UpdatePower(297400, 0, 4, 0, 0);  // a point after a gap sits at its time
    EXPECT_EQ(ChartOf(m)->Series1()->pointsVector().back(), QPointF(297, 4));
    EXPECT_EQ(ChartOf(m)->AxisX()->max(), 298.0);
    m.Reset();
    EXPECT_EQ(ChartOf(m)->Series1()->count(), 0);
}

// An empty data folder must not fall back to the current working folder, and the chart must still
// get its points.
TEST_F(PercentMonitorTest, NoDataFolderWritesNoFileButStillPlots) {
    params->m_data_dir.clear();  // never into the working folder
    const QStringList before = QDir::current().entryList({"*.Percent.txt"}, QDir::Files);
    PercentMonitor m(nullptr);
    m.show();
    m.UpdatePower(0, 0, 0.5, 0, 0);
    EXPECT_EQ(QDir::current().entryList({"*.Percent.txt"}, QDir::Files), before);
    m.Reset();

    params->m_data_dir = dataDir + "missing/";
    m.UpdatePower(500, 0, 1, 0, 0);
    QDir().mkpath(QString::fromStdString(params->m_data_dir));
    // The 500 update could not write because the folder was missing. Once the folder exists, the
    // 1500 update writes, so the file holds only that line, while the chart has both points.
    m.UpdatePower(1500, 0, 2, 0, 0);  // the next pass tries again
    EXPECT_EQ(ChartOf(m)->Series1()->count(), 2);
    const QStringList files =
        QDir(QString::fromStdString(params->m_data_dir)).entryList({"*.Percent.txt"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(params->m_data_dir) + files[0]),
              "1.500 0 0.00% 2.00W\r\n");
}

// Two clicks in the same second must give two files, and the saved picture must be the window's
// size.
TEST_F(PercentMonitorTest, ScreenshotIsAPictureOfTheWindowInTheDataFolder) {
    PercentMonitor m(nullptr);
    m.show();
    QPushButton* shot = m.findChild<QPushButton*>("btn_screenshot");
    shot->click();
    shot->click();  // same second: a second file, the first kept
    const QStringList files = Files("PercentMonitor*.png");
    ASSERT_EQ(files.size(), 2);
    const QImage picture(QString::fromStdString(dataDir) + files[0]);
    EXPECT_EQ(picture.size(), m.size());

    params->m_data_dir = dataDir + "gone/";
    shot->click();  // says nothing, saves nothing
    // The missing folder is not created just to hold a screenshot.
    EXPECT_FALSE(QDir(QString::fromStdString(params->m_data_dir)).exists());
}

// Receives what QDesktopServices is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order they were opened, so each button's target can be checked by index.
    QList<QUrl> urls;
public slots:
    // Found by name through the "Open" string given to setUrlHandler, which needs Q_OBJECT and the
    // moc include at the end of the file.
    void Open(const QUrl& url) { urls.append(url); }
};

TEST_F(PercentMonitorTest, OpenDirOpensTheConnectionFolderOrTheSaveFolder) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    PercentMonitor power(nullptr);
    ChargeMonitor charge(nullptr);
    params->m_data_dir.clear();
    power.findChild<QPushButton*>("pushButton")->click();
    params->m_data_dir = dataDir;
    charge.findChild<QPushButton*>("pushButton")->click();
    // Unset before the asserts, so a failing ASSERT cannot leave the handler pointing at the local
    // catcher once it is destroyed.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 2);
    // With an empty data folder, the power monitor's button opens params->savePath with a trailing
    // slash added.
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(params->savePath + "/")));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(QString::fromStdString(dataDir)));
}

// A monitor writing its line a second into a data folder that fills.
struct FullDiskCase {
    // Also used by the name generator below as the test's suffix.
    const char* name;
    // The file ending that tells which monitor's file to look for in the data folder.
    const char* suffix;
    std::function<std::vector<std::string>(int seconds)> run;  // the failures it told
};

// Combines the settings fixture with one FullDiskCase per instantiation.
class MonitorOnAFullDisk : public SettingsTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(MonitorOnAFullDisk, FileIsToldOnceAndKeepsWholeLines) {
    // Writing first makes sure the process log exists before its size is read for the limit.
    LogFile::Instance()->Write("full disk test");  // the process log exists and has room
    const QString logPath = QString::fromStdString(LogFile::Instance()->Path());
    // The cap is the log's current size plus 4096, so the process log still has room to record the
    // failure message after the monitor's file hits the cap.
    const uint64_t limit = uint64_t(QFileInfo(logPath).size()) + 4096;
    std::vector<std::string> failures;
    {
        // The cap is lifted at the end of this block, before the files are read back and checked.
        testsupport::ScopedFileSizeLimit full(limit);
        // A line takes at least 10 bytes: enough seconds to fill the file.
        failures = GetParam().run(int(limit / 10));
    }
    const QStringList files = Files(QStringLiteral("*") + GetParam().suffix);
    ASSERT_EQ(files.size(), 1);
    const std::string path = dataDir + files[0].toStdString();
    // Exactly one failure is reported, with the strerror text for EFBIG, even though the run keeps
    // updating after the file is full.
    EXPECT_EQ(failures, std::vector<std::string>{"Can't write " + path + ": " + std::strerror(EFBIG)});
    const std::string processLog = testsupport::ReadFile(logPath);
    // find equal to rfind means the message is in the process log at most once; the next check
    // makes it at least once.
    EXPECT_EQ(processLog.find("Can't write " + path), processLog.rfind("Can't write " + path));
    EXPECT_NE(processLog.find("Can't write " + path), std::string::npos);
    // Whole lines, one a second from the first, up to where the disk filled.
    const QStringList lines = QString::fromStdString(Read(files[0])).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.last().isEmpty());  // the file ends with a line end
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1.000 ").arg(i + 1))) << lines[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorOnAFullDisk,
    ::testing::Values(FullDiskCase{"Power", ".Percent.txt",
                                   [](int seconds) {
                                       PercentMonitor m(nullptr);
                                       std::vector<std::string> told;
                                       for (int s = 1; s <= seconds; ++s) {
                                           m.UpdatePower(s * 1000, 30, 9.4, 94, 188);
                                           // Failures are collected after each update, so a report
                                           // from any single write is caught.
                                           for (std::string& t : m.TakeFileFailures()) told.push_back(t);
                                       }
                                       m.Reset();
                                       // Reset ends the run, and any failure it reports while
                                       // closing the file is counted too.
                                       for (std::string& t : m.TakeFileFailures()) told.push_back(t);
                                       return told;
                                   }},
                      FullDiskCase{"Charge", ".Charge.txt",
                                   [](int seconds) {
                                       ChargeMonitor m(nullptr);
                                       std::vector<std::string> told;
                                       for (int s = 1; s <= seconds; ++s) {
                                           m.UpdateCharge(s * 1000, 85, 40);
                                           for (std::string& t : m.TakeFileFailures()) told.push_back(t);
                                       }
                                       m.Reset();
                                       for (std::string& t : m.TakeFileFailures()) told.push_back(t);
                                       return told;
                                   }}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

class ChargeMonitorTest : public SettingsTest {};

// UpdateCharge takes (ms, receive, transmit), and the file line keeps that order. Series1 plots
// transmit and Series2 plots receive. The 1000 update falls within a second of the 500 line, so it
// adds neither a line nor a point. The y range starts at 0..100 and stays there through updates.
TEST_F(ChargeMonitorTest, LinesLabelsAndTheTwoCurves) {
    ChargeMonitor m(nullptr);
    EXPECT_EQ(m.windowTitle(), "ChargeMonitor");
    EXPECT_EQ(Label(m, "label_power"), "Receive Charged:");
    EXPECT_EQ(Label(m, "label_time"), "Time: ");
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 100.0));
    m.show();
    m.UpdateCharge(500, 0, 0);
    m.UpdateCharge(1000, 50, 50);
    m.UpdateCharge(1500, 100, 0);
    m.UpdateCharge(12500, 87, 45);
    EXPECT_EQ(Label(m, "label_power"), "Receive Charged: 87%;Transfer Charged : 45 % ");
    EXPECT_EQ(Label(m, "label_time"), "Time: 00:00:12.500");
    const QStringList files = Files("*.Charge.txt");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(Read(files[0]), "0.500 0 0\r\n1.500 100 0\r\n12.500 87 45\r\n");
    EXPECT_EQ(Ys(ChartOf(m)->Series1()), QVector<double>({0, 0, 45}));    // transmitter
    EXPECT_EQ(Ys(ChartOf(m)->Series2()), QVector<double>({0, 100, 87}));  // receiver
    EXPECT_EQ(ChartOf(m)->Series1()->pointsVector().back(), QPointF(12, 45));
    EXPECT_EQ(ChartOf(m)->Series2()->pointsVector().back(), QPointF(12, 87));
    EXPECT_EQ(ChartOf(m)->AxisX()->max(), 13.0);
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 100.0));  // never set by a tick

    m.Reset();
    // After Reset the range is 0..256 and both series are empty. The next update starts a second
    // file.
    EXPECT_EQ(YRange(ChartOf(m)), std::make_pair(0.0, 256.0));
    EXPECT_EQ(ChartOf(m)->Series1()->count() + ChartOf(m)->Series2()->count(), 0);
    m.UpdateCharge(500, 1, 2);
    EXPECT_EQ(Files("*.Charge.txt").size(), 2);
}

TEST_F(ChargeMonitorTest, ScreenshotNamedAfterTheMonitor) {
    ChargeMonitor m(nullptr);
    m.show();
    m.findChild<QPushButton*>("btn_screenshot")->click();
    const QStringList files = Files("ChargeMonitor*.png");
    ASSERT_EQ(files.size(), 1);
    // The name is the monitor's name followed by a date and time with underscores, for example
    // ChargeMonitor2026_01_02 10_00_00.png.
    EXPECT_TRUE(files[0].contains(QRegularExpression("^ChargeMonitor\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d\\.png$")))
        << files[0].toStdString();
}

}  // namespace

#include "MonitorTest.moc"

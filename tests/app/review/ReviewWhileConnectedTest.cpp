// Opening an event file between a Stop and the next Start: the replay takes
// the connection's capture files, and the Start must give them back.

#include "AppParams.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "Ui_MainWindow.h"

#include "RecordingServices.h"
#include "../SimBench.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the capture files by name pattern. Each recording or replay adds one .sid and one .log,
// so the totals go 2, 4, 6.
QStringList CaptureFiles(const QString& folder) {
    return QDir(folder).entryList({"EventWindow_*.sid", "LogWindow_*.log"}, QDir::Files, QDir::Name);
}

TEST(ReviewWhileConnectedTest, StartAfterAReviewRecordsAgainAndClearsTheReviewFlag) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MsgInfo record;
    record.str = "reviewed";
    const std::string json = record.ToJson();
    const QString sid = dir.filePath("old.sid");
    {
        QFile file(sid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The extra byte writes the terminating NUL that data() provides after the JSON text.
        file.write(json.data(), static_cast<qint64>(json.size()) + 1);
    }

    SimBench bench;
    ASSERT_TRUE(bench.Started());
    auto services = std::make_shared<RecordingServices>();
    // The recording services answer the file question with this path, so the Open action reads it
    // without showing a dialog.
    services->fileAnswer = sid;
    auto window = std::make_unique<MainWindow>(nullptr, services);
    MainWindowProbe probe(*window);
    Ui_MainWindow* ui = probe.Form();
    const QEventWindow* events = probe.RealWindow()->EventWindow();

    ui->actionConnect->trigger();
    ASSERT_TRUE(probe.IsAcquiring());
    const QString connection = QString::fromStdString(AppParams::Instance()->m_event_dir);
    ASSERT_EQ(CaptureFiles(connection).size(), 2) << "the connection's event file and log";
    ui->actionStop->trigger();
    ASSERT_FALSE(probe.IsAcquiring());
    // Stop leaves the connection's files open. The Open action below is what closes them when the
    // replay starts.
    EXPECT_TRUE(events->Files().EventFileOpen()) << "a Stop keeps recording files open";

    ui->actionOpen->trigger();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(probe.IsReviewing());
    EXPECT_FALSE(events->Files().EventFileOpen()) << "the replay closed its own copy";
    // The replay adds its own copy pair next to the connection's two files.
    EXPECT_EQ(CaptureFiles(connection).size(), 4) << "the replay's copy files";

    ui->actionStart->trigger();
    ASSERT_TRUE(probe.IsAcquiring());
    EXPECT_FALSE(probe.IsReviewing());
    EXPECT_TRUE(events->Files().EventFileOpen());
    EXPECT_TRUE(events->Files().LogFileOpen());
    // Start must reopen recording into a fresh pair in the same connection folder, rather than
    // continuing in the replay's files.
    EXPECT_EQ(CaptureFiles(connection).size(), 6) << "new files for the new acquisition";
    EXPECT_TRUE(events->Files().EventPath().startsWith(connection));

    ui->actionDisconnect->trigger();
    EXPECT_FALSE(events->Files().EventFileOpen());
    // Destroys the window while the probe and the simulated bench still exist.
    window.reset();
}

}  // namespace

/*
 * Tests how captured event files are read and replayed. ReadEventFile turns zero-separated records
 * into events numbered in file order, and Replay pours them into a QWindowReal between a start
 * line and a stop line. Empty, corrupt and unreadable files, and files given no connection folder,
 * are each checked. The fixture points the event and log folders at a temporary "connection"
 * folder, so the copies a replay writes can be counted there. A derived fixture drives the same
 * replay through MainWindow's Open action, with RecordingServices answering the file chooser and
 * recording boxes. It checks the batches, the progress dialog, cancelling, and the refusal of
 * pipes and endless devices.
 */
#include "CaptureReview.h"

#include "AppParams.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "RecordingServices.h"
#include "ScopedFifo.h"
#include "ScopedParams.h"
#include "TestSupport.h"
#include "Ui_MainWindow.h"
#include "../SimBench.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Serialises one event as a single JSON record; callers join records with '\0' to build a file.
std::string Record(const QString& text, uint32_t type) {
    MsgInfo event;
    event.str = text;
    event.type = type;
    event.common.logData = text.toStdString();
    event.SetEventNumber(77);  // the file's own numbers are not kept
    return event.ToJson();
}

class CaptureReviewTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("connection");
        m_connection = m_dir.filePath("connection") + "/";
        AppParams::Instance()->m_event_dir = m_connection.toStdString();
        AppParams::Instance()->m_log_dir = m_connection.toStdString();
    }
    void TearDown() override {
        AppParams::Instance()->m_event_dir.clear();
        AppParams::Instance()->m_log_dir.clear();
    }

    // Writes raw bytes under the temporary folder, outside "connection", so the replay's own files
    // stay separate from the input.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The log lines of a replay, without the stop line's time.
    static QStringList LogLines(QWindowReal& window) {
        QStringList lines;
        for (const QString& line : window.EventWindow()->LogLines()) lines << line;
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_connection;
};

const QString kMarkup = QStringLiteral("<b>bold</b> %s %1 &amp;");

TEST_F(CaptureReviewTest, RecordsAreNumberedInFileOrderAndFollowTheReplaysStartItem) {
    // The second record is no JSON; the last one lacks its closing zero.
    std::string bytes = Record("first", 0x51) + '\0' + "not json {" + '\0' + Record(kMarkup, 0x51);
    const QString path = Write("three.sid", bytes);

    CaptureReview::Events loaded;
    ASSERT_TRUE(CaptureReview::ReadEventFile(path, loaded));
    ASSERT_EQ(loaded.size(), 3u);
    // Ids come from position (1, 2, 3) even though every record was written with number 77.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded[i]->id, i + 1);
    EXPECT_EQ(loaded[0]->str, "first");
    // A record that is not JSON still becomes an event, only with an empty text.
    EXPECT_TRUE(loaded[1]->str.isEmpty());
    EXPECT_EQ(loaded[2]->str, kMarkup);

    QWindowReal window;
    CaptureReview::Replay(window, loaded);
    // Replay takes the events out of the vector it is given.
    EXPECT_TRUE(loaded.empty());

    const QStringList lines = LogLines(window);
    ASSERT_EQ(lines.size(), 5) << lines.join("\n").toStdString();
    // The start line takes [1], so the k-th record shows as [k+1]: the third record, kMarkup,
    // shows as [4].
    EXPECT_EQ(lines[0], "   [1] Start Acquisition: Acquisition started");
    EXPECT_EQ(lines[1], "   [2] first");
    EXPECT_EQ(lines[2], "   [3] ");
    // kMarkup holds HTML, "%s" and "%1", so an exact match shows the text went through no arg() or
    // rich-text step.
    EXPECT_EQ(lines[3], "   [4] " + kMarkup) << "file texts are data, not formats";
    EXPECT_TRUE(lines[4].startsWith("   [5] Stop Acquisition: Acquisition stoped at "));

    // Shown as written in the tree too (a standard item's text is plain).
    const QModelIndexList markup = window.EventWindow()->Model()->match(
        window.EventWindow()->Model()->index(0, 0), Qt::DisplayRole, kMarkup, 1,
        Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(markup.size(), 1);

    // The replay wrote copies of its own, closed again.
    const QStringList sids = QDir(m_connection).entryList({"EventWindow_*.sid"}, QDir::Files);
    const QStringList logs = QDir(m_connection).entryList({"LogWindow_*.log"}, QDir::Files);
    ASSERT_EQ(sids.size(), 1);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_FALSE(window.EventWindow()->Files().EventFileOpen());
    CaptureReview::Events copy;
    ASSERT_TRUE(CaptureReview::ReadEventFile(m_connection + sids[0], copy));
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[2]->str, kMarkup);
}

TEST_F(CaptureReviewTest, EmptyAndCorruptFilesReplayWhatTheyHold) {
    struct Case {
        const char* name;
        std::string bytes;
        int events;
    };
    const std::string good = Record("kept", 0x51);
    // Each case gives the bytes of a file and the events expected from it. A record cut short
    // still counts as an event, as does the garbage record; only zero-length records give none.
    const Case cases[] = {
        {"empty", "", 0},
        // Records of length 0 hold nothing: no event.
        {"only_zero_bytes", std::string(3, '\0'), 0},
        {"truncated_json_after_good_record", good + '\0' + good.substr(0, good.size() / 2), 2},
        {"binary_garbage", std::string("\xff\xfe\x01{\"str\":\x80\x81", 11) + '\0' + good, 2},
        {"record_beyond_buffer", std::string(200000, 'x') + '\0' + good + '\0', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReview::Events loaded;
        ASSERT_TRUE(CaptureReview::ReadEventFile(Write(QString(c.name) + ".sid", c.bytes), loaded));
        ASSERT_EQ(static_cast<int>(loaded.size()), c.events);
        // This checks the second event only when the good record follows another record. In the
        // truncated case the good record starts at offset 0, so find returns 0 and it is skipped.
        // In the garbage and long-record cases it starts at 12 and 200001.
        if (c.events == 2 && c.bytes.find(good) != std::string::npos && c.bytes.find(good) > 0) {
            EXPECT_EQ(loaded[1]->str, "kept");
        }
        QWindowReal window;
        CaptureReview::Replay(window, loaded);
        // For example, the empty file gives 0 events and so 2 lines.
        EXPECT_EQ(LogLines(window).size(), c.events + 2) << "start, the events, stop";
    }
}

TEST_F(CaptureReviewTest, AnUnreadableFileIsRefusedAndKeepsWhatWasLoaded) {
    // A folder and /proc/self/mem open but fail at their first read (even
    // for root); a missing file does not open.
    for (const QString& path : {m_connection, QStringLiteral("/proc/self/mem"), m_dir.filePath("missing.sid")}) {
        SCOPED_TRACE(path.toStdString());
        // Two null entries stand for what was loaded before; a refused read must leave the vector
        // at size 2.
        CaptureReview::Events kept(2);
        EXPECT_FALSE(CaptureReview::ReadEventFile(path, kept));
        EXPECT_EQ(kept.size(), 2u);
    }
}

// The "Open" action on a file of many records, through the main window.
class ReviewThroughWindowTest : public CaptureReviewTest {
protected:
    // The base SetUp runs first so the folders already point at the temporary folder when
    // MainWindow is built.
    void SetUp() override {
        CaptureReviewTest::SetUp();
        services = std::make_shared<RecordingServices>();
        window = std::make_unique<MainWindow>(nullptr, services);
    }
    // The window goes before the base clears the folder settings, so nothing it does on
    // destruction sees them empty.
    void TearDown() override {
        window.reset();
        CaptureReviewTest::TearDown();
    }
    // Opens `bytes` as a file; returns once the action does.
    void Open(const std::string& bytes) {
        // ChooseOpenFile returns fileAnswer, so the Open action reads this file without any
        // dialog.
        services->fileAnswer = Write("review.sid", bytes);
        Probe().Form()->actionOpen->trigger();
    }
    static std::string Records(int count) {
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += Record(QString("event %1").arg(i + 1), 0x03) + '\0';
        return bytes;
    }
    QStringList Lines() const {
        QStringList lines;
        for (const QString& line : Probe().RealWindow()->EventWindow()->LogLines()) lines << line;
        return lines;
    }
    // Review() is null until a review has been opened, hence the check before IsRunning.
    bool Running() const { return Probe().Review() && Probe().Review()->IsRunning(); }

    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
};

TEST_F(ReviewThroughWindowTest, AFileOfManyRecordsIsShownInBatchesWhileTheWindowGoesOnWorking) {
    constexpr int kCount = 1500;
    Open(Records(kCount));
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(Probe().IsReviewing());
    // The action returned after the first batch; the others come from the
    // event loop, which serves everything else in between.
    ASSERT_TRUE(Running());
    // The first batch must be strictly between 0 and 1500 events, so the action neither showed
    // everything nor nothing before returning.
    const int32_t first = Probe().Review()->EventsShown();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kCount);
    ASSERT_NE(nullptr, Probe().Review()->Progress());
    EXPECT_TRUE(Probe().Review()->Progress()->isVisible());
    EXPECT_EQ(Qt::WindowModal, Probe().Review()->Progress()->windowModality());
    bool servedMeanwhile = false;
    // A zero-delay timer runs on the next pass of the event loop; finding the review still running
    // then shows the loop served other work between batches.
    QTimer::singleShot(0, [&] { servedMeanwhile = Running(); });

    ASSERT_TRUE(PumpUntil([&] { return !Running(); }, 120000));
    EXPECT_TRUE(servedMeanwhile);
    EXPECT_EQ(kCount, Probe().Review()->EventsShown());
    EXPECT_EQ(nullptr, Probe().Review()->Progress());
    // Start line, every event in file order, stop line.
    const QStringList lines = Lines();
    // That is 1502 lines: lines[1] is event 1 numbered [2], and lines[1500] is event 1500 numbered
    // [1501].
    ASSERT_EQ(kCount + 2, lines.size());
    EXPECT_EQ("   [2] event 1", lines[1]);
    EXPECT_EQ(QString("   [%1] event %2").arg(kCount + 1).arg(kCount), lines[kCount]);
    EXPECT_TRUE(lines.last().contains("Stop Acquisition"));
    EXPECT_FALSE(Probe().RealWindow()->EventWindow()->Files().EventFileOpen());
}

TEST_F(ReviewThroughWindowTest, CancelEndsTheReviewAndKeepsWhatWasShown) {
    struct Case {
        const char* name;
        bool byButton;  // the dialog's Cancel button, or a close of the window
    };
    // Both cases reopen on the same window. The count check below expects each Open to begin a
    // fresh log holding only its own lines.
    for (const Case c : {Case{"button", true}, Case{"closing", false}}) {
        SCOPED_TRACE(c.name);
        Open(Records(3000));
        ASSERT_TRUE(Running());
        QProgressDialog* progress = Probe().Review()->Progress();
        ASSERT_NE(nullptr, progress);
        if (c.byButton) {
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(nullptr, cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            // Closing the main window must cancel the running review just as the dialog's button
            // does.
            window->close();
        }
        EXPECT_FALSE(Running());
        const int32_t shown = Probe().Review()->EventsShown();
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 3000);
        // Nothing more arrives once cancelled; what was shown stays, closed
        // by its stop line.
        QTest::qWait(50);
        EXPECT_EQ(shown, Probe().Review()->EventsShown());
        EXPECT_EQ(shown + 2, Lines().size());
        EXPECT_TRUE(Lines().last().contains("Stop Acquisition"));
        EXPECT_TRUE(Probe().IsReviewing());
        EXPECT_TRUE(services->messages.empty());
    }
}

TEST_F(ReviewThroughWindowTest, AMegabyteOfZeroBytesIsNoEventAndEndsAtOnce) {
    // 1 << 20 is 1048576 zero bytes, each an empty record, so EmptyRecords must reach 1048576
    // while no event is shown.
    Open(std::string(1 << 20, '\0'));
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }, 60000));
    EXPECT_EQ(0, Probe().Review()->EventsShown());
    EXPECT_EQ(1 << 20, Probe().Review()->EmptyRecords());
    EXPECT_EQ(2, Lines().size()) << "start and stop only";
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(ReviewThroughWindowTest, AFileThatCannotBeReadIsRefusedAndShowsNothingNew) {
    // A named pipe would hold the window in the open until a writer came (the
    // one here connects to whatever opens it, so a wrong open fails rather
    // than hangs); /dev/zero would be read for ever.
    testsupport::ScopedFifo pipe(m_dir.filePath("pipe.sid").toStdString());
    testsupport::ScopedFifo linkedPipe(m_dir.filePath("pipe2").toStdString());
    const QString pipeLink = m_dir.filePath("pipe-link.sid");
    const QString deviceLink = m_dir.filePath("zero-link.sid");
    ASSERT_TRUE(QFile::link(QString::fromStdString(linkedPipe.Path()), pipeLink));
    ASSERT_TRUE(QFile::link("/dev/zero", deviceLink));
    // A folder opens but can't be read.
    const QString paths[] = {m_connection, QString::fromStdString(pipe.Path()), pipeLink, "/dev/zero", deviceLink};
    // Each refused path adds exactly one box, so the running count must match the recorded
    // messages after every trigger.
    size_t told = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        services->fileAnswer = path;
        Probe().Form()->actionOpen->trigger();
        ASSERT_EQ(++told, services->messages.size());
        // Each path, including the links to the pipe and to /dev/zero, must fail with the same
        // text and must start no review.
        EXPECT_EQ("Can't open file.", services->messages.back().text);
        EXPECT_FALSE(Probe().IsReviewing());
        EXPECT_FALSE(Running());
    }
}

}  // namespace

namespace {

TEST_F(CaptureReviewTest, AReviewBeforeAnyConnectionWritesNoFile) {
    const QString path = Write("before.sid", Record("kept", 0x51) + '\0');
    // With both folders cleared, the replay has no connection folder to write its copies into.
    AppParams::Instance()->m_event_dir.clear();
    AppParams::Instance()->m_log_dir.clear();
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    const QString previous = QDir::currentPath();
    // A fresh empty working directory catches any copy written relative to it.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));

    CaptureReview::Events loaded;
    ASSERT_TRUE(CaptureReview::ReadEventFile(path, loaded));
    {
        QWindowReal window;
        CaptureReview::Replay(window, loaded);
        EXPECT_EQ(LogLines(window).size(), 3) << "start, the event, stop: shown all the same";
        EXPECT_FALSE(window.EventWindow()->Files().EventFileOpen());
    }
    QDir::setCurrent(previous);
    // Only files are listed, so the folder must stay empty of any event or log copy.
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace

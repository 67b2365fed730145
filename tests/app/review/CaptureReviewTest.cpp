#include "CaptureReview.h"

#include "AppParams.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string Record(const QString& text, uint32_t type) {
    MsgInfo event;
    event.str = text;
    event.type = type;
    event.common.logData = text.toStdString();
    event.SetEventNumber(77);  // the file's own numbers are not kept
    return event.ToJson();
}

// Handles each modal dialog that opens while it lives with `answer`.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) m_answer(modal);
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
};

class CaptureReviewTest : public ::testing::Test {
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
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded[i]->id, i + 1);
    EXPECT_EQ(loaded[0]->str, "first");
    EXPECT_TRUE(loaded[1]->str.isEmpty());
    EXPECT_EQ(loaded[2]->str, kMarkup);

    QWindowReal window;
    CaptureReview::Replay(window, loaded);
    EXPECT_TRUE(loaded.empty());

    const QStringList lines = LogLines(window);
    ASSERT_EQ(lines.size(), 5) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[0], "   [1] Start Acquisition: Acquisition started");
    EXPECT_EQ(lines[1], "   [2] first");
    EXPECT_EQ(lines[2], "   [3] ");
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
    const Case cases[] = {
        {"empty", "", 0},
        {"only_zero_bytes", std::string(3, '\0'), 3},
        {"truncated_json_after_good_record", good + '\0' + good.substr(0, good.size() / 2), 2},
        {"binary_garbage", std::string("\xff\xfe\x01{\"str\":\x80\x81", 11) + '\0' + good, 2},
        {"record_beyond_buffer", std::string(200000, 'x') + '\0' + good + '\0', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReview::Events loaded;
        ASSERT_TRUE(CaptureReview::ReadEventFile(Write(QString(c.name) + ".sid", c.bytes), loaded));
        ASSERT_EQ(static_cast<int>(loaded.size()), c.events);
        if (c.events == 2 && c.bytes.find(good) != std::string::npos && c.bytes.find(good) > 0) {
            EXPECT_EQ(loaded[1]->str, "kept");
        }
        QWindowReal window;
        CaptureReview::Replay(window, loaded);
        EXPECT_EQ(LogLines(window).size(), c.events + 2) << "start, the events, stop";
    }
}

TEST_F(CaptureReviewTest, OpenEventFileAnswersTheDialogAndRefusesAnUnreadableFile) {
    CaptureReview::Events kept(2);
    EXPECT_FALSE(CaptureReview::ReadEventFile(m_connection, kept)) << "a folder";
    EXPECT_FALSE(CaptureReview::ReadEventFile(m_dir.filePath("missing.sid"), kept));
    EXPECT_EQ(kept.size(), 2u);

    const QString good = Write("one.sid", Record("one", 0x51) + '\0');
    struct Case {
        const char* name;
        QString path;  // empty: cancel the dialog
        CaptureReview::OpenResult result;
        QString box;
        size_t loaded;
    };
    const Case cases[] = {
        {"readable", good, CaptureReview::OpenResult::Loaded, QString(), 1},
        // Opens, but its first read fails, even for root.
        {"unreadable", "/proc/self/mem", CaptureReview::OpenResult::Unreadable, "Waring|Can't open file.", 9},
        {"cancelled", QString(), CaptureReview::OpenResult::Cancelled, QString(), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList boxes;
        QString title, filter, folder;
        ModalAnswer answer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                title = dialog->windowTitle();
                filter = dialog->nameFilters().join(";");
                folder = dialog->directory().absolutePath();
                if (c.path.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(c.path);
                    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, protected there
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->windowTitle() + "|" + box->text();
                box->done(QMessageBox::Yes);
            }
        });
        CaptureReview::Events loaded(9);
        EXPECT_EQ(CaptureReview::OpenEventFile(nullptr, m_dir.path(), loaded), c.result);
        EXPECT_EQ(title, "Open Sniffer File");
        EXPECT_EQ(filter, "Sniffer Files (*.sid)");
        EXPECT_EQ(folder, QDir(m_dir.path()).absolutePath());
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(loaded.size(), c.loaded);
    }
}

}  // namespace

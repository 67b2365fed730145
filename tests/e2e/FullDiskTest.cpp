// A data folder that fills during a capture, end to end against the
// simulated device: every capture file that can no longer grow is told once
// (a box and a process-log line naming it), keeps only whole records, and
// the capture itself goes on.

#include "FileSizeLimit.h"
#include "ProcessLog.h"
#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "AppParams.h"
#include "DefaultScenario.h"
#include "EventCodes.h"
#include "EventFileReader.h"
#include "LogFile.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "QEventWindow.h"
#include "QStandardItemEx.h"
#include "QWindowReal.h"
#include "ScenarioPlayer.h"
#include "ScopedParams.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LogText;

class FullDiskTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    void TearDown() override {
        window.reset();
        bench.reset();
    }
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }

    std::unique_ptr<SimBench> bench;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FullDiskTest, EachFileThatStopsGrowingIsToldOnceAndKeepsWholeRecords) {
    Scenario scenario = DefaultScenario();
    scenario.loop = false;
    SimOptions options;
    options.speed = 4;
    bench = std::make_unique<SimBench>(options, std::make_unique<ScenarioPlayer>(scenario, options.seed));
    ASSERT_TRUE(bench->Started());
    services = std::make_shared<RecordingServices>();
    window = std::make_unique<MainWindow>(nullptr, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    AppParams::Instance()->m_ask_capture_data = 1;
    AppParams::Instance()->m_fsk_capture_data = 1;

    // Room for what the process log still gets in this test; the event file
    // (about 1.8 kB an event) and both raw dumps outgrow it within the
    // session, the event log and the measurement files don't.
    const std::string logPath = LogFile::Instance()->Path();
    const uint64_t limit = uint64_t(QFileInfo(QString::fromStdString(logPath)).size()) + 48 * 1024;
    {
        testsupport::ScopedFileSizeLimit full(limit);
        Probe().Form()->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
        QEventWindow* events = Probe().RealWindow()->EventWindow();
        // The session ends in silence: the CEP time-out comes after every packet.
        ASSERT_TRUE(PumpUntil(
            [&] {
                QStandardItemEx* root = events->RootItem();
                for (int i = 0; i < root->rowCount(); ++i)
                    if (root->child(i)->text() == "Violation: CEP Timeout") return true;
                return false;
            },
            40000));
        Probe().Form()->actionDisconnect->trigger();
        ASSERT_FALSE(Probe().IsAcquiring());
    }

    QEventWindow* events = Probe().RealWindow()->EventWindow();
    const QDir folder(QString::fromStdString(AppParams::Instance()->m_data_dir));
    const auto only = [&](const char* pattern) {
        const QStringList found = folder.entryList({QString::fromLatin1(pattern)}, QDir::Files);
        EXPECT_EQ(1, found.size()) << pattern;
        return found.isEmpty() ? std::string() : folder.filePath(found.first()).toStdString();
    };
    const std::string eventFile = events->Files().EventPath().toStdString();
    const std::vector<std::string> full{eventFile, only("*.2k.bin"), only("*.fsk.bin")};
    const std::vector<std::string> roomy{events->Files().LogPath().toStdString(), only("*.Percent.txt"),
                                         only("*.Charge.txt")};

    // What was kept: every record whole, each packet at most once.
    const std::string bytes = testsupport::ReadFile(QString::fromStdString(eventFile));
    const auto kept = EventFileReader::ReadBytes(bytes);
    const size_t packetsKept = size_t(std::count_if(kept.begin(), kept.end(), [](const auto& e) {
        return !e->packet.PacketData.empty();
    }));
    size_t packetsSent = 0;
    for (const ScenarioStep& step : scenario.steps)
        if (step.kind == ScenarioStep::Kind::Ask || step.kind == ScenarioStep::Kind::Fsk ||
            step.kind == ScenarioStep::Kind::Response)
            ++packetsSent;
    // The tree took every event: start row, events, stop row.
    const int treeEvents = events->NextEventNumber() - 3;
    EXPECT_TRUE(PumpUntil([&] { return services->messages.size() >= full.size(); }, 5000));
    QCoreApplication::processEvents();
    const std::string log = LogText();
    std::cout << "process log " << QFileInfo(QString::fromStdString(LogFile::Instance()->Path())).size() << " B, limit " << limit << " B: " << packetsKept << " of " << packetsSent << " packets, "
              << kept.size() << " of " << treeEvents << " events in the event file (" << bytes.size()
              << " B); boxes " << services->messages.size() << ", log lines "
              << testsupport::Occurrences(log, "Can't write ") << "\n";

    EXPECT_LT(kept.size(), size_t(treeEvents));  // the folder did fill
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ('\0', bytes.back()) << "a record cut short at the end";
    EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\0')), kept.size());
    for (const auto& e : kept) EXPECT_NE(0u, e->type) << "a record that does not read back";

    // One box and one process-log line for each file that filled, naming it.
    EXPECT_EQ(full.size(), services->messages.size());
    for (const std::string& path : full) {
        const auto told = std::count_if(services->messages.begin(), services->messages.end(), [&](const auto& m) {
            return m.text.contains(QString::fromStdString(path));
        });
        EXPECT_EQ(1, told) << path;
        EXPECT_EQ(1, testsupport::Occurrences(log, "Can't write " + path)) << path;
    }
    for (const RecordingServices::Message& m : services->messages) {
        EXPECT_EQ(ShellServices::Box::Warning, m.kind);
        EXPECT_EQ("Waring", m.title);
    }
    for (const std::string& path : roomy) EXPECT_EQ(0, testsupport::Occurrences(log, path)) << path;
}

}  // namespace

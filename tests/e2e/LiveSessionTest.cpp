// A whole charging session end to end, offscreen with the windows shown:
// the simulated device plays the built-in session once, the main window
// connects, records and disconnects. What the device sent must come back
// from the event file, the tree must group it by Qi phase, the log must
// hold it; the scopes must draw the streams and the bursts, and the
// monitors must plot and write their measurement files.

#include "RecordingServices.h"
#include "../app/SimBench.h"

#include "AppParams.h"
#include "DefaultScenario.h"
#include "EventCodes.h"
#include "EventFileReader.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "Properties.h"
#include "QEventInfo.h"
#include "QEventWindow.h"
#include "QStandardItemEx.h"
#include "QWindowReal.h"
#include "QwtChart.h"
#include "ScenarioPlayer.h"
#include "ScopedParams.h"
#include "Ui_MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::shared_ptr<MsgInfo>>;

// Event type and packet bytes as the event file writes them ("01 B0 B1 ").
std::string Describe(uint32_t type, const std::string& hex) { return std::to_string(type) + ":" + hex; }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) out += QString::asprintf("%02X ", b).toStdString();
    return out;
}

// What a scenario sends, in the order sent: all of it, and the
// transmitter's packets (which carry no burst) alone.
struct SentPackets {
    std::vector<std::string> all;
    std::vector<std::string> fsk;
};

SentPackets Sent(const Scenario& scenario) {
    SentPackets sent;
    for (const ScenarioStep& step : scenario.steps) {
        if (step.kind == ScenarioStep::Kind::Ask) sent.all.push_back(Describe(step.bytes[0], Hex(step.bytes)));
        if (step.kind == ScenarioStep::Kind::Response)
            sent.all.push_back(Describe(EventType::TxPattern, Hex({step.pattern})));
        if (step.kind == ScenarioStep::Kind::Fsk) {
            sent.all.push_back(Describe(step.bytes[0], Hex(step.bytes)));
            sent.fsk.push_back(sent.all.back());
        }
    }
    return sent;
}

Events ReadEvents(const QString& path) {
    Events events;
    EventFileReader::ReadFile(path.toStdString(), events);
    return events;
}

size_t CountType(const Events& events, uint32_t type) {
    return size_t(std::count_if(events.begin(), events.end(), [type](const auto& e) { return e->type == type; }));
}

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The newest measurement file of a monitor in the connection's data folder.
QString MonitorFile(const char* suffix) {
    const QDir folder(QString::fromStdString(AppParams::Instance()->m_data_dir));
    const QStringList files = folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : folder.filePath(files.last());
}

std::vector<QPointF> Points(const QwtChart* chart, bool second = false) {
    const QVector<QPointF> points = (second ? chart->Series2() : chart->Series1())->pointsVector();
    return std::vector<QPointF>(points.begin(), points.end());
}

bool AnyY(const std::vector<QPointF>& points, double low, double high) {
    return std::any_of(points.begin(), points.end(), [&](const QPointF& p) { return p.y() >= low && p.y() <= high; });
}

class LiveSessionTest : public ::testing::Test {
    // First member: settings come back after TearDown, whatever failed.
    testsupport::ScopedParams paramsGuard;

protected:
    // The built-in session once, then `tail` (after its five seconds without
    // a carrier), four times faster than real time.
    void Connect(const std::vector<ScenarioStep>& tail = {}) {
        scenario = DefaultScenario();
        scenario.loop = false;
        scenario.steps.insert(scenario.steps.end(), tail.begin(), tail.end());
        SimOptions options;
        options.speed = 4;
        bench = std::make_unique<SimBench>(options, std::make_unique<ScenarioPlayer>(scenario, options.seed));
        ASSERT_TRUE(bench->Started());
        services = std::make_shared<RecordingServices>();
        window = std::make_unique<MainWindow>(nullptr, services);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void Start() {
        Probe().Form()->actionConnect->trigger();
        ASSERT_TRUE(Probe().IsAcquiring());
    }
    void TearDown() override {
        window.reset();
        bench.reset();
    }

    QEventWindow* EventWindow() const { return Probe().RealWindow()->EventWindow(); }
    Events Written() const { return ReadEvents(EventWindow()->Files().EventPath()); }

    Scenario scenario;
    std::unique_ptr<SimBench> bench;
    std::shared_ptr<RecordingServices> services;
    std::unique_ptr<MainWindow> window;
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
};

TEST_F(LiveSessionTest, SessionIsRecordedWholeAndGroupedByPhase) {
    Connect();
    Start();
    QWindowReal* real = Probe().RealWindow();

    // The panel and the charts follow the traffic while it flows: power
    // transfer runs at 145 kHz.
    bool panelSawPowerTransfer = false;
    bool panelSawPackets = false;
    const auto watchPanel = [&] {
        const int hz = real->EventInfo()->FrequencyField()->text().section(QLatin1Char(' '), 0, 0).toInt();
        panelSawPowerTransfer |= hz > 140000 && hz < 150000;
        panelSawPackets |= real->EventInfo()->PacketsField()->text().section(QLatin1Char('/'), 1).toInt() > 10;
    };
    // The session ends in silence: the CEP time-out comes after every packet.
    ASSERT_TRUE(PumpUntil(
        [&] {
            watchPanel();
            return CountType(Written(), EventType::CepTimeout) > 0;
        },
        30000));
    EXPECT_TRUE(panelSawPowerTransfer);
    EXPECT_TRUE(panelSawPackets);
    EXPECT_TRUE(AnyY(Points(real->FrequencyChart()), 140, 150));
    EXPECT_TRUE(AnyY(Points(real->PowerChart()), 0.01, 1000));
    // Charge Status goes 50, 55, ... 85 percent.
    EXPECT_TRUE(AnyY(Points(real->ChargedChart(), true), 50, 85) || AnyY(Points(real->ChargedChart()), 50, 85));

    Probe().Form()->actionDisconnect->trigger();
    ASSERT_FALSE(Probe().IsAcquiring());
    EXPECT_TRUE(services->messages.empty());

    // Every packet sent, each once, decoded without error and in the order
    // sent: the transmitter's packets, decoded on their own stream, stand
    // between the receiver's requests and the responses as they were sent.
    const Events events = Written();
    const SentPackets sent = Sent(scenario);
    const std::set<std::string> fskSent(sent.fsk.begin(), sent.fsk.end());
    std::vector<std::string> got;
    std::string timed;  // what was written, with the start of each event
    for (const auto& e : events) {
        timed += e->timing.startTimeStamp + " " + std::to_string(e->type) + " " + e->str.toStdString() + "\n";
        if (e->packet.PacketData.empty()) continue;
        EXPECT_EQ("NoError", e->packet.Status) << e->packet.PacketData;
        got.push_back(Describe(e->type, e->packet.PacketData));
    }
    EXPECT_EQ(sent.all, got) << timed;
    // Besides the packets: the three Digital Pings on the empty pad, the
    // configuration's device status and contract, one CEP time-out.
    EXPECT_EQ(3u, CountType(events, EventType::DigitalPing));
    EXPECT_EQ(1u, CountType(events, EventType::ReceiverDeviceStatus));
    EXPECT_EQ(1u, CountType(events, EventType::PowerTransferContract));
    EXPECT_EQ(1u, CountType(events, EventType::CepTimeout));
    EXPECT_EQ(sent.all.size() + 6, events.size());

    // The tree: start item, pings with the Signal Strength, identification
    // and configuration with the device status, the contract, then the
    // negotiation, calibration and power transfer groups, the CEP item and
    // the stop item. Every event sits in exactly one group or item.
    SCOPED_TRACE(timed);
    QStandardItemEx* root = EventWindow()->RootItem();
    QStringList children;
    for (int i = 0; i < root->rowCount(); ++i) children << root->child(i)->text();
    ASSERT_GE(children.size(), 7) << children.join('\n').toStdString();
    EXPECT_TRUE(children[0].startsWith("Start Acquisition")) << children[0].toStdString();
    EXPECT_EQ("Power Ping Phase (4 events)", children[1]);
    EXPECT_EQ("Power Identify&Configure Phase (4 events)", children[2]);
    EXPECT_TRUE(children[3].startsWith("Power Transfer Contract")) << children[3].toStdString();
    EXPECT_EQ("Violation: CEP Timeout", children[children.size() - 2]);
    EXPECT_TRUE(children.last().startsWith("Stop Acquisition")) << children.last().toStdString();

    const QRegularExpression group(QStringLiteral("^(.+ Phase) \\((\\d+) events\\)$"));
    QStringList phaseOrder;
    size_t grouped = 0;
    for (const QString& text : children) {
        const QRegularExpressionMatch m = group.match(text);
        if (!m.hasMatch()) continue;
        if (!phaseOrder.contains(m.captured(1))) phaseOrder << m.captured(1);
        grouped += m.captured(2).toUInt();
    }
    EXPECT_EQ(QStringList({"Power Ping Phase", "Power Identify&Configure Phase", "Negotiation Phase",
                           "Calibration Phase", "Power Transfer Phase"}),
              phaseOrder);
    // No packet out of its place opens a group of its own: the contract item
    // ends the identification group, so the ACK to the Configuration opens
    // one more, and then the whole negotiation is one group.
    EXPECT_EQ("Power Identify&Configure Phase (1 events)", children[4]) << children.join('\n').toStdString();
    EXPECT_EQ("Negotiation Phase (8 events)", children[5]) << children.join('\n').toStdString();
    EXPECT_EQ(1, children.filter(QStringLiteral("Negotiation Phase")).size()) << children.join('\n').toStdString();
    EXPECT_EQ(events.size() - 2, grouped);  // the contract and the CEP time-out stand alone

    // The log has a line for each packet, in the file's order, with its side
    // and text under a rising number, and a line for each Digital Ping.
    const QStringList log = ReadLines(EventWindow()->Files().LogPath());
    const QRegularExpression packetLine(QStringLiteral(" (Rx|Tx) \\[(\\d+)\\] (.*)$"));
    QStringList logged;
    int pingLines = 0;
    int lastNumber = 0;
    for (const QString& line : log) {
        if (line.contains(QStringLiteral("] Digital Ping"))) ++pingLines;
        const QRegularExpressionMatch m = packetLine.match(line);
        if (!m.hasMatch()) continue;
        EXPECT_GT(m.captured(2).toInt(), lastNumber) << line.toStdString();
        lastNumber = m.captured(2).toInt();
        logged << m.captured(1) + " " + m.captured(3);
    }
    QStringList recorded;
    for (const auto& e : events) {
        if (e->packet.PacketData.empty()) continue;
        const bool tx = e->type == EventType::TxPattern || fskSent.count(Describe(e->type, e->packet.PacketData));
        recorded << (tx ? QStringLiteral("Tx ") : QStringLiteral("Rx ")) + e->str;
    }
    EXPECT_EQ(recorded, logged);
    EXPECT_EQ(3, pingLines);

    // A packet's row shows its fields in the property panel.
    QStandardItemModel* model = EventWindow()->Model();
    QModelIndex leaf;
    for (int i = 0; i < root->rowCount() && !leaf.isValid(); ++i) {
        QStandardItem* g = root->child(i);
        if (g->text().startsWith("Negotiation Phase") && g->rowCount() > 0) leaf = model->indexFromItem(g->child(0));
    }
    ASSERT_TRUE(leaf.isValid());
    EventWindow()->eventClidked(leaf);
    const std::vector<Properties::Section> shown = real->PropertyPanel()->ShownSections();
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), Properties::Packet));
}

// Every row below the root with its depth; the start and stop rows without
// their times.
QStringList TreeTexts(const QStandardItem* item, int depth = 0) {
    QStringList out;
    for (int i = 0; i < item->rowCount(); ++i) {
        const auto* child = static_cast<const QStandardItemEx*>(item->child(i));
        QString text = child->text();
        if (depth == 0 && (child->Mode() == ModeStart || child->Mode() == ModeStop))
            text = text.section(QStringLiteral(" at "), 0, 0);
        out << QString(depth * 2, QLatin1Char(' ')) + text;
        out << TreeTexts(child, depth + 1);
    }
    return out;
}

// File > Open of the session's own event file shows the tree the live view
// showed: the same groups, with the transmitter's rows as Tx.
TEST_F(LiveSessionTest, ReviewOfTheSessionsEventFileShowsTheLiveTree) {
    Connect();
    Start();
    ASSERT_TRUE(PumpUntil([&] { return CountType(Written(), EventType::CepTimeout) > 0; }, 30000));
    Probe().Form()->actionDisconnect->trigger();
    ASSERT_FALSE(Probe().IsAcquiring());
    const QString sid = EventWindow()->Files().EventPath();
    const QStringList live = TreeTexts(EventWindow()->RootItem());
    ASSERT_TRUE(live.contains(QStringLiteral("Negotiation Phase (8 events)"))) << live.join('\n').toStdString();
    ASSERT_FALSE(live.filter(QRegularExpression(QStringLiteral("^  Tx Power Transmitter Capability: "))).isEmpty())
        << live.join('\n').toStdString();

    services->fileAnswer = sid;
    Probe().Form()->actionOpen->trigger();
    ASSERT_TRUE(Probe().IsReviewing());
    const auto reviewShown = [&] {
        QStandardItemEx* root = EventWindow()->RootItem();
        const int rows = root->rowCount();
        return rows > 1 && static_cast<QStandardItemEx*>(root->child(rows - 1))->Mode() == ModeStop;
    };
    ASSERT_TRUE(PumpUntil(reviewShown, 20000));
    EXPECT_EQ(live.join('\n').toStdString(), TreeTexts(EventWindow()->RootItem()).join('\n').toStdString());
    EXPECT_TRUE(services->messages.empty());
}

// The first stretch of the session's power transfer, then transmitter
// responses far apart, so a batch of the display tick ends with one of them.
std::vector<ScenarioStep> LoneResponses() {
    std::vector<ScenarioStep> tail;
    ScenarioStep carrier;
    carrier.kind = ScenarioStep::Kind::Carrier;
    carrier.ms = 400;
    carrier.hz = 145000;
    tail.push_back(carrier);
    for (int i = 0; i < 4; ++i) {
        ScenarioStep ack;
        ack.kind = ScenarioStep::Kind::Response;
        ack.pattern = 0xFF;
        ScenarioStep gap;
        gap.kind = ScenarioStep::Kind::Gap;
        gap.ms = 3000;
        tail.push_back(ack);
        tail.push_back(gap);
    }
    return tail;
}

QwtChart* ChartOf(QWidget* window) { return window->findChild<QwtChart*>(); }

QString Field(QWidget* scope, const char* name) {
    auto* edit = scope->findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit ? edit->text() : QString();
}

TEST_F(LiveSessionTest, ScopesDrawTheStreamsAndBurstsAndMonitorsPlotAndWrite) {
    Connect(LoneResponses());
    Ui_MainWindow* form = Probe().Form();
    for (QAction* action : {form->action2K_Ware, form->actionFSKWare, form->actionPercent, form->actionChargeMonitor})
        action->trigger();
    SampleGui* ask = Probe().AskScope();
    SampleGui* fsk = Probe().FskScope();
    PercentMonitor* power = Probe().PowerMonitor();
    ChargeMonitor* charge = Probe().ChargeMonitorWindow();
    for (QWidget* w : std::initializer_list<QWidget*>{ask, fsk, power, charge}) {
        ASSERT_TRUE(w->isVisible()) << w->windowTitle().toStdString();
        ASSERT_NE(nullptr, ChartOf(w));
    }
    Start();

    // Free-running: the envelope (12-bit) and the carrier periods scroll by.
    ASSERT_TRUE(ask->IsFreeRunning());
    ASSERT_TRUE(PumpUntil([&] { return ChartOf(ask)->Series1()->count() > 0 && ChartOf(fsk)->Series1()->count() > 0; },
                          10000));
    for (const QPointF& p : Points(ChartOf(ask))) ASSERT_LE(p.y(), 4095.0);
    EXPECT_LE(ChartOf(ask)->Series1()->count(), 500);
    EXPECT_LE(ChartOf(fsk)->Series1()->count(), 500);

    // Triggered: each scope draws the burst of the newest event of its side
    // and shows its texts.
    for (SampleGui* scope : {ask, fsk}) {
        scope->findChild<QCheckBox*>(QStringLiteral("checkBox_autoTrigger"))->click();
        ASSERT_FALSE(scope->IsFreeRunning());
        ChartOf(scope)->Clear();
    }
    std::set<std::string> askSent;
    for (const ScenarioStep& step : scenario.steps)
        if (step.kind == ScenarioStep::Kind::Ask) askSent.insert(Hex(step.bytes));
    ASSERT_TRUE(PumpUntil(
        [&] { return ChartOf(ask)->Series1()->count() > 0 && !Field(ask, "lineEdit_packetdata").isEmpty(); },
        15000));
    const QString askPacket = Field(ask, "lineEdit_packetdata");
    EXPECT_EQ(1u, askSent.count(askPacket.toStdString())) << askPacket.toStdString();
    // A receiver packet's burst swings between the modulated and idle levels.
    const std::vector<QPointF> burst = Points(ChartOf(ask));
    const auto [low, high] = std::minmax_element(burst.begin(), burst.end(),
                                                 [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_GT(high->y() - low->y(), 1000.0);
    EXPECT_EQ(0.0, burst.front().x());

    // The transmitter's packets have no burst to draw; its responses do.
    ASSERT_TRUE(PumpUntil(
        [&] { return ChartOf(fsk)->Series1()->count() > 0 && Field(fsk, "lineEdit_packetdata") == "FF "; },
        25000));
    // The response's carrier periods (16 cycles of the 60 MHz clock: about
    // 5490 at 175 kHz, 6620 at 145 kHz) and its modulation, 75 ticks deep.
    const std::vector<QPointF> periods = Points(ChartOf(fsk));
    const auto [shortest, longest] = std::minmax_element(
        periods.begin(), periods.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_GT(shortest->y(), 5300.0);
    EXPECT_LT(longest->y(), 6850.0);
    EXPECT_GT(longest->y() - shortest->y(), 50.0);

    // The monitors wrote a line a second and plotted: the received power
    // after the first Received Power, the receiver's charge after the first
    // Charge Status.
    const auto powerWritten = [] {
        const QStringList lines = ReadLines(MonitorFile(".Percent.txt"));
        return lines.size() >= 3 && std::any_of(lines.begin(), lines.end(), [](const QString& l) {
                   return l.endsWith('W') && l.section(' ', 3).chopped(1).toDouble() > 0;
               });
    };
    const auto chargeWritten = [] {
        const QStringList lines = ReadLines(MonitorFile(".Charge.txt"));
        return lines.size() >= 3 && std::any_of(lines.begin(), lines.end(), [](const QString& l) {
                   const int rx = l.section(' ', 1, 1).toInt();
                   return rx >= 50 && rx <= 85;
               });
    };
    EXPECT_TRUE(PumpUntil([&] { return powerWritten() && chargeWritten(); }, 15000))
        << ReadLines(MonitorFile(".Percent.txt")).join('\n').toStdString() << "\n"
        << ReadLines(MonitorFile(".Charge.txt")).join('\n').toStdString();
    EXPECT_TRUE(AnyY(Points(ChartOf(power)), 0.01, 1000));
    EXPECT_TRUE(AnyY(Points(ChartOf(charge)), 50, 85) || AnyY(Points(ChartOf(charge), true), 50, 85));

    // A screenshot of the running monitor lands beside its file.
    power->findChild<QPushButton*>(QStringLiteral("btn_screenshot"))->click();
    const QDir folder(QString::fromStdString(AppParams::Instance()->m_data_dir));
    const QStringList shots = folder.entryList({QStringLiteral("PercentMonitor*.png")}, QDir::Files);
    ASSERT_EQ(1, shots.size());
    EXPECT_FALSE(QImage(folder.filePath(shots.first())).isNull());

    Probe().Form()->actionDisconnect->trigger();
    EXPECT_TRUE(services->messages.empty());
}

}  // namespace

// Every window readable on the two screens users have, 1600x1000 and
// 1280x800: no chart title or axis label cut short ("..."), no label, box
// title, button, field, tab or tree name wider than its room, no scroll bar
// in the information panel. The main window fills the screen; the scopes,
// the monitors and the settings dialog open at their own sizes.
//
// With SNIFFER_SCREENSHOTS=<folder> the test also saves what it looked at.

#include "AppParams.h"
#include "CRealTimeSample.h"
#include "ChargeMonitor.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "MsgInfo.h"
#include "PercentMonitor.h"
#include "QAppConfig.h"
#include "QEventWindow.h"
#include "QWindowReal.h"
#include "RecordingServices.h"
#include "SampleGui.h"
#include "ScopedParams.h"
#include "TestSupport.h"
#include "TriggerData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a slash-separated path of object names, or class names where a name is empty, from the
// widget up to its window. For example, a label "title" in an unnamed group box in window
// "MainWindow" gives "MainWindow/QGroupBox/title".
QString Where(const QWidget* w) {
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                       : p->objectName();
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
        // Stopping at the window makes a dialog's path start at the dialog, not at the widget that
        // owns it.
        if (p->isWindow()) break;
    }
    return path;
}

// A visible widget that a layout squeezed to zero width is treated as not shown.
bool Shown(const QWidget* w) { return w->isVisible() && w->width() > 0; }

// Rows of a tree whose column-0 text does not fit its cell.
void CutTreeRows(const QTreeView* view, const QModelIndex& parent, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    const QFontMetrics fm(view->font());
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        const QString text = i.data().toString();
        const QRect cell = view->visualRect(i);
        const bool icon = !i.data(Qt::DecorationRole).isNull();
        // Needed width is the text's advance plus 6, plus the small icon size and 8 when the row
        // has a decoration. A 100 px text with a 16 px icon needs 130 px.
        const int needed = fm.horizontalAdvance(text) + (icon ? view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8 : 0) + 6;
        // Rows with no text, and rows whose visualRect is invalid, are skipped.
        if (!text.isEmpty() && cell.isValid() && cell.width() < needed)
            out << Where(view) + QStringLiteral(": row \"") + text + QLatin1Char('"');
        // Only expanded rows are descended into, since the children of a collapsed row have no
        // cell on screen.
        if (view->isExpanded(i)) CutTreeRows(view, i, out);
    }
}

// Every text under `root` that is shown cut short or does not fit.
QStringList CutTexts(QWidget* root) {
    QStringList out;
    // U+2026 is the single-character ellipsis; chart text is checked for both it and three dots.
    const QChar ellipsis(0x2026);
    // Chart texts are judged by their content, not by width: an ellipsis in the scene means the
    // chart cut the text itself.
    for (QtCharts::QChartView* v : root->findChildren<QtCharts::QChartView*>()) {
        if (!Shown(v)) continue;
        for (QGraphicsItem* item : v->scene()->items()) {
            if (!item->isVisible()) continue;
            QString text;
            if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) text = t->toPlainText();
            // Items that are neither kind of text item leave text empty and never match.
            if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) text = t->text();
            if (text.contains(QLatin1String("...")) || text.contains(ellipsis))
                out << Where(v) + QStringLiteral(": chart text \"") + text + QLatin1Char('"');
        }
    }
    for (QLabel* l : root->findChildren<QLabel*>()) {
        // Word-wrapped labels can take more lines and rich-text labels would be measured with
        // their markup, so both are left out.
        if (!Shown(l) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            out << Where(l) + QStringLiteral(": label \"") + l->text() + QLatin1Char('"');
    }
    for (QGroupBox* g : root->findChildren<QGroupBox*>()) {
        // The extra 16 px leaves room for the frame beside the title.
        if (Shown(g) && g->fontMetrics().horizontalAdvance(g->title()) + 16 > g->width())
            out << Where(g) + QStringLiteral(": box title \"") + g->title() + QLatin1Char('"');
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // Only push buttons and check boxes are judged; other buttons are skipped.
        if (!Shown(b) || b->text().isEmpty() || !(qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b)))
            continue;
        // minimumSizeHint already includes the text, any icon and the style's margins, so being
        // narrower means the text is clipped.
        if (b->width() < b->minimumSizeHint().width())
            out << Where(b) + QStringLiteral(": button \"") + b->text() + QLatin1Char('"');
    }
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        // 8 px is kept for the field's inner padding inside contentsRect.
        if (Shown(e) && !e->text().isEmpty() &&
            e->fontMetrics().horizontalAdvance(e->text()) > e->contentsRect().width() - 8)
            out << Where(e) + QStringLiteral(": field \"") + e->text() + QLatin1Char('"');
    }
    for (QTabBar* t : root->findChildren<QTabBar*>()) {
        if (!Shown(t)) continue;
        for (int i = 0; i < t->count(); ++i) {
            // A tab with an icon needs the icon's width plus 4 px more.
            const int icon = t->tabIcon(i).isNull() ? 0 : t->iconSize().width() + 4;
            if (t->tabRect(i).width() < t->fontMetrics().horizontalAdvance(t->tabText(i)) + icon)
                out << Where(t) + QStringLiteral(": tab \"") + t->tabText(i) + QLatin1Char('"');
        }
    }
    // Trees without a model have no rows to measure.
    for (QTreeView* v : root->findChildren<QTreeView*>())
        if (Shown(v) && v->model()) CutTreeRows(v, QModelIndex(), out);
    for (QScrollArea* a : root->findChildren<QScrollArea*>()) {
        // Only the scroll area named "scrollArea" is checked; a visible vertical bar there means
        // its content does not fit.
        if (Shown(a) && a->objectName() == QLatin1String("scrollArea") && a->verticalScrollBar()->isVisible())
            out << Where(a) + QStringLiteral(": scrolls");
    }
    return out;
}

// Makes an event carrying the same text in every text field and a fixed packet. With samples > 0
// it attaches trigger data: a base of 6800 for direction 1, otherwise 2000, plus (i*37)%300, so i
// = 10 gives 6870 in direction 1.
std::shared_ptr<MsgInfo> Event(uint32_t type, uint32_t dir, const char* text, int samples) {
    auto e = std::make_shared<MsgInfo>();
    e->type = type;
    e->m_direction = dir;
    e->str = QString::fromLatin1(text);
    e->common.logData = text;
    e->common.typeString = text;
    e->common.Summary = text;
    e->eventG.eventCount = 1;
    e->packet.PacketData = "03 0C 0F ";
    e->packet.controlErrorValue = -1.5f;
    e->packet.controlErrorFreq = 145000;
    if (samples > 0) {
        e->m_trigger = std::make_shared<TriggerData>();
        for (int i = 0; i < samples; ++i) e->m_trigger->m_samples.push_back((dir == 1 ? 6800 : 2000) + (i * 37) % 300);
    }
    return e;
}

// Each test runs once per screen size given to INSTANTIATE_TEST_SUITE_P.
class Readability : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        AppParams* p = AppParams::Instance();
        // The event, log and data folders all point into the temporary dir, so files the window
        // writes vanish with the test.
        p->m_event_dir = p->m_log_dir = p->m_data_dir = (dir.path() + "/").toStdString();
        window = std::make_unique<MainWindow>(nullptr, std::make_shared<RecordingServices>());
        // The offscreen screen is smaller than the screens under test: the
        // window takes the screen's size itself, not maximised.
        window->setWindowState(Qt::WindowNoState);
        window->resize(GetParam());
    }
    void TearDown() override { window.reset(); }

    // A minute of a session: events, statistics, monitor points, samples.
    void Feed() {
        QWindowReal* real = Probe().RealWindow();
        real->Clear();
        real->StartAcquisition();
        // 120 ticks of 0.5 s make the minute; the first tick carries the session's opening events.
        for (int tick = 0; tick < 120; ++tick) {
            CRealTimeSample s;
            if (tick == 0) {
                s.events = {Event(253, 1, "Digital Ping", 0), Event(0x01, 2, "Signal Strength 176", 900),
                            Event(0x71, 2, "Identification: version 1.3, manufacturer 0x002A", 900),
                            Event(0x51, 2, "Configuration", 900), Event(259, 0, "Power Transfer Contract", 0)};
            } else {
                s.events = {Event(0x03, 2, "Control Error: -1.5%", 900), Event(0x04, 2, "Received Power", 900)};
            }
            // The frequency steps by 100 through 145000 to 146900 and repeats every 20 ticks.
            s.m_frequency_hz = 145000 + tick % 20 * 100;
            s.m_power_percent = 61.5;
            s.m_control_error = -1.5;
            // Packs 1 in the upper 32 bits and 2*tick+5 in the lower ones; tick 3 gives a low half
            // of 11.
            s.m_packet_counts = (int64_t(1) << 32) | uint32_t(2 * tick + 5);
            s.m_time_s = float(tick) * 0.5f;
            s.m_rx_charge = 62;
            s.m_tx_charge = 58;
            s.m_power_w = 5.25;
            Probe().AskScope()->ShowLastEvent(s.events);
            Probe().FskScope()->ShowLastEvent({Event(240, 1, "Pattern: ACK", 400)});
            real->AddSample(s);
            real->Refresh();
            // Monitor times run from 500 ms at tick 0 to 60000 ms at tick 119.
            const int64_t ms = int64_t(tick) * 500 + 500;
            Probe().PowerMonitor()->UpdatePower(ms, 10, 5.25, 61.5, 170);
            Probe().ChargeMonitorWindow()->UpdateCharge(ms, 62, 58);
        }
        std::vector<uint16_t> samples(40, 2100);
        Probe().AskScope()->AppendSamples(samples);
        // Lets the queued updates from the feed reach the widgets before anything is measured.
        QApplication::processEvents();
    }

    void Look(QWidget* w, const QString& name) {
        // Pending layout and paint events settle first, so the screenshot and the measurements see
        // the final sizes.
        QApplication::processEvents();
        // Files are named like "ask-scope-1280x800.png" in the folder that SNIFFER_SCREENSHOTS
        // names.
        if (const QByteArray shots = qgetenv("SNIFFER_SCREENSHOTS"); !shots.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/%1-%2x%3.png")
                                                             .arg(name)
                                                             .arg(GetParam().width())
                                                             .arg(GetParam().height()));
        }
        const QStringList cut = CutTexts(w);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " at " << GetParam().width() << "x"
                                   << GetParam().height() << ":\n  "
                                   << cut.join(QStringLiteral("\n  ")).toStdString();
    }

    testsupport::ScopedParams paramsGuard;  // first in, last out
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    // Each call wraps the current window in a new probe.
    MainWindowProbe Probe() const { return MainWindowProbe(*window); }
};

TEST_P(Readability, MainWindowAndItsTreeWithEveryPaneShown) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Confirms the resize in SetUp held after show, despite the smaller offscreen screen.
    ASSERT_EQ(window->size(), GetParam());
    Feed();
    Look(window.get(), QStringLiteral("main-window"));
    // The tree's tab, with the start row and the groups in view.
    Probe().RealWindow()->EventWindow()->Form().tabWidget->setCurrentIndex(1);
    // Refresh fills the tree now on view before it is measured.
    Probe().RealWindow()->Refresh();
    Look(window.get(), QStringLiteral("event-tree"));
}

TEST_P(Readability, ScopesMonitorsAndSettingsAtTheirOwnSizes) {
    window->show();
    // The scopes as the user leaves them: ASK free-running, FSK on packets.
    Probe().FskScope()->findChild<QCheckBox*>(QStringLiteral("checkBox_autoTrigger"))->click();
    struct Window {
        QWidget* widget;
        const char* name;
    };
    const Window windows[] = {{Probe().AskScope(), "ask-scope"},
                              {Probe().FskScope(), "fsk-scope"},
                              {Probe().PowerMonitor(), "power-monitor"},
                              {Probe().ChargeMonitorWindow(), "charge-monitor"},
                              {&Probe().Settings(), "settings"}};
    for (const Window& w : windows) {
        w.widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.widget)) << w.name;
        // Every window fits the screen.
        EXPECT_LE(w.widget->frameGeometry().width(), GetParam().width()) << w.name;
        EXPECT_LE(w.widget->frameGeometry().height(), GetParam().height()) << w.name;
    }
    // Data is fed only after every window is shown, so each one lays out with real content before
    // it is looked at.
    Feed();
    for (const Window& w : windows) Look(w.widget, QString::fromLatin1(w.name));
}

INSTANTIATE_TEST_SUITE_P(Screens, Readability, ::testing::Values(QSize(1600, 1000), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             // Test names end in the screen size, such as "1600x1000".
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace

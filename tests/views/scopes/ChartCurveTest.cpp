// The curves of the power and charge charts, drawn as a user sees them: a
// value that steps from 0 to a steady level and back must never show above
// that level or below 0 (a smoothing curve overshoots every step).

#include "ChargeMonitor.h"
#include "PercentMonitor.h"
#include "QWindowReal.h"
#include "QwtChart.h"
#include "ScopeTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using scopetest::SettingsTest;

// One series to check, with the highest value it was given.
struct Curve {
    QtCharts::QLineSeries* series;
    double highest;
};

struct Figure {
    int pixels = 0;   // curve pixels found
    int above = 0;    // of those, more than 1 px above the highest value
    int below = 0;    // of those, more than 1 px below 0
    int worstPx = 0;  // farthest such pixel from its bound, in pixels
    double peak = 0;  // the value at the topmost curve pixel
};

QImage Render(QtCharts::QChartView* view) {
    QApplication::processEvents();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels that the series alone draws: the chart with it, less the chart
// without it, checked against the rows of its highest value and of 0.
Figure Check(QwtChart* chart, const Curve& c) {
    QtCharts::QChartView* view = chart->ChartView();
    const QImage with = Render(view);
    c.series->setVisible(false);
    const QImage without = Render(view);
    c.series->setVisible(true);

    const QPoint origin = view->viewport()->geometry().topLeft();
    auto row = [&](double value) {
        const QPointF inChart = chart->Chart()->mapToPosition(QPointF(c.series->at(0).x(), value), c.series);
        return view->mapFromScene(chart->Chart()->mapToScene(inChart)).y() + origin.y();
    };
    const int top = row(c.highest);
    const int zero = row(0);
    Figure f;
    int topmost = with.height();
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            ++f.pixels;
            topmost = std::min(topmost, y);
            if (y < top - 1) {
                ++f.above;
                f.worstPx = std::max(f.worstPx, top - y);
            }
            if (y > zero + 1) {
                ++f.below;
                f.worstPx = std::max(f.worstPx, y - zero);
            }
        }
    }
    const QPointF scene = view->mapToScene(QPoint(0, topmost - origin.y()));
    f.peak = chart->Chart()->mapToValue(chart->Chart()->mapFromScene(scene), c.series).y();
    return f;
}

class ChartCurveTest : public SettingsTest {};

TEST_F(ChartCurveTest, StepsStayBetweenZeroAndTheirSteadyValue) {
    struct Row {
        const char* name;
        // Makes and shows the window; returns its chart and the curves to check.
        std::function<QwtChart*(std::unique_ptr<QWidget>&, std::vector<Curve>&)> make;
    };
    // 0, then steady, then 0 again: the sample number i tells which.
    auto level = [](int i, double steady) { return i >= 8 && i < 24 ? steady : 0.0; };
    constexpr int kSamples = 32;
    // A shown real-time window fed kSamples samples half a second apart.
    auto realTime = [](std::unique_ptr<QWidget>& owner, const std::function<void(CRealTimeSample&, int)>& fill) {
        auto* w = new QWindowReal(nullptr);
        owner.reset(w);
        w->resize(1200, 900);
        w->show();
        for (int i = 0; i < kSamples; ++i) {
            CRealTimeSample s;
            s.m_time_s = float(i * 0.5);
            fill(s, i);
            w->AddSample(s);
        }
        w->Refresh();
        return w;
    };
    const Row rows[] = {
        {"real-time power chart",
         [&](std::unique_ptr<QWidget>& owner, std::vector<Curve>& curves) {
             QWindowReal* w = realTime(owner, [&](CRealTimeSample& s, int i) { s.m_power_w = float(level(i, 9.4)); });
             curves = {{w->PowerChart()->Series1(), 9.4}};
             return w->PowerChart();
         }},
        {"real-time charge chart",
         [&](std::unique_ptr<QWidget>& owner, std::vector<Curve>& curves) {
             QWindowReal* w = realTime(owner, [&](CRealTimeSample& s, int i) {
                 s.m_tx_charge = int(level(i, 50));
                 s.m_rx_charge = int(level(i, 80));
             });
             curves = {{w->ChargedChart()->Series1(), 50}, {w->ChargedChart()->Series2(), 80}};
             return w->ChargedChart();
         }},
        {"power monitor",
         [&](std::unique_ptr<QWidget>& owner, std::vector<Curve>& curves) {
             auto* m = new PercentMonitor(nullptr);
             owner.reset(m);
             m->resize(800, 600);
             m->show();
             for (int i = 0; i < kSamples; ++i) m->UpdatePower(1000 + i * 1000, 0, level(i, 9.4), 0, 0);
             QwtChart* chart = m->findChild<QwtChart*>();
             curves = {{chart->Series1(), 9.4}};
             return chart;
         }},
        {"charge monitor",
         [&](std::unique_ptr<QWidget>& owner, std::vector<Curve>& curves) {
             auto* m = new ChargeMonitor(nullptr);
             owner.reset(m);
             m->resize(800, 600);
             m->show();
             for (int i = 0; i < kSamples; ++i)
                 m->UpdateCharge(1000 + i * 1000, int64_t(level(i, 80)), int64_t(level(i, 50)));
             QwtChart* chart = m->findChild<QwtChart*>();
             curves = {{chart->Series1(), 50}, {chart->Series2(), 80}};
             return chart;
         }},
    };
    for (const Row& r : rows) {
        std::unique_ptr<QWidget> owner;
        std::vector<Curve> curves;
        QwtChart* chart = r.make(owner, curves);
        ASSERT_NE(chart, nullptr) << r.name;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            const std::string name = std::string(r.name) + ", series " + std::to_string(k + 1);
            ASSERT_EQ(curves[k].series->count(), kSamples) << name;
            const Figure f = Check(chart, curves[k]);
            EXPECT_GT(f.pixels, 100) << name << ": the curve was drawn";
            EXPECT_EQ(f.above, 0) << name << ": up to " << f.worstPx << " px past a bound, peak "
                                  << f.peak << " for " << curves[k].highest;
            EXPECT_EQ(f.below, 0) << name << ": up to " << f.worstPx << " px past a bound";
        }
    }
}

}  // namespace

/*
 * Exercises QwtChart, a Qt Charts view with two line series and value axes, through its series
 * setters, scrolling append, axis ranges and drawing. Most setters change the series only while
 * the chart is shown, so tests call show first, and some hide it to prove the data is then
 * dropped. Ramp builds the consecutive input values, and Range compares an axis's minimum and
 * maximum exactly.
 */
#include "QwtChart.h"

#include "AppParams.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

namespace {

// n values counting up by one from `from`: Ramp(3, 1000) gives 1000, 1001, 1002.
QVector<double> Ramp(int n, double from = 0) {
    QVector<double> v;
    for (int i = 0; i < n; ++i) v.append(from + i);
    return v;
}

struct Range {
    double min, max;
    // Exact equality; the X checks of computed ranges use EXPECT_NEAR instead.
    bool operator==(const Range& o) const { return min == o.min && max == o.max; }
};
Range YRange(const QwtChart& c) { return {c.AxisY()->min(), c.AxisY()->max()}; }
Range XRange(const QwtChart& c) { return {c.AxisX()->min(), c.AxisX()->max()}; }

}  // namespace

TEST(QwtChart, AppendScrollingKeepsTheNewestMaxPointsRenumbered) {
    // The second argument caps the points kept, here 500.
    QwtChart chart(ChartKind::AskSamples, 500);
    chart.show();
    chart.AppendScrolling(Ramp(490), Ramp(490, 1000));
    // 490 + 30 = 520 exceeds 500, so the 20 oldest (1000 to 1019) go and x is renumbered from 0.
    chart.AppendScrolling(Ramp(30), Ramp(30, 5000));
    const QVector<QPointF> pts = chart.Series1()->pointsVector();
    ASSERT_EQ(pts.size(), 500);
    EXPECT_EQ(pts.front(), QPointF(0, 1020));  // the 20 oldest dropped
    // Index 469 is the last survivor of the first batch: 490 - 20 = 470 remain from it.
    EXPECT_EQ(pts[469], QPointF(469, 1489));
    EXPECT_EQ(pts.back(), QPointF(499, 5029));

    // A batch larger than the cap keeps only its own newest 500 values, 7100 to 7599.
    chart.AppendScrolling(Ramp(600), Ramp(600, 7000));
    const QVector<QPointF> only = chart.Series1()->pointsVector();
    ASSERT_EQ(only.size(), 500);
    EXPECT_EQ(only.front(), QPointF(0, 7100));
    EXPECT_EQ(only.back(), QPointF(499, 7599));
    EXPECT_TRUE(chart.Series2()->pointsVector().isEmpty());
}

TEST(QwtChart, HiddenPaneAndEmptyXsDropTheData) {
    QwtChart chart(ChartKind::Frequency, 20);
    chart.show();
    chart.SetSeriesXY({0, 1}, {110, 120});
    chart.SetSeriesByIndex({}, {5, 6, 7});  // no xs: unchanged
    chart.hide();
    chart.SetSeriesXY({0, 1, 2}, {1, 2, 3});
    chart.AppendScrolling({0}, {9});
    EXPECT_EQ(chart.Series1()->pointsVector(), (QVector<QPointF>{{0, 110}, {1, 120}}));
    chart.Clear();  // no visibility test
    EXPECT_TRUE(chart.Series1()->pointsVector().isEmpty());
}

TEST(QwtChart, SeriesOperationsUseOnlyValuesBothVectorsHold) {
    QwtChart chart(ChartKind::Charged, 100);
    chart.show();
    // Points are counted by the shorter vector, and xs values are ignored: two points at x 0 and
    // 1.
    chart.SetSeriesByIndex({9, 9, 9}, {4, 5});
    chart.SetSeries2XY({0.5, 1.5}, {7, 8});
    EXPECT_EQ(chart.Series1()->pointsVector(), (QVector<QPointF>{{0, 4}, {1, 5}}));
    EXPECT_EQ(chart.Series2()->pointsVector(), (QVector<QPointF>{{0.5, 7}, {1.5, 8}}));
}

TEST(QwtChart, YRangeIfMovedAppliesFirstTimeAndBeyondAHundred) {
    QwtChart chart(ChartKind::Percent, 256);
    const std::pair<std::pair<int, int>, Range> steps[] = {
        {{0, 256}, {0, 256}},  // first call always applies
        {{0, 356}, {0, 256}},  // moved by exactly 100: unchanged
        {{0, 357}, {0, 357}},
        {{-100, 300}, {0, 357}},
    };
    // A request applies only when min or max moves by more than 100 from the range last applied:
    // 357 is 101 past 256, while (-100, 300) moves min by 100 and max by 57.
    for (const auto& s : steps) {
        chart.SetYRangeIfMoved(s.first.first, s.first.second);
        EXPECT_EQ(YRange(chart), s.second) << s.first.second;
    }
    chart.SetYRange(0, 30);
    // Both the plain range's 30 and the earlier 357 differ from 256 by more than 100, so this
    // request applies.
    chart.SetYRangeIfMoved(0, 256);
    EXPECT_EQ(YRange(chart), (Range{0, 256}));
}

TEST(QwtChart, KindsSetTitlesAndRanges) {
    // The frequency Y range follows these params in kHz, cut to whole numbers: 110500 gives 110
    // and 399999 gives 399.
    AppParams::Instance()->m_min_freq = 110500;
    AppParams::Instance()->m_max_freq = 399999;
    struct KindCase {
        int kind;
        QString title;
        Range y;
        Range x;
    };
    // Kind 42 matches no named kind and gets the fallback title and ranges.
    const KindCase cases[] = {
        {ChartKind::Frequency, "Frequecny (KHz)", {110, 399}, {0, 20}},
        {ChartKind::Percentage, "percent (%)", {0, 200}, {0, 20}},
        {ChartKind::Wave, "Wave", {0, 1}, {0.0001, 0.0006}},
        {ChartKind::FskPeriods, "", {100, 10000}, {0, 20}},
        {ChartKind::Percent, "", {0, 30}, {0, 3}},
        {ChartKind::Charged, "Charged (%) Trans(B) Recv(G)", {0, 100}, {0, 20}},
        {ChartKind::PowerReceived, "PowerReceived (W)", {0, 30}, {0, 20}},
        {42, "", {-116, -110}, {0.0001, 0.0006}},
    };
    for (const KindCase& c : cases) {
        QwtChart chart(c.kind, 20);
        EXPECT_EQ(chart.Chart()->title(), c.title) << c.kind;
        EXPECT_EQ(YRange(chart), c.y) << c.kind;
        EXPECT_NEAR(XRange(chart).min, c.x.min, 1e-9) << c.kind;
        EXPECT_NEAR(XRange(chart).max, c.x.max, 1e-9) << c.kind;
        EXPECT_TRUE(chart.Series1()->pointsVector().isEmpty());
    }
    // Both params are left at zero for later tests in the same process.
    AppParams::Instance()->m_min_freq = 0;
    AppParams::Instance()->m_max_freq = 0;
}

TEST(QwtChart, AppendPointsWidensXToFit) {
    QwtChart chart(ChartKind::Wave, 200);
    QList<QPointF> pts;
    for (int i = 0; i < 150; ++i) pts << QPointF(i, i);
    chart.AppendPoints(pts);  // hidden: this one appends anyway
    EXPECT_EQ(chart.Series1()->count(), 150);
    // Points at x 0 to 149 widen X to 0..166, past the last point.
    EXPECT_EQ(XRange(chart), (Range{0, 166}));
    // Series 1 is attached to both axes.
    EXPECT_EQ(chart.Series1()->attachedAxes().size(), 2);
}

// Series 1 is drawn in the theme's blue and series 2 in its green, as the
// charge chart's title names them, each as a visible line.
TEST(QwtChart, CurvesDrawInTheThemesBlueAndGreen) {
    QwtChart chart(ChartKind::Charged, 100);
    // A fixed size keeps the pixel counts comparable with the 400-pixel width.
    chart.resize(400, 300);
    chart.show();
    chart.SetSeriesXY({0, 50, 100}, {30, 30, 30});
    chart.SetSeries2XY({0, 50, 100}, {70, 70, 70});
    const QImage image = chart.grab().toImage();
    int blue = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // By hue, since a one-pixel line is blended into the background.
            const QColor c = image.pixelColor(x, y);
            // Greys, white and black are skipped, since their hue says nothing.
            if (c.hsvSaturation() < 60) continue;
            // Blue and green are read as hue bands, 180 to 240 and 60 to 140 degrees.
            if (c.hsvHue() >= 180 && c.hsvHue() <= 240) ++blue;
            if (c.hsvHue() >= 60 && c.hsvHue() <= 140) ++green;
        }
    // Each line runs across most of the plot's width.
    EXPECT_GT(blue, 200);
    EXPECT_GT(green, 200);
    // Lines, not filled areas.
    EXPECT_LT(blue, 4 * image.width());
    EXPECT_LT(green, 4 * image.width());
}

// The combined updates leave what the separate calls would: the range
// always, the points only where a series operation would draw them, and
// never a series emptied without its new points.
TEST(QwtChart, SeriesWithRangeActsAsTheSeparateCalls) {
    const QVector<QPointF> old1{{0, 1}, {1, 2}};
    const QVector<QPointF> old2{{0, 5}, {1, 6}};
    const QVector<double> xs{0, 4, 9};
    const QVector<double> ys{7, 8, 9};
    const QVector<double> ys2{3, 2, 1};
    const QVector<QPointF> new1{{0, 7}, {4, 8}, {9, 9}};
    const QVector<QPointF> new2{{0, 3}, {4, 2}, {9, 1}};
    const QVector<QPointF> byIndex{{0, 7}, {1, 8}, {2, 9}};
    // XYInX also sets series 2 from ys2, XYInXSeries1Only passes no ys2, and ByIndexInY numbers
    // the points 0, 1, 2 and moves Y instead of X.
    enum Call { XYInX, XYInXSeries1Only, ByIndexInY };
    const struct {
        const char* name;
        Call call;
        bool shown;
        bool emptyXs;
        int rangeMax;
        QVector<QPointF> series1, series2;
    } cases[] = {
        {"x range moves", XYInX, true, false, 10, new1, new2},
        {"x range stays", XYInX, true, false, 20, new1, new2},
        {"series 1 only", XYInXSeries1Only, true, false, 10, new1, old2},
        {"hidden", XYInX, false, false, 10, old1, old2},
        {"no points", XYInX, true, true, 10, old1, old2},
        {"y range moves", ByIndexInY, true, false, 10, byIndex, old2},
        {"y range stays", ByIndexInY, true, false, 20, byIndex, old2},
        {"hidden, y", ByIndexInY, false, false, 10, old1, old2},
        {"no points, y", ByIndexInY, true, true, 10, old1, old2},
    };
    for (const auto& c : cases) {
        // Each case starts from the same two series and a 0..20 range on both axes.
        QwtChart chart(ChartKind::Charged, 100);
        chart.show();
        chart.SetSeriesPoints(old1);
        chart.SetSeries2Points(old2);
        chart.SetXRange(0, 20);
        chart.SetYRange(0, 20);
        if (!c.shown) chart.hide();
        // The no-points cases pass empty xs, which must keep the old series.
        const QVector<double> points = c.emptyXs ? QVector<double>{} : xs;
        if (c.call == ByIndexInY)
            chart.SetSeriesByIndexInYRange(points, ys, 0, c.rangeMax);
        else
            chart.SetSeriesXYInRange(points, ys, c.call == XYInX ? &ys2 : nullptr, 0, c.rangeMax);
        EXPECT_EQ(chart.Series1()->pointsVector(), c.series1) << c.name;
        EXPECT_EQ(chart.Series2()->pointsVector(), c.series2) << c.name;
        const Range moved{0, double(c.rangeMax)};
        // Only the axis the call names moves to 0..rangeMax, even when hidden or given no points;
        // the other stays at 0..20.
        EXPECT_EQ(XRange(chart), c.call == ByIndexInY ? (Range{0, 20}) : moved) << c.name;
        EXPECT_EQ(YRange(chart), c.call == ByIndexInY ? moved : (Range{0, 20})) << c.name;
    }
}

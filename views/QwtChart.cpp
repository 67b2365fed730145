#include "QwtChart.h"

#include "ViewSettings.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QGraphicsLayout>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace QtCharts;

namespace {

struct KindRow {
    const char* name;
    const char* title;  // nullptr: no chart title
    const char* x_title;
    const char* y_title;
    int y_min, y_max;
    bool x_to_max_points;  // x range 0..maxPoints
    bool x_fixed;          // x range x_min..x_max
    int x_min, x_max;
};

// Frequency bounds (kind 1) are filled in from the settings at construction.
const KindRow kKinds[] = {
    {"Duty (%)", "Duty Chart", nullptr, nullptr, 0, 100, true, false, 0, 0},
    {"Frequency (KHz)", "Frequecny (KHz)", nullptr, nullptr, 0, 0, true, false, 0, 0},
    {"Percentage (%)", "percent (%)", nullptr, nullptr, 0, 200, true, false, 0, 0},
    {"Wave", "Wave", "Time(sec)", nullptr, 0, 1, false, false, 0, 0},
    {"DrawWare", "DrawWare", "Time(sec)", nullptr, 0, 5000, false, false, 0, 0},
    {"2K", nullptr, nullptr, nullptr, 0, 4000, true, false, 0, 0},
    {"FSK (KHz)", nullptr, nullptr, nullptr, 100, 10000, true, false, 0, 0},
    {"Percent", nullptr, nullptr, "W", 0, 30, false, true, 0, 3},
    {"DrawWare", "DrawWare", nullptr, nullptr, 0, 6000, true, false, 0, 0},
    {"Charged (%)", "Charged (%) Trans(B) Recv(G)", nullptr, nullptr, 0, 100, true, false, 0, 0},
    {"PowerReceived (W)", "PowerReceived (W)", nullptr, nullptr, 0, 30, true, false, 0, 0},
};

// Width of both curves, in pixels.
constexpr double kCurveWidth = 1.0;

// Room a chart needs around its plot: margins, axis lines and spacing.
constexpr int kChartFrame = 60;

// The chart gives its horizontal axes at most this share of the height below
// its title; an axis that needs more has its labels and title cut to "...".
constexpr double kHorizontalAxesShare = 0.4;
// Space around an axis' labels, around its title and below the chart title.
constexpr int kTextPadding = 8;

// Width of the widest of the `ticks` labels the axis draws over its range.
// With no label format (none is set here) the axis gives every label as many
// decimals as the step between labels needs, at least one: 0..4000 gives
// "4000.0", 0.0001..0.0006 in 5 labels "0.00010" and so on.
int WidestLabel(const QFontMetrics& metrics, const QValueAxis* axis, int ticks) {
    const double min = axis->min();
    const double step = ticks > 1 ? (axis->max() - min) / (ticks - 1) : 0.0;
    const int decimals = step > 0 ? std::max(static_cast<int>(-std::floor(std::log10(step))), 0) + 1 : 1;
    int widest = 0;
    for (int i = 0; i < std::max(ticks, 1); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(min + i * step, 'f', decimals)));
    return widest;
}

// OpenGL drawing needs a real display; headless platforms draw in software.
bool CanUseOpenGL() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

}  // namespace

QwtChart::QwtChart(int kind, int maxPoints, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_max_points(maxPoints) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QwtChart"));
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("QwtChart", "Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(2, 2, 2, 2);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    grid->addWidget(m_view, 0, 0, 1, 1);
    SetupKind(kind);
    m_y_min = 0;
    m_y_max = 0;
}

QwtChart::~QwtChart() {
    // The view owns the chart, which owns the series and axes.
}

void QwtChart::SetupKind(int kind) {
    m_chart = new QChart();
    m_chart->legend()->hide();
    // A new chart shows these few points until its first data arrives.
    const QList<QPointF> initialPoints = {{0.0001, -115}, {0.0002, -110}, {0.0003, -116},
                                        {0.0004, -115}, {0.0005, -116}, {0.0006, -112}};
    m_series1 = new QLineSeries();
    m_series1->append(initialPoints);
    m_series2 = new QLineSeries();
    m_series2->append(initialPoints);
    const bool gl = CanUseOpenGL();
    m_series1->setUseOpenGL(gl);
    m_series2->setUseOpenGL(gl);
    m_chart->addSeries(m_series1);
    m_chart->addSeries(m_series2);
    // The theme's colours with a one-pixel line: the theme's wider pen sends
    // every curve through the path stroker, which made a dense burst cost
    // tens of milliseconds per redraw; a thin line takes the fast path.
    for (QLineSeries* s : {m_series1, m_series2}) {
        QPen pen = s->pen();
        pen.setWidthF(kCurveWidth);
        s->setPen(pen);
    }
    m_chart->createDefaultAxes();
    m_series1->clear();
    m_series2->clear();
    // The view hands back the chart it made for itself; that one is ours to delete.
    QChart* own = m_view->chart();
    m_view->setChart(m_chart);
    if (own != m_chart) delete own;
    m_view->setRenderHint(QPainter::Antialiasing, true);
    m_view->setRubberBand(QChartView::NoRubberBand);
    // Thin margins: in a small pane the room goes to the plot and its labels,
    // which the chart would otherwise cut short.
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setMargins(QMargins(4, 2, 8, 2));
    m_chart->setBackgroundRoundness(0);

    if (kind >= 0 && kind < int(std::size(kKinds))) {
        KindRow row = kKinds[kind];
        if (kind == ChartKind::Frequency) {
            const FrequencyRange r = ViewSettings::Frequency();
            row.y_min = r.min_hz / 1000;
            row.y_max = r.max_hz / 1000;
        }
        m_kind_name = QString::fromLatin1(row.name);
        if (row.title) m_chart->setTitle(QString::fromLatin1(row.title));
        if (row.x_title) AxisX()->setTitleText(QString::fromLatin1(row.x_title));
        if (row.y_title) {
            AxisY()->setTitleText(QString::fromLatin1(row.y_title));
            QFont f = AxisY()->titleFont();
            f.setPointSize(int(f.pointSizeF() * 1.5));
            AxisY()->setTitleFont(f);
        }
        AxisY()->setRange(row.y_min, row.y_max);
        if (row.x_to_max_points) AxisX()->setRange(0, m_max_points);
        if (row.x_fixed) AxisX()->setRange(row.x_min, row.x_max);
    }
    m_chart->setAnimationOptions(QChart::NoAnimation);
    FitMinimumSize();
    FitTickCounts();
}

void QwtChart::FitMinimumSize() {
    // The title whole, and beside the y labels room for three x labels.
    const QFontMetrics title(m_chart->titleFont());
    const QValueAxis* x = AxisX();
    const QValueAxis* y = AxisY();
    const QFontMetrics labels(x ? x->labelsFont() : font());
    const bool titled = !m_chart->title().isEmpty();
    const int titleWidth = titled ? title.horizontalAdvance(m_chart->title()) : 0;
    const int labelWidth = x ? WidestLabel(labels, x, 3) : 0;
    const int yLabelWidth = y ? WidestLabel(labels, y, 2) : 0;
    const int width = std::max(titleWidth + kChartFrame, yLabelWidth + 3 * (labelWidth + labels.averageCharWidth() * 2) +
                                                             kChartFrame);
    // The title, the x labels and two y labels apart; and below the title
    // enough height that the x labels and the x axis' title fit the axes'
    // share of it.
    int height = (titled ? title.height() * 2 : 0) + labels.height() * 4 + kChartFrame / 4;
    if (x) {
        int axis = labels.height() + kTextPadding;
        if (!x->titleText().isEmpty()) axis += QFontMetrics(x->titleFont()).height() + kTextPadding;
        const int margins = m_chart->margins().top() + m_chart->margins().bottom() + 4;  // and the pane's own
        height = std::max(height, (titled ? title.height() + kTextPadding : 0) +
                                      static_cast<int>(std::ceil(axis / kHorizontalAxesShare)) + margins);
    }
    setMinimumSize(width, height);
}

void QwtChart::FitTickCounts() {
    QValueAxis* x = AxisX();
    QValueAxis* y = AxisY();
    if (!x || !y || !m_view) return;
    const QFontMetrics labels(x->labelsFont());
    const QFontMetrics title(m_chart->titleFont());
    const int yLabel = WidestLabel(labels, y, y->tickCount());
    const int titleHeight = m_chart->title().isEmpty() ? 0 : title.height() * 2;
    const int plotWidth = m_view->width() - yLabel - kChartFrame;
    const int plotHeight = m_view->height() - titleHeight - labels.height() * 2 - kChartFrame;
    // 5 labels when there is room, else 3 (ends and middle), else the ends.
    // The x labels are measured as drawn: fewer labels may need fewer decimals.
    auto fit = [](int room, const auto& perLabel) {
        for (int n : {5, 3})
            if (n * perLabel(n) <= room) return n;
        return 2;
    };
    const int spacing = labels.averageCharWidth() * 2;
    const int xTicks = fit(plotWidth, [&](int n) { return WidestLabel(labels, x, n) + spacing; });
    const int yTicks = fit(plotHeight, [&](int) { return labels.height() * 2; });
    if (x->tickCount() != xTicks) x->setTickCount(xTicks);
    if (y->tickCount() != yTicks) y->setTickCount(yTicks);
}

void QwtChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitTickCounts();
}

QValueAxis* QwtChart::AxisX() const {
    const auto axes = m_chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

QValueAxis* QwtChart::AxisY() const {
    const auto axes = m_chart->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

bool QwtChart::CanDraw(int n) const {
    return n > 0 && m_view->isVisible();
}

void QwtChart::ReplaceByIndex(QLineSeries* s, const QVector<double>& xs,
                              const QVector<double>& ys) {
    const int n = std::min(xs.size(), ys.size());
    if (!CanDraw(xs.size()) || !s) return;
    QVector<QPointF> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) pts.append(QPointF(i, ys[i]));
    s->replace(pts);
}

void QwtChart::ReplaceXY(QLineSeries* s, const QVector<double>& xs, const QVector<double>& ys) {
    const int n = std::min(xs.size(), ys.size());
    if (!CanDraw(xs.size()) || !s) return;
    QVector<QPointF> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) pts.append(QPointF(xs[i], ys[i]));
    s->replace(pts);
}

void QwtChart::SetSeriesByIndex(const QVector<double>& xs, const QVector<double>& ys) {
    ReplaceByIndex(m_series1, xs, ys);
}

void QwtChart::SetSeries2ByIndex(const QVector<double>& xs, const QVector<double>& ys) {
    ReplaceByIndex(m_series2, xs, ys);
}

void QwtChart::SetSeriesXY(const QVector<double>& xs, const QVector<double>& ys) {
    ReplaceXY(m_series1, xs, ys);
}

void QwtChart::SetSeries2XY(const QVector<double>& xs, const QVector<double>& ys) {
    ReplaceXY(m_series2, xs, ys);
}

void QwtChart::SetSeriesXYInRange(const QVector<double>& xs, const QVector<double>& ys,
                                  const QVector<double>* ys2, int xMin, int xMax) {
    EmptyBeforeRangeMove(AxisX(), xMin, xMax, xs.size(), ys2 != nullptr);
    SetXRange(xMin, xMax);
    ReplaceXY(m_series1, xs, ys);
    if (ys2) ReplaceXY(m_series2, xs, *ys2);
}

void QwtChart::SetSeriesByIndexInYRange(const QVector<double>& xs, const QVector<double>& ys, int yMin,
                                        int yMax) {
    EmptyBeforeRangeMove(AxisY(), yMin, yMax, xs.size(), false);
    SetYRange(yMin, yMax);
    ReplaceByIndex(m_series1, xs, ys);
}

void QwtChart::EmptyBeforeRangeMove(const QValueAxis* axis, int min, int max, int n, bool both) {
    // Only where the points that follow will be drawn: a dropped update
    // must leave the old curves in place.
    if (!CanDraw(n) || !axis || (axis->min() == min && axis->max() == max)) return;
    m_series1->clear();
    if (both) m_series2->clear();
}

void QwtChart::SetSeriesPoints(const QVector<QPointF>& points) {
    if (CanDraw(points.size()) && m_series1) m_series1->replace(points);
}

void QwtChart::SetSeries2Points(const QVector<QPointF>& points) {
    if (CanDraw(points.size()) && m_series2) m_series2->replace(points);
}

void QwtChart::Scroll(QLineSeries* s, const QVector<double>& xs, const QVector<double>& ys) {
    if (!CanDraw(xs.size()) || !s) return;
    const int n = std::min(xs.size(), ys.size());
    const QVector<QPointF> old = s->pointsVector();
    const int m = old.size();
    const int keep = std::max(0, m_max_points);
    const int drop = std::max(0, m + n - keep);
    QVector<QPointF> pts;
    pts.reserve(std::min(m + n, keep));
    // Only the newest `keep` points survive; build just those.
    for (int i = drop; i < m + n; ++i) {
        const double y = i < m ? old[i].y() : ys[i - m];
        pts.append(QPointF(pts.size(), y));
    }
    s->replace(pts);
}

void QwtChart::AppendScrolling(const QVector<double>& xs, const QVector<double>& ys) {
    Scroll(m_series1, xs, ys);
}

void QwtChart::AppendScrolling2(const QVector<double>& xs, const QVector<double>& ys) {
    Scroll(m_series2, xs, ys);
}

void QwtChart::AppendPoints(const QList<QPointF>& points) {
    if (points.isEmpty() || !m_series1) return;
    if (points.size() > 100) {
        // Detach while appending many points so the chart redraws once.
        QList<QAbstractAxis*> axes = m_series1->attachedAxes();
        m_chart->removeSeries(m_series1);
        m_series1->append(points);
        m_chart->addSeries(m_series1);
        for (QAbstractAxis* a : axes) m_series1->attachAxis(a);
    } else {
        m_series1->append(points);
    }
    const float c = float(m_series1->count());
    if (QValueAxis* x = AxisX()) x->setRange(0, int(c * 1.1f + 1.0f));
}

void QwtChart::SetXRange(int min, int max) {
    QValueAxis* x = m_chart ? AxisX() : nullptr;
    if (!x || (x->min() == min && x->max() == max)) return;
    x->setRange(min, max);
    FitTickCounts();
}

void QwtChart::ApplyYRange(int min, int max) {
    m_y_min = min;
    m_y_max = max;
    QValueAxis* y = AxisY();
    if (!y || (y->min() == min && y->max() == max)) return;
    y->setRange(min, max);
    FitTickCounts();
}

void QwtChart::SetYRange(int min, int max) {
    if (!m_chart) return;
    ApplyYRange(min, max);
}

void QwtChart::SetYRangeIfMoved(int min, int max) {
    if (!m_chart) return;
    // Widened so that distant bounds cannot overflow the difference.
    if ((m_y_min == 0 && m_y_max == 0) || std::llabs(int64_t(min) - m_y_min) > 100 ||
        std::llabs(int64_t(max) - m_y_max) > 100)
        ApplyYRange(min, max);
}

void QwtChart::Clear() {
    if (m_series1) m_series1->clear();
    if (m_series2) m_series2->clear();
}

bool QwtChart::HasFocus() const {
    return m_view->hasFocus();
}

void QwtChart::SetPrinting(bool printing) {
    const bool gl = !printing && CanUseOpenGL();
    for (QLineSeries* s : {m_series1, m_series2})
        if (s && s->useOpenGL() != gl) s->setUseOpenGL(gl);
}

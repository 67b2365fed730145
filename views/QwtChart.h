#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
}  // namespace QtCharts

// What a chart pane shows: fixes its title, axis titles and first ranges.
namespace ChartKind {
enum : int {
    Duty = 0,
    Frequency = 1,
    Percentage = 2,
    Wave = 3,
    DrawWare = 4,
    AskSamples = 5,
    FskPeriods = 6,
    Percent = 7,
    DrawWare2 = 8,
    Charged = 9,
    PowerReceived = 10,
};
}  // namespace ChartKind

// The one chart widget of the program: two line series on one pair of value
// axes. Owners push whole series on the GUI thread; while the chart view is
// not visible the series operations drop their data (nothing is computed for
// a hidden pane). The pane keeps nothing but the points now in its series,
// and the scrolling append never holds more than maxPoints points.
class QwtChart : public QWidget {
    Q_OBJECT
public:
    // kind 0..10 (ChartKind); another kind gets the common set-up alone.
    // maxPoints sets the x range of most kinds and bounds AppendScrolling.
    QwtChart(int kind, int maxPoints, QWidget* parent = nullptr);
    ~QwtChart() override;

    // Series 1/2 := (i, ys[i]); the values of xs only give the count. Uses
    // at most as many values as both vectors hold.
    void SetSeriesByIndex(const QVector<double>& xs, const QVector<double>& ys);
    void SetSeries2ByIndex(const QVector<double>& xs, const QVector<double>& ys);
    // Series 1/2 := (xs[i], ys[i]).
    void SetSeriesXY(const QVector<double>& xs, const QVector<double>& ys);
    void SetSeries2XY(const QVector<double>& xs, const QVector<double>& ys);
    // SetSeriesXY, then SetSeries2XY when ys2 is given, and SetXRange, with
    // the curves laid out once: a chart lays out its curves again for every
    // new range and every new point list, and that is most of a redraw.
    void SetSeriesXYInRange(const QVector<double>& xs, const QVector<double>& ys,
                            const QVector<double>* ys2, int xMin, int xMax);
    // SetSeriesByIndex and SetYRange, with the curve laid out once.
    void SetSeriesByIndexInYRange(const QVector<double>& xs, const QVector<double>& ys, int yMin,
                                  int yMax);
    void SetSeriesPoints(const QVector<QPointF>& points);
    void SetSeries2Points(const QVector<QPointF>& points);
    // Appends ys as new newest points, keeps the last maxPoints and renumbers
    // x from 0, so the fixed x range always fits.
    void AppendScrolling(const QVector<double>& xs, const QVector<double>& ys);
    void AppendScrolling2(const QVector<double>& xs, const QVector<double>& ys);
    // Appends to series 1 whether shown or not and widens x to fit.
    void AppendPoints(const QList<QPointF>& points);

    void SetXRange(int min, int max);
    // Always applies and remembers the range.
    void SetYRange(int min, int max);
    // Applies only the first time (remembered 0..0) or when a bound moves by
    // more than 100 from the remembered one.
    void SetYRangeIfMoved(int min, int max);
    // Empties both series, shown or not; the axes stay.
    void Clear();
    bool HasFocus() const;
    // Series drawn through OpenGL reach only the screen: for printing they
    // draw as vector paths (true), then through OpenGL again where the
    // platform offers it (false).
    void SetPrinting(bool printing);

    int Kind() const { return m_kind; }
    int MaxPoints() const { return m_max_points; }
    const QString& KindName() const { return m_kind_name; }
    QtCharts::QChart* Chart() const { return m_chart; }
    QtCharts::QChartView* ChartView() const { return m_view; }
    QtCharts::QLineSeries* Series1() const { return m_series1; }
    QtCharts::QLineSeries* Series2() const { return m_series2; }
    QtCharts::QValueAxis* AxisX() const;
    QtCharts::QValueAxis* AxisY() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupKind(int kind);
    // Fewer labels where the pane is small, so that none is cut or dropped,
    // and a minimum size that keeps the title whole and leaves the x axis
    // room for its labels and its title.
    void FitTickCounts();
    void FitMinimumSize();
    bool CanDraw(int n) const;
    void ReplaceByIndex(QtCharts::QLineSeries* s, const QVector<double>& xs,
                        const QVector<double>& ys);
    void ReplaceXY(QtCharts::QLineSeries* s, const QVector<double>& xs, const QVector<double>& ys);
    void Scroll(QtCharts::QLineSeries* s, const QVector<double>& xs, const QVector<double>& ys);
    void ApplyYRange(int min, int max);
    // Before a range change that new points follow: empties the series
    // about to be refilled, since empty series follow a range at no cost.
    void EmptyBeforeRangeMove(const QtCharts::QValueAxis* axis, int min, int max, int n, bool both);

    QtCharts::QChartView* m_view = nullptr;
    QtCharts::QChart* m_chart = nullptr;
    QtCharts::QLineSeries* m_series1 = nullptr;
    QtCharts::QLineSeries* m_series2 = nullptr;
    int m_y_max = 0;
    int m_y_min = 0;
    QString m_kind_name;
    int m_kind;
    int m_max_points;
};

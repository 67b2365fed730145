// The bench windows shown at their form size: every table column lies within
// the table's view, and the charts draw their texts whole, none cut short
// to "...". In the test program's font and in a smaller one.

#include "QDetectWindow.h"
#include "QWindowAnaysis.h"
#include "QwtChart.h"
#include "Ui_QDetectWindow.h"
#include "Ui_QWindowAnaysis.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

namespace {

// Titles of the columns not wholly within the table's view.
QStringList ColumnsOutOfView(const QTableView* table) {
    QStringList out;
    const QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        const int left = header->sectionViewportPosition(c);
        if (header->isSectionHidden(c) || left < 0 || left + header->sectionSize(c) > table->viewport()->width())
            out << table->model()->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

// Every text the chart draws.
QStringList ChartTexts(const QwtChart* chart) {
    QStringList texts;
    for (const QGraphicsItem* item : chart->ChartView()->scene()->items()) {
        if (!item->isVisible()) continue;
        if (auto* t = dynamic_cast<const QGraphicsTextItem*>(item)) texts << t->toPlainText();
        if (auto* t = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) texts << t->text();
    }
    return texts;
}

QStringList CutShort(const QStringList& texts) {
    QStringList out;
    for (const QString& text : texts)
        if (text.contains(QLatin1String("...")) || text.contains(QChar(0x2026))) out << text;
    return out;
}

void ShowAndSettle(QWidget* window) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();  // the chart lays out on a posted event
}

// 0: the test program's own font; otherwise that point size of it.
class BenchLayout : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (GetParam() == 0) return;
        QFont font = m_font;
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(m_font); }

private:
    const QFont m_font = QApplication::font();
};

TEST_P(BenchLayout, TestPointTableShowsEveryColumn) {
    QDetectWindow window;
    window.Form()->m_lineEdit_freq->setText(QStringLiteral("110.5"));
    window.Form()->m_line_volate->setText(QStringLiteral("12.5"));
    window.Form()->m_line_current->setText(QStringLiteral("1.5"));
    window.Form()->m_line_maxError->setText(QStringLiteral("5"));
    window.Form()->btnAddFreq->click();
    ShowAndSettle(&window);
    EXPECT_EQ(window.width(), 595);  // the form's width
    EXPECT_EQ(ColumnsOutOfView(window.Form()->tableView), QStringList());
    EXPECT_EQ(CutShort(ChartTexts(window.Chart())), QStringList());
}

TEST_P(BenchLayout, PacketTableShowsEveryColumnAndTheChartItsLabels) {
    QWindowAnaysis window;
    window.Timer()->stop();
    ShowAndSettle(&window);
    EXPECT_EQ(window.width(), 609);  // the form's width
    EXPECT_EQ(ColumnsOutOfView(window.Form()->tableView), QStringList());
    const QStringList texts = ChartTexts(window.Chart());
    EXPECT_EQ(CutShort(texts), QStringList());
    EXPECT_TRUE(texts.contains(QStringLiteral("Wave")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Time(sec)")));
}

INSTANTIATE_TEST_SUITE_P(Fonts, BenchLayout, ::testing::Values(0, 9, 10));

}  // namespace

/*
 * Tests PrintView's Paint, ChooseView and Preview. Paint is checked by printing a widget into a
 * temporary PDF, then inspecting that PDF with the poppler tools pdftoppm and pdfimages, which
 * must be on PATH. pdftoppm turns the page into a PNG whose share of non-white pixels shows that
 * something was drawn. pdfimages lists the embedded bitmaps, so that a chart drawn as vectors can
 * be told from a pasted screen grab. ChooseView is checked against a tab widget's current page and
 * the real window's focused pane. Preview runs a modal dialog that a timer closes, and afterwards
 * the log file must hold its numbered steps in order.
 */
#include "PrintView.h"

#include "LogFile.h"
#include "QWindowReal.h"
#include "QwtChart.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Share of the page's pixels that are not white.
double InkShare(const QImage& page) {
    // A null image returns 0 here, so an empty render never reaches the division by a zero area
    // below.
    if (page.isNull()) return 0;
    // Converting to RGB32 lets every scan line be read as QRgb words, whatever format the PNG was
    // loaded in.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(line[x]) < 250) ++ink;
    }
    // For example, 1000 pixels with a gray level under 250 on a 200 x 100 page give 1000 / 20000 =
    // 0.05, which is exactly the test's threshold. Near-white antialiasing counts as white.
    return double(ink) / (double(rgb.width()) * rgb.height());
}

// Prints the view onto one page of a high-resolution PDF printer.
bool PrintToPdf(QWidget* view, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return PrintView::Paint(&printer, view, false);
}

TEST(PrintViewTest, PaintsTheViewOntoANonBlankPdfPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWindowReal window;
    window.resize(900, 600);
    window.show();

    const QString pdf = dir.filePath("view.pdf");
    ASSERT_TRUE(PrintToPdf(&window, pdf));
    QProcess render;
    // -r 30 renders at 30 dpi to keep the PNG small, and -singlefile writes "page.png" without a
    // page-number suffix, which is the name read back below.
    render.start("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.filePath("page")});
    // If pdftoppm is missing or hangs, waitForFinished returns false within 30 s and the test
    // stops here.
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(InkShare(page), 0.05) << "a blank page has none";

    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.filePath("none.pdf"));
    // With a null view, Paint must return false even though the printer is valid.
    EXPECT_FALSE(PrintView::Paint(&nowhere, nullptr, true)) << "no view, nothing painted";
}

// Pictures in the PDF at least `minSide` pixels wide and high, as pdfimages
// lists them ("page num type width height ..." after two header lines).
int LargeImages(const QString& pdf, int minSide) {
    QProcess list;
    list.start("pdfimages", {"-list", pdf});
    // Returns -1 when pdfimages can't run or fails, so the caller's expectation of 0 fails rather
    // than passing by accident.
    if (!list.waitForFinished(30000) || list.exitCode() != 0) return -1;
    int n = 0;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n');
    // Starting at 2 skips the two header lines. The empty string after the final newline yields a
    // single field and is dropped by the size check.
    for (int i = 2; i < lines.size(); ++i) {
        // simplified() collapses the padding spaces, so index 3 is the width column and index 4 is
        // the height column.
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() > 4 && f[3].toInt() >= minSide && f[4].toInt() >= minSide) ++n;
    }
    return n;
}

TEST(PrintViewTest, ChartsArePrintedAsVectorsNotAsAScreenGrab) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWindowReal window;
    window.resize(1200, 800);
    window.show();
    QVector<double> xs, ys;
    // 41 points, with x from 0 to 20 in steps of 0.5 and y cycling through 140 to 146, give the
    // chart a visible curve to print.
    for (int i = 0; i <= 40; ++i) {
        xs << i * 0.5;
        ys << 140 + i % 7;
    }
    window.FrequencyChart()->SetSeriesXY(xs, ys);
    struct Case {
        const char* what;
        QWidget* view;
    };
    // Prints both a single chart widget and the whole window, so vector output is required at
    // either level.
    const Case cases[] = {{"one chart", window.FrequencyChart()}, {"the whole window", &window}};
    for (const Case& c : cases) {
        const QString pdf = dir.filePath(QString::fromLatin1(c.what) + ".pdf");
        ASSERT_TRUE(PrintToPdf(c.view, pdf)) << c.what;
        // Small style pictures (check marks, arrows) may come as images; a
        // chart or a pane never does.
        EXPECT_EQ(LargeImages(pdf, 100), 0) << c.what;
    }
}

TEST(PrintViewTest, ChoosesTheCurrentPageOrTheRealWindowsFocusedPane) {
    QTabWidget tabs;
    auto* window = new QWindowReal;
    auto* other = new QLabel("other");
    tabs.addTab(window, "Real Window");
    tabs.addTab(other, "Other");
    tabs.show();

    // With no pane focused and the window as the current page, the window itself is chosen.
    EXPECT_EQ(PrintView::ChooseView(&tabs, window), window) << "no pane has the focus";
    tabs.setCurrentIndex(1);
    // When another page is current, that page is chosen whatever the real window holds.
    EXPECT_EQ(PrintView::ChooseView(&tabs, window), other);
    tabs.setCurrentIndex(0);
    QWidget* chart = window->PaneWidget(QWindowReal::FrequencyPane);
    ASSERT_NE(chart, nullptr);
    // Making the tab widget the active window lets setFocus below actually move keyboard focus.
    QApplication::setActiveWindow(&tabs);
    // The first child that accepts focus is focused, which makes the chart pane the focused pane.
    for (QWidget* part : chart->findChildren<QWidget*>()) {
        if (part->focusPolicy() != Qt::NoFocus) {
            part->setFocus();
            break;
        }
    }
    EXPECT_EQ(window->FocusedPane(), chart);
    EXPECT_EQ(PrintView::ChooseView(&tabs, window), chart);

    QTabWidget empty;
    // An empty tab widget with no real window yields null.
    EXPECT_EQ(PrintView::ChooseView(&empty, nullptr), nullptr);
}

TEST(PrintViewTest, PreviewPaintsThroughTheCallbackAndLogsItsSteps) {
    QLabel view("printed");
    view.resize(200, 100);
    int requests = 0;
    QTimer closer;
    // Preview blocks in the dialog's loop, so this timer is the only way to end it. It rejects the
    // dialog only after the paint callback has run at least once.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(top);
            if (preview && preview->isVisible() && requests > 0) {
                EXPECT_TRUE(preview->isModal());
                EXPECT_TRUE(preview->isMaximized());
                preview->reject();
            }
        }
    });
    closer.start(10);
    PrintView::Preview(nullptr, [&](QPrinter* printer) {
        ++requests;
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        PrintView::Paint(printer, &view, true);
    });
    EXPECT_GE(requests, 1);

    const std::string log = testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
    size_t at = 0;
    // Each search starts where the previous step was found, so the eight CRLF-ended step lines
    // must appear in this order.
    for (const char* step : {"1\r\n", "2\r\n", "3\r\n", "4\r\n", "5\r\n", "6\r\n", "7\r\n", "8\r\n"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "step " << step << " in " << log;
    }
}

}  // namespace

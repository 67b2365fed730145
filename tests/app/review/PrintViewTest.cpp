#include "PrintView.h"

#include "LogFile.h"
#include "QWindowReal.h"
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
    if (page.isNull()) return 0;
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(line[x]) < 250) ++ink;
    }
    return double(ink) / (double(rgb.width()) * rgb.height());
}

TEST(PrintViewTest, PaintsTheViewOntoANonBlankPdfPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWindowReal window;
    window.resize(900, 600);
    window.show();

    const QString pdf = dir.filePath("view.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(PrintView::Paint(&printer, &window, false));
    }
    QProcess render;
    render.start("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(InkShare(page), 0.05) << "a blank page has none";

    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.filePath("none.pdf"));
    EXPECT_FALSE(PrintView::Paint(&nowhere, nullptr, true)) << "no view, nothing painted";
}

TEST(PrintViewTest, ChoosesTheCurrentPageOrTheRealWindowsFocusedPane) {
    QTabWidget tabs;
    auto* window = new QWindowReal;
    auto* other = new QLabel("other");
    tabs.addTab(window, "Real Window");
    tabs.addTab(other, "Other");
    tabs.show();

    EXPECT_EQ(PrintView::ChooseView(&tabs, window), window) << "no pane has the focus";
    tabs.setCurrentIndex(1);
    EXPECT_EQ(PrintView::ChooseView(&tabs, window), other);
    tabs.setCurrentIndex(0);
    QWidget* chart = window->PaneWidget(QWindowReal::FrequencyPane);
    ASSERT_NE(chart, nullptr);
    QApplication::setActiveWindow(&tabs);
    for (QWidget* part : chart->findChildren<QWidget*>()) {
        if (part->focusPolicy() != Qt::NoFocus) {
            part->setFocus();
            break;
        }
    }
    EXPECT_EQ(window->FocusedPane(), chart);
    EXPECT_EQ(PrintView::ChooseView(&tabs, window), chart);

    QTabWidget empty;
    EXPECT_EQ(PrintView::ChooseView(&empty, nullptr), nullptr);
}

TEST(PrintViewTest, PreviewPaintsThroughTheCallbackAndLogsItsSteps) {
    QLabel view("printed");
    view.resize(200, 100);
    int requests = 0;
    QTimer closer;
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
    for (const char* step : {"1\r\n", "2\r\n", "3\r\n", "4\r\n", "5\r\n", "6\r\n", "7\r\n", "8\r\n"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "step " << step << " in " << log;
    }
}

}  // namespace

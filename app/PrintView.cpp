#include "PrintView.h"

#include "LogFile.h"
#include "QWindowReal.h"
#include "QwtChart.h"

#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>

QWidget* PrintView::ChooseView(QTabWidget* tabs, QWindowReal* real_window) {
    if (!tabs || tabs->currentIndex() < 0) return nullptr;
    if (tabs->currentIndex() == 0 && real_window) {
        if (QWidget* pane = real_window->FocusedPane()) return pane;
        return real_window;
    }
    return tabs->currentWidget();
}

bool PrintView::Paint(QPrinter* printer, QWidget* view, bool log_steps) {
    if (!printer || !view) return false;
    auto step = [log_steps](const char* n) {
        if (log_steps) LogFile::Instance()->Write(n);
    };
    QPainter painter(printer);
    step("1");
    // The view is drawn onto the page itself, not grabbed into a picture:
    // its text and chart lines stay sharp at the printer's resolution.
    QList<QwtChart*> charts = view->findChildren<QwtChart*>();
    if (auto* chart = qobject_cast<QwtChart*>(view)) charts << chart;
    for (QwtChart* chart : charts) chart->SetPrinting(true);
    const QRect source = view->rect();
    step("2");
    const QRect viewport = painter.viewport();
    step("3");
    QSize size = source.size();
    step("4");
    size.scale(viewport.size(), Qt::KeepAspectRatio);
    step("5");
    painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
    step("6");
    painter.setWindow(source);
    step("7");
    // Recorded as drawing commands first: rendered straight onto a printer
    // the toolkit would pass through a bitmap.
    QPicture picture;
    view->render(&picture, QPoint(), QRegion(source), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // A picture plays back scaled from its own resolution to the device's;
    // the window above already maps the view onto the page.
    painter.scale(double(picture.logicalDpiX()) / printer->logicalDpiX(),
                  double(picture.logicalDpiY()) / printer->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    for (QwtChart* chart : charts) chart->SetPrinting(false);
    step("8");
    return true;
}

void PrintView::Print(QWidget* parent, const std::function<QWidget*()>& choose_view) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    Paint(&printer, choose_view ? choose_view() : nullptr, false);
}

void PrintView::Preview(QWidget* parent, const std::function<void(QPrinter*)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&paint](QPrinter* p) {
        if (paint) paint(p);
    });
    printer.setOutputFormat(QPrinter::PdfFormat);
    preview.showMaximized();
    preview.exec();
}

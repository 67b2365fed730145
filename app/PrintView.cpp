#include "PrintView.h"

#include "LogFile.h"
#include "QWindowReal.h"

#include <QPainter>
#include <QPixmap>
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
    const QPixmap pixmap = view->grab(QRect(0, 0, view->width(), view->height()));
    step("2");
    const QRect viewport = painter.viewport();
    step("3");
    QSize size = pixmap.size();
    step("4");
    size.scale(viewport.size(), Qt::KeepAspectRatio);
    step("5");
    painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
    step("6");
    painter.setWindow(pixmap.rect());
    step("7");
    painter.drawPixmap(0, 0, pixmap);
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

// Work on what the user sees rather than on the device: opening a saved
// event file for review, and printing the current view.

#include "MainWindow.h"

#include "AppParams.h"
#include "EventFileReader.h"
#include "LogFile.h"
#include "MsgInfo.h"
#include "QWindowReal.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>

void MainWindow::LoadCaptureFile() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    const QString path =
        m_services->ChooseOpenFile(this, tr("Open Sniffer File"),
                                   QString::fromUtf8(AppParams::Instance()->savePath.c_str()),
                                   tr("Sniffer Files (*.sid)"));
    if (path.isEmpty()) {
        m_review = 0;
        return;
    }
    std::vector<std::shared_ptr<MsgInfo>> events;
    if (!EventFileReader::ReadFile(path.toLocal8Bit().toStdString(), events)) {
        Notify(ShellServices::Box::Warning, "Waring", "Can't open file.");
        return;
    }
    m_loaded_events = std::move(events);
    m_review = 1;
    ClearAll();
    ReplayLoadedEvents();
}

void MainWindow::ReplayLoadedEvents() {
    CRealTimeSample sample;
    sample.events = std::move(m_loaded_events);
    m_loaded_events.clear();
    m_real->StartAcquisition();
    m_real->AddSample(sample);
    m_real->Refresh();
    m_real->StopAcquisition();
}

namespace {

// The view to print: on the real-time tab the pane with the focus, else the
// whole tab page.
QWidget* ViewToPrint(QTabWidget* tabs, QWindowReal* real) {
    QWidget* page = tabs->currentWidget();
    if (page != real) return page;
    QWidget* pane = real->FocusedPane();
    return pane ? pane : real;
}

void PaintView(QPainter& painter, QWidget* view, bool logSteps) {
    LogFile* log = LogFile::Instance();
    if (logSteps) log->Write("1");
    const QPixmap picture = view->grab(QRect(0, 0, view->width(), view->height()));
    if (logSteps) log->Write("2");
    QRect viewport = painter.viewport();
    if (logSteps) log->Write("3");
    QSize size = picture.size();
    if (logSteps) log->Write("4");
    size.scale(viewport.size(), Qt::KeepAspectRatio);
    if (logSteps) log->Write("5");
    painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
    if (logSteps) log->Write("6");
    painter.setWindow(picture.rect());
    if (logSteps) log->Write("7");
    painter.drawPixmap(0, 0, picture);
    if (logSteps) log->Write("8");
}

}  // namespace

void MainWindow::PrintView() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QWidget* view = ViewToPrint(m_tabs, m_real);
    QPainter painter(&printer);
    if (view) PaintView(painter, view, false);
}

void MainWindow::PrintPreview() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &MainWindow::plotPic);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

void MainWindow::plotPic(QPrinter* printer) {
    QWidget* view = ViewToPrint(m_tabs, m_real);
    if (!view) return;
    QPainter painter(printer);
    PaintView(painter, view, true);
}

// Work on what the user sees rather than on the device: opening a saved
// event file for review, and printing the current view.

#include "MainWindow.h"

#include "AppParams.h"
#include "CaptureReview.h"
#include "PrintView.h"
#include "QWindowReal.h"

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
    // A review still running ends with what it showed.
    EndReview();
    auto review = std::make_unique<CaptureReview>(*m_real, m_loaded_events, this);
    if (!review->Open(path)) {
        Notify(ShellServices::Box::Warning, "Waring", "Can't open file.");
        return;
    }
    m_review = 1;
    ClearAll();
    m_capture_review = std::move(review);
    // A review writes the capture files again (once a connection made the
    // folders): a disk that fills meanwhile is told at its end.
    connect(m_capture_review.get(), &CaptureReview::Finished, this, &MainWindow::ReportFileFailures);
    m_capture_review->Start();
}

void MainWindow::ReplayLoadedEvents() { CaptureReview::Replay(*m_real, m_loaded_events); }

void MainWindow::EndReview() {
    if (m_capture_review) m_capture_review->Cancel();
}

void MainWindow::PrintView() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    ::PrintView::Print(this, [this] { return ::PrintView::ChooseView(m_tabs, m_real); });
}

void MainWindow::PrintPreview() {
    if (m_acquiring) {
        Notify(ShellServices::Box::Warning, "Waring", "Stop first.");
        return;
    }
    ::PrintView::Preview(this, [this](QPrinter* printer) { plotPic(printer); });
}

void MainWindow::plotPic(QPrinter* printer) {
    ::PrintView::Paint(printer, ::PrintView::ChooseView(m_tabs, m_real), true);
}

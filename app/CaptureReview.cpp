#include "CaptureReview.h"

#include "CRealTimeSample.h"
#include "EventFileReader.h"
#include "MsgInfo.h"
#include "QWindowReal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

CaptureReview::OpenResult CaptureReview::OpenEventFile(QWidget* parent, const QString& folder, Events& loaded) {
    const QString path =
        QFileDialog::getOpenFileName(parent, Tr("Open Sniffer File"), folder, Tr("Sniffer Files (*.sid)"));
    if (path.isEmpty()) return OpenResult::Cancelled;
    if (!ReadEventFile(path, loaded)) {
        QMessageBox::warning(parent, Tr("Waring"), Tr("Can't open file."), QMessageBox::Yes);
        return OpenResult::Unreadable;
    }
    return OpenResult::Loaded;
}

bool CaptureReview::ReadEventFile(const QString& path, Events& loaded) {
    Events events;
    if (!EventFileReader::ReadFile(QFile::encodeName(path).toStdString(), events)) return false;
    loaded = std::move(events);
    return true;
}

void CaptureReview::Replay(QWindowReal& window, Events& loaded) {
    CRealTimeSample sample;
    sample.events = std::move(loaded);
    loaded.clear();
    window.StartAcquisition();
    window.AddSample(sample);
    window.Refresh();
    window.StopAcquisition();
}

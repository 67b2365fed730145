#include "CaptureReview.h"

#include "CRealTimeSample.h"
#include "EventFileReader.h"
#include "MsgInfo.h"
#include "QWindowReal.h"

#include <QFile>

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

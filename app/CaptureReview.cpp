/*
 * Replays a saved event file into the real-time window in budgeted turns. Start marks the window
 * as reviewing, starts its acquisition and runs the first Step directly. Each Step reads batches
 * into the shared loaded vector, hands them over as one sample, then reschedules itself through a
 * zero-timeout timer or calls Finish. A Cancel that arrives outside a Step ends the review at
 * once; during a Step it sets a flag the Step acts on. Finish stops the acquisition, removes the
 * progress dialog, logs the counts and emits Finished.
 */
#include "CaptureReview.h"

#include "CRealTimeSample.h"
#include "EventFileReader.h"
#include "LogFile.h"
#include "MsgInfo.h"
#include "QWindowReal.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

// One turn of the event loop reads and shows at most this much, so input,
// painting and Cancel are served in between.
constexpr size_t kTurnEvents = 500;
constexpr size_t kTurnBytes = 4u << 20;
constexpr qint64 kTurnMs = 40;
// Reads within a turn, so the time budget is looked at in between.
constexpr size_t kReadEvents = 100;
constexpr size_t kReadBytes = 256u << 10;
constexpr int kProgressSteps = 1000;

// The clear is needed because a moved-from vector is only valid, not guaranteed empty, and Step's
// loop measures the next turn by the vector's size.
void ShowBatch(QWindowReal& window, CaptureReview::Events& batch) {
    CRealTimeSample sample;
    sample.events = std::move(batch);
    batch.clear();
    window.AddSample(sample);
    window.Refresh();
}

}  // namespace

bool CaptureReview::ReadEventFile(const QString& path, Events& loaded) {
    Events events;
    // Read into a local so a failed read leaves loaded as it was.
    if (!EventFileReader::ReadFile(QFile::encodeName(path).toStdString(), events)) return false;
    loaded = std::move(events);
    return true;
}

void CaptureReview::Replay(QWindowReal& window, Events& loaded) {
    window.SetReview(true);
    window.StartAcquisition();
    ShowBatch(window, loaded);
    window.StopAcquisition();
    window.SetReview(false);
}

CaptureReview::CaptureReview(QWindowReal& window, Events& loaded, QWidget* dialogParent)
    : m_window(window), m_loaded(loaded), m_dialog_parent(dialogParent) {}

CaptureReview::~CaptureReview() {
    // Destroyed with the main window, after the real-time window may be
    // gone: nothing here touches it.
    delete m_progress.data();
}

QProgressDialog* CaptureReview::Progress() const { return m_progress.data(); }

bool CaptureReview::Open(const QString& path) {
    return m_stream.Open(QFile::encodeName(path).toStdString());
}

void CaptureReview::Start() {
    m_running = true;
    m_cancel_asked = false;
    m_shown = 0;
    m_loaded.clear();
    m_window.SetReview(true);
    m_window.StartAcquisition();
    Step();
}

void CaptureReview::Cancel() {
    if (!m_running) return;
    // Asked from inside a turn (the dialog serves events while it updates):
    // the turn ends the review when it gets back.
    if (m_in_step) {
        m_cancel_asked = true;
        return;
    }
    Finish(true);
}

void CaptureReview::Step() {
    if (!m_running) return;
    m_in_step = true;
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    const uint64_t bytesBefore = m_stream.BytesRead();
    // A turn stops at whichever limit comes first: 500 events, 4 MiB read since the turn began, 40
    // ms, or the end of the file; each read takes at most 100 events or 256 KiB, so a turn passes
    // a limit by at most one read.
    while (more && m_loaded.size() < kTurnEvents && m_stream.BytesRead() - bytesBefore < kTurnBytes &&
           turn.elapsed() < kTurnMs) {
        more = m_stream.ReadBatch(kReadEvents, kReadBytes, m_loaded);
    }
    // Counted before ShowBatch empties the vector.
    m_shown += static_cast<int32_t>(m_loaded.size());
    if (!m_loaded.empty()) ShowBatch(m_window, m_loaded);
    if (more && !m_cancel_asked) ShowProgress();
    m_in_step = false;

    if (m_cancel_asked || !more) {
        Finish(m_cancel_asked);
        return;
    }
    // Queued with this as context, so no pending turn runs after the review is destroyed, and
    // input and painting are served before it.
    QTimer::singleShot(0, this, &CaptureReview::Step);
}

void CaptureReview::ShowProgress() {
    if (!m_progress) {
        m_progress = new QProgressDialog(tr("Reading the event file..."), tr("Cancel"), 0, kProgressSteps,
                                         m_dialog_parent);
        m_progress->setWindowTitle(tr("Open Sniffer File"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        connect(m_progress, &QProgressDialog::canceled, this, &CaptureReview::Cancel);
        m_progress->show();
    }
    const uint64_t size = m_stream.FileSize();
    const uint64_t read = m_stream.BytesRead();
    // Per mille of the file read: 500,000 of 2,000,000 bytes gives 250; the min keeps the value at
    // most 1000, and an empty file shows 0.
    const int value = size == 0 ? 0 : static_cast<int>(std::min<uint64_t>(read, size) * kProgressSteps / size);
    m_progress->setLabelText(tr("Reading the event file... %1 events").arg(m_shown));
    m_progress->setValue(value);
}

void CaptureReview::Finish(bool cancelled) {
    m_running = false;
    m_loaded.clear();
    if (m_progress) {
        m_progress->hide();
        // Deferred, because Finish can be reached from the dialog's own canceled signal through
        // Cancel.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_window.StopAcquisition();
    m_window.SetReview(false);
    LogFile::Instance()->Printf("review: %d events shown, %lld empty records skipped%s", m_shown,
                                static_cast<long long>(m_stream.EmptyRecords()), cancelled ? ", cancelled" : "");
    emit Finished(cancelled);
}

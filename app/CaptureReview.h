#pragma once

#include "EventFileStream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class MsgInfo;
class QProgressDialog;
class QWidget;
class QWindowReal;

// Reviewing a saved event file ("*.sid"): its events are read and replayed
// into the real-time window as one acquisition, a batch at a time, one
// batch per turn of the event loop, so the window stays responsive and the
// review holds one batch of the file, never all of it. A file small enough
// for one batch is shown before Start returns; a larger one shows a
// window-modal progress dialog with Cancel from its second batch on. Cancel
// ends the review and what was shown stays.
//
// The caller (the main window's "Open" action) chooses the file, keeps the
// review flag and refuses while acquiring. GUI thread only.
class CaptureReview : public QObject {
    Q_OBJECT
public:
    using Events = std::vector<std::shared_ptr<MsgInfo>>;

    // The whole file as events numbered 1, 2, 3 ... in file order (a record
    // that does not parse is an empty numbered event, a record of length 0
    // none). False when the file cannot be opened or read at all; loaded is
    // then unchanged.
    static bool ReadEventFile(const QString& path, Events& loaded);

    // Moves every loaded event, in order, into one tick record with zero
    // statistics and hands it to the window between a start and a stop of
    // acquisition, which write the replay's own event file and log. loaded is
    // empty afterwards.
    static void Replay(QWindowReal& window, Events& loaded);

    // `loaded` holds each batch between reading and showing (the main
    // window's loaded events); `dialogParent` the progress dialog.
    CaptureReview(QWindowReal& window, Events& loaded, QWidget* dialogParent);
    ~CaptureReview() override;

    // False when the file cannot be opened or read at all: nothing is shown.
    bool Open(const QString& path);
    // The window's StartAcquisition and the first batch; the others follow
    // from the event loop.
    void Start();
    // Ends the review now: what was shown stays, the window's
    // StopAcquisition closes the replay's files. Nothing when not running.
    void Cancel();

    bool IsRunning() const { return m_running; }
    int32_t EventsShown() const { return m_shown; }
    int64_t EmptyRecords() const { return m_stream.EmptyRecords(); }
    // The progress dialog while one is shown (from the second batch on).
    QProgressDialog* Progress() const;

signals:
    // The review ended: the whole file was shown, or it was cancelled.
    void Finished(bool cancelled);

private:
    // Reads and shows events for about one turn's budget, then schedules the
    // next turn or finishes.
    void Step();
    void ShowProgress();
    void Finish(bool cancelled);

    QWindowReal& m_window;
    Events& m_loaded;
    QPointer<QWidget> m_dialog_parent;
    QPointer<QProgressDialog> m_progress;
    EventFileStream m_stream;
    bool m_running = false;
    bool m_in_step = false;
    bool m_cancel_asked = false;
    int32_t m_shown = 0;
};

#pragma once

#include <QString>

#include <memory>
#include <vector>

class MsgInfo;
class QWindowReal;

// Reviewing a saved event file ("*.sid"): read it into numbered events and
// replay them into the real-time window as one acquisition. The caller (the
// main window's "Open" action) chooses the file, keeps the loaded events and
// the review flag and refuses while acquiring. GUI thread only.
class CaptureReview {
public:
    using Events = std::vector<std::shared_ptr<MsgInfo>>;

    // The file's records as events numbered 1, 2, 3 ... in file order; a
    // record that does not parse is an empty numbered event. False when the
    // file cannot be opened or read at all; loaded is then unchanged.
    static bool ReadEventFile(const QString& path, Events& loaded);

    // Moves every loaded event, in order, into one tick record with zero
    // statistics and hands it to the window between a start and a stop of
    // acquisition, which write the replay's own event file and log. loaded is
    // empty afterwards.
    static void Replay(QWindowReal& window, Events& loaded);
};

#pragma once

#include "TickCount.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MsgInfo;

// Events built but not yet handed to the views. Events with a start time
// (MsgInfo::StartUs: a burst's start, or that of the packet behind it) are
// kept in the order of that time (equal starts in arrival order); events
// without one are appended and keep their place. The front is released
// once it has waited more than a second, or at once when three or more
// wait and it has no start time.
//
// A take may also say how far both streams have been decoded (stream time,
// us since the capture started). A front with a start time after that then
// waits on, however long it has waited, since an event of the lagging
// stream may still belong before it; after kLaggingStreamBoundMs it leaves
// regardless, so that a silent or stalled stream holds nothing for ever.
//
// The packet loops and the GUI thread push; only the GUI thread
// takes and clears. Every operation holds the mutex for its whole length.
class CEventQueue {
public:
    // clock: the millisecond tick; tests pass their own.
    explicit CEventQueue(TickClock clock = &TickCount);

    // Stamps m_queue_tick and inserts the event; an empty pointer is ignored.
    void Push(const std::shared_ptr<MsgInfo>& event);
    // Wall-clock wait (ms, strictly exceeded) after which a front leaves even
    // though a stream has not been decoded up to its start: past the second
    // or two a decoder falls behind on a busy machine, short enough that a
    // silent or stalled stream only delays the views.
    static constexpr uint32_t kLaggingStreamBoundMs = 5000;

    // Removes and returns the released events, front first. `decodedThroughUs`:
    // the stream time both streams are decoded up to; none when not tracked
    // (the one-second rule alone).
    std::vector<std::shared_ptr<MsgInfo>> TakeReady(std::optional<int64_t> decodedThroughUs = std::nullopt);
    // Removes and returns every queued event, front first, whatever its age:
    // at the end of a capture nothing more will arrive to be ordered in.
    std::vector<std::shared_ptr<MsgInfo>> TakeAll();
    void Clear();
    size_t Size() const;

private:
    // The release rule; called with m_mutex held.
    bool IsFrontReady(std::optional<int64_t> decodedThroughUs) const;

    TickClock m_clock;
    mutable std::mutex m_mutex;
    std::list<std::shared_ptr<MsgInfo>> m_events;
};

#include "CEventQueue.h"

#include "MsgInfo.h"

#include <iterator>
#include <utility>

namespace {

// How long (ms) the front must have waited, strictly exceeded, to leave.
constexpr uint32_t kHoldMs = 1000;

}  // namespace

CEventQueue::CEventQueue(TickClock clock)
    : m_clock(std::move(clock))
{
}

void CEventQueue::Push(const std::shared_ptr<MsgInfo>& event)
{
    if (!event) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    event->m_queue_tick = m_clock();
    if (const std::optional<int64_t> start = event->StartUs()) {
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            const std::optional<int64_t> queued = (*it)->StartUs();
            if (queued && *queued > *start) {
                m_events.insert(it, event);
                return;
            }
        }
    }
    m_events.push_back(event);
}

bool CEventQueue::IsFrontReady(std::optional<int64_t> decodedThroughUs) const
{
    if (m_events.empty()) {
        return false;
    }
    const MsgInfo& front = *m_events.front();
    // An event with a start time waits its second like the others: one
    // decoded later on the other stream may still belong before it.
    if (m_events.size() >= 3 && !front.StartUs()) {
        return true;
    }
    // Unsigned 32-bit age: correct across the wrap of the millisecond count.
    const uint32_t stamp = static_cast<uint32_t>(front.m_queue_tick);
    const uint32_t age = TickElapsed(stamp, m_clock());
    if (age <= kHoldMs) {
        return false;
    }
    const std::optional<int64_t> start = front.StartUs();
    if (!start || !decodedThroughUs || *start <= *decodedThroughUs) {
        return true;
    }
    return age > kLaggingStreamBoundMs;
}

std::vector<std::shared_ptr<MsgInfo>> CEventQueue::TakeReady(std::optional<int64_t> decodedThroughUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<MsgInfo>> ready;
    while (IsFrontReady(decodedThroughUs)) {
        ready.push_back(std::move(m_events.front()));
        m_events.pop_front();
    }
    return ready;
}

std::vector<std::shared_ptr<MsgInfo>> CEventQueue::TakeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<MsgInfo>> all(std::make_move_iterator(m_events.begin()),
                                              std::make_move_iterator(m_events.end()));
    m_events.clear();
    return all;
}

void CEventQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

size_t CEventQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

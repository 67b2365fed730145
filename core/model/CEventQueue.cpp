#include "CEventQueue.h"

#include "MsgInfo.h"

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
    if (event->m_trigger) {
        const int64_t start = event->m_trigger->m_start_us;
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            const auto& queued = (*it)->m_trigger;
            if (queued && queued->m_start_us > start) {
                m_events.insert(it, event);
                return;
            }
        }
    }
    m_events.push_back(event);
}

bool CEventQueue::IsFrontReady() const
{
    if (m_events.empty()) {
        return false;
    }
    const MsgInfo& front = *m_events.front();
    if (m_events.size() >= 3 && !front.m_trigger) {
        return true;
    }
    // Unsigned 32-bit age: correct across the wrap of the millisecond count.
    const uint32_t stamp = static_cast<uint32_t>(front.m_queue_tick);
    return TickElapsed(stamp, m_clock()) > kHoldMs;
}

std::vector<std::shared_ptr<MsgInfo>> CEventQueue::TakeReady()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<MsgInfo>> ready;
    while (IsFrontReady()) {
        ready.push_back(std::move(m_events.front()));
        m_events.pop_front();
    }
    return ready;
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

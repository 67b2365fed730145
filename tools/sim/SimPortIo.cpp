/*
 * Queues reply and data pieces for one port and writes them to its pseudo-terminal in order,
 * keeping the count of unsent bytes in m_pending.
 */
#include "SimPortIo.h"

void SimPortIo::Flush() {
    while (!m_queue.empty()) {
        Piece& p = m_queue.front();
        const int left = static_cast<int>(p.bytes.size() - p.sent);
        const int n = terminal.Write(p.bytes.data() + p.sent, left);
        p.sent += static_cast<std::size_t>(n);
        m_pending -= static_cast<std::size_t>(n);
        // A short write leaves the piece at the front with sent advanced, so the next Flush
        // resumes in the middle of that piece.
        if (n < left) return;
        m_queue.pop_front();
    }
}

void SimPortIo::QueueReply(std::vector<std::uint8_t> bytes) {
    m_pending += bytes.size();
    m_queue.push_back({std::move(bytes), 0, false});
}

void SimPortIo::QueueData(std::vector<std::uint8_t> bytes) {
    m_pending += bytes.size();
    m_queue.push_back({std::move(bytes), 0, true});
}

void SimPortIo::DropData() {
    std::deque<Piece> kept;
    for (Piece& p : m_queue) {
        // Only data pieces not yet begun are dropped; a half-written block stays, so the stream is
        // never cut in the middle of a block.
        if (p.data && p.sent == 0) {
            m_pending -= p.bytes.size();
        } else {
            kept.push_back(std::move(p));
        }
    }
    m_queue.swap(kept);
}

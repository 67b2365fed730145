/*
 * Gathers received bytes into frames under one mutex. Append copies a reader block in. Extract
 * cuts out each complete zero-ended frame and moves the unfinished tail to the buffer's start.
 */
#include "CRecvFrame.h"

#include <cstring>

void CRecvFrame::Append(const DataPtr& block) {
    if (!block || block->length <= 0) return;
    const int n = block->length < block->capacity ? block->length : block->capacity;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Example: 15000 bytes held plus a 400-byte block make 15400, past kDropAt, so the whole block
    // is dropped.
    if (m_length + n >= kDropAt) return;
    std::memcpy(m_buffer + m_length, block->Bytes(), static_cast<size_t>(n));
    m_length += n;
}

DataList CRecvFrame::Extract() {
    DataList frames;
    std::lock_guard<std::mutex> lock(m_mutex);
    int start = 0;
    for (int i = 0; i < m_length; ++i) {
        if (m_buffer[i] != 0) continue;
        const int size = i - start + 1;
        auto frame = std::make_shared<Data>(size);
        std::memcpy(frame->Bytes(), m_buffer + start, static_cast<size_t>(size));
        frame->length = size;
        frames.push_back(std::move(frame));
        start = i + 1;
    }
    // With no zero byte found, start stays 0 and the partial frame stays where it is for the next
    // call.
    if (start > 0) {
        std::memmove(m_buffer, m_buffer + start, static_cast<size_t>(m_length - start));
        m_length -= start;
    }
    return frames;
}

void CRecvFrame::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_length = 0;
}

int CRecvFrame::Length() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_length;
}

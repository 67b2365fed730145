#pragma once

#include "Data.h"

#include <mutex>

// Cuts received bytes into frames that each end with a zero byte (the control
// port's framing). Append runs on the reader thread, Extract and Clear on the
// owner's thread; the mutex guards buffer and length.
class CRecvFrame {
public:
    static constexpr int kBufferSize = 20480;
    // A block that would bring the held bytes to this many is dropped whole.
    static constexpr int kDropAt = 15360;

    // 0 no framing, 1 frames end at each zero byte.
    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }

    // Adds the block's bytes, or drops the whole block (silently) when the
    // buffer would reach kDropAt bytes.
    void Append(const DataPtr& block);
    // The complete frames, oldest first, each with its closing zero byte; the
    // bytes behind the last zero byte wait for the next call.
    DataList Extract();
    void Clear();
    int Length() const;

private:
    int m_mode = 0;
    int m_length = 0;
    unsigned char m_buffer[kBufferSize];
    mutable std::mutex m_mutex;
};

#include "SampleBlockParser.h"

#include "StreamTimeBase.h"

#include <algorithm>

namespace {

// An FSK sample is the length of 16 carrier cycles in 60 MHz ticks, at most
// a 16-bit word: the longest time a block's samples can span.
constexpr int64_t kTicksPerMs = timebase::kTicksPerMs;
constexpr int64_t kLongestSampleTicks = 65535;

uint32_t U32At(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

SampleBlockParser::Head SampleBlockParser::ReadHead(const uint8_t* bytes) {
    return Head{U32At(bytes), U32At(bytes + 4)};
}

bool SampleBlockParser::Plausible(const Head& head) {
    return head.byteCount % 2 == 0 && head.byteCount <= kMaxBlockBytes;
}

bool SampleBlockParser::Follows(const Head& previous, const Head& next) const {
    if (m_kind == Value::Counter)
        return next.value == previous.value + 1u;
    // The clock never runs back, and moves on by at most what the block's
    // samples last, plus a millisecond of rounding on either stamp.
    const int64_t moved = static_cast<int32_t>(next.value - previous.value);
    const int64_t longest = (static_cast<int64_t>(next.byteCount / 2) * kLongestSampleTicks + kTicksPerMs - 1) /
                                kTicksPerMs + 1;
    return moved >= 0 && moved <= longest;
}

SampleBlockParser::Verdict SampleBlockParser::Judge(const uint8_t* bytes, size_t size) const {
    const Head head = ReadHead(bytes);
    if (!Plausible(head))
        return Verdict::Drop;
    if (m_has_last && Follows(m_last, head))
        return Verdict::Take;
    // Otherwise the head right behind this block must follow it.
    const size_t next = kHeadBytes + head.byteCount;
    if (size < next + kHeadBytes)
        return Verdict::Wait;
    const Head after = ReadHead(bytes + next);
    return Plausible(after) && Follows(head, after) ? Verdict::Take : Verdict::Drop;
}

bool SampleBlockParser::CertainHeadAfter(const uint8_t* bytes, size_t size) const {
    for (size_t at = 1; at + kHeadBytes <= size; ++at) {
        if (Judge(bytes + at, size - at) == Verdict::Take)
            return true;
    }
    return false;
}

void SampleBlockParser::Reset() {
    m_mode = Mode::Head;
    m_left = 0;
    m_has_last = false;
    m_last = Head{};
    m_held.clear();
}

void SampleBlockParser::Take(const Head& head, Sink& sink) {
    m_last = head;
    m_has_last = true;
    m_left = head.byteCount;
    m_mode = Mode::Samples;
    sink.OnHead(head.value, head.byteCount);
}

void SampleBlockParser::Feed(const uint8_t* bytes, size_t size, Sink& sink) {
    if (m_held.empty()) {
        const size_t used = Parse(bytes, size, sink);
        m_held.assign(bytes + used, bytes + size);
        return;
    }
    m_held.insert(m_held.end(), bytes, bytes + size);
    const size_t used = Parse(m_held.data(), m_held.size(), sink);
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(used));
}

size_t SampleBlockParser::Parse(const uint8_t* bytes, size_t size, Sink& sink) {
    size_t at = 0;
    for (;;) {
        const size_t left = size - at;
        switch (m_mode) {
        case Mode::Samples: {
            // Whole words only: the odd byte of a split word waits.
            const size_t take = std::min<size_t>(m_left, left) & ~size_t(1);
            if (take > 0) {
                sink.OnSamples(bytes + at, take / 2);
                at += take;
                m_left -= static_cast<uint32_t>(take);
            }
            if (m_left > 0)
                return at;
            sink.OnBlockEnd();
            m_mode = Mode::Head;
            break;
        }
        case Mode::Head: {
            if (left < kHeadBytes)
                return at;
            const Head head = ReadHead(bytes + at);
            if (Plausible(head) && (!m_has_last || Follows(m_last, head))) {
                at += kHeadBytes;
                Take(head, sink);
            } else {
                // Searched from this very byte: a well-formed head that only
                // breaks the sequence may start a new one.
                ++m_bad_heads;
                m_mode = Mode::Search;
            }
            break;
        }
        case Mode::Search: {
            if (left < kHeadBytes)
                return at;
            const Verdict verdict = Judge(bytes + at, left);
            if (verdict == Verdict::Take) {
                Take(ReadHead(bytes + at), sink);
                at += kHeadBytes;
                break;
            }
            // A candidate waits for the head behind it unless a head further
            // on is already certain: then this one was no head.
            if (verdict == Verdict::Wait && !CertainHeadAfter(bytes + at, left))
                return at;
            ++at;
            ++m_dropped;
            break;
        }
        }
    }
}

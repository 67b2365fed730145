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

void SampleBlockParser::Reset() {
    m_mode = Mode::Head;
    m_left = 0;
    m_has_last = false;
    m_last = Head{};
    m_held.clear();
    m_held_start = 0;
    m_pos = 0;
    BeginSearch(0);
}

void SampleBlockParser::Take(const Head& head, Sink& sink) {
    m_last = head;
    m_has_last = true;
    m_left = head.byteCount;
    m_mode = Mode::Samples;
    sink.OnHead(head.value, head.byteCount);
}

void SampleBlockParser::Feed(const uint8_t* bytes, size_t size, Sink& sink) {
    if (HeldBytes() == 0) {
        const size_t used = Parse(bytes, size, sink);
        m_pos += used;
        m_held.assign(bytes + used, bytes + size);
        m_held_start = 0;
        return;
    }
    m_held.insert(m_held.end(), bytes, bytes + size);
    const size_t used = Parse(m_held.data() + m_held_start, HeldBytes(), sink);
    m_pos += used;
    m_held_start += used;
    // Moved down only once half is used, so a long wait costs no copy per call.
    if (m_held_start >= m_held.size() / 2) {
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_held_start));
        m_held_start = 0;
    }
}

void SampleBlockParser::BeginSearch(uint64_t from) {
    m_scan = from;
    m_waiting.clear();
    m_open.clear();
    m_open_base = from;
}

void SampleBlockParser::Settle(uint64_t at) {
    m_open[static_cast<size_t>(at - m_open_base)] = false;
    while (!m_open.empty() && !m_open.front()) {
        m_open.pop_front();
        ++m_open_base;
    }
}

std::optional<uint64_t> SampleBlockParser::FindHead(const uint8_t* bytes, uint64_t end) {
    // A heap with the first candidate to be decided on top.
    const auto later = [](const Waiting& a, const Waiting& b) { return a.needed > b.needed; };
    // Waiting candidates whose following head has arrived are decided now;
    // they all lie before the offsets not yet judged.
    std::optional<uint64_t> first;
    while (!m_waiting.empty() && m_waiting.front().needed <= end) {
        std::pop_heap(m_waiting.begin(), m_waiting.end(), later);
        const uint64_t at = m_waiting.back().at;
        m_waiting.pop_back();
        if (Judge(bytes + (at - m_pos), static_cast<size_t>(end - at)) == Verdict::Take && (!first || at < *first))
            first = at;
        Settle(at);
    }
    if (first)
        return first;
    while (m_scan + kHeadBytes <= end) {
        const uint64_t at = m_scan++;
        const Verdict verdict = Judge(bytes + (at - m_pos), static_cast<size_t>(end - at));
        if (verdict == Verdict::Take)
            return at;
        if (verdict == Verdict::Wait) {
            if (m_open.empty())
                m_open_base = at;
            m_open.push_back(true);
            m_waiting.push_back({at + 2 * kHeadBytes + ReadHead(bytes + (at - m_pos)).byteCount, at});
            std::push_heap(m_waiting.begin(), m_waiting.end(), later);
        } else if (!m_open.empty()) {
            m_open.push_back(false);
        }
    }
    return std::nullopt;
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
                BeginSearch(m_pos + at);
            }
            break;
        }
        case Mode::Search: {
            // A candidate waits for the head behind it unless a head further
            // on is already certain: then it was no head. The bytes before
            // the head taken, or before the first candidate still waiting,
            // are dropped.
            const std::optional<uint64_t> head = FindHead(bytes, m_pos + size);
            const size_t to = static_cast<size_t>((head ? *head : FirstUndecided()) - m_pos);
            m_dropped += to - at;
            at = to;
            if (!head)
                return at;
            BeginSearch(0);
            Take(ReadHead(bytes + at), sink);
            at += kHeadBytes;
            break;
        }
        }
    }
}

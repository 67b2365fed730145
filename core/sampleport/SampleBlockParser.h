#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// Cuts a data port's byte stream into sample blocks: a 32-bit byte count and
// a 32-bit value (each sent as two little-endian words, low word first), then
// byte count / 2 little-endian 16-bit samples. The state survives between
// calls, so a block may arrive in any number of pieces, even split inside a
// word or a head.
//
// A real link can add or drop a byte (an overrun, a port opened in the middle
// of a block), so every head is checked before its samples are believed: the
// byte count is even and at most kMaxBlockBytes, and the value follows the
// previous block's (the next counter, or a device clock that moved on by no
// more than the block's samples can last). On a bad head the parser scans
// forward byte by byte to the next plausible head and drops, and counts, the
// bytes in between. A head that does not follow the last good one (the device
// restarted its counter, or skipped blocks) is taken once the head right
// behind its block follows it; it waits for that head unless a head further
// on is already certain. A clean stream passes through unchanged.
//
// The search judges each offset once, and a candidate that waits for the
// head behind it once more when that head arrives, so its cost grows with
// the bytes searched, never with their square (a stream made of plausible
// heads costs no more than garbage).
class SampleBlockParser {
public:
    // The largest block the device sends, in sample bytes: far above its
    // blocks of a few milliseconds, and so tight that a garbled count almost
    // never passes.
    static constexpr uint32_t kMaxBlockBytes = 8192;
    static constexpr size_t kHeadBytes = 8;

    // What a head's value holds, which says how two blocks in a row agree.
    enum class Value {
        Counter,           // ASK port: the block counter, one more per block
        MillisecondClock,  // FSK port: the device clock at the end of the block's last sample
    };

    // Where the blocks go, in stream order: a head, its samples in one or
    // more pieces, then the end of the block.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void OnHead(uint32_t value, uint32_t byteCount) = 0;
        // `count` samples as little-endian 16-bit words.
        virtual void OnSamples(const uint8_t* words, size_t count) = 0;
        virtual void OnBlockEnd() = 0;
    };

    explicit SampleBlockParser(Value kind) : m_kind(kind) {}

    // Parses `size` bytes; what cannot be decided yet (part of a word or a
    // head, a candidate head waiting for the one behind it) waits for the
    // next call.
    void Feed(const uint8_t* bytes, size_t size, Sink& sink);

    // A fresh stream: nothing held, no previous head, so the first head is
    // taken on its own checks. The counts of dropped bytes are kept.
    void Reset();

    // Bytes dropped to find the block format again, and the bad heads met,
    // since construction.
    uint64_t DroppedBytes() const { return m_dropped; }
    uint64_t BadHeads() const { return m_bad_heads; }
    // Bytes waiting for the next call.
    size_t HeldBytes() const { return m_held.size() - m_held_start; }
    bool InBlock() const { return m_mode == Mode::Samples; }
    // The value of the last head taken.
    uint32_t LastValue() const { return m_last.value; }

private:
    struct Head {
        uint32_t byteCount = 0;
        uint32_t value = 0;
    };
    enum class Mode { Head, Samples, Search };
    enum class Verdict { Take, Drop, Wait };

    // A candidate head waiting for the head behind its block: decided once
    // the stream reaches `needed` (positions count bytes since Reset).
    struct Waiting {
        uint64_t needed = 0;
        uint64_t at = 0;
    };

    static Head ReadHead(const uint8_t* bytes);
    static bool Plausible(const Head& head);
    bool Follows(const Head& previous, const Head& next) const;
    // Whether a candidate head at `bytes` (`size` bytes on hand) starts a
    // block: it follows the last head taken, or the head behind its block
    // follows it; Wait while that head has not arrived.
    Verdict Judge(const uint8_t* bytes, size_t size) const;
    void Take(const Head& head, Sink& sink);
    // Parses what it can of `bytes`, which start at stream position m_pos;
    // returns how many it used.
    size_t Parse(const uint8_t* bytes, size_t size, Sink& sink);

    // The search for the next head, from stream position `from`.
    void BeginSearch(uint64_t from);
    // The position of the first head to take among the bytes on hand (up to
    // position `end`): the first candidate that is certain, however many
    // candidates before it still wait. None while nothing is certain.
    std::optional<uint64_t> FindHead(const uint8_t* bytes, uint64_t end);
    // A waiting candidate is decided.
    void Settle(uint64_t at);
    // Where the bytes that may still start a block begin: the first
    // waiting candidate, or the first offset not yet judged.
    uint64_t FirstUndecided() const { return m_open.empty() ? m_scan : m_open_base; }

    Value m_kind;
    Mode m_mode = Mode::Head;
    uint32_t m_left = 0;  // sample bytes of the current block still to come
    bool m_has_last = false;
    Head m_last;
    // Bytes waiting for the next call, from m_held_start on.
    std::vector<uint8_t> m_held;
    size_t m_held_start = 0;
    uint64_t m_pos = 0;  // stream position of the next byte Parse sees first
    // The search: the next offset to judge, the waiting candidates (a heap,
    // the first to be decided on top), and for each offset from the first
    // waiting one on whether it still waits.
    uint64_t m_scan = 0;
    std::vector<Waiting> m_waiting;
    std::deque<bool> m_open;
    uint64_t m_open_base = 0;
    uint64_t m_dropped = 0;
    uint64_t m_bad_heads = 0;
};

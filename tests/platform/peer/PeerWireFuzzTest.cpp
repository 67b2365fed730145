#include "PeerWire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Result = peerwire::FrameReader::Result;

struct Cut {
    std::vector<peerwire::Frame> frames;
    Result end = Result::kNeedMore;
};

std::uint32_t BodyAt(const Bytes& s, std::size_t i) {
    return (std::uint32_t(s[i]) << 24) | (std::uint32_t(s[i + 1]) << 16) | (std::uint32_t(s[i + 2]) << 8) |
           std::uint32_t(s[i + 3]);
}

// What the stream holds when read whole: its frames up to the first length
// outside 1..kMaxPayload + 1 (after which nothing can be trusted), and how
// it ends.
Cut CutWhole(const Bytes& s) {
    Cut cut;
    std::size_t i = 0;
    while (s.size() - i >= 4) {
        const std::uint32_t body = BodyAt(s, i);
        if (body == 0 || body > peerwire::kMaxPayload + 1) {
            cut.end = Result::kTooLong;
            return cut;
        }
        if (s.size() - i - 4 < body) break;
        peerwire::Frame frame;
        frame.kind = s[i + 4];
        frame.payload.assign(s.begin() + static_cast<std::ptrdiff_t>(i + 5),
                             s.begin() + static_cast<std::ptrdiff_t>(i + 4 + body));
        cut.frames.push_back(std::move(frame));
        i += 4 + body;
    }
    return cut;
}

// The same stream fed to a reader in pieces of random sizes.
Cut CutInPieces(const Bytes& s, std::mt19937& rng) {
    Cut cut;
    peerwire::FrameReader reader;
    peerwire::Frame frame;
    std::size_t at = 0;
    for (;;) {
        Result r;
        while ((r = reader.Next(frame)) == Result::kFrame) cut.frames.push_back(frame);
        if (r == Result::kTooLong) {
            cut.end = r;
            // Whatever follows a broken length is never read as a frame.
            const Bytes more = peerwire::Encode(peerwire::kData, s.data(), s.size() < 8 ? s.size() : 8);
            reader.Feed(more.data(), more.size());
            EXPECT_EQ(reader.Next(frame), Result::kTooLong);
            return cut;
        }
        if (at == s.size()) return cut;
        // Mostly small pieces, so that headers and bodies split everywhere.
        const std::size_t piece = rng() % 4 == 0 ? 1 + rng() % 4096 : 1 + rng() % 7;
        const std::size_t n = piece < s.size() - at ? piece : s.size() - at;
        reader.Feed(s.data() + at, n);
        at += n;
    }
}

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& byte : b) byte = static_cast<std::uint8_t>(rng());
    return b;
}

// A stream of a few well-formed frames; now and then one over 64 KiB, so
// that the reader also drops what it has already taken.
Bytes ValidStream(std::mt19937& rng, std::vector<peerwire::Frame>& frames) {
    Bytes stream;
    for (int k = 0, count = 1 + static_cast<int>(rng() % 6); k < count; ++k) {
        const std::size_t size = rng() % 64 == 0 ? 70000 + rng() % 1000 : rng() % 300;
        peerwire::Frame frame;
        frame.kind = static_cast<std::uint8_t>(rng() % 8);
        frame.payload = RandomBytes(rng, size);
        const Bytes encoded = peerwire::Encode(static_cast<peerwire::Kind>(frame.kind), frame.payload.data(),
                                               frame.payload.size());
        stream.insert(stream.end(), encoded.begin(), encoded.end());
        frames.push_back(std::move(frame));
    }
    return stream;
}

// Lengths a broken or hostile peer might announce.
const std::uint32_t kNastyBodies[] = {
    0, 1, 2, std::uint32_t(peerwire::kMaxPayload), std::uint32_t(peerwire::kMaxPayload) + 1,
    std::uint32_t(peerwire::kMaxPayload) + 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu,
};

// Valid streams, then the same streams damaged (bits flipped, cut short,
// bytes inserted or deleted, a length field rewritten), fed in random
// pieces. Passing means: no sanitizer report, the pieces make no difference,
// an undamaged stream gives back exactly its frames, and after a broken
// length the reader gives nothing more.
TEST(PeerWireFuzz, AnyStreamInAnyPiecesIsCutTheSameWay) {
    std::mt19937 rng(0x5EED0001);
    int tooLong = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<peerwire::Frame> sent;
        Bytes s = ValidStream(rng, sent);
        const int mutation = round % 6;
        switch (mutation) {
            case 0:  // as sent
                break;
            case 1:  // bits flipped
                for (int k = 0, flips = 1 + static_cast<int>(rng() % 4); k < flips; ++k) {
                    s[rng() % s.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                }
                break;
            case 2:  // cut anywhere: a connection closed mid-frame
                s.resize(rng() % (s.size() + 1));
                break;
            case 3: {  // bytes inserted
                const Bytes junk = RandomBytes(rng, 1 + rng() % 12);
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(rng() % (s.size() + 1)), junk.begin(), junk.end());
                break;
            }
            case 4: {  // bytes deleted
                const std::size_t at = rng() % s.size();
                const std::size_t n = 1 + rng() % (s.size() - at);
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            default: {  // the length of the first frame (or one further on) rewritten
                std::size_t at = 0;
                for (std::size_t k = rng() % 3; k > 0 && at + 4 <= s.size(); --k) at += 4 + BodyAt(s, at);
                if (at + 4 > s.size()) at = 0;
                const std::uint32_t body = rng() % 2 ? kNastyBodies[rng() % std::size(kNastyBodies)]
                                                     : BodyAt(s, at) + static_cast<std::uint32_t>(rng() % 5) - 2;
                for (int b = 0; b < 4; ++b) s[at + static_cast<std::size_t>(b)] = std::uint8_t(body >> (24 - 8 * b));
                break;
            }
        }
        const Cut whole = CutWhole(s);
        const Cut pieces = CutInPieces(s, rng);
        ASSERT_EQ(pieces.end, whole.end) << "round " << round;
        ASSERT_EQ(pieces.frames.size(), whole.frames.size()) << "round " << round;
        for (std::size_t i = 0; i < whole.frames.size(); ++i) {
            ASSERT_EQ(pieces.frames[i].kind, whole.frames[i].kind) << "round " << round;
            ASSERT_EQ(pieces.frames[i].payload, whole.frames[i].payload) << "round " << round;
            ASSERT_LE(pieces.frames[i].payload.size(), peerwire::kMaxPayload);
        }
        if (mutation == 0) {
            ASSERT_EQ(pieces.end, Result::kNeedMore);
            ASSERT_EQ(pieces.frames.size(), sent.size()) << "round " << round;
            for (std::size_t i = 0; i < sent.size(); ++i) {
                ASSERT_EQ(pieces.frames[i].kind, sent[i].kind);
                ASSERT_EQ(pieces.frames[i].payload, sent[i].payload);
            }
        }
        tooLong += pieces.end == Result::kTooLong ? 1 : 0;
    }
    // The damaged lengths were really exercised.
    EXPECT_GT(tooLong, 200);
}

// A header that announces the largest frame is kept waiting for, without
// the reader taking anything but the bytes that actually came.
TEST(PeerWireFuzz, AnnouncedLengthsAreNotTrustedBeforeTheBytesCome) {
    const std::uint32_t body = std::uint32_t(peerwire::kMaxPayload) + 1;
    Bytes stream = {std::uint8_t(body >> 24), std::uint8_t(body >> 16), std::uint8_t(body >> 8), std::uint8_t(body),
                    peerwire::kData};
    peerwire::FrameReader reader;
    peerwire::Frame frame;
    reader.Feed(stream.data(), stream.size());
    EXPECT_EQ(reader.Next(frame), Result::kNeedMore);
    const Bytes rest(peerwire::kMaxPayload - 1, 0xAB);
    reader.Feed(rest.data(), rest.size());
    EXPECT_EQ(reader.Next(frame), Result::kNeedMore);
    const std::uint8_t last = 0xCD;
    reader.Feed(&last, 1);
    ASSERT_EQ(reader.Next(frame), Result::kFrame);
    EXPECT_EQ(frame.kind, peerwire::kData);
    ASSERT_EQ(frame.payload.size(), peerwire::kMaxPayload);
    EXPECT_EQ(frame.payload.back(), 0xCD);
    EXPECT_EQ(reader.Next(frame), Result::kNeedMore);
}

}  // namespace

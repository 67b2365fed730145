/*
 * Computes an MD5 digest incrementally. Init sets the starting state, Append gathers bytes into
 * 64-byte blocks and runs Transform on each full block, and Final pads the message and adds its
 * bit length. Final then stores the 16-byte digest and its 32-character lowercase hex text and
 * clears the working state, so Init must run before the object is reused. FileDigest performs the
 * whole sequence for one file.
 */
#include "CMd5.h"

#include <cstdio>
#include <cstring>

namespace {

inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Per step: the sine-derived constant, the rotation and the word of the block.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Stores each 32-bit word as four bytes, low byte first.
void Encode(unsigned char* out, const std::uint32_t* in, int words) {
    for (int i = 0; i < words; ++i) {
        out[4 * i] = static_cast<unsigned char>(in[i]);
        out[4 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

}  // namespace

CMd5::CMd5() { Init(); }

void CMd5::Init() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void CMd5::Append(const unsigned char* bytes, std::uint32_t count) {
    if (count == 0) return;
    // index is the number of bytes already buffered, modulo 64. m_count holds the message length
    // in bits as a 64-bit value split into low and high words, and count >> 29 carries the bits
    // that count << 3 loses.
    std::uint32_t index = (m_count[0] >> 3) & 0x3F;
    const std::uint32_t bits = count << 3;
    m_count[0] += bits;
    if (m_count[0] < bits) ++m_count[1];
    m_count[1] += count >> 29;

    // For example, with 10 bytes buffered and 100 appended, 54 bytes fill the buffer and are
    // hashed; no whole block remains, so the last 46 bytes start a new buffer.
    const std::uint32_t room = 64 - index;
    std::uint32_t i = 0;
    if (count >= room) {
        std::memcpy(&m_buffer[index], bytes, room);
        Transform(m_buffer);
        // Whole blocks straight from the input, without a copy.
        for (i = room; i + 63 < count; i += 64) Transform(&bytes[i]);
        index = 0;
    }
    std::memcpy(&m_buffer[index], &bytes[i], count - i);
}

void CMd5::Final() {
    unsigned char bits[8];
    // The length is encoded before padding, because the padding's Append increases m_count.
    Encode(bits, m_count, 2);
    const std::uint32_t index = (m_count[0] >> 3) & 0x3F;
    // The padding brings the buffered length to 56 modulo 64, leaving room for the 8 length bytes;
    // for example, index 60 needs 60 bytes, ending exactly after two blocks. At least one byte is
    // always added, and it is 0x80.
    const std::uint32_t padding = index < 56 ? 56 - index : 120 - index;
    static const unsigned char kPadding[64] = {0x80};
    Append(kPadding, padding);
    Append(bits, 8);
    Encode(m_digest, m_state, 4);
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_buffer, 0, sizeof m_buffer);
    WriteHexDigest();
}

void CMd5::WriteHexDigest() {
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        m_text[2 * i] = kHex[m_digest[i] >> 4];
        m_text[2 * i + 1] = kHex[m_digest[i] & 0x0F];
    }
    m_text[32] = '\0';
}

// Prints a message and returns an empty string when the file can't be opened; an empty file gives
// the digest of no input.
std::string CMd5::FileDigest(const std::string& path) {
    Init();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("%s can't be opened\n", path.c_str());
        std::fflush(stdout);
        return {};
    }
    unsigned char piece[1024];
    for (;;) {
        const std::size_t n = std::fread(piece, 1, sizeof piece, file);
        if (n == 0) break;
        Append(piece, static_cast<std::uint32_t>(n));
    }
    std::fclose(file);
    Final();
    return m_text;
}

void CMd5::Transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // The block's bytes are read as sixteen little-endian words.
        x[i] = static_cast<std::uint32_t>(block[4 * i]) | (static_cast<std::uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<std::uint32_t>(block[4 * i + 2]) << 16) |
               (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f;
        int word;
        switch (round) {
            case 0: f = F(b, c, d); word = step; break;
            // Each round picks words in a different order: round 1 starts at word 1 and steps by
            // 5, round 2 starts at 5 and steps by 3, and round 3 starts at 0 and steps by 7, all
            // modulo 16.
            case 1: f = G(b, c, d); word = (5 * step + 1) % 16; break;
            case 2: f = H(b, c, d); word = (3 * step + 5) % 16; break;
            default: f = I(b, c, d); word = (7 * step) % 16; break;
        }
        // Each step rotates the four registers so that the new value becomes b; after 64 steps the
        // registers are added back into the state.
        const std::uint32_t next = b + RotateLeft(a + f + kSine[step] + x[word], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    // The word copy is cleared so no message data stays in it.
    std::memset(x, 0, sizeof x);
}

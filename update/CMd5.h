#pragma once

#include <cstdint>
#include <string>

// The MD5 digest of RFC 1321 over bytes fed in pieces, or of a whole file, as
// 32 lower-case hexadecimal digits. An integrity check of a download only:
// it says nothing about who made the file.
class CMd5 {
public:
    CMd5();

    // Starts a new message.
    void Init();
    // Feeds `count` bytes; any number of calls of any size.
    void Append(const unsigned char* bytes, std::uint32_t count);
    // Ends the message: fills the digest and its text and clears the working
    // state. Feed again only after Init().
    void Final();
    // The digest text of the last Final(); empty before the first.
    const char* HexDigest() const { return m_text; }
    // The digest text of a file's contents; empty (and a line on the standard
    // output) when the file can't be opened. A read error ends the reading as
    // the end of the file does.
    std::string FileDigest(const std::string& path);

private:
    void Transform(const unsigned char block[64]);
    void WriteHexDigest();

    std::uint32_t m_state[4];
    std::uint32_t m_count[2];  // bits fed so far, low word first
    unsigned char m_buffer[64];
    unsigned char m_digest[16] = {};
    char m_text[33] = {};
};

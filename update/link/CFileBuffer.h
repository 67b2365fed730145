#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// One file, either written at offsets (write mode) or read whole into memory
// and handed out in pieces (read mode), fixed at construction.
class CFileBuffer {
public:
    // Read mode refuses files larger than this.
    static constexpr std::int64_t kMaxReadBytes = 512LL * 1024 * 1024;

    // Write mode creates a new file only this user may read, never over an
    // existing name or through a link; read mode loads the file.
    CFileBuffer(const std::string& path, bool write);
    ~CFileBuffer();
    CFileBuffer(const CFileBuffer&) = delete;
    CFileBuffer& operator=(const CFileBuffer&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // Writes `count` bytes at `offset`; the count written, 0 in read mode,
    // when not open or on a bad offset.
    int WriteAt(const unsigned char* bytes, std::int64_t offset, int count);
    // Copies at most what is left from the read position; the count (0 in
    // write mode).
    int Read(unsigned char* destination, int count);
    int Size() const { return m_size; }
    int Position() const { return m_position; }

private:
    void Load(const std::string& path);

    std::shared_ptr<unsigned char> m_bytes;
    int m_size = 0;
    int m_position = 0;
    std::FILE* m_file = nullptr;
    bool m_write;
};

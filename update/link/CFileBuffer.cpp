/*
 * Implements a file that is either written at chosen offsets or read whole into memory, fixed at
 * construction. Write mode keeps a FILE open for the object's life and closes it in the
 * destructor. Read mode holds no FILE at all, so IsOpen is false there. Every failure leaves the
 * object empty rather than throwing.
 */
#include "CFileBuffer.h"

#include "PrivateFile.h"

#include <cstring>

CFileBuffer::CFileBuffer(const std::string& path, bool write) : m_write(write) {
    if (m_write) {
        // Null when creation fails, and then IsOpen stays false and WriteAt writes nothing.
        m_file = CreateNewPrivateFile(path);
    } else {
        Load(path);
    }
}

CFileBuffer::~CFileBuffer() {
    if (m_file) std::fclose(m_file);
}

// A missing, empty, unreadable or oversized file, or a short read, leaves no bytes and a size of
// 0, so Read returns 0.
void CFileBuffer::Load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= kMaxReadBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            std::shared_ptr<unsigned char> bytes(new unsigned char[size], std::default_delete<unsigned char[]>());
            if (std::fread(bytes.get(), 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size)) {
                m_bytes = std::move(bytes);
                m_size = static_cast<int>(size);
            }
        }
    }
    std::fclose(file);
}

int CFileBuffer::WriteAt(const unsigned char* bytes, std::int64_t offset, int count) {
    if (!m_write || !m_file || offset < 0 || count <= 0) return 0;
    // fseeko takes a 64-bit offset where fseek's long may be narrower.
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), m_file);
    // Each write is flushed at once, and a failed flush reports 0 even when bytes were written.
    if (std::fflush(m_file) != 0) return 0;
    return static_cast<int>(written);
}

int CFileBuffer::Read(unsigned char* destination, int count) {
    if (m_write || count <= 0 || !m_bytes) return 0;
    // Copies the smaller of the request and what is left: size 10, position 8, count 5 gives 2.
    const int n = count < m_size - m_position ? count : m_size - m_position;
    std::memcpy(destination, m_bytes.get() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

/*
 * Writes records to a POSIX file descriptor and tracks the byte size of the whole records, so a
 * partial write can be cut back to the last record boundary. Open resets the per-file counters;
 * Append loops over write() and, on failure, truncates and passes the error to Fail, which logs it
 * and queues the first failure of each file under m_mutex for TakeFailures. Once a cut fails,
 * m_stuck makes each later Append only count a refusal.
 */
#include "AppendFile.h"

#include "LogFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Open(const std::string& path, Mode mode) {
    Close();
    // O_EXCL makes New fail with EEXIST on an existing name, O_TRUNC empties one for Replace, and
    // O_CLOEXEC keeps the descriptor out of child processes. Both modes start empty, hence m_size
    // = 0.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::New ? O_EXCL : O_TRUNC);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = path;
    m_size = 0;
    // Reset so that Fail reports the first failure of this file as well.
    m_failed_records = 0;
    m_stuck = false;
    return true;
}

bool AppendFile::Append(const void* bytes, size_t size) {
    if (m_fd < 0) return false;
    if (m_stuck) {
        ++m_failed_records;
        return false;
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    size_t done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write returning 0 sets no errno, so it is reported as EIO.
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    if (done == size) {
        m_size += size;
        return true;
    }
    // Part of the record went in before the disk refused the rest: cut it
    // off, so the file ends with a whole record and the next one starts there.
    if (done > 0) {
        const off_t whole = static_cast<off_t>(m_size);
        // The seek is needed as well, because the descriptor's position stays past the cut bytes,
        // and the next write would leave a zero-filled gap.
        if (::ftruncate(m_fd, whole) != 0 || ::lseek(m_fd, whole, SEEK_SET) != whole) m_stuck = true;
    }
    ++m_failed_records;
    Fail(error);
    return false;
}

void AppendFile::Fail(int error) {
    // Only the record that brings the count to 1 is reported; later failures are just counted. The
    // log write happens outside m_mutex.
    if (m_failed_records != 1) return;
    const std::string text = "Can't write " + m_path + ": " + std::strerror(error);
    LogFile::Instance()->Write(text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_untold.push_back(text);
}

void AppendFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::vector<std::string> AppendFile::TakeFailures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> taken;
    taken.swap(m_untold);
    return taken;
}

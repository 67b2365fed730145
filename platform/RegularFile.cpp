/*
 * Judges a name by stat or lstat, opens it non-blocking, and judges the opened descriptor again by
 * fstat before keeping it. Every refusal goes through Refuse, which closes any descriptor and
 * records an Outcome with a reason, so Result() and Why() always describe the last step. ReadAll
 * reads in 64 KiB pieces up to one byte beyond the cap and closes on success. OpenForWriting does
 * the same for writes, refusing a named pipe both before and after the open.
 */
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read at a time: the buffer grows with the file, not with the cap.
constexpr std::size_t kPieceBytes = 64 * 1024;

std::string KindText(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISLNK(mode)) return "it is a symbolic link";
    return "it is not a regular file";
}

// Clears O_NONBLOCK, which only served the open: reads of a regular file
// ignore it, but the caller may hand the descriptor on.
bool MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

RegularFile::RegularFile(const std::string& path, Links links) {
    const bool follow = links == Links::Follow;
    struct stat info {};
    // Without Follow, lstat sees a link itself, which then fails the S_ISREG test below.
    if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        const int error = errno;
        Refuse(error == ENOENT ? Outcome::Missing : Outcome::Failed, std::strerror(error));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        Refuse(Outcome::NotRegular, KindText(info.st_mode));
        return;
    }
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a pipe that took the name after the stat.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            Refuse(Outcome::Missing, std::strerror(error));
        } else if (error == ELOOP && !follow) {
            // With O_NOFOLLOW, ELOOP means the last component turned into a link.
            Refuse(Outcome::NotRegular, KindText(S_IFLNK));
        } else {
            Refuse(Outcome::Failed, std::strerror(error));
        }
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !MakeBlocking(fd)) {
        const int error = errno;
        ::close(fd);
        // A regular mode here means fstat or MakeBlocking failed, so errno explains it; otherwise
        // the name now holds something else.
        if (S_ISREG(info.st_mode)) {
            Refuse(Outcome::Failed, std::strerror(error));
        } else {
            Refuse(Outcome::NotRegular, KindText(info.st_mode));
        }
        return;
    }
    m_fd = fd;
    m_outcome = Outcome::Done;
    m_size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // 077 covers every group and other permission bit; any one set makes OwnerOnly false.
    m_owner_only = info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

RegularFile::~RegularFile() { Close(); }

// When the constructor refused, ReadAll returns at once without touching the outcome, so the
// open's Result and Why are returned.
RegularFile::Outcome RegularFile::ReadWhole(const std::string& path, std::size_t maxBytes, std::string& out,
                                            std::string* why) {
    out.clear();
    RegularFile file(path);
    file.ReadAll(maxBytes, out);
    if (why) *why = file.Why();
    return file.Result();
}

bool RegularFile::ReadAll(std::size_t maxBytes, std::string& out) {
    out.clear();
    if (m_fd < 0) return false;
    const std::string tooLarge = "it holds more than " + std::to_string(maxBytes) + " bytes";
    // The size taken at open rejects an oversize file before any read.
    if (m_size > maxBytes) {
        Refuse(Outcome::Failed, tooLarge);
        return false;
    }
    std::string text;
    for (;;) {
        const std::size_t used = text.size();
        // One byte beyond the cap tells a file that grew since it was opened.
        const std::size_t piece = std::min(kPieceBytes, maxBytes + 1 - used);
        text.resize(used + piece);
        const ssize_t n = ::read(m_fd, &text[used], piece);
        if (n < 0 && errno == EINTR) {
            // The buffer shrinks back so the retry starts at the same offset.
            text.resize(used);
            continue;
        }
        if (n < 0) {
            Refuse(Outcome::Failed, std::strerror(errno));
            return false;
        }
        text.resize(used + static_cast<std::size_t>(n));
        if (n == 0) break;
        if (text.size() > maxBytes) {
            Refuse(Outcome::Failed, tooLarge);
            return false;
        }
    }
    // Failures already closed through Refuse; this closes after a whole read.
    Close();
    out.swap(text);
    return true;
}

std::FILE* RegularFile::TakeStream() {
    if (m_fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(m_fd, "rb");
    // On success the stream owns the descriptor, so m_fd becomes -1 and the destructor leaves it
    // alone.
    if (!stream) Close();
    m_fd = -1;
    return stream;
}

int RegularFile::TakeDescriptor() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void RegularFile::Refuse(Outcome outcome, std::string why) {
    Close();
    m_outcome = outcome;
    m_why = std::move(why);
}

void RegularFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int OpenForWriting(const std::string& path, std::string* why) {
    struct stat info {};
    // A pipe found by name is refused before any open is tried.
    if (::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        if (why) *why = KindText(info.st_mode);
        return -1;
    }
    int fd;
    do {
        // O_NONBLOCK makes opening a pipe without a reader fail with ENXIO instead of waiting.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // ENXIO from a pipe that took the name meanwhile and has no reader.
        const bool pipe = error == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        if (why) *why = pipe ? KindText(S_IFIFO) : std::strerror(error);
        return -1;
    }
    // A pipe that has a reader opens successfully, so the descriptor is checked too.
    const bool pipe = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
    if (pipe || !MakeBlocking(fd)) {
        if (why) *why = pipe ? KindText(S_IFIFO) : std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

/*
 * Wraps three POSIX steps for owner-only files: a read that refuses links and shared permission
 * bits, a mkdtemp folder, and an exclusive 0600 create.
 */
#include "PrivateFile.h"

#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

bool ReadOwnerOnlyFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    RegularFile file(path, RegularFile::Links::Refuse);
    return file.IsOpen() && file.OwnerOnly() && file.ReadAll(maxBytes, out);
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return {};  // mkdtemp makes it 0700
    return std::string(name.data());
}

std::FILE* CreateNewPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // A failed fdopen leaves the descriptor ours to close.
    if (!file) ::close(fd);
    return file;
}

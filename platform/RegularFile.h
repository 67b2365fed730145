#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A file read by name from a folder anyone may put things in (the data
// folder, a file the user chose), and only when it is a regular file: a
// folder fails at its first read, a named pipe holds the open until a writer
// comes (for ever when none does), and a device such as /dev/zero never
// ends. What stands under the name is judged from its status before it is
// opened, so a device is never opened at all; the open itself never waits
// for a pipe's other end, and what it gave is judged again, should the name
// have changed in between. Reads through the descriptor then block as usual.
class RegularFile {
public:
    enum class Links {
        Follow,  // a link to a regular file is that file
        Refuse,  // a link is refused like a pipe (secrets we read)
    };
    enum class Outcome {
        Done,        // opened, or read whole
        Missing,     // nothing has the name
        NotRegular,  // a folder, named pipe, device, socket (or a refused link) has it
        Failed,      // the system refused (permission, an I/O error), or it is too large
    };

    explicit RegularFile(const std::string& path, Links links = Links::Follow);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Reads the whole regular file at `path` into `out` when it holds at most
    // `maxBytes`; `out` is empty otherwise. Never reads more than one byte
    // beyond maxBytes, should the file grow meanwhile. `why`, unless Done, is
    // a reason for a log line or a box ("it is a folder", the system's text).
    static Outcome ReadWhole(const std::string& path, std::size_t maxBytes, std::string& out,
                             std::string* why = nullptr);

    bool IsOpen() const { return m_fd >= 0; }
    Outcome Result() const { return m_outcome; }
    const std::string& Why() const { return m_why; }
    // The size when opened.
    std::uint64_t Size() const { return m_size; }
    // It belongs to this user, and nobody else may read or write it.
    bool OwnerOnly() const { return m_owner_only; }

    // Reads the rest of the file into `out` when it holds at most `maxBytes`
    // (Result() and Why() then tell what went wrong); closes the file.
    bool ReadAll(std::size_t maxBytes, std::string& out);
    // Hands the file over: a stream opened "rb", or the descriptor; either is
    // then the caller's to close. Null or -1 when nothing is open.
    std::FILE* TakeStream();
    int TakeDescriptor();

private:
    void Refuse(Outcome outcome, std::string why);
    void Close();

    int m_fd = -1;
    Outcome m_outcome = Outcome::Failed;
    std::string m_why;
    std::uint64_t m_size = 0;
    bool m_owner_only = false;
};

// As open(2) for writing (created when missing, emptied when it exists), but a
// named pipe is refused instead of waited on for a reader; other files,
// devices too, are written as the caller asked. A blocking descriptor, or -1
// with `why` saying why.
int OpenForWriting(const std::string& path, std::string* why = nullptr);

#pragma once

#include <string>

// One pseudo-terminal pair in raw mode: the device side keeps the master;
// programs open the slave through its path (or a link to it). The slave is
// also held open here, so the master never reads a hang-up while no program
// has the port open. Not thread-safe: owned by one thread.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair; false with a message in `error` when it can't.
    bool Open(std::string* error);
    void Close();
    bool IsOpen() const { return m_master >= 0; }

    // Non-blocking master descriptor, for poll().
    int MasterFd() const { return m_master; }
    // The slave's device path, e.g. /dev/pts/7.
    const std::string& SlavePath() const { return m_slavePath; }

    // Non-blocking; bytes read or written, 0 when nothing could move.
    int Read(void* buffer, int count);
    int Write(const void* bytes, int count);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

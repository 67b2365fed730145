#pragma once

#include <atomic>
#include <mutex>
#include <string>

// One open serial port on Linux, standing in for the original platform's
// serial calls. Names are resolved by ResolvePortPath. Raw 8N1, DTR on,
// optional RTS/CTS. The port is locked with flock while open, so a second
// opener (in this or another program) is refused.
//
// Threads: Read, BytesQueued and Purge belong to one reader thread; Write may
// be called from several threads (calls are serialised, so frames never mix);
// Open and Close by the owner while no other call runs.
class SerialDevice {
public:
    SerialDevice() = default;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;
    ~SerialDevice();

    // Opens and configures the port; on failure the port stays closed and
    // Error() tells why (for diagnostics only).
    bool Open(const std::string& name, int baud, bool flowControl);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Discards what the driver received and has not been read.
    bool PurgeInput();
    // Bytes waiting in the driver's input queue; 0 when closed or on error.
    int BytesQueued() const;
    // Reads up to `count` bytes, waiting at most `timeoutMs` in all for them;
    // returns the bytes read (0 on time-out, error or a closed port).
    int Read(void* buffer, int count, int timeoutMs);
    // Writes `count` bytes, waiting at most `timeoutMs` in all for the driver
    // to take them; returns the bytes written.
    int Write(const void* bytes, int count, int timeoutMs);

    // Set once the open port hung up or failed (the other end of a
    // pseudo-terminal closed, a USB device unplugged: EIO, ENODEV, ...): the
    // errno that told, 0 while the port works. Read, Write and CheckLink set
    // it; Open and Close clear it. Any thread.
    int LostError() const { return m_lost.load(); }
    // Asks the driver without waiting whether the port hung up or failed: a
    // hung-up port has no bytes waiting and no error of its own to report
    // until someone asks. Reader thread.
    void CheckLink();

    const std::string& Error() const { return m_error; }
    // The errno of the last failed Open (ENOENT: no such port), 0 after success.
    int ErrorCode() const { return m_errorCode; }

    // Why the last Open failed, in the terms a user acts on.
    enum class OpenFailure { None, NotFound, InUse, Refused };
    OpenFailure Failure() const;

private:
    bool Fail(const std::string& step);
    // Notes that the link ended when `error` says so (not for a busy or
    // interrupted call).
    void NoteError(int error);

    int m_fd = -1;
    std::mutex m_writeMutex;
    std::string m_error;
    int m_errorCode = 0;
    std::atomic<int> m_lost{0};
};

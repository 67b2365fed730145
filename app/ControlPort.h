#pragma once

#include "Data.h"
#include "DeviceCommand.h"

#include <memory>
#include <mutex>
#include <string>

class QSerialThread;

// The device's control port and its one owner: every frame the main window
// sends to it, from any thread, goes through here under one mutex, so two
// threads never interleave an exchange (the packet loops' SetDac against the
// GUI thread's commands, the tick's keep-alive against Disconnect).
//
// Threads: Hold, Release and the exchanges on the GUI thread; Send from any
// thread (the packet loops); no call waits for GUI events while it holds the
// mutex.
class ControlPort {
public:
    // Every exchange waits at least `minWaitMs` and at most `maxWaitMs` for
    // its reply.
    ControlPort(int minWaitMs, int maxWaitMs);
    // Closes a held port without sending anything.
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;

    // Takes over an open port (from the search); a port held before is closed.
    void Hold(std::unique_ptr<QSerialThread> port);
    // Closes and drops the held port, if any.
    void Release();
    bool IsHeld() const;
    bool IsOpen() const;
    // True once the held port hung up or failed; `reason` gets why.
    bool IsLost(std::string* reason = nullptr) const;

    // Writes one command frame (no payload: null); nothing when no port is held.
    void Send(DeviceCommand command, const unsigned char* payload = nullptr, int length = 0);
    // Writes a frame given whole (PacketRate carries its byte raw, not as
    // Base64).
    void SendRaw(const unsigned char* frame, int length);
    // Writes a command and collects the replies: the wait ends at the first
    // pass after the minimum that holds the reply to this command, or at the
    // maximum. Nothing is sent to a lost port (there is no one to answer).
    DataList Exchange(DeviceCommand command, const unsigned char* payload = nullptr, int length = 0);
    // As Exchange, but only when no other thread holds the port: false
    // (nothing sent) when it is busy.
    bool TryExchange(DeviceCommand command, DataList& replies);
    // Moves the replies received so far into `replies` without waiting, when
    // the port is free; false when it is busy.
    bool TryTakeReplies(DataList& replies);
    // Sends the command, waits for its reply and closes the port, all under
    // one hold of the mutex, so no other frame follows the goodbye.
    void ExchangeAndRelease(DeviceCommand command);

private:
    DataList ExchangeLocked(DeviceCommand command, const unsigned char* payload, int length);
    void ReleaseLocked();

    const int m_min_wait;
    const int m_max_wait;
    mutable std::mutex m_mutex;
    std::unique_ptr<QSerialThread> m_port;  // guarded by m_mutex
};

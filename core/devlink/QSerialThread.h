#pragma once

#include "CRecvFrame.h"
#include "CSerialPort.h"
#include "Data.h"
#include "MyThread.h"
#include "TickCount.h"

#include <atomic>
#include <mutex>
#include <string>

// One open device port with its reader thread. The reader takes whatever the
// driver holds every 5 ms and keeps it until the owner collects it: in mode 0
// as raw blocks in the receive queue (the data ports), in mode 1 cut into
// zero-terminated frames (the control port, the device search, the firmware
// update program).
//
// Threads: the owner calls Open, SetReadGranularity, WaitReply, Drain and
// Close; Write may also come from other threads (writes are serialised).
class QSerialThread : public MyThread {
public:
    static constexpr int kPassSleepMs = 5;     // reader pass period
    static constexpr int kReplyPollMs = 15;    // WaitReply's sleep between passes

    // `clock` is the millisecond clock of WaitReply and Drain.
    explicit QSerialThread(TickClock clock = TickCount);
    // Stops the reader; the port is closed with it (owners call Close first).
    ~QSerialThread() override;

    // Opens `name` ("\\.\\COM%d") and starts the reader. `mode` 0 or 1 as
    // above. False when the port cannot be opened or configured; then nothing
    // runs and the port is closed.
    bool Open(const std::string& name, int baud, int mode, bool flowControl);
    // Why the last Open failed: not found, in use by another program, refused.
    SerialDevice::OpenFailure OpenFailure() const { return m_port.OpenFailure(); }
    // From now on every read takes a multiple of n bytes (2 on the data ports,
    // so a read never splits a 16-bit sample).
    void SetReadGranularity(int n);
    // One synchronous write of the whole frame; bytes written, 0 when closed.
    int Write(const void* bytes, int length);
    // Moves what has arrived (frames in mode 1, blocks in mode 0) to the end
    // of `out`, in order, passing every 15 ms: returns at the first pass after
    // more than `minMs` that finds `out` not empty, or once `maxMs` have passed.
    // (0, 0) is exactly one pass without sleeping.
    void WaitReply(DataList& out, int minMs, int maxMs);
    // As WaitReply, but a pass after `minMs` returns only once `out` holds a
    // frame whose first byte is `first` (the reply to that command): other
    // replies arriving first don't cut the wait for it short.
    void WaitReplyTo(DataList& out, unsigned char first, int minMs, int maxMs);
    // Discards everything that arrives during `ms` (letting the GUI process its
    // events meanwhile), then the splitter's incomplete frame.
    void Drain(int ms);
    bool IsOpen() const { return m_port.IsOpen(); }
    // True once the port hung up or failed while open (the device was
    // unplugged, its end of the link closed, a read or write error): the
    // reader notices within one pass. Stays true until Close or Open.
    bool IsLost() const { return m_port.LostError() != 0; }
    // Why the port was lost (the system's error text), empty while it works.
    std::string LostReason() const;
    // Stops the reader, then closes the port. Always true.
    bool Close();

    // One reader pass; the reader loop calls it every 5 ms.
    void ReadAvailable();

protected:
    void Run() override;

private:
    template <class Done>
    void WaitFor(DataList& out, int minMs, int maxMs, Done done);

    TickClock m_clock;
    CSerialPort m_port;
    std::mutex m_queueMutex;
    CRecvFrame m_framer;
    std::atomic<int> m_granularity{1};
    DataList m_queue;  // mode 0 blocks, oldest first; guarded by m_queueMutex
    int m_mode = 0;
};

#pragma once

#include "SerialDevice.h"

// One serial port of the device: open and configure, read, write, close.
// Only QSerialThread uses it. Read and write time-outs are those the device
// link always used: reads give up after 50 ms, writes after 20 ms.
class CSerialPort {
public:
    static constexpr int kReadTimeoutMs = 50;
    static constexpr int kWriteTimeoutMs = 20;

    // 1 when the port is open and configured (8N1, DTR on, RTS/CTS when
    // `flowControl`, input purged), 0 otherwise (the port then stays closed).
    int Open(const char* name, int baud, bool flowControl);
    // Why the last Open failed (None after success).
    SerialDevice::OpenFailure OpenFailure() const { return m_device.Failure(); }
    // Bytes read, 0 when closed.
    int Read(void* buffer, int count);
    // Bytes written in one write of the whole frame, 0 when closed. Safe from
    // several threads: writes are serialised.
    int Write(const void* bytes, int count);
    void Close();
    bool IsOpen() const;
    // Bytes waiting in the driver's input queue; 0 when that cannot be asked.
    int BytesQueued() const;
    // Asks, without waiting, whether the link hung up or failed.
    void CheckLink() { m_device.CheckLink(); }
    // The errno that ended the link (see SerialDevice), 0 while it works.
    int LostError() const { return m_device.LostError(); }

private:
    SerialDevice m_device;  // the port "handle"; closes itself when destroyed
};

#include "CSerialPort.h"

#include "LinkLog.h"


int CSerialPort::Open(const char* name, int baud, bool flowControl) {
    if (!name) return 0;
    if (m_device.Open(name, baud, flowControl)) return 1;
    // A missing port is the normal outcome of the search over COM0..COM99;
    // only a port that exists but refuses is worth a line.
    switch (m_device.Failure()) {
    case SerialDevice::OpenFailure::InUse:
        LinkLog(std::string("serial port ") + name + " in use by another program");
        break;
    case SerialDevice::OpenFailure::Refused:
        LinkLog(std::string("serial port ") + name + " refused: " + m_device.Error());
        break;
    default:
        break;
    }
    return 0;
}

int CSerialPort::Read(void* buffer, int count) { return m_device.Read(buffer, count, kReadTimeoutMs); }

int CSerialPort::Write(const void* bytes, int count) { return m_device.Write(bytes, count, kWriteTimeoutMs); }

void CSerialPort::Close() { m_device.Close(); }

bool CSerialPort::IsOpen() const { return m_device.IsOpen(); }

int CSerialPort::BytesQueued() const { return m_device.BytesQueued(); }

/*
 * Passes writes and frame reads to the held serial port, or does nothing when none is held;
 * holding a new port or destroying the holder closes the current one first.
 */
#include "HeldPort.h"

HeldPort::~HeldPort() { Release(); }

void HeldPort::Hold(std::unique_ptr<QSerialThread> port) {
    Release();
    m_port = std::move(port);
}

void HeldPort::Release() {
    if (!m_port) return;
    m_port->Close();
    m_port.reset();
}

int HeldPort::Write(const unsigned char* bytes, int length) {
    return m_port ? m_port->Write(bytes, length) : 0;
}

void HeldPort::TakeFrames(DataList& frames) {
    // Minimum and maximum waits of 0 take only frames already received, without waiting for more.
    if (m_port) m_port->WaitReply(frames, 0, 0);
}

/*
 * Serializes all traffic to the device's control port under one mutex. The public calls lock it
 * and delegate to the Locked helpers, which assume it is held. The Try variants use try_to_lock,
 * so a caller can skip a turn instead of waiting behind another exchange.
 */
#include "ControlPort.h"

#include "CommandFrame.h"
#include "QSerialThread.h"

ControlPort::ControlPort(int minWaitMs, int maxWaitMs) : m_min_wait(minWaitMs), m_max_wait(maxWaitMs) {}

ControlPort::~ControlPort() { Release(); }

void ControlPort::Hold(std::unique_ptr<QSerialThread> port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old port is closed under the same lock, so no other thread observes the gap between
    // closing it and taking the new one.
    ReleaseLocked();
    m_port = std::move(port);
}

void ControlPort::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ReleaseLocked();
}

void ControlPort::ReleaseLocked() {
    if (!m_port) return;
    m_port->Close();
    m_port.reset();
}

bool ControlPort::IsHeld() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port != nullptr;
}

bool ControlPort::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port && m_port->IsOpen();
}

bool ControlPort::IsLost(std::string* reason) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_port || !m_port->IsLost()) return false;
    if (reason) *reason = m_port->LostReason();
    return true;
}

void ControlPort::Send(DeviceCommand command, const unsigned char* payload, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A frame for a missing or closed port is dropped without notice.
    if (m_port && m_port->IsOpen()) WriteCommandFrame(*m_port, command, payload, length);
}

void ControlPort::SendRaw(const unsigned char* frame, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_port && m_port->IsOpen()) m_port->Write(frame, length);
}

DataList ControlPort::ExchangeLocked(DeviceCommand command, const unsigned char* payload, int length) {
    DataList replies;
    // An empty list here looks the same as an exchange that got no reply, so callers can't tell
    // the two apart.
    if (!m_port || !m_port->IsOpen() || m_port->IsLost()) return replies;
    WriteCommandFrame(*m_port, command, payload, length);
    // Waits between the configured minimum and maximum for a reply carrying this command's byte.
    m_port->WaitReplyTo(replies, CommandByte(command), m_min_wait, m_max_wait);
    return replies;
}

DataList ControlPort::Exchange(DeviceCommand command, const unsigned char* payload, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ExchangeLocked(command, payload, length);
}

bool ControlPort::TryExchange(DeviceCommand command, DataList& replies) {
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    // splice appends the replies without copying them and keeps whatever the list already held.
    replies.splice(replies.end(), ExchangeLocked(command, nullptr, 0));
    return true;
}

bool ControlPort::TryTakeReplies(DataList& replies) {
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    // Zero minimum and maximum: it collects what has arrived and returns at once.
    if (m_port) m_port->WaitReply(replies, 0, 0);
    return true;
}

void ControlPort::ExchangeAndRelease(DeviceCommand command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ExchangeLocked(command, nullptr, 0);
    ReleaseLocked();
}

#pragma once

#include "CommandPort.h"
#include "QSerialThread.h"

#include <memory>
#include <string>

// The one device port the window holds from a successful probe until
// disconnect; without one, writes write nothing and no frame arrives.
// GUI thread only.
class HeldPort : public CommandPort {
public:
    HeldPort() = default;
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    ~HeldPort() override;

    // Takes over an open port; a port already held is closed first.
    void Hold(std::unique_ptr<QSerialThread> port);
    // Closes and releases the held port, if any.
    void Release();
    bool IsHeld() const { return m_port != nullptr; }
    // The held port (null when none), for the waits of the probe and the
    // information exchange.
    QSerialThread* Get() const { return m_port.get(); }
    // True once the held port hung up or failed (the device unplugged or
    // gone); false without a port.
    bool IsLost() const { return m_port && m_port->IsLost(); }
    // The system's reason for that loss, empty while the port works.
    std::string LostReason() const { return m_port ? m_port->LostReason() : std::string(); }

    int Write(const unsigned char* bytes, int length) override;
    void TakeFrames(DataList& frames) override;

private:
    std::unique_ptr<QSerialThread> m_port;
};

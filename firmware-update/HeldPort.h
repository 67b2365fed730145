#pragma once

#include "CommandPort.h"
#include "QSerialThread.h"

#include <memory>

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

    int Write(const unsigned char* bytes, int length) override;
    void TakeFrames(DataList& frames) override;

private:
    std::unique_ptr<QSerialThread> m_port;
};

#pragma once

#include "DeviceInfo.h"
#include "FlashMemory.h"
#include "SimOptions.h"

#include <cstdint>
#include <vector>

// The simulated device's side of the command protocol, without any port:
// one received frame in, the reply frames out, and what the device has to
// do besides (start or stop streaming, switch between firmware and boot
// loader). Holds the device's state: mode, DAC level, information record,
// flash. Owned by the device thread.
class CommandHandler {
public:
    using Frame = std::vector<std::uint8_t>;

    struct Effects {
        bool startCapture = false;
        bool stopCapture = false;
        bool enterBootLoader = false;
        bool runApp = false;
        bool dacChanged = false;
    };

    // Status byte of a refused or failed command.
    static constexpr std::uint8_t kError = 'E';

    explicit CommandHandler(const SimOptions& options);

    // Replies to one frame (the zero byte included), in order; protocol-level
    // faults (no reply, error status, garbled or duplicated replies) applied.
    std::vector<Frame> Handle(SimPort port, const Frame& frame, Effects& effects);

    bool InBootLoader() const { return m_bootLoader; }
    int DacLevel() const { return m_dacLevel; }
    // The last PacketRate byte, 0 before any.
    int PacketRate() const { return m_packetRate; }
    int DisconnectCount() const { return m_disconnects; }
    const DeviceInfo& Info() const { return m_info; }
    const FlashMemory& Flash() const { return m_flash; }

    // The record the device starts with: build date and serial number from
    // the options, the rest as a freshly updated device reports it.
    static DeviceInfo InitialInfo(const SimOptions& options);

private:
    std::vector<Frame> Answer(SimPort port, const Frame& frame, Effects& effects);
    std::vector<Frame> ApplyFaults(std::uint8_t command, std::vector<Frame> replies) const;
    static Frame Reply(std::uint8_t command, std::uint8_t status, const std::string& data = {});

    SimOptions m_options;
    DeviceInfo m_info;
    FlashMemory m_flash;
    bool m_bootLoader = false;
    int m_dacLevel = 0;
    int m_packetRate = 0;
    int m_disconnects = 0;
};

/*
 * Answers device commands in boot-loader or firmware mode. Handle drops empty frames, Answer
 * builds the replies for the current mode, and ApplyFaults then applies the configured faults.
 * Answer decodes the Base64 argument found between the command byte and the closing zero. It
 * updates the held state (mode, information record, flash, DAC level, packet rate, disconnect
 * count) and reports other work through Effects. Each reply built here is the command byte, a
 * status byte, optional data and a zero.
 */
#include "CommandHandler.h"

#include "Base64.h"
#include "DacModel.h"
#include "DeviceCommand.h"
#include "PortRole.h"

#include <cstring>
#include <string>

namespace {

// Status byte of a successful reply, the counterpart of kError.
constexpr std::uint8_t kOk = ' ';

// Little-endian u32 from four bytes of a decoded argument; each caller checks the length first.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

// Gives -1 for any non-hex character, which ends the serial-number parse.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CommandHandler::CommandHandler(const SimOptions& options)
    : m_options(options), m_info(InitialInfo(options)), m_bootLoader(options.bootLoader),
      m_dacLevel(options.dacLevel) {}

DeviceInfo CommandHandler::InitialInfo(const SimOptions& options) {
    DeviceInfo info;
    info.tag = 128;
    DeviceInfo::SetText(info.firmwareBuildDate, options.buildDate);
    DeviceInfo::SetText(info.bootLoaderVersion, "1.0.0.0");
    DeviceInfo::SetText(info.firewareVersion, "1.0.0.0");
    DeviceInfo::SetText(info.hardwareVersion, "1.0.0.0");
    DeviceInfo::SetText(info.deviceType, "WPC1.2.4");
    DeviceInfo::SetText(info.softwareVersion, "1.2.1.0");
    // Takes two hex digits per byte. An odd trailing digit is ignored, and bytes not reached are
    // left untouched. For example, "0A1" sets byte 0 to 10 only.
    for (int i = 0; i < DeviceInfo::kSerialBytes && 2 * i + 1 < static_cast<int>(options.serialHex.size()); ++i) {
        const int hi = HexValue(options.serialHex[2 * i]), lo = HexValue(options.serialHex[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        info.serialNumber[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    info.imageSize = 31188;
    return info;
}

CommandHandler::Frame CommandHandler::Reply(std::uint8_t command, std::uint8_t status, const std::string& data) {
    // Sized once for the whole frame: growing a two-byte vector by the
    // data is what GCC 12 misreads as a write past its end.
    Frame f;
    f.reserve(data.size() + 3);
    f.push_back(command);
    f.push_back(status);
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0);
    return f;
}

std::vector<CommandHandler::Frame> CommandHandler::Handle(SimPort port, const Frame& frame, Effects& effects) {
    if (frame.empty()) return {};
    // frame[0] is safe here after the empty check. It is passed separately so faults can be chosen
    // per command.
    return ApplyFaults(frame[0], Answer(port, frame, effects));
}

std::vector<CommandHandler::Frame> CommandHandler::Answer(SimPort port, const Frame& frame, Effects& effects) {
    const std::uint8_t command = frame[0];
    // The argument: everything between the command byte and the closing zero.
    const std::size_t argLength = frame.size() >= 2 ? frame.size() - 2 : 0;
    // Decoding happens only in the commands that take an argument. The decoded-length output is
    // not used.
    auto decoded = [&]() {
        int n = 0;
        return Base64Decode(reinterpret_cast<const char*>(frame.data() + 1), static_cast<int>(argLength), &n);
    };

    if (m_bootLoader) {
        // Only the boot loader's single port exists.
        if (port != SimPort::Control) return {};
        switch (static_cast<DeviceCommand>(command)) {
        case DeviceCommand::Identify:
            return {Reply(command, RoleByte(PortRole::BootLoader))};
        case DeviceCommand::ReadDeviceInfo:
            return {Reply(command, kOk, Base64Encode(m_info.Bytes(), DeviceInfo::kSize))};
        case DeviceCommand::EraseFlash: {
            const std::string arg = decoded();
            // The argument must be exactly one u32 size; any other length is refused without
            // touching the flash.
            const bool ok = arg.size() == 4 && m_flash.Erase(U32At(arg, 0));
            return {Reply(command, ok ? kOk : kError)};
        }
        case DeviceCommand::WriteFlash: {
            const std::string arg = decoded();
            // The argument is an address followed by at least one data byte. For example, 516
            // bytes write 512 bytes at the address in the first four.
            bool ok = arg.size() > 4;
            if (ok) ok = m_flash.Write(U32At(arg, 0), std::vector<std::uint8_t>(arg.begin() + 4, arg.end()));
            return {Reply(command, ok ? kOk : kError)};
        }
        case DeviceCommand::VerifyChecksum: {
            const std::string arg = decoded();
            // The argument is three u32s (base, size, word sum), passed to Verify in that order.
            const bool ok = arg.size() == 12 && m_flash.Verify(U32At(arg, 0), U32At(arg, 4), U32At(arg, 8));
            return {Reply(command, ok ? kOk : kError)};
        }
        case DeviceCommand::WriteDeviceInfo: {
            const std::string arg = decoded();
            // The record is replaced only when exactly kSize bytes arrive.
            if (arg.size() != DeviceInfo::kSize) return {Reply(command, kError)};
            m_info.Assign(arg.data(), arg.size());
            return {Reply(command, kOk)};
        }
        // Sends no reply; the mode flips and the caller is told to start the application.
        case DeviceCommand::RunApp:
            m_bootLoader = false;
            effects.runApp = true;
            return {};
        case DeviceCommand::Disconnect:
            ++m_disconnects;
            return {Reply(command, kOk)};
        case DeviceCommand::KeepAlive:
            return {Reply(command, kOk)};
        default:
            return {Reply(command, kError)};
        }
    }

    switch (static_cast<DeviceCommand>(command)) {
    case DeviceCommand::Identify:
        switch (port) {
        case SimPort::Ask:
            return {Reply(command, RoleByte(PortRole::AskData))};
        case SimPort::Fsk:
            return {Reply(command, RoleByte(PortRole::FskData))};
        case SimPort::Control:
            // The control port also sends its number, in decimal, as data.
            return {Reply(command, RoleByte(PortRole::Control), std::to_string(m_options.controlNumber))};
        }
        return {};
    case DeviceCommand::StartCapture:
        effects.startCapture = true;
        return {Reply(command, kOk)};
    case DeviceCommand::StopCapture:
        effects.stopCapture = true;
        // The stop takes effect even when the options suppress its reply.
        if (!m_options.replyToStop) return {};
        return {Reply(command, kOk)};
    case DeviceCommand::Disconnect:
        effects.stopCapture = true;
        ++m_disconnects;
        return {Reply(command, kOk)};
    case DeviceCommand::KeepAlive:
        return {Reply(command, kOk)};
    case DeviceCommand::ReadDeviceInfo:
        return {Reply(command, kOk, Base64Encode(m_info.Bytes(), DeviceInfo::kSize))};
    case DeviceCommand::VerifyChecksum:
        // The running firmware's own check always passes; the analyzer then
        // compares the build date of the record.
        return {Reply(command, kOk)};
    case DeviceCommand::SetDac: {
        const std::string arg = decoded();
        if (arg.size() == 4) {
            // The argument is read as a signed int32, so a value with the top bit set is negative
            // and saturates to 0. A wrong length is ignored, and this command never gets a reply.
            m_dacLevel = SaturatedDacLevel(static_cast<std::int32_t>(U32At(arg, 0)));
            effects.dacChanged = true;
        }
        return {};
    }
    case DeviceCommand::PacketRate:
        // The rate is the raw byte after the command, not Base64. A frame without that byte leaves
        // the rate unchanged.
        if (frame.size() >= 2) m_packetRate = frame[1];
        return {};
    case DeviceCommand::EnterBootLoader:
        // Sends no reply; entering the boot loader also stops streaming.
        m_bootLoader = true;
        effects.stopCapture = true;
        effects.enterBootLoader = true;
        return {};
    default:
        return {Reply(command, kError)};
    }
}

std::vector<CommandHandler::Frame> CommandHandler::ApplyFaults(std::uint8_t command,
                                                               std::vector<Frame> replies) const {
    const SimFaults& f = m_options.faults;
    // A no-reply fault discards every reply to the command.
    if (f.noReplyAll || f.noReply.count(command)) return {};
    for (Frame& r : replies) {
        // Identify is excluded so that the role byte it carries in the status position stays
        // intact.
        if ((f.errorStatusAll || f.errorStatus.count(command)) &&
            command != CommandByte(DeviceCommand::Identify) && r.size() >= 2)
            r[1] = kError;
        if (f.garbleReplies) {
            // Scramble every byte but the closing zero, never making a new zero.
            for (std::size_t i = 0; i + 1 < r.size(); ++i) {
                r[i] ^= 0x5A;
                if (r[i] == 0) r[i] = 0xFF;
            }
        }
    }
    if (f.duplicateReplies) {
        // n is taken first so only the original replies are copied: A, B becomes A, B, A, B.
        const std::size_t n = replies.size();
        for (std::size_t i = 0; i < n; ++i) replies.push_back(replies[i]);
    }
    return replies;
}

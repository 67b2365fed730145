/*
 * Builds and sends device command frames: BuildCommandFrame lays out the code, the Base64 argument
 * text and a zero byte, and WriteCommandFrame hands that frame to the port in one write.
 */
#include "CommandFrame.h"

#include "Base64.h"
#include "QSerialThread.h"

std::vector<unsigned char> BuildCommandFrame(DeviceCommand command, const unsigned char* args,
                                             int length) {
    const std::string text = Base64Encode(args, length);
    std::vector<unsigned char> frame;
    frame.reserve(text.size() + 2);
    frame.push_back(CommandByte(command));
    // Example: two argument bytes give four Base64 characters, so the frame is 6 bytes long.
    frame.insert(frame.end(), text.begin(), text.end());
    frame.push_back(0);
    return frame;
}

void AppendU32(std::vector<unsigned char>& out, std::uint32_t value) {
    // Lowest byte first: 0x01020304 appends 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

int WriteCommandFrame(QSerialThread& port, DeviceCommand command, const unsigned char* args, int length) {
    const std::vector<unsigned char> frame = BuildCommandFrame(command, args, length);
    return port.Write(frame.data(), static_cast<int>(frame.size()));
}

std::string DevicePortName(int n) { return "\\\\.\\\\COM" + std::to_string(n); }

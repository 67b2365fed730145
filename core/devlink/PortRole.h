#pragma once

// The role a device port reports as the second byte of its reply to `Identify`.
enum class PortRole : unsigned char {
    AskData = 0x10,
    Control = 0x11,     // a device running its normal firmware
    FskData = 0x12,
    BootLoader = 0x13,  // a device running its boot loader
};

constexpr unsigned char RoleByte(PortRole r) { return static_cast<unsigned char>(r); }

#pragma once

#include "Base64.h"
#include "CommandPort.h"

#include <cstdint>
#include <string>
#include <vector>

// A device port for the write sequence's tests: records every frame written
// and hands out the reply frames a test queues.
class ScriptedPort : public CommandPort {
public:
    int Write(const unsigned char* bytes, int length) override {
        written.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        return length;
    }
    void TakeFrames(DataList& frames) override { frames.splice(frames.end(), pending); }

    // Queues a received frame exactly as given (its zero byte included).
    void Receive(const std::string& frame) {
        auto data = std::make_shared<Data>(static_cast<int>(frame.size()));
        std::copy(frame.begin(), frame.end(), data->Bytes());
        data->length = static_cast<int>(frame.size());
        pending.push_back(data);
    }
    void Ack(unsigned char command) { Receive(std::string{static_cast<char>(command), ' ', '\0'}); }

    std::vector<std::string> written;
    DataList pending;
};

// The argument bytes of a written command frame (Base64 between the command
// byte and the closing zero byte).
inline std::string FrameArgs(const std::string& frame) {
    if (frame.size() < 2) return {};
    return Base64Decode(frame.data() + 1, static_cast<int>(frame.size()) - 2, nullptr);
}

inline std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A bare raw-mode client of one simulated port, as a program's serial layer
// would open it, with reads bounded by a time-out.
class PortClient {
public:
    explicit PortClient(const std::string& path);
    ~PortClient();
    PortClient(const PortClient&) = delete;
    PortClient& operator=(const PortClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Write(const std::vector<std::uint8_t>& bytes);
    // Everything that arrives within ms.
    std::vector<std::uint8_t> ReadFor(int ms);
    // Appends what arrives to `bytes` until done(bytes) holds or ms passed;
    // returns done's last answer. Machines under load deliver late, so
    // tests wait for what they need rather than for a fixed time.
    template <class Done>
    bool ReadUntil(std::vector<std::uint8_t>& bytes, Done done, int ms) {
        for (int waited = 0; !done(bytes); waited += 20) {
            if (waited >= ms) return false;
            const auto more = ReadFor(20);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        return true;
    }
    // Reads until `count` zero-terminated frames arrived or ms passed.
    std::vector<std::vector<std::uint8_t>> ReadFrames(std::size_t count, int ms);
    // One command: [code, Base64 argument, 0].
    static std::vector<std::uint8_t> Command(std::uint8_t code, const std::string& base64 = {});

private:
    int m_fd = -1;
    std::vector<std::uint8_t> m_partial;
};

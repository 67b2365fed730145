#pragma once

#include "SampleSource.h"

#include <string>

// Replays raw dumps as the analyzer writes them (".2k.bin" of the ASK port,
// ".fsk.bin" of the FSK port): the bytes as read from the port, optionally
// after a 40-byte header that starts with the maker name "Vedeze". The
// samples are taken out of their blocks and streamed again at their own
// pace (ASK every 25 us, FSK by their durations), looping. A missing side
// streams the no-carrier picture (ASK near zero, FSK 1 ms samples).
class RawDumpSource : public SampleSource {
public:
    static constexpr std::size_t kHeaderSize = 40;

    // Reads the files; false with a message when a given file can't be read
    // or holds no whole block.
    bool Load(const std::string& askPath, const std::string& fskPath, std::string* error);
    // The same from bytes already in memory.
    bool LoadBytes(const std::vector<std::uint8_t>& ask, const std::vector<std::uint8_t>& fsk,
                   std::string* error);

    void Restart() override;
    void Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask,
              std::vector<std::uint16_t>& fsk) override;

    // Samples of a dump's whole blocks, after the header when there is one.
    static std::vector<std::uint16_t> SamplesOf(const std::vector<std::uint8_t>& dump);

    std::size_t AskSampleCount() const { return m_ask.size(); }
    std::size_t FskSampleCount() const { return m_fsk.size(); }

private:
    std::vector<std::uint16_t> m_ask, m_fsk;
    std::size_t m_askAt = 0, m_fskAt = 0;
    std::uint64_t m_askTaken = 0, m_fskTaken = 0;
};

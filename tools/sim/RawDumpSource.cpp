/*
 * Replays recorded sample dumps as ASK and FSK streams. Load reads the files. LoadBytes strips an
 * optional header, flattens each dump's blocks into one sample list and resets the positions. Take
 * then hands out samples up to a tick count, looping over each list and filling an empty side with
 * no-carrier values. Each stream keeps its own index and its own running total of ticks handed
 * out.
 */
#include "RawDumpSource.h"

#include "FskGenerator.h"
#include "SampleBlock.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    // Reads the whole file as raw bytes.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::vector<std::uint16_t> RawDumpSource::SamplesOf(const std::vector<std::uint8_t>& dump) {
    std::vector<std::uint8_t> body = dump;
    static const char kMaker[] = "Vedeze";
    // The header is dropped only when the dump is at least kHeaderSize long and starts with the
    // maker string; otherwise the whole dump is parsed as blocks. An incomplete trailing block is
    // dropped.
    if (dump.size() >= kHeaderSize && std::memcmp(dump.data(), kMaker, sizeof kMaker - 1) == 0)
        body.erase(body.begin(), body.begin() + kHeaderSize);
    std::vector<std::uint16_t> samples;
    for (const siggen::SampleBlock& block : siggen::ParseBlocks(body))
        samples.insert(samples.end(), block.samples.begin(), block.samples.end());
    return samples;
}

bool RawDumpSource::Load(const std::string& askPath, const std::string& fskPath, std::string* error) {
    std::vector<std::uint8_t> ask, fsk;
    if (!askPath.empty() && !ReadAll(askPath, ask, error)) return false;
    if (!fskPath.empty() && !ReadAll(fskPath, fsk, error)) return false;
    if (!LoadBytes(ask, fsk, error)) {
        // The message from LoadBytes is prefixed with the ASK path, or with the FSK path when
        // there is no ASK file.
        if (error) *error = (askPath.empty() ? fskPath : askPath) + ": " + *error;
        return false;
    }
    return true;
}

bool RawDumpSource::LoadBytes(const std::vector<std::uint8_t>& ask, const std::vector<std::uint8_t>& fsk,
                              std::string* error) {
    m_ask = SamplesOf(ask);
    m_fsk = SamplesOf(fsk);
    // A zero FSK sample would never advance the time.
    for (std::uint16_t& v : m_fsk)
        if (v == 0) v = 1;
    // Fails when a non-empty dump gave no whole block, or when both lists are empty.
    if ((!ask.empty() && m_ask.empty()) || (!fsk.empty() && m_fsk.empty()) || (m_ask.empty() && m_fsk.empty())) {
        if (error) *error = "no whole sample block";
        return false;
    }
    Restart();
    return true;
}

void RawDumpSource::Restart() {
    m_askAt = m_fskAt = 0;
    m_askTaken = m_fskTaken = 0;
}

void RawDumpSource::Take(std::uint64_t ticks, std::vector<std::uint16_t>& ask,
                         std::vector<std::uint16_t>& fsk) {
    // Each ASK sample stands for kAskSampleTicks. Samples go out while the next one ends within
    // ticks, so ticks is a total counted since Restart, not a step.
    while (m_askTaken + kAskSampleTicks <= ticks) {
        if (m_ask.empty()) {
            ask.push_back(kNoCarrierLevel);
        } else {
            ask.push_back(m_ask[m_askAt]);
            m_askAt = (m_askAt + 1) % m_ask.size();
        }
        m_askTaken += kAskSampleTicks;
    }
    for (;;) {
        const std::uint16_t next = m_fsk.empty() ? siggen::FskGenerator::kNoCarrierTicks : m_fsk[m_fskAt];
        // FSK samples are tick lengths themselves. With samples 100 and 150 and ticks at 300, both
        // go out (250 taken), and the next 100 waits because 350 would pass 300.
        if (m_fskTaken + next > ticks) break;
        fsk.push_back(next);
        m_fskTaken += next;
        if (!m_fsk.empty()) m_fskAt = (m_fskAt + 1) % m_fsk.size();
    }
}

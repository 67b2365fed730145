#include "CFskFilter.h"

#include "CMsgData.h"
#include "EventCodes.h"
#include "FskPacketCheck.h"
#include "MakePacketRecord.h"
#include "TriggerData.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr size_t kMaxTransitions = 950;
// Runs this long or longer take no part in choosing the bit period.
constexpr int64_t kLongRun = 64;
// The single-precision value of 1.3: a response whose first run is longer
// than this many bit periods starts at its second run.
constexpr double kLongFirstRun = 1.2999999523162842;

// A NAK, eight ZEROs, closes only seven runs: its last bit lies at the
// carrier's own level and merges into it.
constexpr int kMinResponseRuns = 7;

bool Within1(int64_t length, double target)
{
    return std::fabs(static_cast<double>(length) - target) <= 1.0;
}

}  // namespace

CFskFilter::CFskFilter()
{
    m_runs.reserve(kRunTableSize);
}

int64_t CFskFilter::L(int k) const
{
    return k >= 0 && k < m_run_count ? m_runs[static_cast<size_t>(k)].m_length : -1;
}

void CFskFilter::ClearRuns()
{
    m_runs.clear();
    m_run_count = 0;
    m_last_position = 0.0;
}

void CFskFilter::BuildRuns(const std::vector<PulseRun>& transitions, size_t first)
{
    m_last_position = 0.0;
    for (size_t i = first; i < transitions.size(); ++i) {
        const PulseRun& t = transitions[i];
        const double p = static_cast<double>(t.m_length);
        if (m_last_position == 0.0) {
            m_last_position = p;
            continue;
        }
        if (m_runs.size() >= kRunTableSize)
            break;
        PulseRun run;
        run.m_level = t.m_level;
        run.m_length = static_cast<int64_t>(p - m_last_position);
        run.m_saved_length = t.m_length;
        run.m_position = t.m_position;
        m_runs.push_back(run);
        m_last_position = p;
    }
    m_run_count = static_cast<int32_t>(m_runs.size());
}

void CFskFilter::ChooseBitPeriod()
{
    int a = 0;
    int b = 0;
    for (const PulseRun& run : m_runs) {
        if (run.m_length >= kLongRun)
            continue;
        if (Within1(run.m_length, 4) || Within1(run.m_length, 8))
            ++a;
        if (Within1(run.m_length, 16) || Within1(run.m_length, 32))
            ++b;
    }
    if (a > 0 || b > 0)
        m_bit_period = a > b ? 8.0 : 32.0;
}

int CFskFilter::CountNearBit() const
{
    int g = 0;
    for (const PulseRun& run : m_runs) {
        if (Within1(run.m_length, m_bit_period / 2) || Within1(run.m_length, m_bit_period))
            ++g;
    }
    return g;
}

int CFskFilter::Decode(const std::vector<PulseRun>& transitions,
                       const std::shared_ptr<TriggerData>& burst, int carrierHz)
{
    if (transitions.size() > kMaxTransitions || !burst) {
        std::lock_guard<std::mutex> lock(m_output_mutex);
        return static_cast<int>(m_output.size());
    }
    const int polarity = burst->m_polarity != 0 ? 1 : 0;
    size_t first = 0;
    while (first < transitions.size() && transitions[first].m_level == polarity)
        ++first;
    BuildRuns(transitions, first);
    ChooseBitPeriod();

    const int r = m_run_count;
    const double p = m_bit_period;
    const bool mostlyBits = static_cast<float>(CountNearBit()) > 0.75f * static_cast<float>(r);
    if (r >= kMinResponseRuns && r < 20) {
        if (mostlyBits)
            DecodeResponse(static_cast<double>(m_runs[0].m_length) > kLongFirstRun * p ? 1 : 0,
                           burst, carrierHz);
    } else if (r >= 20 && p == 8.0) {
        int m = -1;
        for (int k = 0; k < 12 && k < r; ++k) {
            const int64_t len = m_runs[static_cast<size_t>(k)].m_length;
            if (len >= 7 && len <= 9) {
                m = k;
                break;
            }
        }
        if (m >= 8 && mostlyBits)
            DecodePacket(m + 1, burst, carrierHz);
    } else if (r >= 20) {
        int start = 0;
        for (int k = 0; k < 4 && k < r; ++k) {
            if (m_runs[static_cast<size_t>(k)].m_level == polarity) {
                start = k + 1;
                break;
            }
        }
        DecodePacket(start, burst, carrierHz);
    }

    ClearRuns();
    std::lock_guard<std::mutex> lock(m_output_mutex);
    return static_cast<int>(m_output.size());
}

void CFskFilter::DecodeResponse(int start, const std::shared_ptr<TriggerData>& burst,
                                int carrierHz)
{
    const int r = m_run_count;
    const double p = m_bit_period;
    unsigned acc = 0;
    int k = start;
    while (k < r - 1) {
        bool matched = false;
        for (int t = 1; t <= 5 && !matched; ++t) {
            const double pair = static_cast<double>(L(k) + L(k + 1));
            if (std::fabs(pair - p) < t) {
                acc = (acc << 1) | 1u;
                k += 2;
                matched = true;
            } else if (std::fabs(pair - 2 * p) < t) {
                acc <<= 2;
                k += 2;
                matched = true;
            } else if (std::fabs(static_cast<double>(L(k)) - p) < t) {
                acc <<= 1;
                k += 1;
                matched = true;
            }
        }
        if (!matched)
            return;
        acc &= 0xFFu;
    }
    // A last run of a whole period is a ZERO of its own; the pair tests above
    // need a run after it.
    if (k == r - 1) {
        for (int t = 1; t <= 5; ++t) {
            if (std::fabs(static_cast<double>(L(k)) - p) < t) {
                acc = (acc << 1) & 0xFFu;
                ++k;
                break;
            }
        }
    }
    // Every pattern ends at the carrier's level, so its last bit merges into
    // the idle carrier and the patterns arrive one bit short: 0x44 and 0x7F
    // stand for 0x88 and 0xFF, and 0x2A for 0x55 when the first half of its
    // final ONE is the run left over.
    const bool halfLeft = k == r - 1 && std::fabs(static_cast<double>(L(k)) - p / 2) < p / 4;
    if (acc == 0x44)
        acc = 0x88;
    else if (acc == 0x7F)
        acc = 0xFF;
    else if (acc == 0x2A && halfLeft)
        acc = 0x55;
    else if (acc != 0x00 && acc != 0x55)
        return;

    const uint8_t byte = static_cast<uint8_t>(acc);
    std::shared_ptr<CMsgData> record =
        FillRecord(&byte, 1, burst, true, carrierHz);
    record->m_is_response = true;
    record->m_kind = Direction::Tx;
    record->m_trigger = burst;
    Queue(record);
}

void CFskFilter::PushBit(int bit)
{
    switch (m_bit_state) {
    case 1:
        m_current_byte = 0;
        m_parity = 0;
        ++m_wait_count;
        if (bit == 0 && m_wait_count > 2)
            m_bit_state = 2;
        break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
        m_current_byte |= static_cast<uint8_t>((bit & 1) << (m_bit_state - 2));
        m_parity ^= static_cast<uint8_t>(bit & 1);
        ++m_bit_state;
        break;
    case 10:
        // Even parity: the parity bit is the XOR of the data bits.
        if ((bit & 1) == m_parity) {
            if (m_byte_count < kMaxBytes)
                m_bytes[m_byte_count++] = m_current_byte;
            m_bit_state = 11;
        } else {
            m_bit_state = 1;
        }
        break;
    default:  // 11: the stop bit, whatever its value
        m_bit_state = 1;
        break;
    }
}

void CFskFilter::DecodePacket(int start, const std::shared_ptr<TriggerData>& burst,
                              int carrierHz)
{
    m_wait_count = 0;
    m_bit_state = 1;
    m_byte_count = 0;
    for (int bit : {1, 1, 1, 1, 0})
        PushBit(bit);

    const int r = m_run_count;
    const double p = m_bit_period;
    int k = start;
    while (k < r - 2) {
        bool matched = false;
        for (int t = 1; t <= 20 && !matched; ++t) {
            const double l0 = static_cast<double>(L(k));
            const double l1 = static_cast<double>(L(k + 1));
            const double l2 = static_cast<double>(L(k + 2));
            if (std::fabs(l0 + l1 - p) < t) {
                PushBit(1);
                k += 2;
                matched = true;
            } else if (std::floor(std::fabs(l0 + l1 + l2 - 2 * p)) < t) {
                // Three runs spanning two bits: a ONE and a ZERO in the order
                // whose run lengths fit best.
                const double oneZero = std::floor(std::fabs(l0 - p / 2) + std::fabs(l1 - p / 2) +
                                                  std::fabs(l2 - p));
                const double zeroOne = std::floor(std::fabs(l0 - p) + std::fabs(l1 - p / 2) +
                                                  std::fabs(l2 - p / 2));
                if (oneZero < zeroOne) {
                    PushBit(1);
                    PushBit(0);
                } else {
                    PushBit(0);
                    PushBit(1);
                }
                k += 3;
                matched = true;
            } else if (std::fabs(l0 + l1 - 2 * p) < t) {
                PushBit(0);
                PushBit(0);
                k += 2;
                matched = true;
            }
        }
        if (!matched)
            break;
    }
    if (m_bit_state == 10) {
        // The runs ran out just before the last parity bit.
        const double l0 = static_cast<double>(L(k));
        const double l1 = static_cast<double>(L(k + 1));
        if (std::fabs(l0 - p / 2) > std::fabs(l0 - p))
            PushBit(0);
        else if (std::fabs(l0 + l1 - p) < p / 2)
            PushBit(1);
    }
    if (m_byte_count == 0)
        return;

    // A decode longer than a record holds is cut to its first bytes and
    // marked "Error" by the record maker.
    const bool good = FskPacketChecksumGood(m_bytes, m_byte_count);
    Queue(FillRecord(m_bytes, m_byte_count, burst, good, carrierHz));
}

void CFskFilter::Queue(std::shared_ptr<CMsgData> record)
{
    std::lock_guard<std::mutex> lock(m_output_mutex);
    m_output.push_back(std::move(record));
}

bool CFskFilter::Pop(std::shared_ptr<CMsgData>& record)
{
    std::lock_guard<std::mutex> lock(m_output_mutex);
    if (m_output.empty())
        return false;
    record = std::move(m_output.front());
    m_output.pop_front();
    return true;
}

std::shared_ptr<CMsgData> CFskFilter::FillRecord(const uint8_t* bytes, int count,
                                                 const std::shared_ptr<TriggerData>& burst,
                                                 bool good, int carrierHz)
{
    PacketDecode decode;
    decode.bytes = bytes;
    decode.count = count > 0 ? static_cast<size_t>(count) : 0;
    decode.good = good;
    decode.kind = Direction::Tx;
    decode.isResponse = false;
    decode.preambleCount = 0;
    decode.startUs = burst->m_start_us;
    decode.endUs = burst->m_end_us;
    decode.carrierHz = carrierHz;
    // Packet records carry no burst; response patterns get theirs afterwards.
    return MakePacketRecord(decode);
}

/*
 * Decodes one burst's pulse runs into a Qi packet record. Process copies the runs into the run
 * table, votes a first bit period and drops weak bursts. FindPreamble then measures the period and
 * level skew, and Deskew takes the skew out of the run lengths. Decode is tried with up to four
 * start and offset choices, each from the restored lengths. Decode grows a list of RecvDec
 * candidates by reading runs two or three at a time. SyncHeadEnd picks the first acceptable
 * candidate the current phase allows, and QueueRecord puts its record on the mutex-guarded queue
 * that Pop drains.
 */
#include "CDataFilter.h"

#include "CMsgData.h"
#include "EventCodes.h"
#include "LogFile.h"
#include "MakePacketRecord.h"
#include "PulseRun.h"
#include "QiHeaders.h"
#include "TriggerData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinRuns = 8;
constexpr int kMaxRuns = 900;
// The run table's size; it is above kMaxRuns, so any burst Process accepts fits.
constexpr int kRunTable = 1000;
// Runs shorter than this vote for the bit period.
constexpr int64_t kVoteLimit = 64;
// Once this many records exist, weak bursts are not decoded.
constexpr int64_t kGateRecords = 50;
// Once kGateRecords records exist, a burst is decoded only if its range exceeds this.
constexpr int64_t kGateRange = 500;
// Failed bursts count only once this many records exist.
constexpr int64_t kFailureRecords = 10;
// Decoding stops once more candidates than this exist.
constexpr size_t kMaxCandidates = 8;
// The preamble ends at the first pair of runs longer than this many periods
// (the single-precision value, as the period table was tuned with it).
constexpr float kPreambleEnd = 1.3f;
// A preamble: at least this many consecutive pairs of runs (a ONE bit each:
// a preamble of three bits has five) whose sums agree within kPairTolerance
// of their mean, a bit period in [kMinPeriod, kMaxPeriod] samples (bit
// rates of 1.6 to 3.6 kbit/s), each run at least a quarter of its pair.
constexpr int kMinPreamblePairs = 5;
constexpr double kPairTolerance = 0.15;
constexpr double kMinPeriod = 11.0;
constexpr double kMaxPeriod = 25.0;
constexpr double kMinHalfShare = 0.25;
// A full preamble: this many pairs at the long period, kFullPairsShort at a
// period below kShortPeriod.
constexpr int kFullPairs = 9;
constexpr int kFullPairsShort = 4;
constexpr double kShortPeriod = 17.0;

// One more than the distance from nominal, truncated, so each piece costs at least 1 and a reading
// of more pieces pays at least one per piece. For x = 8 and nominal 7 it is 2.
int PieceCost(double x, double nominal) {
    return static_cast<int>(std::fabs(x - nominal) + 1.0);
}

// Clamps v to [-bound, bound]; a bound of 0 gives 0.
int Limit(int v, int bound) {
    return std::max(-bound, std::min(bound, v));
}

}  // namespace

CDataFilter::CDataFilter() : m_lengths(kRunTable), m_saved_lengths(kRunTable), m_levels(kRunTable) {
    // Leaves room for one fork of kMaxCandidates candidates, the most the decode loop allows
    // before it stops, so the list need not grow while decoding.
    m_candidates.reserve(2 * kMaxCandidates + 2);
}

int CDataFilter::Process(const std::vector<PulseRun>& runs, const std::shared_ptr<TriggerData>& burst,
                         int64_t carrierHz, bool countFailures) {
    const int n = static_cast<int>(runs.size());
    // Bursts with fewer than 8 or more than 900 runs are dropped before the table is touched.
    if (n > kMaxRuns || n < kMinRuns)
        return 0;
    // Set before VoteBitPeriod, which reads runs only up to m_run_count.
    m_run_count = n;
    for (int i = 0; i < n; ++i) {
        const PulseRun& run = runs[static_cast<size_t>(i)];
        m_lengths[static_cast<size_t>(i)] = static_cast<double>(run.m_length);
        // This second copy is what each decoding try restores from, because ApplyReading
        // overwrites m_lengths.
        m_saved_lengths[static_cast<size_t>(i)] = static_cast<double>(run.m_length);
        m_levels[static_cast<size_t>(i)] = run.m_level ? 1 : 0;
    }
    VoteBitPeriod();

    const int64_t range = burst ? burst->m_range : 0;
    // Without a burst the range is 0, so decoding then goes on only while fewer than kGateRecords
    // records exist.
    if (!(range > kGateRange || m_record_count < kGateRecords)) {
        // Each exit clears the run count, so the table counts as empty until the next burst.
        m_run_count = 0;
        return 0;
    }
    const int pe = FindPreamble();
    if (pe <= 0) {
        m_run_count = 0;
        return 0;
    }
    Deskew();

    // Each try is {offset, start shift}. The offset is the adjustment bound passed to Decode (0
    // leaves runs as measured), and the shift starts decoding at the preamble's end or one run
    // later. The first try that yields an acceptable candidate wins.
    static const int kTries[4][2] = {{0, 0}, {0, 1}, {4, 0}, {4, 1}};
    bool decoded = false;
    for (const auto& t : kTries) {
        std::copy(m_saved_lengths.begin(), m_saved_lengths.begin() + n, m_lengths.begin());
        if (Decode(pe + t[1], t[0])) {
            decoded = true;
            break;
        }
    }
    int result = 0;
    if (decoded) {
        // pe + 1 becomes the run count from which the record's preamble count is derived.
        result = SyncHeadEnd(pe + 1, burst, carrierHz);
    } else if (countFailures && m_record_count > kFailureRecords) {
        ++m_failure_count;
    }
    m_candidates.clear();
    m_run_count = 0;
    return result;
}

void CDataFilter::VoteBitPeriod() {
    int votes14 = 0;
    int votes20 = 0;
    for (int i = 0; i < m_run_count; ++i) {
        const double len = RunAt(i);
        if (len >= kVoteLimit)
            continue;
        // Runs within one sample of 7 or 14 vote for a period of 14, and those near 10 or 20 vote
        // for 20. Ties, and bursts with no votes, give 20. For example, runs of 7, 14 and 13
        // against two of 20 give 14.
        if (std::fabs(len - 7) <= 1 || std::fabs(len - 14) <= 1)
            ++votes14;
        else if (std::fabs(len - 10) <= 1 || std::fabs(len - 20) <= 1)
            ++votes20;
    }
    m_bit_period = votes14 > votes20 ? 14.0 : 20.0;
}

int CDataFilter::FindPreamble() {
    // The preamble's ONE bits are pairs of half-period runs: a stretch of
    // pairs whose sums agree gives the bit period, whatever the rate and
    // however unequal the halves. The first such stretch is the preamble.
    const int n = m_run_count;
    int first = 0;  // first run of the stretch
    int pairs = 0;
    double sum = 0.0;
    int k = 0;
    // Pairs overlap: run k pairs with k + 1, then k + 1 with k + 2, so three ONE bits give five
    // pairs.
    for (; k + 1 < n; ++k) {
        const double a = RunAt(k);
        const double b = RunAt(k + 1);
        const double s = a + b;
        const bool plausible =
            s >= kMinPeriod && s <= kMaxPeriod && a >= kMinHalfShare * s && b >= kMinHalfShare * s;
        // A pair joins the stretch if it is plausible and within 15% of the stretch's running
        // mean. For a mean of 14, that allows sums from 11.9 to 16.1.
        if (plausible && pairs > 0 && std::fabs(s - sum / pairs) <= kPairTolerance * (sum / pairs)) {
            ++pairs;
            sum += s;
            continue;
        }
        // The stretch ended with enough pairs, and k is the first pair that broke it.
        if (pairs >= kMinPreamblePairs)
            break;
        // This pair may begin a stretch of its own.
        first = k;
        pairs = plausible ? 1 : 0;
        sum = plausible ? s : 0.0;
    }
    // Fails when no stretch was long enough, or when the stretch reaches the last run and leaves
    // nothing for the end search.
    if (pairs < kMinPreamblePairs || k + 1 >= n)
        return -2;
    const double p = sum / pairs;
    // With p = 14 four pairs make a full preamble; with p = 20 nine are needed.
    m_full_preamble = pairs >= (p < kShortPeriod ? kFullPairsShort : kFullPairs);

    // The level skew: the stretch's runs at each level against half a
    // period (both levels need two runs to tell).
    double levelSum[2] = {0.0, 0.0};
    int levelCount[2] = {0, 0};
    // Sums runs first through k, run k being the second run of the stretch's last good pair.
    for (int i = first; i <= k; ++i) {
        levelSum[m_levels[static_cast<size_t>(i)]] += RunAt(i);
        ++levelCount[m_levels[static_cast<size_t>(i)]];
    }
    const bool both = levelCount[0] >= 2 && levelCount[1] >= 2;
    // If either level has fewer than two runs, both skews stay 0 and Deskew changes nothing.
    for (int level = 0; level < 2; ++level)
        m_skew[level] = both ? levelSum[level] / levelCount[level] - p / 2 : 0.0;

    // A pair longer than 1.3 periods holds a full-period run. With p = 14 the bound is 18.2, which
    // a ZERO run of 14 plus a half of 7 passes and a ONE pair of 14 does not.
    const double endPair = static_cast<double>(kPreambleEnd) * p;
    for (int j = k; j + 1 < n; ++j) {
        if (j > 1 && RunAt(j) + RunAt(j + 1) > endPair) {
            m_bit_period = p;
            // Returns the run before the first long pair. The period is stored only on success, so
            // a failed search keeps the vote's.
            return j - 1;
        }
    }
    return -2;
}

void CDataFilter::Deskew() {
    for (int i = 0; i < m_run_count; ++i) {
        const size_t at = static_cast<size_t>(i);
        // Both copies change, so every try Process restores from starts already deskewed.
        m_saved_lengths[at] -= m_skew[m_levels[at]];
        m_lengths[at] = m_saved_lengths[at];
    }
}

int CDataFilter::ReadingCost(Reading reading, int i) const {
    const double p = m_bit_period;
    const double h = p / 2;
    const double a = RunAt(i);
    const double b = RunAt(i + 1);
    const double c = RunAt(i + 2);
    switch (reading) {
    case HH:
        // Each cost adds the pieces' distances from half or full periods to the group's distance
        // from its total, with the sum taken in single precision. For HH with runs 7 and 8 at p =
        // 14, the cost is 1 + 2 + 2 = 5.
        return PieceCost(a, h) + PieceCost(b, h) + PieceCost(static_cast<float>(a + b), p);
    case FF:
        return PieceCost(a, p) + PieceCost(b, p) + PieceCost(static_cast<float>(a + b), 2 * p);
    case HHF:
        return PieceCost(a, h) + PieceCost(b, h) + PieceCost(c, p) + PieceCost(static_cast<float>(a + b + c), 2 * p);
    case FHH:
        return PieceCost(a, p) + PieceCost(b, h) + PieceCost(c, h) + PieceCost(static_cast<float>(a + b + c), 2 * p);
    case FFF:
        return PieceCost(a, p) + PieceCost(b, p) + PieceCost(c, p) + PieceCost(static_cast<float>(a + b + c), 3 * p);
    }
    return 0;
}

void CDataFilter::PushBits(std::initializer_list<int> bits) {
    for (RecvDec& c : m_candidates)
        for (int bit : bits)
            c.PushBit(bit);
}

void CDataFilter::ApplyReading(Reading reading, int i, int offset, bool fork) {
    const double p = m_bit_period;
    const double full = p;
    const double half = p / 2;
    int runsRead = 3;
    double total = 2 * full;
    // FHH clamps its carry to 3 instead of the offset.
    int bound = offset;
    double nominal[3] = {full, full, full};
    switch (reading) {
    case HH:
        PushBits({1});
        runsRead = 2;
        total = full;
        nominal[0] = half;
        nominal[1] = half;
        break;
    case FF:
        PushBits({0, 0});
        runsRead = 2;
                break;
    case HHF:
        if (fork) {
            // Equal evidence for 1,0 and 0,1: follow both readings.
            const size_t existing = m_candidates.size();
            // The copies are made first; then the originals take 0,1 and the copies 1,0, doubling
            // the list.
            for (size_t k = 0; k < existing; ++k)
                m_candidates.push_back(m_candidates[k]);
            for (size_t k = 0; k < existing; ++k) {
                m_candidates[k].PushBit(0);
                m_candidates[k].PushBit(1);
                m_candidates[existing + k].PushBit(1);
                m_candidates[existing + k].PushBit(0);
            }
        } else {
            PushBits({1, 0});
        }
        nominal[0] = half;
        nominal[1] = half;
        break;
    case FHH:
        PushBits({0, 1});
        bound = 3;
        nominal[1] = half;
        nominal[2] = half;
        break;
    case FFF:
        PushBits({0, 0, 0});
        total = 3 * full;
                break;
    }
    // With offset 0, every run keeps its measured length.
    if (offset == 0)
        return;
    double sum = 0;
    for (int k = 0; k < runsRead; ++k) {
        sum += RunAt(i + k);
        m_lengths[static_cast<size_t>(i + k)] = nominal[k];
    }
    const int next = i + runsRead;
    if (next < m_run_count)
        m_lengths[static_cast<size_t>(next)] += Limit(static_cast<int>(sum - total), bound);
}

bool CDataFilter::Decode(int s, int offset) {
    const double p = m_bit_period;
    const int n = m_run_count;
    m_candidates.clear();
    m_candidates.emplace_back();
    // Every candidate starts with these five bits before the first run is read.
    PushBits({1, 1, 1, 1, 0});

    // With an offset, run s + 1 is snapped to one period and its clamped excess moves into run s +
    // 2.
    if (offset != 0 && s + 2 < n) {
        const int v = Limit(static_cast<int>(RunAt(s + 1) - p), offset);
        m_lengths[static_cast<size_t>(s + 2)] += v;
        m_lengths[static_cast<size_t>(s + 1)] = p;
    }

    int i = s + 2;
    // Stops two runs short of the end so the three-run costs can read run i + 2.
    while (i < n - 2) {
        const int hh = ReadingCost(HH, i);
        const int ff = ReadingCost(FF, i);
        const int hhf = ReadingCost(HHF, i);
        const int fhh = ReadingCost(FHH, i);
        const int fff = ReadingCost(FFF, i);
        const Reading two = ff < hh ? FF : HH;
        const int twoCost = std::min(hh, ff);
        Reading three = HHF;
        int threeCost = hhf;
        if (fhh < threeCost) {
            three = FHH;
            threeCost = fhh;
        }
        if (fff < threeCost) {
            three = FFF;
            threeCost = fff;
        }
        // Three runs are read unless their best cost exceeds the best two-run cost by more than 2.
        // Costs of 9 against 7 still read three; 10 against 7 read two.
        if (threeCost > twoCost + 2) {
            ApplyReading(two, i, offset, false);
            i += 2;
        } else {
            // HHF wins ties in the choice above; when it ties FHH exactly, both bit orders are
            // followed.
            ApplyReading(three, i, offset, three == HHF && hhf == fhh);
            i += 3;
        }
        // Once more than kMaxCandidates exist, the rest of the burst is not read.
        if (m_candidates.size() > kMaxCandidates)
            break;
    }

    // The last bit, from the runs that are left inside the burst.
    if (i >= 0 && i < n) {
        // A run nearer a full period than a half is a 0. Otherwise a 1 needs the next run as well,
        // with the two summing to within half a period of one period; if neither holds, no bit is
        // pushed.
        const double r0 = RunAt(i);
        if (std::fabs(r0 - p / 2) > std::fabs(r0 - p)) {
            PushBits({0});
        } else if (i + 1 < n) {
            const double r1 = RunAt(i + 1);
            if (std::fabs(r0 + r1 - p) < p / 2)
                PushBits({1});
        }
    }
    return std::any_of(m_candidates.begin(), m_candidates.end(), [this](const RecvDec& c) { return Acceptable(c); });
}

bool CDataFilter::Acceptable(const RecvDec& c) const {
    // One framing error passes only after a full preamble.
    return c.ChecksumOk() && (c.FramingErrors() == 0 || (m_full_preamble && c.FramingErrors() == 1));
}

bool CDataFilter::AcceptInPhase(int header) {
    const int phase = m_phase;
    // Before any phase, every header is accepted, and each one except EndPowerTransfer sets the
    // phase PhaseFor gives.
    if (phase == QiPhase::None) {
        if (header != RxHeader::EndPowerTransfer)
            m_phase = PhaseFor(header, phase);
        return true;
    }
    // The one header refused is PowerControlHoldOff during power transfer.
    if (phase == QiPhase::PowerTransfer && header == RxHeader::PowerControlHoldOff)
        return false;
    m_phase = PhaseFor(header, phase);
    return true;
}

int CDataFilter::PhaseFor(int header, int current) {
    switch (header) {
    case RxHeader::SignalStrength:
    case EventType::DigitalPing:
        return QiPhase::PowerPing;
    case RxHeader::EndPowerTransfer:
    case RxHeader::ControlError:
    case RxHeader::ReceivedPower:
    case RxHeader::ChargeStatus:
    case RxHeader::ReceivedPower1_2_2:
        return QiPhase::PowerTransfer;
    case RxHeader::PowerControlHoldOff:
    case RxHeader::Configuration:
    case RxHeader::Identification:
    case RxHeader::ExtendedIdentification:
        return QiPhase::IdConfig;
    case RxHeader::GeneralRequest:
    case RxHeader::Renegotiate:
    case RxHeader::SpecificRequest:
    case RxHeader::FODStatus:
    case RxHeader::WPIDMost:
    case RxHeader::WPIDLast:
        return QiPhase::Negotiation;
    default:
        return current;
    }
}

int CDataFilter::SyncHeadEnd(int a, const std::shared_ptr<TriggerData>& burst, int64_t carrierHz) {
    int result = 0;
    bool accepted = false;
    // Readings whose bytes are all framed right go first; then, in list
    // order, one with a damaged parity or stop bit.
    for (int framing = 0; framing <= 1 && !accepted; ++framing) {
        // Within a round the list order decides, and the outer loop ends once one candidate is
        // accepted.
        for (const RecvDec& c : m_candidates) {
            // A reading longer than a record can hold is never accepted; it
            // can only become an error record below.
            if (c.FramingErrors() != framing || !Acceptable(c) || c.ByteCount() > kMaxRecordBytes)
                continue;
            const int header = c.Byte(0);
            if (AcceptInPhase(header)) {
                QueueRecord(c, true, a, burst, carrierHz);
                result = c.ByteCount();
                accepted = true;
                break;
            }
            LogFile::Instance()->Printf("CDataFilter::SyncHeadEnd ignore type:%d in phase:%d", header,
                                        static_cast<int>(m_phase));
        }
    }
    if (!accepted && !m_candidates.empty()) {
        const RecvDec& first = m_candidates.front();
        // When none is accepted, the first candidate becomes a record marked not good unless its
        // first byte is 0. Readings too long for a record end up here, with their bytes capped by
        // QueueRecord.
        if (first.Byte(0) != 0)
            QueueRecord(first, false, a, burst, carrierHz);
    }
    m_candidates.clear();
    return result;
}

void CDataFilter::QueueRecord(const RecvDec& candidate, bool ok, int a, const std::shared_ptr<TriggerData>& burst,
                              int64_t carrierHz) {
    // Caps the count at what RecvDec holds.
    const int count = std::min(candidate.ByteCount(), static_cast<int>(RecvDec::kMaxBytes));
    PacketDecode decode;
    decode.bytes = candidate.Bytes();
    decode.count = static_cast<size_t>(count);
    decode.good = ok;
    decode.kind = Direction::Rx;
    // Each preamble bit spans two runs, so an a of 12 gives 6.
    decode.preambleCount = (a + 1) / 2;
    if (burst) {
        decode.startUs = burst->m_start_us;
        decode.endUs = burst->m_end_us;
    }
    decode.carrierHz = carrierHz;
    decode.burst = burst;
    std::shared_ptr<CMsgData> record = MakePacketRecord(decode);
    {
        // The lock covers only the push; Pop and ClearOutput take the same mutex on the GUI
        // thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output.push_back(std::move(record));
    }
    // Counted after queueing; Process reads this count to gate weak bursts and failure counting.
    ++m_record_count;
}

bool CDataFilter::Pop(std::shared_ptr<CMsgData>& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_output.empty())
        return false;
    // Moves the record out under the lock, so each record is popped once.
    record = std::move(m_output.front());
    m_output.pop_front();
    return true;
}

void CDataFilter::ClearOutput() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output.clear();
    }
    // The phase is atomic and reset outside the lock.
    m_phase = 0;
}

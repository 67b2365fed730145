/*
 * Runs the simulated device. Start picks a sample source (the one given, raw dumps, a scenario
 * file or the default scenario), opens the pseudo-terminal ports and launches Loop on a thread.
 * Loop polls the ports and calls Pass under m_mutex. Each Pass feeds received command frames to
 * the CommandHandler, releases replies whose late-reply delay is over, streams sample blocks while
 * capturing, then flushes every port. The handler's effects start and stop captures, give the
 * source a new ASK range from the DAC level, and close or reopen the data ports when the
 * boot-loader mode changes; getters take the same mutex, so they see the state between passes.
 */
#include "SimDevice.h"

#include "DacModel.h"
#include "DefaultScenario.h"
#include "RawDumpSource.h"
#include "SampleBlock.h"
#include "ScenarioPlayer.h"
#include "SimPortIo.h"
#include "StreamTimeBase.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSamplesPerBlock = 512;
constexpr std::uint64_t kGarbageEveryBlocks = 64;
constexpr std::uint64_t kMaxPassTicks = 250 * timebase::kTicksPerMs;  // signal made in one pass at most
constexpr double kTicksPerSecond = static_cast<double>(timebase::kTicksPerSecond);
constexpr const char* kPortNames[3] = {"ask", "control", "fsk"};

// Target of a symbolic link, or empty when the path is no link or can't be read. readlink adds no
// terminator, so the string is built from the length it returns, and one byte of the buffer stays
// spare.
std::string ReadLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Position of a port in m_ports, m_portGone, m_blocksSent, m_blocksDropped and comNumbers: ASK 0,
// control 1, FSK 2.
int Index(SimPort port) { return static_cast<int>(port); }

}  // namespace

// A reply held back by the late-reply fault until it is due; Pass then queues it on its port.
struct SimDevice::Delayed {
    std::chrono::steady_clock::time_point due;
    SimPort port;
    CommandHandler::Frame bytes;
};

SimDevice::SimDevice(SimOptions options, std::unique_ptr<SampleSource> source)
    : m_options(std::move(options)), m_source(std::move(source)), m_handler(m_options) {}

SimDevice::~SimDevice() { Stop(); }

std::string SimDevice::PortName(SimPort port) const {
    return "COM" + std::to_string(m_options.comNumbers[Index(port)]);
}

// Empty when no port folder is set; for example portDir /tmp/sim and COM4 give /tmp/sim/COM4.
std::string SimDevice::LinkPath(SimPort port) const {
    if (m_options.portDir.empty()) return {};
    return m_options.portDir + "/" + PortName(port);
}

// Locks because the device thread may close or reopen the port at any time.
std::string SimDevice::SlavePath(SimPort port) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& io = m_ports[Index(port)];
    return io ? io->terminal.SlavePath() : std::string();
}

bool SimDevice::Start(std::string* error) {
    // Stop comes first, so a repeated Start ends the earlier thread and removes its ports and
    // links before anything new opens.
    Stop();
    if (m_options.speed <= 0) {
        if (error) *error = "the speed factor must be above 0";
        return false;
    }
    // Without a given source, raw dumps take precedence over a scenario. A scenario file, when
    // set, replaces the default scenario, and an error while loading it ends Start.
    if (!m_source) {
        if (!m_options.askDumpPath.empty() || !m_options.fskDumpPath.empty()) {
            auto dump = std::make_unique<RawDumpSource>();
            if (!dump->Load(m_options.askDumpPath, m_options.fskDumpPath, error)) return false;
            m_source = std::move(dump);
        } else {
            Scenario scenario = DefaultScenario();
            if (!m_options.scenarioPath.empty() && !Scenario::FromFile(m_options.scenarioPath, scenario, error))
                return false;
            m_source = std::make_unique<ScenarioPlayer>(std::move(scenario), m_options.seed);
        }
    }
    if (!m_options.transcriptPath.empty() && !m_transcript.OpenFile(m_options.transcriptPath)) {
        if (error) *error = m_options.transcriptPath + ": cannot be written";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = std::chrono::steady_clock::now();
        // The source gets the ASK range for the handler's current DAC level before any capture
        // begins.
        m_source->SetAskRange(AskRangeForDac(m_handler.DacLevel()));
        for (SimPort port : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) {
            m_portGone[Index(port)] = false;
            // The missing-port fault leaves its port unopened, and in boot-loader mode only the
            // control port opens.
            if (Index(port) == m_options.faults.missingPort) continue;
            if (m_handler.InBootLoader() && port != SimPort::Control) continue;
            // If a port fails to open, every port opened so far is closed, links included, so a
            // failed Start leaves no ports behind.
            if (!OpenPort(port, error)) {
                for (SimPort p : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) ClosePort(p);
                return false;
            }
        }
    }
    // m_running is set before the thread starts, so the first check in Loop doesn't end it at
    // once.
    m_running = true;
    m_thread = std::thread(&SimDevice::Loop, this);
    // The ready file appears only after every link exists and the thread runs, so a reader that
    // sees it can open the ports; it lists each role with its COM number.
    if (!m_options.portDir.empty()) {
        std::ofstream ready(m_options.portDir + "/ready");
        ready << "ask " << m_options.comNumbers[0] << "\ncontrol " << m_options.comNumbers[1] << "\nfsk "
              << m_options.comNumbers[2] << "\n";
    }
    return true;
}

// The join comes before taking m_mutex, because Pass holds that mutex while the thread runs.
// m_capturing is cleared so the next Start begins idle.
void SimDevice::Stop() {
    if (m_thread.joinable()) {
        m_running = false;
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (SimPort port : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) ClosePort(port);
    if (!m_options.portDir.empty()) ::unlink((m_options.portDir + "/ready").c_str());
    m_capturing = false;
}

bool SimDevice::OpenPort(SimPort port, std::string* error) {
    // The FSK port's encoder stamps blocks with a millisecond clock; the other ports use a
    // counter.
    auto io = std::make_unique<SimPortIo>(port == SimPort::Fsk ? siggen::BlockEncoder::Stamp::MillisecondClock
                                                               : siggen::BlockEncoder::Stamp::Counter);
    // m_ports takes the new port only after both the terminal and its link succeed; on failure io
    // is discarded.
    if (!io->terminal.Open(error)) return false;
    const std::string link = LinkPath(port);
    if (!link.empty()) {
        struct stat st {};
        if (::lstat(link.c_str(), &st) == 0) {
            // Replace a stale link of an earlier run, but never a real file.
            if (!S_ISLNK(st.st_mode)) {
                if (error) *error = link + ": exists and is not a link";
                return false;
            }
            ::unlink(link.c_str());
        }
        if (::symlink(io->terminal.SlavePath().c_str(), link.c_str()) != 0) {
            if (error) *error = link + ": " + std::strerror(errno);
            return false;
        }
    }
    m_ports[Index(port)] = std::move(io);
    return true;
}

void SimDevice::ClosePort(SimPort port) {
    auto& io = m_ports[Index(port)];
    // Closing an absent port (missing, vanished or closed by the boot loader) does nothing, so
    // callers may close all three.
    if (!io) return;
    const std::string link = LinkPath(port);
    // Remove only our own link: another run may have replaced it.
    if (!link.empty() && ReadLink(link) == io->terminal.SlavePath()) ::unlink(link.c_str());
    io.reset();
}

// Milliseconds since Start, used as transcript times.
double SimDevice::NowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
}

// poll waits at most kPassMs for input, or for room to write on ports with queued bytes, so a pass
// runs at least every kPassMs. POLLOUT is asked for only when bytes are waiting; an idle writable
// port would otherwise wake poll at once. The fds are gathered under the lock, but poll waits
// without it, so getters aren't held up.
void SimDevice::Loop() {
    while (m_running) {
        pollfd fds[3];
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& io : m_ports) {
                if (!io) continue;
                short events = POLLIN;
                if (io->PendingBytes() > 0) events |= POLLOUT;
                fds[count++] = pollfd{io->terminal.MasterFd(), events, 0};
            }
        }
        ::poll(fds, static_cast<nfds_t>(count), kPassMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        Pass();
    }
}

void SimDevice::Pass() {
    // Commands first, so a StopCapture takes effect before more is streamed.
    for (SimPort port : {SimPort::Ask, SimPort::Control, SimPort::Fsk}) {
        std::uint8_t buffer[4096];
        for (;;) {
            // The port is looked up again on every read, because HandleFrame may close it in
            // between, for example on a switch into the boot loader.
            auto& io = m_ports[Index(port)];
            if (!io) break;
            const int n = io->terminal.Read(buffer, sizeof buffer);
            if (n <= 0) break;
            std::vector<CommandHandler::Frame> frames;
            io->splitter.Feed(buffer, static_cast<std::size_t>(n), frames);
            for (const auto& frame : frames) HandleFrame(port, frame);
        }
    }
    const auto now = std::chrono::steady_clock::now();
    // Due replies are queued in the order they were added; after an erase, i already indexes the
    // next entry.
    for (std::size_t i = 0; i < m_delayed.size();) {
        if (m_delayed[i].due <= now) {
            Delayed d = std::move(m_delayed[i]);
            m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
            QueueReply(d.port, std::move(d.bytes));
        } else {
            ++i;
        }
    }
    if (m_capturing) Stream();
    // Flushing last sends the replies and new blocks of this pass together.
    for (auto& io : m_ports)
        if (io) io->Flush();
}

// Logs the frame, lets the handler answer it, then applies the effects in order: stop before
// start, then the DAC range, and the mode change last.
void SimDevice::HandleFrame(SimPort port, const CommandHandler::Frame& frame) {
    m_transcript.Add({NowMs(), kPortNames[Index(port)], m_options.comNumbers[Index(port)], true, frame});
    CommandHandler::Effects effects;
    // The mode is read before Handle, so a switch into or out of the boot loader can be detected
    // afterwards.
    const bool wasBoot = m_handler.InBootLoader();
    std::vector<CommandHandler::Frame> replies = m_handler.Handle(port, frame, effects);
    for (auto& reply : replies) {
        // With the late-reply fault each reply waits in m_delayed; for example, with lateReplyMs
        // 200 it is queued by the first pass at least 200 ms later.
        if (m_options.faults.lateReplyMs > 0) {
            m_delayed.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.faults.lateReplyMs),
                                 port, std::move(reply)});
        } else {
            QueueReply(port, std::move(reply));
        }
    }
    if (effects.stopCapture) {
        // Every port drops the stream pieces it hasn't begun sending; replies stay queued.
        m_capturing = false;
        for (auto& io : m_ports)
            if (io) io->DropData();
    }
    if (effects.startCapture) StartCapture();
    if (effects.dacChanged) m_source->SetAskRange(AskRangeForDac(m_handler.DacLevel()));
    if (wasBoot != m_handler.InBootLoader()) ApplyMode();
}

// A reply for a port that was closed in the meantime is dropped and not logged.
void SimDevice::QueueReply(SimPort port, CommandHandler::Frame reply) {
    auto& io = m_ports[Index(port)];
    if (!io) return;
    m_transcript.Add({NowMs(), kPortNames[Index(port)], m_options.comNumbers[Index(port)], false, reply});
    io->QueueReply(std::move(reply));
}

void SimDevice::ApplyMode() {
    // The boot loader presents one port; the firmware all three again.
    for (SimPort port : {SimPort::Ask, SimPort::Fsk}) {
        if (m_handler.InBootLoader()) {
            ClosePort(port);
        } else if (!m_ports[Index(port)] && Index(port) != m_options.faults.missingPort) {
            std::string error;
            OpenPort(port, &error);
            m_portGone[Index(port)] = false;
        }
    }
}

// Starts a capture at signal time zero. The source restarts, and each port loses its unsent blocks
// and resets its encoder and drop-fault counters, so stamps and FaultDropSpan count from this
// point.
void SimDevice::StartCapture() {
    m_capturing = true;
    m_captureStart = std::chrono::steady_clock::now();
    m_ticksSent = 0;
    m_source->Restart();
    for (auto& io : m_ports) {
        if (!io) continue;
        io->DropData();
        io->encoder.Reset();
        io->samplesEncoded = 0;
        io->faultBlocksDropped = 0;
        io->faultDropStartUs = io->faultDropEndUs = -1;
    }
}

void SimDevice::Stream() {
    const double elapsedS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_captureStart).count();
    // Signal ticks due so far are elapsed real seconds times speed times kTicksPerSecond; that
    // total is passed to the source's Take.
    auto ticks = static_cast<std::uint64_t>(elapsedS * m_options.speed * kTicksPerSecond);
    // For example, at speed 1 after 1 s without passes, ticks lead by 1000 ms of signal. The slip
    // is then 750 ms, m_captureStart moves 0.75 s later, and only 250 ms of signal is streamed in
    // this pass.
    if (ticks > m_ticksSent + kMaxPassTicks) {
        // Behind (a starved thread): the signal clock slips instead of piling
        // up work, so commands keep being answered promptly.
        const double slipS = static_cast<double>(ticks - m_ticksSent - kMaxPassTicks) / (m_options.speed * kTicksPerSecond);
        m_captureStart += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(slipS));
        ticks = m_ticksSent + kMaxPassTicks;
    }
    m_ticksSent = ticks;
    const SimFaults& faults = m_options.faults;
    // The vanish fault closes its port once, as soon as the signal time reaches vanishAfterMs;
    // m_portGone stops it from firing again.
    if (faults.vanishPort >= 0 && !m_portGone[faults.vanishPort] &&
        static_cast<double>(ticks) / static_cast<double>(timebase::kTicksPerMs) >= faults.vanishAfterMs) {
        ClosePort(static_cast<SimPort>(faults.vanishPort));
        m_portGone[faults.vanishPort] = true;
    }
    std::vector<std::uint16_t> ask, fsk;
    m_source->Take(ticks, ask, fsk);
    const std::pair<SimPort, std::vector<std::uint16_t>*> streams[] = {{SimPort::Ask, &ask}, {SimPort::Fsk, &fsk}};
    for (const auto& [port, samples] : streams) {
        auto& io = m_ports[Index(port)];
        if (!io || samples->empty()) continue;
        // Samples are sent in blocks of kSamplesPerBlock; for example, 1300 samples make blocks of
        // 512, 512 and 276.
        for (std::size_t at = 0; at < samples->size(); at += kSamplesPerBlock) {
            const std::size_t n = std::min(kSamplesPerBlock, samples->size() - at);
            std::vector<std::uint8_t> block;
            // The block's signal, in us since StartCapture.
            const auto signalUs = [&] {
                return port == SimPort::Ask
                           ? static_cast<std::int64_t>(io->samplesEncoded) * timebase::kAskSampleUs
                           : timebase::TicksToUs(static_cast<std::int64_t>(io->encoder.Ticks()));
            };
            const std::int64_t startUs = signalUs();
            // The encoder advances even for a dropped block, so stamps keep
            // following the signal time.
            io->encoder.Encode(samples->data() + at, n, n, block);
            io->samplesEncoded += n;
            // The drop fault affects blocks that start at or after dropBlocksAfterMs, up to
            // dropBlocks of them per capture. The recorded span runs from the start of the first
            // dropped block to the end of the last.
            if (io->faultBlocksDropped < faults.dropBlocks &&
                static_cast<double>(startUs) >= faults.dropBlocksAfterMs * 1000.0) {
                if (io->faultBlocksDropped++ == 0) io->faultDropStartUs = startUs;
                io->faultDropEndUs = signalUs();
                ++m_blocksDropped[Index(port)];
                continue;
            }
            // New blocks are dropped while more than kMaxPendingBytes wait unsent, so a port
            // nobody reads doesn't grow without limit.
            if (io->PendingBytes() > kMaxPendingBytes) {
                ++m_blocksDropped[Index(port)];
                continue;
            }
            io->QueueData(std::move(block));
            ++m_blocksSent[Index(port)];
            // Garbage after the first block, then every kGarbageEveryBlocks.
            if (faults.garbagePort == Index(port) && io->blocksSinceGarbage++ % kGarbageEveryBlocks == 0) {
                io->QueueData({0xDE, 0xAD, 0xBE, 0xEF, 0x55});
            }
        }
    }
}

// Uses the transcript's own lock, not m_mutex.
std::vector<Transcript::Entry> SimDevice::TranscriptEntries() const { return m_transcript.Entries(); }

bool SimDevice::InBootLoader() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.InBootLoader();
}

bool SimDevice::Capturing() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capturing;
}

int SimDevice::DacLevel() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.DacLevel();
}

int SimDevice::PacketRate() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.PacketRate();
}

int SimDevice::DisconnectCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.DisconnectCount();
}

DeviceInfo SimDevice::Info() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.Info();
}

std::vector<std::uint8_t> SimDevice::WrittenImage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.Flash().WrittenImage();
}

std::uint64_t SimDevice::BlocksSent(SimPort port) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocksSent[Index(port)];
}

// False when the port is absent or the drop fault has dropped nothing in this capture.
bool SimDevice::FaultDropSpan(SimPort port, std::int64_t* startUs, std::int64_t* endUs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& io = m_ports[Index(port)];
    if (!io || io->faultDropStartUs < 0) return false;
    if (startUs) *startUs = io->faultDropStartUs;
    if (endUs) *endUs = io->faultDropEndUs;
    return true;
}

std::uint64_t SimDevice::BlocksDropped(SimPort port) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocksDropped[Index(port)];
}

/*
 * Runs the boot loader's write sequence as a state machine that the GUI thread polls. Start sends
 * the erase; after that, each success reply to the awaited command makes HandleReply send the next
 * command, until RunApp leaves the writer idle. Send stores the step and its send time before
 * writing, so Poll measures each step's time-out from that moment. A failure reply or a time-out
 * goes through Fail, which keeps the failed step's text and releases the image.
 */
#include "FirmwareWriter.h"

#include "CommandFrame.h"
#include "FirmwareImage.h"
#include "WordSum.h"

#include <algorithm>
#include <utility>

namespace {
// The second byte of a reply frame when the command succeeded; any other byte there counts as a
// failure reply.
constexpr unsigned char kSuccess = ' ';

// Maps the awaited step to the first byte of its reply, which is the code of the command that step
// sent.
unsigned char ReplyCode(FirmwareWriter::Step step) {
    switch (step) {
    case FirmwareWriter::Step::Erasing: return CommandByte(DeviceCommand::EraseFlash);
    case FirmwareWriter::Step::Writing: return CommandByte(DeviceCommand::WriteFlash);
    case FirmwareWriter::Step::Verifying: return CommandByte(DeviceCommand::VerifyChecksum);
    case FirmwareWriter::Step::WritingRecord: return CommandByte(DeviceCommand::WriteDeviceInfo);
    case FirmwareWriter::Step::Idle: break;
    }
    return 0;  // no reply is awaited; no frame starts with the terminator byte
}

const char* FailureTextOf(FirmwareWriter::Step step) {
    switch (step) {
    case FirmwareWriter::Step::Erasing: return "erase fail.";
    case FirmwareWriter::Step::Writing: return "update fail.";
    case FirmwareWriter::Step::Verifying: return "checksum fail.";
    case FirmwareWriter::Step::WritingRecord: return "update version fail.";
    case FirmwareWriter::Step::Idle: break;
    }
    return "";
}
}  // namespace

// An empty clock falls back to TickCount.
FirmwareWriter::FirmwareWriter(CommandPort& port, TickClock clock, WriteTimeouts timeouts)
    : m_port(port), m_clock(clock ? std::move(clock) : TickClock(TickCount)), m_timeouts(timeouts) {}

bool FirmwareWriter::Start(DataPtr image, int size, const DeviceInfo& record) {
    Abort();
    // Checked after Abort, so a refused start still leaves the writer idle and holding no image.
    if (!image || size <= 0 || size > image->length) return false;
    m_image = std::move(image);
    m_size = size;
    m_offset = 0;
    m_progress = 0;
    // The sum covers only the first `size` bytes, the same length that EraseFlash and
    // VerifyChecksum send.
    m_sum = WordSum(m_image->Bytes(), static_cast<std::size_t>(size));
    m_record = record;
    SendEraseFlash();
    return true;
}

void FirmwareWriter::Abort() {
    m_step = Step::Idle;
    m_image.reset();
}

FirmwareWriter::Event FirmwareWriter::HandleReply(const Data& frame) {
    if (m_step == Step::Idle || frame.length < 2) return Event::None;
    const unsigned char* b = frame.Bytes();
    // A reply to any other command is ignored rather than failed, so a stale reply cannot end the
    // sequence.
    if (b[0] != ReplyCode(m_step)) return Event::None;
    if (b[1] != kSuccess) return Fail();

    switch (m_step) {
    case Step::Erasing:
        SendWriteFlash();
        return Event::Advanced;
    case Step::Writing:
        // Example with a 1300-byte image: blocks go out at offsets 0, 512 and 1024 (288 bytes).
        // After the reply to offset 1024, 1536 is not below 1300, so progress becomes 1300 and the
        // checksum goes out. A 1024-byte image stops after offset 512, so no empty block is ever
        // sent.
        if (m_offset + kBlockSize < m_size) {
            m_offset += kBlockSize;
            m_progress = m_offset;
            SendWriteFlash();
        } else {
            m_progress = m_size;
            SendVerifyChecksum();
        }
        return Event::Advanced;
    case Step::Verifying:
        SendWriteDeviceInfo();
        return Event::Advanced;
    case Step::WritingRecord:
        SendRunApp();  // its reply is not awaited
        // SendRunApp already set the step to Idle; Abort only releases the image here.
        Abort();
        return Event::Succeeded;
    case Step::Idle:
        break;
    }
    return Event::None;
}

FirmwareWriter::Event FirmwareWriter::Poll() {
    // Taken even while idle, so late replies never pile up in the port.
    DataList frames;
    m_port.TakeFrames(frames);
    if (m_step == Step::Idle) return Event::None;
    for (const DataPtr& frame : frames) {
        if (!frame) continue;
        const Event event = HandleReply(*frame);
        if (event != Event::None) return event;
    }
    // The time-out is checked only in a pass where no received frame changed the step.
    std::uint32_t limit = 0;
    switch (m_step) {
    case Step::Erasing: limit = m_timeouts.eraseMs; break;
    case Step::Writing: limit = m_timeouts.blockMs; break;
    case Step::Verifying: limit = m_timeouts.verifyMs; break;
    case Step::WritingRecord: limit = m_timeouts.recordMs; break;
    case Step::Idle: return Event::None;
    }
    // m_sentAt is reset by every Send, so each block gets its own blockMs window, not one shared
    // by the whole write.
    if (TickElapsed(m_sentAt, m_clock()) > limit) return Fail();
    return Event::None;
}

FirmwareWriter::Event FirmwareWriter::Fail() {
    // Read before Abort, which sets the step to Idle and would lose which step failed.
    m_failure = FailureTextOf(m_step);
    Abort();
    return Event::Failed;
}

bool FirmwareWriter::SendEraseFlash() {
    std::vector<unsigned char> args;
    AppendU32(args, static_cast<std::uint32_t>(m_size));
    return Send(Step::Erasing, BuildCommandFrame(DeviceCommand::EraseFlash, args.data(),
                                                 static_cast<int>(args.size())));
}

bool FirmwareWriter::SendWriteFlash() {
    const int n = std::min(kBlockSize, m_size - m_offset);
    std::vector<unsigned char> args;
    args.reserve(4 + static_cast<std::size_t>(n));
    // Each block's argument is its flash address (the base plus its offset), followed by its
    // bytes.
    AppendU32(args, FirmwareImage::kFlashBase + static_cast<std::uint32_t>(m_offset));
    const unsigned char* block = m_image->Bytes() + m_offset;
    args.insert(args.end(), block, block + n);
    return Send(Step::Writing, BuildCommandFrame(DeviceCommand::WriteFlash, args.data(),
                                                 static_cast<int>(args.size())));
}

bool FirmwareWriter::SendVerifyChecksum() {
    std::vector<unsigned char> args;
    AppendU32(args, FirmwareImage::kFlashBase);
    AppendU32(args, static_cast<std::uint32_t>(m_size));
    AppendU32(args, m_sum);
    return Send(Step::Verifying, BuildCommandFrame(DeviceCommand::VerifyChecksum, args.data(),
                                                   static_cast<int>(args.size())));
}

bool FirmwareWriter::SendWriteDeviceInfo() {
    return Send(Step::WritingRecord,
                BuildCommandFrame(DeviceCommand::WriteDeviceInfo, m_record.Bytes(), DeviceInfo::kSize));
}

bool FirmwareWriter::SendRunApp() { return Send(Step::Idle, BuildCommandFrame(DeviceCommand::RunApp)); }

bool FirmwareWriter::Send(Step next, const std::vector<unsigned char>& frame) {
    // Whatever arrived before this command went out cannot be its reply.
    DataList stale;
    m_port.TakeFrames(stale);
    m_step = next;
    m_sentAt = m_clock();
    // The step and send time are stored even when Write returns 0, so a closed port ends in that
    // step's time-out failure and not in an endless wait.
    return m_port.Write(frame.data(), static_cast<int>(frame.size())) > 0;
}

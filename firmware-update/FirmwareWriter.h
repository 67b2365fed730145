#pragma once

#include "CommandPort.h"
#include "Data.h"
#include "DeviceInfo.h"
#include "TickCount.h"

#include <cstdint>
#include <vector>

// How long each step may wait for its reply, in milliseconds. Erasing flash
// sectors and rewriting the record take the device far longer than a block.
struct WriteTimeouts {
    std::uint32_t eraseMs = 10000;
    std::uint32_t blockMs = 3000;
    std::uint32_t verifyMs = 5000;
    std::uint32_t recordMs = 10000;
};

// The write sequence of the boot loader: EraseFlash for the image size,
// WriteFlash of 512-byte blocks from the flash base, VerifyChecksum with the
// word sum, WriteDeviceInfo with the record, then RunApp. Each command goes
// out only after the success reply to the one before.
//
// Only the reply to the command last sent advances the sequence: a reply for
// another command, a second reply in the batch that held the first, or
// anything received before a command was written is dropped, so a stray or
// duplicated acknowledgement never skips a block. A failure reply or a step
// that outlasts its time-out ends the sequence with that step's failure text;
// the device then stays in its boot loader and a new start begins again with
// the erase. GUI thread only.
class FirmwareWriter {
public:
    enum class Step { Idle, Erasing, Writing, Verifying, WritingRecord };
    enum class Event {
        None,       // nothing changed
        Advanced,   // the step's reply was a success and the next command went out
        Failed,     // failure reply or time-out; FailureText() says which step
        Succeeded,  // the record was written and RunApp sent; the sequence is idle
    };

    static constexpr int kBlockSize = 512;

    FirmwareWriter(CommandPort& port, TickClock clock, WriteTimeouts timeouts = WriteTimeouts());

    // Starts writing the first `size` bytes of `image` (at most its length)
    // and then `record`: computes the word sum and sends EraseFlash. A running
    // sequence is dropped first. False, and idle, for an empty image.
    bool Start(DataPtr image, int size, const DeviceInfo& record);
    // Handles one received frame (any length; a frame shorter than two bytes
    // answers nothing).
    Event HandleReply(const Data& frame);
    // One pass without waiting: takes the frames received so far (dropped
    // while idle) and handles them in order until one advances or ends the
    // sequence (the rest were received before the next command went out, so
    // they cannot answer it); then the current step's time-out.
    Event Poll();
    // Ends the sequence without sending anything (the port is going away).
    void Abort();

    Step CurrentStep() const { return m_step; }
    bool IsRunning() const { return m_step != Step::Idle; }
    // Bytes acknowledged so far, for the progress bar: the offset of the
    // block being written, the image size once the last block is written.
    int Progress() const { return m_progress; }
    int ImageSize() const { return m_size; }
    std::uint32_t Sum() const { return m_sum; }
    // The box text of the last failure ("erase fail.", "update fail.",
    // "checksum fail.", "update version fail.").
    const char* FailureText() const { return m_failure; }

private:
    bool SendEraseFlash();
    bool SendWriteFlash();
    bool SendVerifyChecksum();
    bool SendWriteDeviceInfo();
    bool SendRunApp();
    bool Send(Step next, const std::vector<unsigned char>& frame);
    Event Fail();

    CommandPort& m_port;
    TickClock m_clock;
    WriteTimeouts m_timeouts;

    DataPtr m_image;
    int m_size = 0;
    int m_offset = 0;
    int m_progress = 0;
    std::uint32_t m_sum = 0;
    DeviceInfo m_record;
    Step m_step = Step::Idle;
    std::uint32_t m_sentAt = 0;
    const char* m_failure = "";
};

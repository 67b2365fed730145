#pragma once

#include "BlockEncoder.h"
#include "CommandSplitter.h"
#include "PseudoTerminal.h"

#include <cstdint>
#include <deque>
#include <vector>

// One of the simulated device's ports: its pseudo-terminal, the splitter
// for the commands it receives and the bytes waiting to be sent. Replies and
// sample blocks are queued as whole pieces, so a reply never lands inside a
// block. Owned by the device thread.
class SimPortIo {
public:
    explicit SimPortIo(siggen::BlockEncoder::Stamp stamp) : encoder(stamp) {}

    // Sends what the terminal takes now; keeps the rest in order.
    void Flush();
    void QueueReply(std::vector<std::uint8_t> bytes);
    void QueueData(std::vector<std::uint8_t> bytes);
    // Forgets stream bytes not yet started (capture stopped); replies stay.
    void DropData();
    std::size_t PendingBytes() const { return m_pending; }

    PseudoTerminal terminal;
    CommandSplitter splitter;
    siggen::BlockEncoder encoder;
    std::uint64_t blocksSinceGarbage = 0;  // blocks counted for the garbage fault
    // Since StartCapture: samples encoded (sent or dropped), and the blocks
    // the drop-blocks fault dropped with the signal they held (us since
    // StartCapture; start -1 while none).
    std::uint64_t samplesEncoded = 0;
    int faultBlocksDropped = 0;
    std::int64_t faultDropStartUs = -1;
    std::int64_t faultDropEndUs = -1;

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        bool data = false;
    };
    std::deque<Piece> m_queue;
    std::size_t m_pending = 0;
};

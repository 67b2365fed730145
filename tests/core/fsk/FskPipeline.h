#pragma once

#include "CMsgData.h"
#include "DigitalPingInfo.h"
#include "TriggerData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The FSK path as the program runs it, without a port: the device's blocks
// go through the sample reader's parser and demodulator, each queued burst
// through the edge slicer and the decoder (with the packet loop's gates), and
// what comes out is collected.
struct FskOutcome {
    std::vector<std::shared_ptr<TriggerData>> bursts;
    std::vector<std::shared_ptr<CMsgData>> records;
    std::vector<std::shared_ptr<DigitalPingInfo>> pings;
    int64_t carrierHz = 0;
};

// Encodes the samples as device blocks of samplesPerBlock and hands the
// bytes to the reader in reads of readSize bytes (0: all at once); the
// bursts carry the given polarity.
FskOutcome RunFskStream(const std::vector<uint16_t>& samples, size_t samplesPerBlock = 256,
                        size_t readSize = 0, int polarity = 0);

// The bytes of one record as a vector, for comparisons.
std::vector<uint8_t> RecordBytes(const CMsgData& record);

/*
 * Runs a sample stream through the program's FSK path without a port. The samples are encoded into
 * device blocks stamped with a millisecond clock and handed to CThreadFSK in reads of the chosen
 * size. After each read, queued bursts go through the edge slicer and decoder, and queued pings go
 * straight into the outcome. Decoded records are collected from the filter only once every read is
 * done, together with the reader's final carrier frequency.
 */
#include "FskPipeline.h"

#include "BlockEncoder.h"
#include "CFskEdgeSlicer.h"
#include "CFskFilter.h"
#include "CThreadFSK.h"
#include "PulseRun.h"

#include <algorithm>

FskOutcome RunFskStream(const std::vector<uint16_t>& samples, size_t samplesPerBlock,
                        size_t readSize, int polarity)
{
    siggen::BlockEncoder encoder(siggen::BlockEncoder::Stamp::MillisecondClock);
    const std::vector<uint8_t> bytes = encoder.Encode(samples, samplesPerBlock);

    CThreadFSK reader;
    reader.SetPolarity(polarity);
    CFskEdgeSlicer slicer;
    CFskFilter filter;
    FskOutcome outcome;

    auto drain = [&] {
        while (std::shared_ptr<TriggerData> burst = reader.PopPacket()) {
            outcome.bursts.push_back(burst);
            // The packet loop's gates: more than 100 samples, 3..499 transitions.
            if (burst->m_samples.size() <= 100)
                continue;
            std::vector<PulseRun> transitions;
            slicer.Slice(*burst, transitions, burst->m_high_period, burst->m_low_period);
            if (transitions.size() > 2 && transitions.size() < 500)
                filter.Decode(transitions, burst, static_cast<int>(reader.CarrierFrequency()));
        }
        while (std::shared_ptr<DigitalPingInfo> ping = reader.PopDigitalPing())
            outcome.pings.push_back(ping);
    };

    // A readSize of 0 makes one read of the whole stream; otherwise the last read takes what is
    // left, e.g. 100 bytes in reads of 30 go in as 30, 30, 30 and 10.
    const size_t step = readSize == 0 ? bytes.size() : readSize;
    for (size_t at = 0; at < bytes.size(); at += step) {
        reader.Consume(bytes.data() + at, std::min(step, bytes.size() - at));
        drain();
    }
    std::shared_ptr<CMsgData> record;
    while (filter.Pop(record))
        outcome.records.push_back(record);
    outcome.carrierHz = reader.CarrierFrequency();
    return outcome;
}

std::vector<uint8_t> RecordBytes(const CMsgData& record)
{
    return std::vector<uint8_t>(record.m_data, record.m_data + record.m_data_length);
}

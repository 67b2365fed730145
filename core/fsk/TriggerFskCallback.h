#pragma once

#include <cstdint>
#include <memory>

struct TriggerData;

// What the FSK carrier demodulator reports to its owner. All three run on the
// thread that feeds the demodulator (the FSK reader thread).
class TriggerFskCallback {
public:
    // Nothing invokes it; kept for the owner's interface.
    virtual void OnNotify() = 0;
    // A tracked carrier ended: its span in 60 MHz ticks and its base period
    // (ticks per 16 carrier cycles).
    virtual void OnCarrierInterval(int64_t startTick, int64_t endTick, int64_t basePeriod) = 0;
    // A burst was finished; it is the demodulator's burst under construction,
    // which the owner takes with CFskDemod::TakePacket.
    virtual void OnPacket(std::shared_ptr<TriggerData> burst) = 0;

protected:
    ~TriggerFskCallback() = default;
};

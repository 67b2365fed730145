#pragma once

#include "QiPhase.h"

#include <cstdint>

class MsgInfo;

// Tells the Qi phase an event implies, from its direction, type and text, the
// current phase and the calibration flag. The flag is raised when a
// Negotiation group opens and cleared by a "Mode 2" Received Power (1.2.2)
// record, a CEP time-out and the start of acquisition.
class QiPhaseTracker {
public:
    // The phase of the record. A ReceivedPower1_2_2 record whose text holds
    // "Mode 2" clears the calibration flag after its phase is taken.
    int Classify(const MsgInfo& record);

    int Phase() const { return m_phase; }
    void SetPhase(int phase) { m_phase = phase; }
    bool Calibrating() const { return m_calibration != 0; }
    void SetCalibrating(bool on) { m_calibration = on ? 1 : 0; }

private:
    int m_phase = QiPhase::PowerPing;
    int32_t m_calibration = 0;
};

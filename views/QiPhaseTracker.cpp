#include "QiPhaseTracker.h"

#include "EventCodes.h"
#include "MsgInfo.h"

int QiPhaseTracker::Classify(const MsgInfo& r) {
    const uint32_t t = r.type;
    if (r.m_direction == Direction::Tx) {
        // FSKDataNotAvailable, FSKIdentification, FSKCapability.
        if (t == 0x00 || t == 0x30 || t == 0x31) return QiPhase::Negotiation;
        return m_phase;
    }
    const int powerOrCalibration = m_calibration ? QiPhase::Calibration : QiPhase::PowerTransfer;
    switch (t) {
    case 0x01:  // SignalStrength
    case EventType::DigitalPing:
        return QiPhase::PowerPing;
    case 0x02:  // EndPowerTransfer
        return m_phase == QiPhase::PowerTransfer ? QiPhase::PowerTransfer : QiPhase::PowerPing;
    case 0x03:  // ControlError
    case 0x19:  // ExControlError
        return powerOrCalibration;
    case 0x04:  // ReceivedPower
    case 0x05:  // ChargeStatus
        return QiPhase::PowerTransfer;
    case 0x06:  // PowerControlHoldOff
    case 0x51:  // Configuration
    case 0x71:  // Identification
    case 0x81:  // ExtendedIdentification
    case EventType::ReceiverDeviceStatus:
        return QiPhase::IdConfig;
    case 0x07:  // GeneralRequest
    case 0x09:  // Renegotiate
    case 0x20:  // SpecificRequest
    case 0x22:  // FODStatus
    case 0x54:  // WPIDMost
    case 0x55:  // WPIDLast
        return QiPhase::Negotiation;
    case 0x31: {  // ReceivedPower1_2_2
        const int phase = powerOrCalibration;
        if (m_calibration && r.str.contains(QStringLiteral("Mode 2"), Qt::CaseSensitive))
            m_calibration = 0;
        return phase;
    }
    default:
        return m_phase;
    }
}

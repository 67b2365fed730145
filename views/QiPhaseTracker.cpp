/*
 * Maps each event record to the Qi phase it implies and returns that phase without storing it; the
 * caller updates it through SetPhase. Transmitter records move to Negotiation only for the three
 * FSK types; receiver records are sorted by type.
 */
#include "QiPhaseTracker.h"

#include "EventCodes.h"
#include "MsgInfo.h"
#include "QiHeaders.h"

int QiPhaseTracker::Classify(const MsgInfo& r) {
    const uint32_t t = r.type;
    if (r.m_direction == Direction::Tx) {
        if (t == TxHeader::FSKDataNotAvailable || t == TxHeader::FSKIdentification ||
            t == TxHeader::FSKCapability)
            return QiPhase::Negotiation;
        return m_phase;
    }
    // Taken before the switch, so the 1.2.2 case gets its phase before it may clear the flag.
    const int powerOrCalibration = m_calibration ? QiPhase::Calibration : QiPhase::PowerTransfer;
    switch (t) {
    case RxHeader::SignalStrength:
    case EventType::DigitalPing:
        return QiPhase::PowerPing;
    case RxHeader::EndPowerTransfer:
        // Stays in PowerTransfer only when already there; from any other phase it falls back to
        // PowerPing.
        return m_phase == QiPhase::PowerTransfer ? QiPhase::PowerTransfer : QiPhase::PowerPing;
    case RxHeader::ControlError:
    case RxHeader::ExControlError:
        return powerOrCalibration;
    case RxHeader::ReceivedPower:
    case RxHeader::ChargeStatus:
        return QiPhase::PowerTransfer;
    case RxHeader::PowerControlHoldOff:
    case RxHeader::Configuration:
    case RxHeader::Identification:
    case RxHeader::ExtendedIdentification:
    case EventType::ReceiverDeviceStatus:
        return QiPhase::IdConfig;
    case RxHeader::GeneralRequest:
    case RxHeader::Renegotiate:
    case RxHeader::SpecificRequest:
    case RxHeader::FODStatus:
    case RxHeader::WPIDMost:
    case RxHeader::WPIDLast:
        return QiPhase::Negotiation;
    case RxHeader::ReceivedPower1_2_2: {
        const int phase = powerOrCalibration;
        // Example: while calibrating, a "Mode 2" record still returns Calibration, and only later
        // control-error records return PowerTransfer.
        if (m_calibration && r.str.contains(QStringLiteral("Mode 2"), Qt::CaseSensitive))
            m_calibration = 0;
        return phase;
    }
    // Unlisted receiver types keep the current phase.
    default:
        return m_phase;
    }
}

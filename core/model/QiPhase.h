#pragma once

// The phases of a Qi power session, as the ASK decoder follows them and the
// event tree groups events. None: nothing seen yet (the ASK decoder only).
namespace QiPhase {
enum : int { None = 0, PowerPing = 1, IdConfig = 2, Negotiation = 3, Calibration = 4, PowerTransfer = 5 };
}

#pragma once

#include <memory>

class CMsgData;
class MsgInfo;

// The "Tx Pattern" event of one FSK response-pattern record. NAK (0x00) and
// ND (0xBB) only mean something during negotiation, so in any other ASK phase
// they give no event (null).
std::shared_ptr<MsgInfo> MakePatternEvent(const CMsgData& record, int askPhase);

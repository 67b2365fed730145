#pragma once

#include <cstdint>
#include <string>

// Request names of the local update service; this client sends and handles
// only kGetNewestUpdate and kGetWinExe.
namespace update_request {
constexpr char kAddUpdate[] = "AddUpdate";
constexpr char kGetUpdate[] = "GetUpdate";
constexpr char kGetUpdateCnt[] = "GetUpdateCnt";
constexpr char kGetUpdateAll[] = "GetUpdateAll";
constexpr char kRemoveUpdate[] = "RemoveUpdate";
constexpr char kGetStm32Hex[] = "GetStm32Hex";
constexpr char kGetWinExe[] = "GetWinExe";
constexpr char kGetNewestUpdate[] = "GetNewestUpdate";
}  // namespace update_request

// One message to or from the update service: texts as the JSON carries them.
// In a "GetWinExe" reply `Msg` is a chunk in Base64, `Msg1` its offset,
// `Msg2` the file's size and `Msg3` the file's MD5 digest.
struct UpdateMsg {
    std::string MsgType;
    std::string softVer;
    std::string hardVer;
    std::string softPath;
    std::string hardPath;
    std::string updateMask;
    std::string Msg;
    std::string Msg1;
    std::string Msg2;
    std::string Msg3;

    // All eleven keys as styled JSON, sorted; `MsgID` is the serial counter,
    // which each serialisation advances (a new message carries "0").
    std::string ToJson();
    // Reads the ten keys other than MsgID: strings as they are, true and
    // false as texts, anything else as empty. False (fields untouched) when
    // the text is not a JSON object with at least one member.
    bool FromJson(const std::string& text);

private:
    int m_serial = 0;
};

std::string UpdateMsgIntToString(int value);
// The leading decimal integer of `text` after optional blanks and a sign;
// 0 when there is none; saturates at the int range.
int StringToInt(const std::string& text);

// The newest release the service offered.
struct CUpdateInfo {
    std::string softVer;
    std::string hardVer;
    std::string reserved1;
    std::string softPath;
    std::string hardPath;
    std::string reserved2;
    std::string reserved3;
};

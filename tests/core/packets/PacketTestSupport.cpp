/*
 * Builds receiver and transmitter test records from hex text for the packet tests, and reads back
 * the process log file so tests can find lines the packet classes wrote there.
 */
#include "PacketTestSupport.h"

#include "LogFile.h"
#include "TestSupport.h"

#include <QString>

#include <sstream>

namespace packettest {

// Reads whitespace-separated tokens as base-16 numbers into successive data bytes, starting with
// the header at index 0. The number read sets both m_data_length and numbytesInPacket. "51 0A 00"
// gives count 3 and leaves index 3 onward at their default zero.
std::shared_ptr<CMsgData> MakeRecord(int kind, const std::string& hexBytes, const std::string& status) {
    auto record = std::make_shared<CMsgData>();
    std::istringstream in(hexBytes);
    std::string pair;
    int count = 0;
    while (in >> pair) {
        record->m_data[count++] = static_cast<uint8_t>(std::stoi(pair, nullptr, 16));
    }
    record->m_data_length = static_cast<decltype(record->m_data_length)>(count);
    record->m_kind = kind;
    record->m_packet_info.Status = status;
    record->m_packet_info.numbytesInPacket = count;
    return record;
}

// Reads the whole file at the path LogFile::Instance() reports, so a search finds any line written
// so far in the process.
std::string ProcessLogText() {
    return testsupport::ReadFile(QString::fromStdString(LogFile::Instance()->Path()));
}

}  // namespace packettest

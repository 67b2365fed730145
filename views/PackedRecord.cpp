#include "PackedRecord.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes and reads the fields in one order; a field added to the record must
// be added to Fields below, and to nowhere else.
class Packer {
public:
    explicit Packer(std::string& out) : m_out(out) {}
    template <typename T>
    void operator()(const T& v) {
        m_out.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    void operator()(const std::string& s) {
        const uint32_t n = uint32_t(s.size());
        (*this)(n);
        m_out.append(s);
    }

private:
    std::string& m_out;
};

class Unpacker {
public:
    explicit Unpacker(const std::string& in) : m_in(in) {}
    template <typename T>
    void operator()(T& v) {
        // The buffer was written by Packer with the same fields: a short
        // read is a fault of this file, never of input.
        if (m_pos + sizeof(v) > m_in.size()) return;
        std::memcpy(&v, m_in.data() + m_pos, sizeof(v));
        m_pos += sizeof(v);
    }
    void operator()(std::string& s) {
        uint32_t n = 0;
        (*this)(n);
        if (m_pos + n > m_in.size()) return;
        s.assign(m_in, m_pos, n);
        m_pos += n;
    }

private:
    const std::string& m_in;
    size_t m_pos = 0;
};

// Every field of the record but the burst and the display text.
template <typename Rec, typename F>
void Fields(Rec& r, F&& f) {
    f(r.id);
    f(r.common.eventNumber);
    f(r.common.logData);
    f(r.common.Summary);
    f(r.common.typeString);
    f(r.device.bootLoaderVersion);
    f(r.device.deviceType);
    f(r.device.firmwareBuildDate);
    f(r.device.reserved1);
    f(r.device.firewareVersion);
    f(r.device.hardwareVersion);
    f(r.device.serialNumber);
    f(r.device.reserved2);
    f(r.device.softwareVersion);
    f(r.eventG.eventCount);
    f(r.eventG.failureCount);
    f(r.eventG.FirstEventNumber);
    f(r.eventG.lastEventNumber);
    f(r.eventG.phase);
    f(r.eventG.warningCount);
    f(r.packet.dataPacketError);
    f(r.packet.numbytesInPacket);
    f(r.packet.PacketData);
    f(r.packet.Status);
    f(r.packet.premambleCount);
    f(r.packet.controlErrorValue);
    f(r.packet.controlErrorFreq);
    f(r.timings.duration);
    f(r.timings.endTime);
    f(r.timings.endTimeStamp);
    f(r.timings.startTime);
    f(r.timings.startTimeStamp);
    f(r.timing.bitTimesUs);
    f(r.timing.carrierCurrentHz);
    f(r.timing.duration);
    f(r.timing.endTime);
    f(r.timing.endTimeStamp);
    f(r.timing.startTime);
    f(r.timing.startTimeStamp);
    f(r.timingsample.time);
    f(r.m_queue_tick);
    f(r.type);
    f(r.m_direction);
}

}  // namespace

PackedRecord::PackedRecord(const MsgInfo& record) : m_str(record.str) {
    Fields(record, Packer(m_bytes));
    m_bytes.shrink_to_fit();
}

MsgInfo PackedRecord::Unpack() const {
    MsgInfo r;
    Fields(r, Unpacker(m_bytes));
    r.str = m_str;
    return r;
}

#include "PackedRecord.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes and reads the fields in one order; a field added to the record must
// be added to Fields below, and to nowhere else. A field of a type without
// an overload here fails to compile rather than pack wrongly.
// Integers go as zigzag varints (most fields are 0 or small), texts as a
// varint length and the bytes, floats as their bytes.
uint64_t Zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t Unzigzag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

class Packer {
public:
    explicit Packer(std::string& out) : m_out(out) {}
    void operator()(int64_t v) { Varint(Zigzag(v)); }
    void operator()(int32_t v) { Varint(Zigzag(v)); }
    void operator()(uint32_t v) { Varint(v); }
    void operator()(float v) { m_out.append(reinterpret_cast<const char*>(&v), sizeof(v)); }
    void operator()(const std::string& s) {
        Varint(s.size());
        m_out.append(s);
    }

private:
    void Varint(uint64_t u) {
        while (u >= 0x80) {
            m_out.push_back(char(uint8_t(u) | 0x80));
            u >>= 7;
        }
        m_out.push_back(char(u));
    }
    std::string& m_out;
};

class Unpacker {
public:
    explicit Unpacker(const std::string& in) : m_in(in) {}
    void operator()(int64_t& v) { v = Unzigzag(Varint()); }
    void operator()(int32_t& v) { v = int32_t(Unzigzag(Varint())); }
    void operator()(uint32_t& v) { v = uint32_t(Varint()); }
    void operator()(float& v) {
        // The buffer was written by Packer with the same fields: a short
        // read is a fault of this file, never of input.
        if (m_pos + sizeof(v) > m_in.size()) return;
        std::memcpy(&v, m_in.data() + m_pos, sizeof(v));
        m_pos += sizeof(v);
    }
    void operator()(std::string& s) {
        const uint64_t n = Varint();
        if (n > m_in.size() - m_pos) return;
        s.assign(m_in, m_pos, size_t(n));
        m_pos += size_t(n);
    }

private:
    uint64_t Varint() {
        uint64_t u = 0;
        for (int shift = 0; m_pos < m_in.size() && shift < 64; shift += 7) {
            const uint8_t b = uint8_t(m_in[m_pos++]);
            u |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        return u;
    }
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

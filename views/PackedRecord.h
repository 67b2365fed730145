#pragma once

#include "MsgInfo.h"

#include <QString>

#include <string>

// An event record packed for keeping: every field of the record but its
// burst, the texts and numbers in one exact-size buffer. A tree row keeps
// thousands of these, where a whole record would cost its full layout of
// mostly empty texts; Unpack gives the record back field for field.
class PackedRecord {
public:
    PackedRecord() = default;
    explicit PackedRecord(const MsgInfo& record);

    bool Empty() const { return m_bytes.empty(); }
    // Every field the record had when packed; the burst stays empty.
    MsgInfo Unpack() const;

private:
    std::string m_bytes;
    // Shares its text with the record and the row's own text.
    QString m_str;
};

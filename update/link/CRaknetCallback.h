#pragma once

#include "Data.h"

#include <cstdint>
#include <list>
#include <memory>

// The identity of the peer that sent a buffer over the update-service link.
// A new record is unassigned: no handle, an IPv4 address of all zeros with
// port 0 and index 0xFFFF, and an id with every bit set.
struct CRaknetCallback {
    struct Address {
        std::uint8_t family = 4;  // IPv4
        std::uint8_t bytes[16] = {};
        std::uint16_t port = 0;
        std::uint16_t index = 0xFFFF;
    };
    struct Id {
        std::uint64_t value = ~std::uint64_t(0);
        std::uint16_t index = 0xFFFF;
    };

    void* handle = nullptr;
    Address address;
    Id id;
};

// A buffer of the update-service link: bytes plus the sender's record.
using LinkData = BasicData<CRaknetCallback>;
using LinkDataPtr = std::shared_ptr<LinkData>;
using LinkDataList = std::list<LinkDataPtr>;

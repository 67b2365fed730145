#pragma once

#include <list>
#include <memory>

// A byte buffer that travels between threads, always inside a shared pointer:
// one thread fills it before the pointer is queued, others only read it.
// The bytes are allocated by the constructor and not cleared; whoever fills
// the buffer writes at most `capacity` bytes and then sets `length`.
//
// `Sender` is the identity record of the peer a buffer came from, for links
// that have peers (the update-service link): every buffer gets a new, default
// (unassigned) record. `BasicData<void>` has no sender at all; that is `Data`,
// the buffer of the serial link, which both programs share.
template <class Sender>
class BasicData {
public:
    explicit BasicData(int size)
        : bytes(new unsigned char[size > 0 ? size : 0], std::default_delete<unsigned char[]>()),
          capacity(size > 0 ? size : 0),
          sender(std::make_shared<Sender>()) {}

    unsigned char* Bytes() { return bytes.get(); }
    const unsigned char* Bytes() const { return bytes.get(); }

    std::shared_ptr<unsigned char> bytes;
    int length = 0;  // bytes in use, 0..capacity
    int capacity;
    std::shared_ptr<Sender> sender;
};

template <>
class BasicData<void> {
public:
    explicit BasicData(int size)
        : bytes(new unsigned char[size > 0 ? size : 0], std::default_delete<unsigned char[]>()),
          capacity(size > 0 ? size : 0) {}

    unsigned char* Bytes() { return bytes.get(); }
    const unsigned char* Bytes() const { return bytes.get(); }

    std::shared_ptr<unsigned char> bytes;
    int length = 0;  // bytes in use, 0..capacity
    int capacity;
};

using Data = BasicData<void>;
using DataPtr = std::shared_ptr<Data>;
using DataList = std::list<DataPtr>;

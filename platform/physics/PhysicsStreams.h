#pragma once
// The byte-stream interfaces through which the physics kit reads and writes its serialized data
// (cooked meshes, collections). The engine hands the kit an object that implements them: a memory
// buffer (ZPhysXUserStream) or an engine stream behind an adapter (system/physics/).
//
// Counts, lengths and offsets are 32-bit: the kit's data never exceeds 4 GiB - 1 bytes, and an
// implementation over something larger must refuse it rather than cut sizes short.
//
// Operation order (the slot order of each interface):
//   IPhysicsInputStream  read, destructor
//   IPhysicsInputData    (IPhysicsInputStream's) then getLength, seek, tell
//   IPhysicsOutputStream write, destructor
#include <cstdint>

namespace platform {

// A source of bytes read front to back.
class IPhysicsInputStream {
public:
    // Copies up to count bytes to destination and advances past them; answers the number copied,
    // which is below count only when the data ends (or the source failed).
    virtual uint32_t read(void* destination, uint32_t count) = 0;
    virtual ~IPhysicsInputStream() = default;
};

// A source of bytes with a known length and a movable read position.
class IPhysicsInputData : public IPhysicsInputStream {
public:
    // The number of bytes the data holds.
    virtual uint32_t getLength() const = 0;
    // Moves the read position to offset bytes from the start.
    virtual void seek(uint32_t offset) = 0;
    // The read position, in bytes from the start.
    virtual uint32_t tell() const = 0;
};

// A sink of bytes.
class IPhysicsOutputStream {
public:
    // Appends count bytes from source; answers the number taken (below count when the sink
    // refused them).
    virtual uint32_t write(const void* source, uint32_t count) = 0;
    virtual ~IPhysicsOutputStream() = default;
};

} // namespace platform

#pragma once
// The two BIN1 segment handlers that turn reference numbers stored in resource data into runtime
// ids and resource pointers. An installer makes them for one ZResourceReader (which it keeps
// alive for the read) and adds them to its BIN1 deserializer.
//
// Both segments are: uint32 count n, then n uint32 byte offsets into the data block, each naming
// an 8-byte field to rewrite in place.
//
// ZRuntimeResourceIDCustomDeserializer (segment 0x578FBCEE): bytes 4-7 of the field are a
// reference number (an index into the reader's reference list); the field becomes that
// reference's ZRuntimeResourceID, or the invalid id for 0xFFFFFFFF or an unresolved reference.
//
// ZRuntimeResourceIDAndResourcePtrCustomDeserializer (segment 0x64603664): the field's first
// uint32 A and second B say what it is: A with bit 31 set is a resource pointer ({0x80000000, 0}
// the null pointer; otherwise reference number NOT B), which becomes {table index, 0} (or
// {-1, 0} when unresolved) while a counted copy goes to the handler's output array, which the
// installer keeps with its object (the field holds no reference of its own); {0x7FFFFFFF,
// 0xFFFFFFFF} is the invalid id; anything else is an id field with reference number B.
//
// The data is outside input: every offset must name a 4-aligned 8-byte field inside the data
// block and every reference number must lie in the reader's list (or be 0xFFFFFFFF where that
// stands for none). A segment that breaks either fails the read (false with the reason) before
// any field is written, so a bad resource fails its install.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/resource/ZResourcePtr.h"
#include "system/serializer/ICustomDeserializer.h"

class ZResourceReader;

class ZRuntimeResourceIDCustomDeserializer final : public ICustomDeserializer {
public:
    explicit ZRuntimeResourceIDCustomDeserializer(const ZResourceReader* reader) : m_pReader(reader) {}
    ~ZRuntimeResourceIDCustomDeserializer() override = default;

    bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize, uint8_t* data, uint64_t dataSize,
                        ZString& error) override;

private:
    const ZResourceReader* m_pReader;
};

class ZRuntimeResourceIDAndResourcePtrCustomDeserializer final : public ICustomDeserializer {
public:
    explicit ZRuntimeResourceIDAndResourcePtrCustomDeserializer(const ZResourceReader* reader) : m_pReader(reader) {}
    ~ZRuntimeResourceIDAndResourcePtrCustomDeserializer() override = default;

    bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize, uint8_t* data, uint64_t dataSize,
                        ZString& error) override;

    // The counted pointers of every resolved pointer field, in segment order.
    TArray<ZResourcePtr>& GetResourcePtrs() { return m_aResourcePtrs; }

private:
    const ZResourceReader* m_pReader;
    TArray<ZResourcePtr> m_aResourcePtrs;
};

#pragma once
// ZResourceDataBuffer and ZResourceReader: how a read resource's bytes and reference list travel
// to its installer (inside SResourcePending).
//
// The data buffer owns the data block (from the installer's AllocateResourceMemory) and frees it
// through the allocator that owns its address when the last reference goes. The reader holds the
// buffer, the resource's table index and a copy of its reference list (table index targets, -1
// for null and -2 or less for unresolved references, and their flag bytes). Both are counted
// (ZSharedPointerTarget) and may be released on any thread; a reader is not changed after it is
// made, so installers read it on any thread.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZResourceDataBuffer final : public ZSharedPointerTarget {
public:
    // A buffer that owns data (size bytes), from the default allocator, with one reference;
    // null when memory ran out (the data is then freed).
    static ZResourceDataBuffer* Create(void* data, uint32_t size);
    ~ZResourceDataBuffer() override;

    uint8_t* GetData() const { return static_cast<uint8_t*>(m_pData); }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetCapacity() const { return m_nCapacity; }

private:
    ZResourceDataBuffer(void* data, uint32_t size) : m_pData(data), m_nSize(size), m_nCapacity(size) {}

    void* m_pData;
    uint32_t m_nSize;
    uint32_t m_nCapacity;
    bool m_bOwnsData = true;
};

class ZResourceReader final : public ZSharedPointerTarget {
public:
    // A reader (one reference) for the entry at index: takes over the caller's buffer reference
    // (buffer becomes null; it may be null for a resource without data) and copies the entry's
    // reference list (empty for a Failed entry). Null when memory ran out.
    static ZResourceReader* Create(int32_t index, ZResourceDataBuffer*& buffer, uint32_t dataSize);
    ~ZResourceReader() override;

    int32_t GetResourceIndex() const { return m_nResource; }
    uint32_t GetResourceType() const;
    const uint8_t* GetData() const { return m_pBuffer != nullptr ? m_pBuffer->GetData() : nullptr; }
    uint8_t* GetMutableData() const { return m_pBuffer != nullptr ? m_pBuffer->GetData() : nullptr; }
    uint32_t GetDataSize() const { return m_nDataSize; }
    ZResourceDataBuffer* GetDataBuffer() const { return m_pBuffer; }

    uint32_t GetNumReferences() const { return m_aReferenceTargets.Size(); }
    // The signed table target of reference n (-1 for n out of range).
    int32_t GetReferenceTarget(uint32_t n) const;
    // The id of the entry reference n names; invalid for n = 0xFFFFFFFF, n out of range, or a
    // null or unresolved reference.
    ZRuntimeResourceID GetReferenceRuntimeResourceID(uint32_t n) const;
    ZRuntimeResourceID GetReferenceId(uint32_t n) const { return GetReferenceRuntimeResourceID(n); }
    // Flag byte n (0 for n out of range).
    uint8_t GetReferenceFlags(uint32_t n) const;
    // Appends every reference's id, in order.
    void GetReferenceRuntimeResourceIDs(TArray<ZRuntimeResourceID>& out) const;
    // A counted pointer to the entry reference n names; empty for a null or unresolved reference
    // or n out of range.
    ZResourcePtr GetReferenceResourcePtr(uint32_t n) const;
    ZResourcePtr GetReference(uint32_t n) const { return GetReferenceResourcePtr(n); }
    const TArray<int32_t>& GetReferenceTargets() const { return m_aReferenceTargets; }
    const TArray<uint8_t>& GetReferenceFlagBytes() const { return m_aReferenceFlags; }

    // The data as a BIN1 document: a block of the header's data size and alignment from the
    // default allocator, with the body read into it (type ids resolved; with a root type the
    // value is checked against it). Free it with MemFree. Null when the data does not start
    // with "BIN1" or does not read.
    void* ReadBIN1Object(TypeID rootType = nullptr) const;

private:
    ZResourceReader(int32_t index, ZResourceDataBuffer* buffer, uint32_t dataSize);

    int32_t m_nResource;
    ZResourceDataBuffer* m_pBuffer;
    uint32_t m_nDataSize;
    TArray<int32_t> m_aReferenceTargets;
    TArray<uint8_t> m_aReferenceFlags;
};

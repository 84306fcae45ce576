#pragma once
// ZRuntimeResourceID: the 56-bit number a resource path hashes to, the key of the resource
// table, of package indexes and of every reference from one resource to another.
//
// Layout (8 bytes, alignment 4): m_IDHigh (bits 32-55 of the id, top byte zero for a computed
// id), then m_IDLow (bits 0-31). Files store an id as a little-endian uint64 whose upper half is
// m_IDHigh (FromUInt64 / GetID). Both words all ones is the invalid id, which a default id is.
//
// An id is the first 8 bytes of the MD5 digest of the path, read big-endian, with the top byte
// cleared. The path is hashed exactly as given: callers pass ZResourceID text, which is lower
// case already, so two paths differing in case give different ids.
//
// The id-path registry remembers the path of every id computed from a path, so that ids print
// as their paths in messages (ToString); ids never computed here (read from a package index)
// print as "|" sixteen upper-case hex digits "|" (ToHexString).
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"

template <typename T>
class TArray;
class ZResourceID;

class ZRuntimeResourceID {
public:
    uint32_t m_IDHigh = 0xFFFFFFFFu;
    uint32_t m_IDLow = 0xFFFFFFFFu;

    constexpr ZRuntimeResourceID() = default;
    constexpr ZRuntimeResourceID(uint32_t high, uint32_t low) : m_IDHigh(high), m_IDLow(low) {}

    // The stored 64-bit form: upper 32 bits m_IDHigh, lower 32 bits m_IDLow.
    static constexpr ZRuntimeResourceID FromUInt64(uint64_t value) {
        return ZRuntimeResourceID(uint32_t(value >> 32), uint32_t(value));
    }
    constexpr uint64_t GetID() const { return (uint64_t(m_IDHigh) << 32) | m_IDLow; }

    static constexpr ZRuntimeResourceID Invalid() { return ZRuntimeResourceID(); }
    constexpr bool IsValid() const { return m_IDHigh != 0xFFFFFFFFu || m_IDLow != 0xFFFFFFFFu; }

    // MD5 over the path's bytes (no terminating zero); the digest's first 8 bytes big-endian.
    static uint64_t HashPath(const ZString& path);
    static uint64_t HashPath(const char* bytes, size_t length);

    // The id of a path; the empty path gives the invalid id. Records (id, path) in the id-path
    // registry when the id is new there.
    static ZRuntimeResourceID FromResourceID(const ZString& path);
    static ZRuntimeResourceID FromResourceID(const ZResourceID& id);
    // One id per path, in order: empty paths give the invalid id, the others are lower-cased
    // and hashed; the registry receives each path as given. ids is replaced.
    static void FromResourceIDList(const TArray<ZString>& paths, TArray<ZRuntimeResourceID>& ids);

    // The registered path of a valid id, else ToHexString.
    ZString ToString() const;
    static ZString ToString(const ZRuntimeResourceID& id) { return id.ToString(); }
    // "|{0,016llX}|" of the 64-bit value.
    ZString ToHexString() const;
    static ZString ToHexString(const ZRuntimeResourceID& id) { return id.ToHexString(); }

    // The bucket hash of every id-keyed map of the resource system.
    constexpr uint32_t Hash() const { return m_IDHigh ^ m_IDLow; }

    constexpr bool operator==(const ZRuntimeResourceID& other) const {
        return m_IDHigh == other.m_IDHigh && m_IDLow == other.m_IDLow;
    }
    constexpr bool operator!=(const ZRuntimeResourceID& other) const { return !(*this == other); }
    // By m_IDHigh, then m_IDLow.
    constexpr bool operator<(const ZRuntimeResourceID& other) const {
        return m_IDHigh != other.m_IDHigh ? m_IDHigh < other.m_IDHigh : m_IDLow < other.m_IDLow;
    }
};
static_assert(sizeof(ZRuntimeResourceID) == 8 && alignof(ZRuntimeResourceID) == 4);
static_assert(offsetof(ZRuntimeResourceID, m_IDHigh) == 0 && offsetof(ZRuntimeResourceID, m_IDLow) == 4);

// The process-wide map from ids to the paths that produced them. Entries are only added; the
// lock is the only one FromResourceID and ToString take.
class ZRuntimeResourceIDPathRegistry {
public:
    ZRuntimeResourceIDPathRegistry() = default;
    ZRuntimeResourceIDPathRegistry(const ZRuntimeResourceIDPathRegistry&) = delete;
    ZRuntimeResourceIDPathRegistry& operator=(const ZRuntimeResourceIDPathRegistry&) = delete;

    bool Contains(const ZRuntimeResourceID& id);
    // Adds the pair unless the id is there already.
    void Add(const ZRuntimeResourceID& id, const ZString& path);
    // The path of the id; false when it was never registered.
    bool Find(const ZRuntimeResourceID& id, ZString& path);
    uint32_t Count();

private:
    platform::RecursiveMutex m_Lock;
    THashMap<ZRuntimeResourceID, ZString> m_Paths;
};

// The registry: the one the resource module made (CreateRuntimeResourceIDPathRegistry, from its
// initialisation until its shutdown), else one made on first use and kept for the run.
ZRuntimeResourceIDPathRegistry* GetRuntimeResourceIDPathRegistry();
// Makes a new, empty registry the current one (replacing one made before by this call).
void CreateRuntimeResourceIDPathRegistry();
// Destroys the registry CreateRuntimeResourceIDPathRegistry made; the kept one is current again.
void DestroyRuntimeResourceIDPathRegistry();

#pragma once
// ZResourcePtr and TResourcePtr<T>: counted references to resource table entries.
//
// 8 bytes: the entry's index (-1 for none) and a word that is always 0. Copying adds a
// reference to the entry; destroying, resetting or overwriting releases one (the last release
// of an installed resource lets the manager free it on its next update, or later while releases
// are held). The installed object is reached through the entry without a lock.
//
// A TResourcePtr<T> is the same pointer whose installed object is read as a T.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZResourcePtr {
public:
    constexpr ZResourcePtr() = default;
    ZResourcePtr(const ZResourcePtr& other);
    ZResourcePtr(ZResourcePtr&& other) noexcept : m_nIndex(std::exchange(other.m_nIndex, -1)) {}
    ~ZResourcePtr() { Release(); }

    // Adds a reference to the new entry and releases the old one; nothing for the same index.
    ZResourcePtr& operator=(const ZResourcePtr& other);
    ZResourcePtr& operator=(ZResourcePtr&& other) noexcept {
        MoveAssign(other);
        return *this;
    }
    // Takes over the source's reference (the source becomes empty); nothing for the same index.
    void MoveAssign(ZResourcePtr& other);

    // A pointer to the entry with a reference of its own; empty for a negative index.
    static ZResourcePtr FromIndex(int32_t index);
    // A pointer that takes over a reference the caller already holds on the entry.
    static ZResourcePtr AdoptIndex(int32_t index) {
        ZResourcePtr pointer;
        pointer.m_nIndex = index;
        return pointer;
    }
    // Gives up the index without releasing its reference (the caller takes it over).
    int32_t DetachIndex() { return std::exchange(m_nIndex, -1); }

    // Releases the reference and empties the pointer.
    void Release();
    // Empties the pointer first, then releases the old reference.
    void Reset();

    int32_t GetIndex() const { return m_nIndex; }
    bool IsNull() const { return m_nIndex < 0; }
    explicit operator bool() const { return m_nIndex >= 0; }

    // The entry, or null for an empty pointer.
    SResourceTableEntry* GetEntry() const;
    // The installed object while the entry is Valid, else null.
    void* GetRawPointer() const;
    EResourceState GetState() const;
    bool IsValid() const { return GetState() == RESOURCE_STATE_VALID; }
    bool IsFailed() const { return GetState() == RESOURCE_STATE_FAILED; }
    // The entry's id; the invalid id for an empty pointer.
    ZRuntimeResourceID GetRuntimeResourceID() const;
    uint32_t GetResourceType() const;

    // When the entry has been replaced: the newest entry of the chain, whatever its state, with
    // a reference of its own, and true. False for an empty pointer or an entry not replaced.
    bool GetNewestReplacement(ZResourcePtr& out) const;
    static bool FindNewestReplacement(const ZResourcePtr& pointer, ZResourcePtr& out) {
        return pointer.GetNewestReplacement(out);
    }
    // Moves to the newest replacement when that is Valid (true); otherwise stays (false).
    bool FollowReplacement();

    // Asks the manager for the id with priority 0 (the invalid id gives an empty pointer).
    static ZResourcePtr FromRuntimeResourceID(const ZRuntimeResourceID& id);

    bool operator==(const ZResourcePtr& other) const { return m_nIndex == other.m_nIndex; }
    bool operator!=(const ZResourcePtr& other) const { return m_nIndex != other.m_nIndex; }

private:
    friend struct SResourcePtrLayout;
    int32_t m_nIndex = -1;
    uint32_t m_nZero = 0;
};
static_assert(sizeof(ZResourcePtr) == 8 && alignof(ZResourcePtr) == 4);

template <typename T>
class TResourcePtr : public ZResourcePtr {
public:
    TResourcePtr() = default;
    TResourcePtr(const ZResourcePtr& other) : ZResourcePtr(other) {}
    TResourcePtr(ZResourcePtr&& other) noexcept : ZResourcePtr(std::move(other)) {}
    TResourcePtr& operator=(const ZResourcePtr& other) {
        ZResourcePtr::operator=(other);
        return *this;
    }
    TResourcePtr& operator=(ZResourcePtr&& other) noexcept {
        ZResourcePtr::operator=(std::move(other));
        return *this;
    }

    T* GetRawPointer() const { return static_cast<T*>(ZResourcePtr::GetRawPointer()); }
    T* operator->() const { return GetRawPointer(); }
};
static_assert(sizeof(TResourcePtr<int>) == 8);

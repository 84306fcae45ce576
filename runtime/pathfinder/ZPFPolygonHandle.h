#pragma once
// ZPFPolygonHandle: a counted reference to one navmesh polygon of the navigation kit.
//
// Handles of one polygon share the kit's holder record (the polygon pointer and a count); the
// mesh space pointer is copied with it and never counted. A handle is valid while its holder
// still names a polygon: removing the navmesh clears that, and the handle then stays safe to
// hold, copy and release but tests invalid. Copies, releases and tests take the kit lock. Once
// the kit is gone, handles read as empty.
#include <cstdint>

#include "platform/nav/NavSystem.h"

class ZPFPolygonHandle {
public:
    ZPFPolygonHandle() = default;
    ZPFPolygonHandle(const ZPFPolygonHandle& other);
    ZPFPolygonHandle(ZPFPolygonHandle&& other) noexcept : m_Ref(other.m_Ref) { other.m_Ref = {}; }
    ZPFPolygonHandle& operator=(const ZPFPolygonHandle& other);
    ZPFPolygonHandle& operator=(ZPFPolygonHandle&& other) noexcept;
    ~ZPFPolygonHandle() { Release(); }

    // A new handle to the polygon (count + 1; the holder is made on first use). Null: empty.
    static ZPFPolygonHandle FromPolygon(platform::NavPolygon* polygon);

    // Drops the reference and clears both pointers.
    void Release();

    bool IsEmpty() const { return m_Ref.holder == nullptr; }
    bool IsValid() const;
    // The polygon, or null when the handle is empty or invalid. Use it under the kit lock.
    platform::NavPolygon* GetPolygon() const;
    platform::NavMeshSpace* GetSpace() const { return m_Ref.space; }
    // Whether both handles refer to the same polygon (two invalid handles compare equal).
    bool RefersToSame(const ZPFPolygonHandle& other) const;

    const platform::NavPolygonRef& GetRef() const { return m_Ref; }

private:
    platform::NavPolygonRef m_Ref;
};
static_assert(sizeof(ZPFPolygonHandle) == 16, "holder and mesh space pointers");

// The empty handle: both pointers null. As a hint it means "no hint".
extern const ZPFPolygonHandle g_EmptyPolygonHandle;

namespace PathfinderHandle {
// Releases the handle's reference and clears it; the empty handle is ignored.
inline void Release(ZPFPolygonHandle& handle) { handle.Release(); }
} // namespace PathfinderHandle

// The navigation kit the pathfinder started, or null.
inline platform::NavSystem* PathfinderKit() { return platform::NavSystem::Get(); }

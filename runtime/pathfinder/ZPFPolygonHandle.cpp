#include "runtime/pathfinder/ZPFPolygonHandle.h"

using platform::NavSystem;

const ZPFPolygonHandle g_EmptyPolygonHandle;

ZPFPolygonHandle::ZPFPolygonHandle(const ZPFPolygonHandle& other) {
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr && other.m_Ref.holder != nullptr) kit->CopyRef(m_Ref, other.m_Ref);
}

ZPFPolygonHandle& ZPFPolygonHandle::operator=(const ZPFPolygonHandle& other) {
    if (this == &other) return *this;
    ZPFPolygonHandle copy(other);
    Release();
    m_Ref = copy.m_Ref;
    copy.m_Ref = {};
    return *this;
}

ZPFPolygonHandle& ZPFPolygonHandle::operator=(ZPFPolygonHandle&& other) noexcept {
    if (this == &other) return *this;
    Release();
    m_Ref = other.m_Ref;
    other.m_Ref = {};
    return *this;
}

ZPFPolygonHandle ZPFPolygonHandle::FromPolygon(platform::NavPolygon* polygon) {
    ZPFPolygonHandle h;
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr && polygon != nullptr) h.m_Ref = kit->MakeRef(polygon);
    return h;
}

void ZPFPolygonHandle::Release() {
    if (m_Ref.holder == nullptr) {
        m_Ref.space = nullptr;
        return;
    }
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr) kit->ReleaseRef(m_Ref);
    m_Ref = {};
}

bool ZPFPolygonHandle::IsValid() const {
    NavSystem* kit = NavSystem::Get();
    return kit != nullptr && m_Ref.holder != nullptr && kit->IsValid(m_Ref);
}

platform::NavPolygon* ZPFPolygonHandle::GetPolygon() const {
    NavSystem* kit = NavSystem::Get();
    return kit != nullptr && m_Ref.holder != nullptr ? kit->GetPolygon(m_Ref) : nullptr;
}

bool ZPFPolygonHandle::RefersToSame(const ZPFPolygonHandle& other) const {
    platform::NavLockScope lock(NavSystem::Get());
    return GetPolygon() == other.GetPolygon();
}

#include "runtime/pathfinder/ZPFObstacleManagerDeprecated.h"

#include <cmath>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/pathfinder/ZPathfinder.h"

using platform::NavLockScope;
using platform::NavSystem;

float PathfinderClampObstaclePenalty(float penalty) { return penalty >= 1.0f && penalty <= 15.0f ? penalty : 15.0f; }

namespace {

void ReleaseKitHandle(platform::NavObstacleHandle*& handle) {
    if (handle != nullptr) {
        if (NavSystem* kit = NavSystem::Get(); kit != nullptr) kit->ReleaseObstacleHandle(handle);
    }
    handle = nullptr;
}

platform::NavObstacleHandle* CopyKitHandle(platform::NavObstacleHandle* handle) {
    if (handle != nullptr) {
        if (NavSystem* kit = NavSystem::Get(); kit != nullptr) kit->CopyObstacleHandle(handle);
        else return nullptr;
    }
    return handle;
}

bool KitObstacleLive(const platform::NavObstacleHandle* handle) {
    NavSystem* kit = NavSystem::Get();
    return kit != nullptr && kit->IsObstacleLive(handle);
}

void EraseHandle(TArray<ZPFObstacleHandle>& list, IPFObstacleInternal* obstacle) {
    for (ZPFObstacleHandle* it = list.Begin(); it != list.End(); ++it) {
        if (it->Get() == obstacle) {
            list.EraseAt(it);
            return;
        }
    }
}

bool Contains(const TArray<ZPFObstacleHandle>& list, const IPFObstacleInternal* obstacle) {
    for (const ZPFObstacleHandle& h : list) {
        if (h.Get() == obstacle) return true;
    }
    return false;
}

} // namespace

// ---- obstacle record -----------------------------------------------------------------------------

ZPFObstacleInternalDep::ZPFObstacleInternalDep(const SMatrix& transform, const float4& size, float penalty,
                                               uint32_t blockageMask, int32_t kind)
    : m_mTransform(transform), m_vSize(size), m_fPenalty(penalty), m_nBlockageMask(blockageMask), m_nKind(kind) {}

ZPFObstacleInternalDep::~ZPFObstacleInternalDep() { ReleaseKitHandle(m_pKitHandle); }

void ZPFObstacleInternalDep::Release() {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteObject(this);
}

bool ZPFObstacleInternalDep::IsImpassable() const {
    NavSystem* kit = NavSystem::Get();
    if (kit == nullptr) return true;
    NavLockScope lock(kit);
    platform::NavObstacleParams params;
    if (!kit->GetObstacleParams(m_pKitHandle, &params)) return true;
    if (params.blockageMask != 0xFFFFFFFFu) return false;
    const float p = params.penalty;
    return params.kind == 3 || (params.kind == 0 && (p < 0.0f || p >= 15.0f || std::isnan(p)));
}

// ---- manager -------------------------------------------------------------------------------------

ZPFObstacleManagerDeprecated::ZPFObstacleManagerDeprecated(ZPathfinder* pathfinder) : m_pPathfinder(pathfinder) {}

ZPFObstacleManagerDeprecated::~ZPFObstacleManagerDeprecated() {
    Flush();
    m_aActiveObstacles.Clear();
    ReleaseRequests();
    m_aPendingObstacles.Clear();
}

ZPFObstacleHandle& ZPFObstacleManagerDeprecated::CreateObstacle(ZPFObstacleHandle& out, const SMatrix& transform,
                                                                const float4& size, float penalty, uint32_t blockageMask,
                                                                int32_t kind) {
    auto* obstacle = NewObject<ZPFObstacleInternalDep>(transform, size, penalty, blockageMask, kind);
    out = ZPFObstacleHandle(obstacle);
    m_aPendingObstacles.PushBack(out);
    return out;
}

void ZPFObstacleManagerDeprecated::RemoveObstacle(ZPFObstacleHandle& handle) {
    auto* o = static_cast<ZPFObstacleInternalDep*>(handle.Get());
    if (o == nullptr) return;
    if (o->m_nState == 0 && (o->m_nFlags & 1) != 0) {
        o->m_nFlags |= 2; // the add is in flight: removed one cycle later
    } else if (o->m_nState == 0) {
        EraseHandle(m_aPendingObstacles, o);
        o->m_nState = 4;
        handle.Reset();
    } else if (o->m_nState == 2) {
        o->m_nState = 3;
        m_aPendingObstacles.PushBack(handle);
        handle.Reset();
    }
}

void ZPFObstacleManagerDeprecated::PreUpdate() {
    for (uint32_t i = 0; i < m_aPendingObstacles.Size(); ++i) {
        const ZPFObstacleHandle handle = m_aPendingObstacles[i];
        auto* o = static_cast<ZPFObstacleInternalDep*>(handle.Get());
        uint32_t operation = 0;
        if (o->m_nState == 0) {
            operation = 1;
        } else if (o->m_nState == 3) {
            if (Contains(m_aActiveObstacles, o)) {
                m_ObstacleChangedEvent.Invoke(handle, false);
                EraseHandle(m_aActiveObstacles, o);
            }
            operation = 2;
        }
        if (operation == 0 || (o->m_nFlags & 1) != 0) continue;
        SPFObstacleRequest* r = m_aRequests.EmplaceBack();
        r->m_mTransform = o->m_mTransform;
        r->m_vSize = o->m_vSize;
        r->m_fPenalty = o->m_fPenalty;
        r->m_nBlockageMask = o->m_nBlockageMask;
        r->m_pKitHandle = CopyKitHandle(o->m_pKitHandle);
        r->m_nOperation = operation;
        r->m_Obstacle = handle;
        r->m_bFailed = false;
        o->m_nFlags |= 1;
    }
}

bool ZPFObstacleManagerDeprecated::AddKitObstacle(SPFObstacleRequest& request) {
    NavSystem* kit = NavSystem::Get();
    if (kit == nullptr) return false;
    const SMatrix& m = request.m_mTransform;
    const platform::NavVec3 centre{m.Trans.x, m.Trans.y, m.Trans.z};
    float rotation[4];
    PathfinderKitRotation(m, rotation);
    const platform::NavVec3 extents{request.m_vSize.x * 2.0f, request.m_vSize.y * 2.0f, request.m_vSize.z * 2.0f};
    platform::NavObstacleParams params;
    params.first = -1;
    params.kind = 0;
    params.penalty = request.m_fPenalty >= 1.0f && request.m_fPenalty < 15.0f ? request.m_fPenalty : 15.0f;
    params.blockageMask = request.m_nBlockageMask;
    platform::NavObstacleHandle* created = nullptr;
    {
        NavLockScope lock(kit);
        created = kit->CreateBoxObstacle(centre, rotation, extents, params);
    }
    {
        NavLockScope lock(kit);
        ReleaseKitHandle(request.m_pKitHandle);
        request.m_pKitHandle = CopyKitHandle(created);
    }
    const bool success = KitObstacleLive(request.m_pKitHandle);
    ReleaseKitHandle(created);
    return success;
}

void ZPFObstacleManagerDeprecated::ExecuteRequests() {
    for (SPFObstacleRequest& r : m_aRequests) {
        if (r.m_nOperation == 1) {
            if (!AddKitObstacle(r)) {
                r.m_nOperation = 0;
                r.m_bFailed = true;
            }
        } else if (r.m_nOperation == 2) {
            NavSystem* kit = NavSystem::Get();
            if (kit != nullptr && r.m_pKitHandle != nullptr) kit->RemoveBoxObstacle(r.m_pKitHandle);
        }
    }
}

void ZPFObstacleManagerDeprecated::PostUpdate() {
    m_bObstaclesChanged = m_bPenaltyChanged;
    m_bPenaltyChanged = false;
    for (SPFObstacleRequest& r : m_aRequests) {
        auto* o = static_cast<ZPFObstacleInternalDep*>(r.m_Obstacle.Get());
        o->m_nFlags &= uint8_t(~1u);
        if (r.m_bFailed || r.m_nOperation == 2) {
            o->m_nState = 4;
        } else if (r.m_nOperation == 1) {
            ReleaseKitHandle(o->m_pKitHandle);
            o->m_pKitHandle = CopyKitHandle(r.m_pKitHandle);
            if ((o->m_nFlags & 2) != 0) {
                o->m_nState = 3;
            } else {
                o->m_nState = 2;
                m_aActiveObstacles.PushBack(r.m_Obstacle);
                m_bObstaclesChanged = true;
                m_ObstacleChangedEvent.Invoke(r.m_Obstacle, true);
            }
        }
        if (o->m_nState == 2 || o->m_nState == 4) EraseHandle(m_aPendingObstacles, o);
    }
    ReleaseRequests();
}

void ZPFObstacleManagerDeprecated::ReleaseRequests() {
    NavLockScope lock(NavSystem::Get());
    for (SPFObstacleRequest& r : m_aRequests) ReleaseKitHandle(r.m_pKitHandle);
    m_aRequests.Reset();
}

void ZPFObstacleManagerDeprecated::SetObstaclePenalty(const ZPFObstacleHandle& handle, float penalty) {
    auto* o = static_cast<ZPFObstacleInternalDep*>(handle.Get());
    if (o == nullptr || !o->IsValid() || !KitObstacleLive(o->m_pKitHandle)) return;
    if (penalty == o->m_fPenalty) return; // not-a-number always differs
    const float clamped = PathfinderClampObstaclePenalty(penalty);
    NavSystem::Get()->SetObstaclePenalty(o->m_pKitHandle, clamped);
    o->m_fPenalty = clamped;
    m_bPenaltyChanged = true;
}

void ZPFObstacleManagerDeprecated::GetObstacleTransform(const ZPFObstacleHandle& handle, SMatrix& outTransform,
                                                        float4& outSize) {
    if (!handle.IsValid()) return;
    outTransform = handle->GetTransform();
    outSize = handle->GetSize();
}

void ZPFObstacleManagerDeprecated::GetObstacle(ZPFObstacleHandle& out, int32_t index, SMatrix& outTransform,
                                               float4& outSize) {
    if (index < 0 || uint32_t(index) >= m_aActiveObstacles.Size() || m_aActiveObstacles[uint32_t(index)].IsEmpty()) {
        outTransform = SMatrix::Identity();
        outSize = float4::Zero();
        out.Reset();
        return;
    }
    out = m_aActiveObstacles[uint32_t(index)];
    outTransform = out->GetTransform();
    outSize = out->GetSize();
}

void ZPFObstacleManagerDeprecated::Flush() {
    PreUpdate();
    ExecuteRequests();
    PostUpdate();
}

void ZPFObstacleManagerDeprecated::Update() {
    if (m_pPathfinder != nullptr && m_pPathfinder->GetNavmeshCount() != 0 && m_pPathfinder->HasNavmesh()) Flush();
}

void ZPFObstacleManagerDeprecated::Clear() {
    Flush();
    m_aActiveObstacles.Clear();
}

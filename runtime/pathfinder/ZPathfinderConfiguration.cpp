#include "runtime/pathfinder/ZPathfinderConfiguration.h"

#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

// The holder of a resource whose entry is installed (state 4 with an object), else null.
const ZNavpowerNavmeshHolder* InstalledHolder(const ZResourcePtr& resource) {
    if (resource.IsNull() || resource.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<const ZNavpowerNavmeshHolder*>(resource.GetRawPointer());
}

} // namespace

ZPathfinderConfiguration::ZPathfinderConfiguration(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

ZPathfinderConfiguration::~ZPathfinderConfiguration() {
    m_rPivot = ZEntityRef();
    m_NavpowerResourceID.Release();
}

void ZPathfinderConfiguration::OnPivotChanged(const ZEntityRef&, const SMatrix43&) { ReloadNavmesh(m_NavpowerResourceID); }

void ZPathfinderConfiguration::ReloadNavmesh(const ZResourcePtr& previous) {
    ZPathfinder* pathfinder = GetPathfinder();
    if (pathfinder == nullptr) return;
    if (InstalledHolder(previous) != nullptr) pathfinder->RemoveNavmesh(this);
    const ZNavpowerNavmeshHolder* holder = InstalledHolder(m_NavpowerResourceID);
    if (holder == nullptr) return;
    const ZSharedBuffer* buffer = holder->m_pBuffer;
    const uint8_t* data = buffer != nullptr ? buffer->GetData() : nullptr;
    if (ZSpatialEntity* pivot = m_rPivot.GetRawPointer(); pivot != nullptr) {
        // The pivot's world matrix, brought up to date when dirty.
        pathfinder->AddNavmeshTransformed(this, data, ZSharedBuffer::GetLength(buffer),
                                          PathfinderAffineRows(pivot->GetWorldMatrix()));
    } else {
        pathfinder->AddNavmesh(this, data, ZSharedBuffer::GetLength(buffer));
    }
}

void ZPathfinderConfiguration::Init() {
    MarkBaseHookCalled();
    if (ZSpatialEntity* pivot = m_rPivot.GetRawPointer(); pivot != nullptr)
        pivot->AddChangeListener(ZSpatialEntity::TransformListener(this, &ZPathfinderConfiguration::OnPivotChanged));
    ReloadNavmesh(ZResourcePtr());
}

void ZPathfinderConfiguration::Stop() {
    MarkBaseHookCalled();
    if (ZSpatialEntity* pivot = m_rPivot.GetRawPointer(); pivot != nullptr)
        pivot->RemoveChangeListener(ZSpatialEntity::TransformListener(this, &ZPathfinderConfiguration::OnPivotChanged));
    if (InstalledHolder(m_NavpowerResourceID) != nullptr) {
        if (ZPathfinder* pathfinder = GetPathfinder(); pathfinder != nullptr) pathfinder->RemoveNavmesh(this);
    }
}

void ZPathfinderConfiguration::SetNavpowerResourceID(void* storage, const void* value, int64_t context, bool notify) {
    auto* member = static_cast<TResourcePtr<ZNavpowerNavmeshHolder>*>(storage);
    const auto& next = *static_cast<const TResourcePtr<ZNavpowerNavmeshHolder>*>(value);
    if (!notify) {
        *member = next;
        return;
    }
    auto* self = reinterpret_cast<ZPathfinderConfiguration*>(static_cast<char*>(storage) - context);
    const ZResourcePtr old = *member;
    *member = next;
    self->ReloadNavmesh(old);
}

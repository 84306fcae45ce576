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

ZPathfinderConfiguration::~ZPathfinderConfiguration() { m_NavpowerResourceID.Release(); }

void ZPathfinderConfiguration::ReloadNavmesh(const ZResourcePtr& previous) {
    ZPathfinder* pathfinder = GetPathfinder();
    if (pathfinder == nullptr) return;
    if (InstalledHolder(previous) != nullptr) pathfinder->RemoveNavmesh(this);
    const ZNavpowerNavmeshHolder* holder = InstalledHolder(m_NavpowerResourceID);
    if (holder == nullptr) return;
    const ZSharedBuffer* buffer = holder->m_pBuffer;
    pathfinder->AddNavmesh(this, buffer != nullptr ? buffer->GetData() : nullptr, ZSharedBuffer::GetLength(buffer));
}

void ZPathfinderConfiguration::Init() {
    MarkBaseHookCalled();
    ReloadNavmesh(ZResourcePtr());
}

void ZPathfinderConfiguration::Stop() {
    MarkBaseHookCalled();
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

#include "runtime/gameentities/ZPhysicsWorldEntity.h"

#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/physics/ZPhysicsWorldSettings.h"

namespace {

ZPhysicsWorldEntity* g_pCurrentWorld = nullptr;

} // namespace

ZPhysicsWorldEntity* GetCurrentPhysicsWorldEntity() { return g_pCurrentWorld; }

SVector3& GetDefaultPhysicsWorldSize() {
    static SVector3 s_Size = {250.0f, 250.0f, 100.0f};
    return s_Size;
}

ZPhysicsWorldEntity::ZPhysicsWorldEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {
    if (g_pCurrentWorld == nullptr) g_pCurrentWorld = this;
}

ZPhysicsWorldEntity::~ZPhysicsWorldEntity() {
    if (g_pCurrentWorld == this) g_pCurrentWorld = nullptr;
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bSubscribed && loop != nullptr) {
        loop->RemoveEventListener("StartSingletons"_zs, GameLoopEventDelegate(this, &ZPhysicsWorldEntity::OnStartSingletons));
    }
}

void* ZPhysicsWorldEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZPhysicsWorldEntity::Init() {
    ZEntityImpl::Init();
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (loop != nullptr && !m_bSubscribed) {
        loop->AddEventListener("StartSingletons"_zs, GameLoopEventDelegate(this, &ZPhysicsWorldEntity::OnStartSingletons), 104);
        m_bSubscribed = true;
    }
    ApplyGravity();
    ApplyIntegrationRate();
    ApplyMaxNumSubSteps();
}

void ZPhysicsWorldEntity::ApplyGravity() {
    GetPhysicsWorldSettings().SetGravity(float4(m_vGravity.x, m_vGravity.y, m_vGravity.z, 1.0f));
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bTray && loop != nullptr && loop->GetPlayState() != ePlayMode_Stopped) GetPhysicsWorldSettings().SetSceneTray(true);
}

void ZPhysicsWorldEntity::ApplyIntegrationRate() { GetPhysicsWorldSettings().SetIntegrationRate(m_nIntegrationRate); }

void ZPhysicsWorldEntity::ApplyMaxNumSubSteps() { GetPhysicsWorldSettings().SetMaxNumSubSteps(m_nMaxNumSubSteps); }

void ZPhysicsWorldEntity::OnSetGravity(const SVector3& gravity) {
    GetPhysicsWorldSettings().SetGravity(float4(gravity.x, gravity.y, gravity.z, 1.0f));
}

void ZPhysicsWorldEntity::OnStartSingletons(const ZString&, const ZVariantRef&) {
    ApplyGravity();
    ApplyIntegrationRate();
    ApplyMaxNumSubSteps();
    if (m_bTray) GetPhysicsWorldSettings().SetSceneTray(true);
}

void ComputePhysicsWorldBounds() {
    const SVector3& size = GetDefaultPhysicsWorldSize();
    float4 minimum(-size.x * 0.5f, -size.y * 0.5f, -size.z * 0.5f, 0.0f);
    float4 maximum(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f);
    const ZPhysicsWorldEntity* world = GetCurrentPhysicsWorldEntity();
    IBoxVolumeEntity* box = world != nullptr ? world->m_WorldBounds.GetRawPointer() : nullptr;
    ZSpatialEntity* spatial = box != nullptr ? world->m_WorldBounds.GetEntityRef().QueryInterface<ZSpatialEntity>() : nullptr;
    if (spatial != nullptr) {
        // A bounds entity that is no box volume has no size: the default bounds stay.
        const SVector3& boxSize = box->GetGlobalSize();
        spatial->UpdateWorldTransform();
        const float4 centre = spatial->GetWorldPosition();
        minimum = float4(centre.x - boxSize.x * 0.5f, centre.y - boxSize.y * 0.5f, centre.z - boxSize.z * 0.5f, 0.0f);
        maximum = float4(centre.x + boxSize.x * 0.5f, centre.y + boxSize.y * 0.5f, centre.z + boxSize.z * 0.5f, 0.0f);
    }
    GetPhysicsWorldSettings().SetWorldBounds(minimum, maximum);
}

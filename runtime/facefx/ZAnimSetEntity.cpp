#include "runtime/facefx/ZAnimSetEntity.h"

#include "platform/face/FaceActor.h"

ZAnimSetEntity::~ZAnimSetEntity() { m_animSetResourceID.Release(); }

void* ZAnimSetEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimSetEntity>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

platform::FaceAnimSet* ZAnimSetEntity::GetAnimSet() const {
    return m_animSetResourceID.GetState() == RESOURCE_STATE_VALID ? m_animSetResourceID.GetRawPointer() : nullptr;
}

void ZAnimSetEntity::Mount() {
    m_bMounted = false;
    platform::FaceAnimSet* set = GetAnimSet();
    if (m_pActor == nullptr) {
        m_bMounted = true;
        return;
    }
    if (set == nullptr) return;
    // A set of the same name that is there already serves (the runtime refuses a second one).
    if (!m_pActor->HoldsAnimSet(set->GetName())) m_pActor->MountAnimSet(set);
    m_bMounted = true;
}

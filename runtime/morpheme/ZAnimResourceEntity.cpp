#include "runtime/morpheme/ZAnimResourceEntity.h"

ZAnimResourceEntity::~ZAnimResourceEntity() { m_animationResourceID.Release(); }

void* ZAnimResourceEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimResourceEntity>()) return this;
    if (type == IAnimResourceEntity::StaticTypeID()) return static_cast<IAnimResourceEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

platform::AnimSource* ZAnimResourceEntity::GetAnimation() {
    const SAnimationResource* record = m_animationResourceID.IsValid() ? m_animationResourceID.GetRawPointer() : nullptr;
    return record != nullptr ? record->GetSource() : nullptr;
}

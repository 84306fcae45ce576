#include "runtime/morpheme/BoneAnimatorChain.h"

#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/entity/ZEntityType.h"

const TEntityRef<IBoneAnimator>* FindBoneAnimatorProperty(const ZEntityRef& entity) {
    if (!entity) return nullptr;
    const SEntityPropertyEntry* entry = entity.GetEntityType()->FindProperty(kBoneAnimatorPropertyID);
    if (entry == nullptr || entry->m_pProperty == nullptr || entry->m_pProperty->m_pType != TypeOf<TEntityRef<IBoneAnimator>>() ||
        (entry->m_pProperty->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) {
        return nullptr;
    }
    return static_cast<const TEntityRef<IBoneAnimator>*>(entity.At(entry->m_nOffset));
}

bool SetBoneAnimatorProperty(const ZEntityRef& entity, const ZEntityRef& animator) {
    if (!entity) return false;
    const TEntityRef<IBoneAnimator> value(animator);
    const ZVariantRef variant(value);
    return entity.SetProperty(kBoneAnimatorPropertyID, &variant, true);
}

#pragma once
// The "m_BoneAnimator" property through which skinned entities and bone animators name the next
// animator of their chain.
#include "runtime/animation/IBoneAnimator.h"
#include "runtime/entity/TEntityRef.h"

// The property id of "m_BoneAnimator" (CRC-32 of the name).
inline constexpr uint32_t kBoneAnimatorPropertyID = 0xFE23F07F;

// The entity's stored "m_BoneAnimator" property (a TEntityRef<IBoneAnimator> member), or null when
// the entity is empty or has no such stored property.
const TEntityRef<IBoneAnimator>* FindBoneAnimatorProperty(const ZEntityRef& entity);

// Writes the entity's "m_BoneAnimator" through the property system, with notification, so that its
// change handler runs; false when the entity has no such property.
bool SetBoneAnimatorProperty(const ZEntityRef& entity, const ZEntityRef& animator);

#pragma once
// The reflected bone animator interface and TEntityRef<IBoneAnimator>, the type of a skinned
// entity's "m_BoneAnimator" property. Registered by the runtime animation module's types.
void RegisterBoneAnimatorTypes();

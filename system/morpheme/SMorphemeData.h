#pragma once
// SMorphemeData: what a network instance tells the engine's nodes and the network update about the
// character it animates. Every network of an instance carries a pointer to it as user data.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/string/ZString.h"

class ZResourcePtr;

class SMorphemeData {
public:
    virtual ~SMorphemeData() = default;
    // The animation resource of the published override of that name (same length, same bytes),
    // or null.
    virtual const ZResourcePtr* FindAnimationOverride(const ZString& name) = 0;
    // The bone count of the character's rig; the network writes no pose when it is 0.
    virtual uint32_t GetBoneCount() = 0;
    // Begin and end of the rig's bind pose (one entry a bone), or two nulls.
    virtual void GetBindPose(const SQV*& begin, const SQV*& end) = 0;
    // For each bone, the network rig channel that drives it (-1: none); null without one.
    virtual const int32_t* GetBoneMap() = 0;
    virtual const int32_t* GetParentIndices() = 0;
    virtual const void* GetRigDefinition() = 0;
    // Always 128.
    virtual uint32_t GetMaxBones() = 0;
};

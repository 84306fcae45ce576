#pragma once
// ZAnimationBonePose: the pose every producer and consumer of bone poses exchanges. Per bone a
// local rotation and translation, then one bounds entry (minimum, maximum), then, when
// m_bHasScale is set, a scale record of three floats per bone. A buffer for n bones takes
// 32 (n + 1) bytes, or 44 n + 32 with scale.
#include <cstdint>

#include "runtime/animation/BoneTransforms.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/module/IModule.h"

class ZAnimationRig;

class ZAnimationBonePose : public IComponentInterface {
public:
    ZAnimationBonePose() = default;
    // From an argument list: none -> Init(null, 0); one 32-bit count -> Init(null, count); a
    // pointer to pose entries and a 32-bit count -> Init(entries, count). Arguments of other
    // types count as absent.
    ZAnimationBonePose(int32_t argumentCount, const ZVariantRef* arguments);
    // The same from a component's construction arguments.
    explicit ZAnimationBonePose(const SComponentArguments& arguments) : ZAnimationBonePose(arguments.m_nCount, arguments.m_pValues) {}
    ~ZAnimationBonePose() override;
    ZAnimationBonePose(const ZAnimationBonePose&) = delete;
    ZAnimationBonePose& operator=(const ZAnimationBonePose&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    // Frees the object (it came from the default allocator).
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZAnimationBonePose>(); }

    // Makes room for count bones in the current layout; keeps the bone count when the buffer is
    // big enough already.
    void Reserve(uint32_t count);
    void Init(const SQV* source, uint32_t count);
    // Fills the bounds entry from the bone volumes (full composition, bone 0 included).
    void ComputeBounds(const int32_t* parents, const SBoneRecord* boneVolumes);
    // Rebuilds local entries from per-bone skinning transforms of the rig.
    void SetFromSkinTransforms(const ZAnimationRig& rig, const SQV* skinTransforms);

    SQV* GetEntries() { return reinterpret_cast<SQV*>(m_pBuffer); }
    const SQV* GetEntries() const { return reinterpret_cast<const SQV*>(m_pBuffer); }
    float4& BoundsMin() { return reinterpret_cast<float4*>(m_pBuffer)[2 * m_nBoneCount]; }
    float4& BoundsMax() { return reinterpret_cast<float4*>(m_pBuffer)[2 * m_nBoneCount + 1]; }
    const float4& BoundsMin() const { return reinterpret_cast<const float4*>(m_pBuffer)[2 * m_nBoneCount]; }
    const float4& BoundsMax() const { return reinterpret_cast<const float4*>(m_pBuffer)[2 * m_nBoneCount + 1]; }
    SVector3* GetScales() { return m_bHasScale ? reinterpret_cast<SVector3*>(m_pBuffer + 32 * (size_t(m_nBoneCount) + 1)) : nullptr; }
    const SVector3* GetScales() const {
        return m_bHasScale ? reinterpret_cast<const SVector3*>(m_pBuffer + 32 * (size_t(m_nBoneCount) + 1)) : nullptr;
    }

    uint8_t* m_pBuffer = nullptr;
    uint32_t m_nBoneCount = 0;
    uint32_t m_nCapacity = 0;
    uint8_t m_bHasScale = 0;
    uint8_t m_bBoundsValid = 0;
};

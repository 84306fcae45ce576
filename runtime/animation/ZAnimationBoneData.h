#pragma once
// The bone data resource ("BORG") of one skeleton, installed: per-bone records, constraint records
// of the xtra bones, named poses and the ready rig. Its installer reads the resource as outside
// input: every count and offset is checked against the data; a malformed resource fails to
// install.
#include <cstdint>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ZRuntimeResourceID.h"

struct SNamedPose;
struct SNamedPoseLookup;

inline constexpr uint32_t kResourceTypeBoneData = 0x424F5247; // BORG

class ZAnimationBoneData {
public:
    ZAnimationBoneData() = default;
    virtual ~ZAnimationBoneData();
    ZAnimationBoneData(const ZAnimationBoneData&) = delete;
    ZAnimationBoneData& operator=(const ZAnimationBoneData&) = delete;

    // Builds everything from a resource's bytes; false when they are malformed (the object is
    // then left empty).
    bool Build(const uint8_t* data, uint32_t size);
    // Twist bones, constraints and bounds of a pose of this skeleton (the default twist table, the
    // rig's bind pose as reference); the pose's bounds-valid flag is left as it is.
    void PostProcessPose(ZAnimationBonePose& pose) const;
    // The named pose of a name, or null.
    const SNamedPose* FindNamedPose(const ZString& name) const;

    uint8_t m_bInstalled = 0;
    uint32_t m_nBoneCount = 0;
    uint32_t m_nHeaderWord1 = 0;
    uint8_t* m_pConstraints = nullptr;
    SBoneRecord* m_pBoneRecords = nullptr;
    TArray<SNamedPose*> m_aNamedPoses;
    THashMap<uint32_t, uint32_t> m_mapNamedPoseIndex;
    SNamedPoseLookup* m_pNamedPoseLookup = nullptr;
    ZAnimationRig m_Rig;
    ZRuntimeResourceID m_ridResource = ZRuntimeResourceID::FromUInt64(~0ull);
};

class ZAnimationBoneDataInstaller final : public TResourceInstallerBase<ZAnimationBoneDataInstaller> {
public:
    ~ZAnimationBoneDataInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

// The marker component of the module.
class ZAnimator final : public IComponentInterface {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimator>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return type == TypeOf<ZAnimator>() ? this : nullptr; }
};

// The reader of the installer on its own (fuzz target): builds and frees; true when it reads.
bool ReadBoneDataBytes(const uint8_t* data, uint32_t size);

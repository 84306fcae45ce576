#pragma once
// The installed objects of the animation resources: rigs ("MRTR"), clips ("MJBA"), networks
// ("MRTN"), bone masks ("BMSK") and select matrices ("SLMX"). Their constructors read the
// resource bytes as outside input: every count and offset is checked against the data, and a
// missing rig, clip or metadata dependency fails the construction (the install then fails).
#include <cstdint>

#include "platform/anim/AnimNetworkDef.h"
#include "platform/anim/AnimRigDef.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ZRuntimeResourceID.h"
#include "system/morpheme/IVariationInstance.h"
#include "system/morpheme/ZAnimSourceOKV.h"

class ZResourceReader;
struct ZAMDTake;

// Four-letter type codes.
inline constexpr uint32_t kResourceTypeNetwork = 0x4D52544E;      // MRTN
inline constexpr uint32_t kResourceTypeAnimation = 0x4D4A4241;    // MJBA
inline constexpr uint32_t kResourceTypeRig = 0x4D525452;          // MRTR
inline constexpr uint32_t kResourceTypeMetadata = 0x41544D44;     // ATMD
inline constexpr uint32_t kResourceTypeVariation = 0x41535641;    // ASVA
inline constexpr uint32_t kResourceTypeBoneMask = 0x424D534B;     // BMSK
inline constexpr uint32_t kResourceTypeSelectMatrix = 0x534C4D58; // SLMX

// ---- rig ----------------------------------------------------------------------------------------

// The installed rig: the rig binary used in place, with the table from global bone id to channel
// kept in the rig definition and rebuilt at every bone registry reset.
struct SAnimationRigResource {
    ZResourceReader* m_pReader = nullptr;
    platform::AnimRigDef* m_pRigDef = nullptr;
    ZRuntimeResourceID m_RuntimeID;

    // Locates the rig in the reader's bytes, builds its global bone table and starts listening
    // to registry resets. False when the bytes are not a rig.
    bool Construct(const SResourcePending& pending);
    void Destroy();
    void OnBoneRegistryReset();
};

// Builds the rig's table from global bone id to channel (channels 1 and up; the root is left
// out), registering the names; the old table is freed first.
void BuildGlobalBoneTable(platform::AnimRigDef* rig);
// The channel of a global bone id, -1 when the rig has none.
int32_t GetRigChannelOfGlobalId(const platform::AnimRigDef* rig, int32_t globalId);

// ---- animation clip -----------------------------------------------------------------------------

struct SAnimChannelTable {
    uint64_t m_pEntries; // -> m_nCount int32 (the rig channel of each clip channel)
    int32_t m_nCount;
    uint32_t m_nZero;
};

struct SAnimationResource {
    ZRuntimeResourceID m_RuntimeID;
    uint8_t m_aHeader[48];
    SAnimChannelTable* m_pChannelTable = nullptr;
    SAnimScaleData* m_pScaleData = nullptr;
    ZAnimSourceOKV* m_pAnimationSource = nullptr;
    SAnimChannelMap* m_pChannelMap = nullptr;
    SAnimEventTrackSet* m_pEventTracks = nullptr;
    const platform::AnimRigDef* m_pRigDef = nullptr;

    // False (the record then owns nothing) when the data is malformed or a dependency is missing.
    bool Construct(const SResourcePending& pending);
    void Destroy();
    platform::AnimSource* GetSource() const { return m_pAnimationSource != nullptr ? m_pAnimationSource->AsSource() : nullptr; }

private:
    bool BuildEventTracks(const ZAMDTake& take);
};

// ---- bone masks and select matrices ------------------------------------------------------------

class ZBoneMaskResource final : public IBoneMask {
public:
    const float* GetWeights() override { return m_aWeights.Data(); }
    uint32_t GetWeightCount() override { return m_aWeights.Size(); }
    // Reads the weights (a BIN1 array of 4-byte values); false when the data does not read.
    bool Construct(const SResourcePending& pending);

    TArray<float> m_aWeights;
};

class ZSelectMatrixResource final : public ISelectMatrix {
public:
    float GetFirstValue() override { return m_fFirst; }
    float GetSecondValue() override { return m_fSecond; }
    int32_t GetIntValue() override { return m_nValue; }
    const int32_t* GetEntries() override { return m_aEntries.Data(); }
    // float, float, int32, uint32 N, N int32: false when the data is shorter than N says.
    bool Read(const uint8_t* data, uint32_t size);

    float m_fFirst = 0.0f;
    float m_fSecond = 0.0f;
    int32_t m_nValue = 0;
    TArray<int32_t> m_aEntries;
};

// ---- network ----------------------------------------------------------------------------------

struct SNetworkResource {
    ZResourceReader* m_pReader = nullptr;
    platform::AnimNetworkDef* m_pNetworkDef = nullptr;
    ZRuntimeResourceID m_RuntimeID;
    TArray<platform::AnimSource*> m_aClipSources;
    TArray<void*> m_aBoneMasks;       // ZBoneMaskResource (IBoneMask) or null
    TArray<void*> m_aSelectMatrices;  // ZSelectMatrixResource (ISelectMatrix) or null

    // The dependency counts of the resource: clips, masks, matrices (the rig last).
    struct SCounts {
        uint32_t m_nClips, m_nMasks, m_nMatrices;
    };
    static SCounts CountDependencies(const ZResourceReader& reader);

    // False when the definition does not locate (malformed bytes, an unknown node type) or the
    // rig or a clip is missing.
    bool Construct(const SResourcePending& pending);
    void Destroy();
};

// Registers the resource pointer types of the animation resources (once).
void RegisterAnimationResourceTypes();

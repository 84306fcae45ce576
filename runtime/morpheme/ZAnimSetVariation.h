#pragma once
// ZAnimSetVariation: the installed anim set variation ("ASVA"): animations and bone masks by name
// (case-sensitive), asked for by the networks that run with the variation.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/resource/ZResourcePtr.h"

// One entry of an ASVA resource's BIN1 array.
struct SPackedAnimSetEntry {
    ZString m_sName;
    TResourcePtr<SAnimationResource> m_pAnimation;
    TResourcePtr<ZBoneMaskResource> m_pBoneMask; // may be empty

    bool operator==(const SPackedAnimSetEntry& other) const {
        return m_sName == other.m_sName && m_pAnimation == other.m_pAnimation && m_pBoneMask == other.m_pBoneMask;
    }
};
static_assert(sizeof(SPackedAnimSetEntry) == 32 && offsetof(SPackedAnimSetEntry, m_pAnimation) == 16 &&
              offsetof(SPackedAnimSetEntry, m_pBoneMask) == 24);

class ZAnimSetVariation final : public IVariationInstance {
public:
    const platform::AnimSource* GetAnimation(const ZString& name) override;
    bool IsAnimationInstalled(const ZString& name) override;
    bool HasAnimation(const ZString& name) override;
    SWeightRange GetBoneMask(const ZString& name) override;
    bool IsEmpty() override { return m_mapAnimations.Count() == 0; }

    THashMap<ZString, TResourcePtr<SAnimationResource>> m_mapAnimations;
    THashMap<ZString, TResourcePtr<ZBoneMaskResource>> m_mapBoneMasks;
};

// Registers SPackedAnimSetEntry, its array and the resource record types it names (once).
void RegisterAnimSetVariationTypes();

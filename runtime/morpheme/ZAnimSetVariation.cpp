// The element access of arrays of records larger than TArray's inline storage inlines the
// inline-storage relocation, a path those arrays never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/morpheme/ZAnimSetVariation.h"

#include <mutex>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/resource/ResourceTypes.h"
#include "system/morpheme/ZAMDTake.h"

const platform::AnimSource* ZAnimSetVariation::GetAnimation(const ZString& name) {
    const TResourcePtr<SAnimationResource>* pointer = m_mapAnimations.FindValue(name);
    if (pointer == nullptr) return nullptr;
    // A reference of its own while the entry is looked at.
    const TResourcePtr<SAnimationResource> held(*pointer);
    const SAnimationResource* resource = held.GetRawPointer();
    return resource != nullptr ? resource->GetSource() : nullptr;
}

bool ZAnimSetVariation::IsAnimationInstalled(const ZString& name) {
    const TResourcePtr<SAnimationResource>* pointer = m_mapAnimations.FindValue(name);
    return pointer != nullptr && pointer->GetRawPointer() != nullptr;
}

bool ZAnimSetVariation::HasAnimation(const ZString& name) { return m_mapAnimations.FindValue(name) != nullptr; }

IVariationInstance::SWeightRange ZAnimSetVariation::GetBoneMask(const ZString& name) {
    const TResourcePtr<ZBoneMaskResource>* pointer = m_mapBoneMasks.FindValue(name);
    ZBoneMaskResource* mask = pointer != nullptr ? pointer->GetRawPointer() : nullptr;
    if (mask == nullptr) return SWeightRange{nullptr, nullptr};
    return SWeightRange{mask->GetWeights(), mask->GetWeights() + mask->GetWeightCount()};
}

namespace {

template <typename T>
ZClassTypeInfo MakeOpaqueType(STypeNameBuffer& name) {
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<T>(name, &TTypeOperations<T>::s_Table, TYPEINFO_CLASS);
    return info;
}

constinit STypeNameBuffer s_NetworkName("SNetworkResource");
constinit STypeNameBuffer s_AnimationName("SAnimationResource");
constinit STypeNameBuffer s_RigName("SAnimationRigResource");
constinit STypeNameBuffer s_BoneMaskName("ZBoneMaskResource");
constinit STypeNameBuffer s_SelectMatrixName("ZSelectMatrixResource");
constinit STypeNameBuffer s_VariationName("ZAnimSetVariation");
constinit STypeNameBuffer s_EntryName("SPackedAnimSetEntry");
constinit TTemplateTypeNameBuffer<1> s_EntryArrayName("TArray", TypeOf<SPackedAnimSetEntry>());
constinit TTemplateTypeNameBuffer<1> s_FloatArrayName("TArray", TypeOf<float>());

constinit STypeMember s_aEntryMembers[] = {
    VANTOR_TYPE_MEMBER(SPackedAnimSetEntry, m_sName),
    VANTOR_TYPE_MEMBER(SPackedAnimSetEntry, m_pAnimation),
    VANTOR_TYPE_MEMBER(SPackedAnimSetEntry, m_pBoneMask),
};
constinit ZClassTypeInfo s_EntryType = MakeClassTypeInfo<SPackedAnimSetEntry>(s_EntryName, s_aEntryMembers);
constinit ZArrayTypeInfo s_EntryArrayType = MakeArrayTypeInfo<SPackedAnimSetEntry>(s_EntryArrayName);
constinit ZArrayTypeInfo s_FloatArrayType = MakeArrayTypeInfo<float>(s_FloatArrayName);

} // namespace

void RegisterAnimSetVariationTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        static ZClassTypeInfo s_Network = MakeOpaqueType<SNetworkResource>(s_NetworkName);
        static ZClassTypeInfo s_Animation = MakeOpaqueType<SAnimationResource>(s_AnimationName);
        static ZClassTypeInfo s_Rig = MakeOpaqueType<SAnimationRigResource>(s_RigName);
        static ZClassTypeInfo s_BoneMask = MakeOpaqueType<ZBoneMaskResource>(s_BoneMaskName);
        static ZClassTypeInfo s_SelectMatrix = MakeOpaqueType<ZSelectMatrixResource>(s_SelectMatrixName);
        static ZClassTypeInfo s_Variation = MakeOpaqueType<ZAnimSetVariation>(s_VariationName);
        RegisterAnimationMetadataTypes();
        ZTypeRegistry* registry = GetTypeRegistry();
        for (ZClassTypeInfo* type : {&s_Network, &s_Animation, &s_Rig, &s_BoneMask, &s_SelectMatrix, &s_Variation}) {
            registry->RegisterTypeOnce(type);
        }
        RegisterAnimationResourceTypes();
        registry->RegisterTypeOnce(&s_EntryType);
        registry->RegisterTypeOnce(&s_EntryArrayType);
        registry->RegisterTypeOnce(&s_FloatArrayType);
    });
}

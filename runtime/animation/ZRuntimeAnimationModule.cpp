#include "runtime/animation/ZRuntimeAnimationModule.h"

#include <mutex>
#include <new>

#include "runtime/animation/BoneAnimatorTypes.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/module/TStaticObject.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

TStaticObject<ZAnimator> g_Animator;
TStaticObject<ZAnimationBoneDataInstaller> g_Installer;
TStaticObject<ZGlobalBoneRegistry> g_Registry;

// The pose type: constructed in place from an argument list (none, a count, or entries and a count).
VANTOR_CONSTRUCTOR_FUNCTION void ConstructPoseFromArguments(void* memory, const void* arguments) {
    const auto& list = *static_cast<const SComponentArguments*>(arguments);
    ::new (memory) ZAnimationBonePose(list.m_nCount, list.m_pValues);
}

constinit STypeNameBuffer s_PoseName("ZAnimationBonePose");
STypeConstructor s_aPoseConstructors[1];
ZClassTypeInfo s_PoseType;
// The bone data record, known by name so that TResourcePtr<ZAnimationBoneData> properties print.
constinit STypeNameBuffer s_BoneDataName("ZAnimationBoneData");
ZClassTypeInfo s_BoneDataType;

} // namespace

void RegisterRuntimeAnimationTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        s_PoseType = ZClassTypeInfo{};
        static_cast<ZTypeInfo&>(s_PoseType) =
            MakeTypeInfo<ZAnimationBonePose>(s_PoseName, &TInterfaceTypeOperations<ZAnimationBonePose>::s_Operations, TYPEINFO_CLASS);
        s_aPoseConstructors[0] = MakeTypeConstructorByReference<SComponentArguments>(&ConstructPoseFromArguments);
        s_PoseType.m_nConstructorCount = 1;
        s_PoseType.m_pConstructors = s_aPoseConstructors;
        GetTypeRegistry()->RegisterTypeOnce(&s_PoseType);
        static_cast<ZTypeInfo&>(s_BoneDataType) =
            MakeTypeInfo<ZAnimationBoneData>(s_BoneDataName, &TTypeOperations<ZAnimationBoneData>::s_Table, TYPEINFO_CLASS);
        GetTypeRegistry()->RegisterTypeOnce(&s_BoneDataType);
    });
    RegisterResourceTypes();
    RegisterResourcePtrType<ZAnimationBoneData>();
    RegisterBoneAnimatorTypes();
}

ZRuntimeAnimationModule::ZRuntimeAnimationModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Animation")) {}

void ZRuntimeAnimationModule::RegisterComponents() {
    RegisterRuntimeAnimationTypes();
    RegisterManager(g_Animator.Construct());
    ZAnimationBoneDataInstaller* installer = g_Installer.Construct();
    installer->Register(kResourceTypeBoneData);
    RegisterManager(installer);
    RegisterComponent<ZAnimationBonePose, ZAnimationBonePose, 1>(ZString::FromLiteral("AnimationBonePose"));
    RegisterManager(g_Registry.Construct());
}

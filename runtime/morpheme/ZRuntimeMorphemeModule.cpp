#include "runtime/morpheme/ZRuntimeMorphemeModule.h"

#include "runtime/core/module/TStaticObject.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/ZAnimPlayerEntityManager.h"
#include "runtime/morpheme/ZMorphemeMediator.h"

namespace {

TStaticObject<ZMorphemeMediator> g_Mediator;
TStaticObject<ZNetworkInstaller> g_NetworkInstaller;
TStaticObject<ZAnimationInstaller> g_AnimationInstaller;
TStaticObject<ZRigInstaller> g_RigInstaller;
TStaticObject<ZAMDInstaller> g_MetadataInstaller;
TStaticObject<ZAnimSetVariationInstaller> g_VariationInstaller;
TStaticObject<ZAnimPlayerEntityManager> g_AnimPlayerManager;
TStaticObject<ZBoneMaskInstaller> g_BoneMaskInstaller;
TStaticObject<ZSelectMatrixInstaller> g_SelectMatrixInstaller;

// Sets an installer up for its type and adds it to the module's components.
template <typename T>
void AddInstaller(ZSimpleModuleBase& module, TStaticObject<T>& storage, uint32_t type) {
    T* installer = storage.Construct();
    installer->Register(type);
    module.RegisterManager(installer);
}

} // namespace

ZRuntimeMorphemeModule::ZRuntimeMorphemeModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Morpheme")) {}

void ZRuntimeMorphemeModule::RegisterComponents() {
    RegisterRuntimeMorphemeTypes();
    RegisterManager(g_Mediator.Construct());
    AddInstaller(*this, g_NetworkInstaller, kResourceTypeNetwork);
    AddInstaller(*this, g_AnimationInstaller, kResourceTypeAnimation);
    AddInstaller(*this, g_RigInstaller, kResourceTypeRig);
    AddInstaller(*this, g_MetadataInstaller, kResourceTypeMetadata);
    AddInstaller(*this, g_VariationInstaller, kResourceTypeVariation);
    RegisterManager(g_AnimPlayerManager.Construct());
    AddInstaller(*this, g_BoneMaskInstaller, kResourceTypeBoneMask);
    AddInstaller(*this, g_SelectMatrixInstaller, kResourceTypeSelectMatrix);
}

#include "runtime/entity/ZRuntimeEntityModule.h"

#include <new>

#include "application/services/ApplicationOptions.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZEntitySingletonManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/entity/ZSharedValueDataManager.h"
#include "runtime/entity/StartSceneLoader.h"
#include "runtime/entity/ZVRManager.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/core/module/TStaticObject.h"

namespace {

TStaticObject<ZGameTimeManager> g_GameTimeManager;
TStaticObject<ZActivationManager> g_ActivationManager;
TStaticObject<ZNamedGameEventManager> g_NamedGameEventManager;
TStaticObject<ZGameLoopManager> g_GameLoopManager;
TStaticObject<ZGameModeManager> g_GameModeManager;
TStaticObject<ZEntityManager> g_EntityManager;
TStaticObject<ZBoolConditionManager> g_BoolConditionManager;
TStaticObject<ZEntitySingletonManager> g_EntitySingletonManager;
TStaticObject<ZSharedValueDataManager> g_SharedValueDataManager;
TStaticObject<ZVRManager> g_VRManager;

// The registration of the entity resource installers as a member of the component list: its
// destruction, in reverse order of creation with the managers, unregisters them.
class ZEntityInstallerRegistration final : public IComponentInterface {
public:
    ZEntityInstallerRegistration() { RegisterEntityResourceInstallers(GetResourceManager()); }
    ~ZEntityInstallerRegistration() override { UnregisterEntityResourceInstallers(); }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEntityInstallerRegistration>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID) override { return nullptr; }
};
TStaticObject<ZEntityInstallerRegistration> g_InstallerRegistration;

// The factory of a manager's component name: the process's instance, not a new object.
template <typename T>
class TManagerComponentInfo final : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    using ZComponentInfoBase::ZComponentInfoBase;
    IComponentInterface* Create(void*) override { return T::GetInstance(); }
};

// Pushes the manager onto the module's component list and registers it as the component of the
// name.
template <typename T>
void AddManager(ZSimpleModuleBase& module, T* manager, const char* name) {
    module.RegisterManager(manager);
    const ZString componentName = ZString::FromCString(name);
    void* block = MemAllocAligned(sizeof(TManagerComponentInfo<T>), 16);
    module.RegisterComponentInfo(componentName,
                                 block != nullptr ? new (block) TManagerComponentInfo<T>(componentName) : nullptr);
}

const char* const kSubtitleSpeakerIndicatorNames[] = {
    "SPEAKER_INDICATOR_NONE",      "SPEAKER_INDICATOR_NAME",         "SPEAKER_INDICATOR_ICON",
    "SPEAKER_INDICATOR_NAME_ICON", "SPEAKER_INDICATOR_COLOR",        "SPEAKER_INDICATOR_NAME_COLOR",
    "SPEAKER_INDICATOR_ARROW",     "SPEAKER_INDICATOR_NAME_ARROW",   "SPEAKER_INDICATOR_OFFSCREEN",
    "SPEAKER_INDICATOR_RADIO",     "SPEAKER_INDICATOR_HIDDEN",
};

const SEnumEntry s_aSubtitleSpeakerIndicators[] = {
    {kSubtitleSpeakerIndicatorNames[0], 0}, {kSubtitleSpeakerIndicatorNames[1], 1},
    {kSubtitleSpeakerIndicatorNames[2], 2}, {kSubtitleSpeakerIndicatorNames[3], 3},
    {kSubtitleSpeakerIndicatorNames[4], 4}, {kSubtitleSpeakerIndicatorNames[5], 5},
    {kSubtitleSpeakerIndicatorNames[6], 6}, {kSubtitleSpeakerIndicatorNames[7], 7},
    {kSubtitleSpeakerIndicatorNames[8], 8}, {kSubtitleSpeakerIndicatorNames[9], 9},
    {kSubtitleSpeakerIndicatorNames[10], 10},
};
constinit STypeNameBuffer s_SubtitleSpeakerIndicatorName("ESubtitleSpeakerIndicatorType");
ZEnumTypeInfo s_SubtitleSpeakerIndicatorType =
    MakeEnumTypeInfo<ESubtitleSpeakerIndicatorType>(s_SubtitleSpeakerIndicatorName, s_aSubtitleSpeakerIndicators);

} // namespace

ZRuntimeEntityModule::ZRuntimeEntityModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Entity")) {}

const char* ZRuntimeEntityModule::GetSubtitleSpeakerIndicatorName(int32_t value) {
    return value >= 0 && value <= 10 ? kSubtitleSpeakerIndicatorNames[value] : nullptr;
}

bool ZRuntimeEntityModule::Initialize() {
    if (!ZSimpleModuleBase::Initialize()) return false;
    if (GetEntitySlotTable() == nullptr && !CreateEntitySlotTable()) {
        platform::DebugOutput("Runtime.Entity: the entity slot table could not be made\n");
    }
    return true;
}

void ZRuntimeEntityModule::Shutdown() {
    if (GetStartSceneLoader() == &LoadStartScene) ExchangeStartSceneLoader(nullptr);
    if (m_pSceneContext != nullptr) {
        // Its scene goes while the managers it needs are still there.
        ZEntityManager* entities = ZEntityManager::GetInstance();
        ZEntityRef root;
        if (!m_pSceneContext->GetSceneEntities()->IsEmpty() || !m_pSceneContext->GetSceneEntity(root).IsEmpty()) {
            m_pSceneContext->PrepareUnload();
            m_pSceneContext->UnloadScene(false);
        }
        if (entities != nullptr && entities->m_pSceneContext == m_pSceneContext) entities->m_pSceneContext = nullptr;
        m_pSceneContext->Release();
        m_pSceneContext = nullptr;
    }
    ZSimpleModuleBase::Shutdown();
    DestroyEntitySlotTable();
}

void ZRuntimeEntityModule::RegisterComponents() {
    // The serializer module starts first: its components read every entity resource.
    GetModuleManager()->GetModule(ZString::FromLiteral("System.Serializer"));

    RegisterTypesOnce({&s_SubtitleSpeakerIndicatorType});
    RegisterEntityModuleTypes();

    // One instance of each manager for the process: a second start of the module (another module
    // object, or a start without a shutdown) makes none.
    if (ZGameLoopManager::GetInstance() != nullptr) {
        platform::DebugOutput("Runtime.Entity: the entity managers exist already; none made\n");
        return;
    }
    AddManager(*this, g_GameTimeManager.Construct(), "GameTimeManager");
    AddManager(*this, g_ActivationManager.Construct(), "ActivationManager");
    AddManager(*this, g_NamedGameEventManager.Construct(), "NamedGameEventManager");
    ZGameLoopManager* loop = g_GameLoopManager.Construct();
    AddManager(*this, loop, "GameLoopManager");
    ZGameModeManager* modes = g_GameModeManager.Construct();
    modes->RegisterUpdates(*loop);
    AddManager(*this, modes, "GameModeManager");
    RegisterManager(g_InstallerRegistration.Construct());
    AddManager(*this, g_EntityManager.Construct(), "EntityManager");
    ZBoolConditionManager* conditions = g_BoolConditionManager.Construct();
    conditions->RegisterWithGameLoop(*loop);
    AddManager(*this, conditions, "BoolConditionManager");
    AddManager(*this, g_EntitySingletonManager.Construct(), "EntitySingletonManager");
    AddManager(*this, g_SharedValueDataManager.Construct(), "SharedValueDataManager");
    AddManager(*this, g_VRManager.Construct(), "VRManager");

    // The scene context, until the game module brings its own, and the boot's way into it.
    ZEntityManager* entities = ZEntityManager::GetInstance();
    if (entities != nullptr && entities->m_pSceneContext == nullptr) {
        m_pSceneContext = NewObject<ZEntitySceneContext>();
        entities->m_pSceneContext = m_pSceneContext;
    }
    ExchangeStartSceneLoader(&LoadStartScene);
}

#include "runtime/localization/ZRuntimeLocalizationModule.h"

#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/localization/LocalizationTypes.h"
#include "runtime/localization/ZLocalizationInstaller.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/localization/ZRuntimeLocalizedVideoInstaller.h"
#include "runtime/localization/ZSubtitleManager.h"
#include "runtime/localization/ZSubtitleSpeakerAliasEntity.h"
#include "runtime/localization/ZTextListInstaller.h"

namespace {

// Static storage of one component: constructed by the registration, destroyed (without freeing) by
// the module's shutdown through the component list.
template <typename T>
struct TComponentStorage {
    alignas(T) unsigned char m_aBytes[sizeof(T)];
    T* Construct() { return new (m_aBytes) T(); }
};

TComponentStorage<ZLocalizationManager> g_LocalizationManager;
TComponentStorage<ZLocalizationInstaller> g_LocalizationInstaller;
TComponentStorage<ZTextListInstaller> g_TextListInstaller;
TComponentStorage<ZTextLineInstaller> g_TextLineInstaller;
TComponentStorage<ZRuntimeLocalizedVideoInstaller> g_VideoInstaller;
TComponentStorage<ZSubtitleManager> g_SubtitleManager;
TComponentStorage<ZSubtitleSpeakerAliasManager> g_AliasManager;

// The factory of a component name: the module's one instance, not a new object.
class ZInstanceComponentInfo final : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    ZInstanceComponentInfo(const ZString& name, IComponentInterface* instance) : ZComponentInfoBase(name), m_pInstance(instance) {}
    IComponentInterface* Create(void*) override { return m_pInstance; }

private:
    IComponentInterface* m_pInstance;
};

void AddComponent(ZSimpleModuleBase& module, IComponentInterface* component, const char* name) {
    module.RegisterManager(component);
    const ZString componentName = ZString::FromCString(name);
    void* block = MemAllocAligned(sizeof(ZInstanceComponentInfo), 16);
    module.RegisterComponentInfo(componentName,
                                 block != nullptr ? new (block) ZInstanceComponentInfo(componentName, component) : nullptr);
}

FrameUpdateDelegate LocalizationUpdate() {
    return FrameUpdateDelegate(ZLocalizationManager::GetInstance(), &ZLocalizationManager::FrameUpdate);
}
FrameUpdateDelegate SubtitleUpdate() { return FrameUpdateDelegate(ZSubtitleManager::GetInstance(), &ZSubtitleManager::FrameUpdate); }

} // namespace

ZRuntimeLocalizationModule::ZRuntimeLocalizationModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.Localization")) {}

void ZRuntimeLocalizationModule::RegisterComponents() {
    RegisterLocalizationTypes();
    if (ZLocalizationManager::GetInstance() != nullptr) {
        platform::DebugOutput("Runtime.Localization: the localization managers exist already; none made\n");
        return;
    }
    AddComponent(*this, g_LocalizationManager.Construct(), "LocalizationManager");
    AddComponent(*this, g_LocalizationInstaller.Construct(), "LocalizationInstaller");
    AddComponent(*this, g_TextListInstaller.Construct(), "TextListInstaller");
    AddComponent(*this, g_TextLineInstaller.Construct(), "TextLineInstaller");
    AddComponent(*this, g_VideoInstaller.Construct(), "RuntimeLocalizedVideoInstaller");
    AddComponent(*this, g_SubtitleManager.Construct(), "SubtitleManager");
    AddComponent(*this, g_AliasManager.Construct(), "SubtitleSpeakerAliasManager");
}

void ZRuntimeLocalizationModule::OnStart() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bUpdatesRegistered || loop == nullptr || ZLocalizationManager::GetInstance() == nullptr) return;
    RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), LocalizationUpdate(), kLocalizationUpdatePriority, eUpdateMode_Always);
    RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), SubtitleUpdate(), kSubtitleUpdatePriority, eUpdateMode_Always);
    m_bUpdatesRegistered = true;
}

void ZRuntimeLocalizationModule::OnStop() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (!m_bUpdatesRegistered || loop == nullptr) return;
    UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), LocalizationUpdate(), kLocalizationUpdatePriority, eUpdateMode_Always);
    UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), SubtitleUpdate(), kSubtitleUpdatePriority, eUpdateMode_Always);
    m_bUpdatesRegistered = false;
}

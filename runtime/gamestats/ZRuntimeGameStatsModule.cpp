#include "runtime/gamestats/ZRuntimeGameStatsModule.h"

#include <atomic>
#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/gamestats/ZGameStatEntities.h"
#include "runtime/gamestats/ZGameStats.h"

namespace {

std::atomic<ZGameStats*> g_pGameStats{nullptr};

// The statistics object as a member of the module's component list: subscribed to the game loop
// while it lives.
class ZGameStatsComponent final : public IComponentInterface {
public:
    ZGameStatsComponent() {
        g_pGameStats.store(&m_Stats, std::memory_order_release);
        if ((m_pLoop = ZGameLoopManager::GetInstance()) == nullptr) return;
        m_pLoop->AddEventListener("Start"_zs, GameLoopEventDelegate(this, &ZGameStatsComponent::OnGameLoopEvent), 104);
        m_pLoop->AddEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZGameStatsComponent::OnGameLoopEvent), 104);
        RegisterFrameUpdate(m_pLoop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameStatsComponent::OnFrame),
                            eFrameUpdatePriority_GameMode, eUpdateMode_WhilePlaying);
    }
    ~ZGameStatsComponent() override {
        if (m_pLoop != nullptr && m_pLoop == ZGameLoopManager::GetInstance()) {
            m_pLoop->RemoveEventListener("Start"_zs, GameLoopEventDelegate(this, &ZGameStatsComponent::OnGameLoopEvent));
            m_pLoop->RemoveEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZGameStatsComponent::OnGameLoopEvent));
            UnregisterFrameUpdate(m_pLoop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameStatsComponent::OnFrame),
                                  eFrameUpdatePriority_GameMode, eUpdateMode_WhilePlaying);
        }
        ZGameStats* expected = &m_Stats;
        g_pGameStats.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGameStats>(), &m_Stats); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return m_Stats.QueryInterface(type); }

    ZGameStats& Stats() { return m_Stats; }

private:
    void OnGameLoopEvent(const ZString&, const ZVariantRef&) {}
    void OnFrame(const SGameUpdateEvent&) {}

    ZGameStats m_Stats;
    ZGameLoopManager* m_pLoop = nullptr;
};

alignas(ZGameStatsComponent) unsigned char g_aComponent[sizeof(ZGameStatsComponent)];

// The factory of the component name "GameStats": the one object.
class ZGameStatsComponentInfo final : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    using ZComponentInfoBase::ZComponentInfoBase;
    IComponentInterface* Create(void*) override { return GetGameStats(); }
};

} // namespace

ZGameStats* GetGameStats() { return g_pGameStats.load(std::memory_order_acquire); }

ZRuntimeGameStatsModule::ZRuntimeGameStatsModule() : ZSimpleModuleBase(ZString::FromLiteral("Runtime.GameStats")) {}

void ZRuntimeGameStatsModule::RegisterComponents() {
    RegisterGameStatsTypes();
    if (GetGameStats() != nullptr) {
        platform::DebugOutput("Runtime.GameStats: the statistics object exists already; none made\n");
        return;
    }
    RegisterManager(new (g_aComponent) ZGameStatsComponent());
    const ZString name = "GameStats"_zs;
    void* block = MemAllocAligned(sizeof(ZGameStatsComponentInfo), 16);
    RegisterComponentInfo(name, block != nullptr ? new (block) ZGameStatsComponentInfo(name) : nullptr);
}

#pragma once
// Test doubles of the entity manager's tests (include from tests only): a blueprint and an entity
// factory that build plain entities of a chosen alignment and log every pass they run, and a
// composite blueprint that lays out sub-entities (plain or composite) after its root in one block,
// as templates and aspects do.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntityBlueprintFactoryBase.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace entity_test {

// The memory manager's page allocator for pools and arenas (the entity arena among them), the
// system/memory one that start-up installs.
class ZScopedPageAllocator {
public:
    ZScopedPageAllocator() : m_pPrevious(GetMemoryManager()->m_pSecondPageAllocator) {
        GetMemoryManager()->m_pSecondPageAllocator = &m_Pages;
    }
    ~ZScopedPageAllocator() { GetMemoryManager()->m_pSecondPageAllocator = m_pPrevious; }
    ZScopedPageAllocator(const ZScopedPageAllocator&) = delete;
    ZScopedPageAllocator& operator=(const ZScopedPageAllocator&) = delete;

private:
    ZPageAllocator_WindowsBase<16> m_Pages;
    IPageAllocator* m_pPrevious;
};

// A plain entity with a name, at the alignment of its blueprint.
template <uint32_t Alignment>
class alignas(Alignment) TLoggedEntity : public ZEntityImpl {
public:
    TLoggedEntity(ZEntityType* type, int32_t number, std::vector<std::string>* log)
        : ZEntityImpl(SEntityConstructionArgs::ForType(type)), m_nNumber(number), m_pLog(log) {}
    ~TLoggedEntity() override { Log("destroyed"); }
    void Activate(uint32_t) override { Log("activate"); }
    void Deactivate(uint32_t) override { Log("deactivate"); }
    int32_t GetActivationPriority() override { return m_nPriority; }
    void Log(const char* what) const {
        if (m_pLog != nullptr) m_pLog->push_back(std::string(what) + ":" + std::to_string(m_nNumber));
    }

    int32_t m_nNumber;
    int32_t m_nPriority = -1;
    std::vector<std::string>* m_pLog;
};

// The passes every test blueprint logs; ResourcesReady answers from a countdown.
class ZTestBlueprintBase : public ZEntityBlueprintFactoryBase {
public:
    explicit ZTestBlueprintBase(std::vector<std::string>* log) : m_pLog(log) {}
    int32_t Release() override { return 0; } // owned by the test
    ZEntityType* GetEntityType() override { return &m_Record; }
    bool DeinitEntity(const ZEntityRef& entity, uint8_t*, void*) override {
        Log("deinit", entity);
        entity.GetEntityImpl()->SetEntityStateBits(ZEntityImpl::STATE_DEINITIALIZED);
        return false;
    }
    void ClearEntityReferences(const ZEntityRef& entity, void*, bool) override { Log("clear", entity); }
    void ResetEntity(const ZEntityRef& entity, uint8_t*, void*) override { Log("reset", entity); }
    void InitEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t*) override {
        Log("init", entity);
        entity.GetEntityImpl()->SetEntityStateBits(ZEntityImpl::STATE_INITIALIZED);
    }
    void PostInitEntity(const ZEntityRef& entity, uint8_t*) override {
        Log("postinit", entity);
        entity.GetEntityImpl()->SetEntityStateBits(ZEntityImpl::STATE_POST_INITIALIZED);
    }
    void SetEntityStarted(const ZEntityRef& entity, bool start, void*) override { Log(start ? "start" : "stop", entity); }
    void CancelDroppableRequests(const ZEntityRef& entity) override { Log("cancel", entity); }
    bool AreEntityResourcesReady(const ZEntityRef&) override {
        if (m_nPollsUntilReady <= 0) return true;
        --m_nPollsUntilReady;
        return false;
    }
    void NotifyResourcesReady(const ZEntityRef& entity, void*, void*) override { Log("ready", entity); }
    void CollectStatistics(SEntityStatistics&, const ZRuntimeResourceID*) override {}
    void CollectEntities(const ZEntityRef&, TArray<ZEntityRef>&) override {}

    void Log(const char* what, const ZEntityRef& entity) const {
        if (m_pLog == nullptr) return;
        m_pLog->push_back(std::string(what) + ":" + std::to_string(NumberOf(entity)));
    }
    // The number of a logged entity: the int right after the ZEntityImpl part.
    static int32_t NumberOf(const ZEntityRef& entity) {
        return *reinterpret_cast<const int32_t*>(static_cast<const char*>(entity.GetSlot()) + 16);
    }

    std::vector<std::string>* m_pLog;
    ZEntityType m_Record;
    int32_t m_nPollsUntilReady = 0;
    int32_t m_nNextNumber = 1;
    int32_t m_nPriority = -1;
    // Time a construction takes, on the test's clock (spawn request budgets).
    int64_t m_nCreationTicks = 0;
};

// The tests' performance counter.
inline int64_t& TestCounter() {
    static int64_t s_counter = 0;
    return s_counter;
}
inline int64_t ReadTestCounter() { return TestCounter(); }

// A blueprint of single entities of the given alignment.
template <uint32_t Alignment>
class TTestBlueprint final : public ZTestBlueprintBase {
public:
    using Entity = TLoggedEntity<Alignment>;

    explicit TTestBlueprint(std::vector<std::string>* log) : ZTestBlueprintBase(log) {
        m_nEntitySize = sizeof(Entity);
        m_nEntityAlignment = Alignment;
        m_nReferenceOffset = 8;
        m_Record.EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
        m_Record.m_pInterfaces->PushBack({TypeOf<void>(), -8});
    }
    ZEntityRef CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap*, uint8_t*) override {
        auto* entity = new (memory) Entity(type != nullptr ? type : &m_Record, m_nNextNumber++, m_pLog);
        entity->m_nPriority = m_nPriority;
        TestCounter() += m_nCreationTicks;
        const ZEntityRef ref = entity->GetEntityRef();
        Log("create", ref);
        return ref;
    }
    void InitEntity(const ZEntityRef& entity, const SExternalSceneMap* scenes, uint8_t* keep) override {
        ZTestBlueprintBase::InitEntity(entity, scenes, keep);
        // As the native blueprints do: entities with an activation priority register for activation.
        if (m_nPriority != -1) {
            if (ZActivationManager* activation = ZActivationManager::GetInstance()) {
                activation->RegisterEntity(entity.GetEntityImpl(), m_nPriority);
            }
        }
    }
    bool DeinitEntity(const ZEntityRef& entity, uint8_t* keep, void* passThrough) override {
        const bool kept = ZTestBlueprintBase::DeinitEntity(entity, keep, passThrough);
        if (m_nPriority != -1) {
            if (ZActivationManager* activation = ZActivationManager::GetInstance()) {
                activation->UnregisterEntity(entity.GetEntityImpl(), m_nPriority);
            }
        }
        return kept;
    }
    void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t*) override {
        Log("destroy", entity);
        static_cast<Entity*>(entity.GetEntityImpl())->~Entity();
    }
};

// A composite: its root, then each child's object (plain or composite) in increasing address order;
// the children's records name the root as their owner; ids 100 + index.
class ZTestCompositeBlueprint final : public ZTestBlueprintBase {
public:
    using Entity = TLoggedEntity<8>;

    ZTestCompositeBlueprint(std::vector<std::string>* log, std::vector<ZTestBlueprintBase*> children)
        : ZTestBlueprintBase(log), m_aChildren(std::move(children)) {
        m_nEntityAlignment = 8;
        m_nReferenceOffset = 8;
        uint32_t offset = uint32_t(sizeof(Entity));
        for (ZTestBlueprintBase* child : m_aChildren) {
            uint32_t size = 0, alignment = 0;
            int64_t reference = 0;
            child->GetMemoryRequirements(size, alignment, reference);
            offset = (offset + alignment - 1) / alignment * alignment;
            m_aOffsets.push_back(offset);
            offset += size;
        }
        m_nEntitySize = offset;
        m_Record.EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
        m_Record.m_pInterfaces->PushBack({TypeOf<void>(), -8});
    }
    ZEntityRef CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap* scenes, uint8_t* keep) override {
        auto* root = new (memory) Entity(type != nullptr ? type : &m_Record, m_nNextNumber++, m_pLog);
        const ZEntityRef ref = root->GetEntityRef();
        for (size_t i = 0; i < m_aChildren.size(); ++i) {
            const ZEntityRef child =
                m_aChildren[i]->CreateEntity(static_cast<char*>(memory) + m_aOffsets[i], nullptr, scenes, keep);
            child.GetEntityImpl()->GetOwnEntityType(0)->m_nOwnerOffset = child.DistanceTo(ref);
        }
        return ref;
    }
    void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* scenes, uint8_t* keep) override {
        for (size_t i = m_aChildren.size(); i > 0; --i) m_aChildren[i - 1]->DestroyEntity(GetSubEntity(entity, int32_t(i - 1)), scenes, keep);
        Log("destroy", entity);
        static_cast<Entity*>(entity.GetEntityImpl())->~Entity();
    }
    int32_t GetSubEntityCount() override { return int32_t(m_aChildren.size()); }
    bool IsSubEntityPresent(int32_t index) override { return index >= 0 && size_t(index) < m_aChildren.size(); }
    IEntityBlueprintFactory* GetSubEntityBlueprint(int32_t index) override { return m_aChildren[size_t(index)]; }
    uint64_t GetSubEntityId(int32_t index) override { return 100 + uint64_t(index); }
    int32_t FindSubEntityIndex(uint64_t id) override {
        return id >= 100 && id < 100 + m_aChildren.size() ? int32_t(id - 100) : -1;
    }
    ZEntityRef GetSubEntity(const ZEntityRef& root, int32_t index) override {
        uint32_t size = 0, alignment = 0;
        int64_t reference = 0;
        m_aChildren[size_t(index)]->GetMemoryRequirements(size, alignment, reference);
        return root.Offset(-8 + int64_t(m_aOffsets[size_t(index)]) + reference);
    }
    int32_t GetEntityCount() override {
        int32_t count = 1;
        for (ZTestBlueprintBase* child : m_aChildren) count += child->GetEntityCount();
        return count;
    }

private:
    std::vector<ZTestBlueprintBase*> m_aChildren;
    std::vector<uint32_t> m_aOffsets;
};

// An entity factory over a test blueprint: configuring logs; "not installed" hides the blueprint.
class ZTestEntityFactory final : public IEntityFactory {
public:
    explicit ZTestEntityFactory(ZTestBlueprintBase* blueprint) : m_pBlueprint(blueprint) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    void CollectSubFactories(TArray<ZRuntimeResourceID>&) override {}
    void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t*) override {
        m_pBlueprint->Log("configure", entity);
    }
    void ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t*) override {
        m_pBlueprint->Log("configure-subs", entity);
    }
    IEntityBlueprintFactory* GetBlueprintFactory() override { return m_bInstalled ? m_pBlueprint : nullptr; }
    void GetBlueprintResource(ZResourcePtr& out) override { out = ZResourcePtr(); }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_NATIVE; }

    ZTestBlueprintBase* m_pBlueprint;
    bool m_bInstalled = true;
};

// A scene context that only knows its root entity and logs deletions and loading.
class ZTestSceneContext final : public IEntitySceneContext {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IEntitySceneContext>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    void PrepareUnload() override {}
    void UnloadScene(bool) override {}
    void LoadScene(bool) override {}
    void ResetGameState() override {}
    void BeginLoading() override { m_bLoading = true; }
    void EndLoading() override { m_bLoading = false; }
    void WaitForSceneResources() override {}
    void CreateSceneRoot() override {}
    ZEntityRef& GetSceneEntity(ZEntityRef& out) override {
        out = m_Root;
        return out;
    }
    void* GetEditorBrickTable() override { return nullptr; }
    uint32_t GetSceneHash() override { return 0; }
    uint32_t ComputeSceneHash() override { return GetSceneHash(); }
    bool SetScene(const SSceneDescription&) override { return false; }
    TArray<SSceneEntityRecord>* GetSceneEntities() override { return nullptr; }
    SSceneDescription* GetSceneDescription() override { return nullptr; }
    void NotifyEntityDeleting(const ZEntityRef* entity) override {
        if (m_pLog != nullptr) m_pLog->push_back("deleting:" + std::to_string(ZTestBlueprintBase::NumberOf(*entity)));
        m_evEntityDeleting.Invoke(entity);
    }
    EntityDeletingEvent* GetEntityDeletingEvent() override { return &m_evEntityDeleting; }
    SceneEvent* GetEditorLoadingEvent() override { return &m_evOther; }
    SceneEvent* GetLoadingProgressEvent() override { return &m_evOther; }
    void AddSceneTornDownListener(const ZDelegate<void()>&) override {}
    void RemoveSceneTornDownListener(const ZDelegate<void()>&) override {}
    void SetSceneState(int32_t state) override { m_nState = state; }
    int32_t GetSceneState() override { return m_nState; }
    float GetSceneProgress() override { return float(m_nState) * 0.125f; }
    bool IsLoading() override { return m_bLoading; }

    ZEntityRef m_Root;
    std::vector<std::string>* m_pLog = nullptr;
    bool m_bLoading = false;
    int32_t m_nState = 0;
    EntityDeletingEvent m_evEntityDeleting;
    SceneEvent m_evOther;
};

// Installs resources of type "TFAC" as the test factories registered for their ids (the tests
// own the factories: releasing a resource frees nothing).
class ZTestFactoryInstaller final : public TResourceInstallerBase<ZTestFactoryInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("TFAC");
    ZTestFactoryInstaller() : TResourceInstallerBase(kType) {}
    // Unregistered here, while ReleaseResource is still this class's: unregistering runs the
    // deferred releases.
    ~ZTestFactoryInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        const int32_t index = pending.GetIndex();
        const ZRuntimeResourceID id = table->GetEntry(index).m_ID;
        for (const auto& [known, factory] : m_aFactories) {
            if (known == id) {
                table->SetInstalledObject(index, factory);
                table->SetState(index, RESOURCE_STATE_VALID);
                return true;
            }
        }
        table->SetState(index, RESOURCE_STATE_FAILED);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID&, void*, uint32_t) override {}

    std::vector<std::pair<ZRuntimeResourceID, IEntityFactory*>> m_aFactories;
};

} // namespace entity_test

// The helpers of the scene tests (SceneContextTestSupport.h).
#include "SceneContextTestSupport.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/resource/ZResourceManager.h"

namespace entity_test {

// ---- ZFrameCounterEntity -------------------------------------------------------------------------

void* ZFrameCounterEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {
        {TypeOf<ZFrameCounterEntity>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZFrameCounterEntity::Init() {
    ZEntityImpl::Init();
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZFrameCounterEntity::OnFrame),
                            kPriority, eUpdateMode_WhilePlaying);
    }
}

void ZFrameCounterEntity::Deinit() {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZFrameCounterEntity::OnFrame),
                              kPriority, eUpdateMode_WhilePlaying);
    }
    ZEntityImpl::Deinit();
}

namespace {

constinit STypeNameBuffer s_FrameCounterName("ZFrameCounterEntity");
ZClassTypeInfo s_FrameCounterType;

void DescribeFrameCounter() {
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZFrameCounterEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZFrameCounterEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZFrameCounterEntity>(s_FrameCounterType, s_FrameCounterName,
                                             {nullptr, 0, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
}

} // namespace

void RegisterFrameCounterType() {
    static const bool s_bDescribed = (DescribeFrameCounter(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_FrameCounterType});
}

// ---- ZSceneStepRecorder --------------------------------------------------------------------------

ZSceneStepRecorder* ZSceneStepRecorder::s_pCurrent = nullptr;

ZSceneStepRecorder::ZSceneStepRecorder() : m_pPrevious(SetSceneStepObserver(&Observe)) { s_pCurrent = this; }

ZSceneStepRecorder::~ZSceneStepRecorder() {
    SetSceneStepObserver(m_pPrevious);
    s_pCurrent = nullptr;
}

void ZSceneStepRecorder::Observe(ESceneStep step, bool keep) {
    if (s_pCurrent != nullptr) s_pCurrent->m_aSteps.push_back(std::string(GetSceneStepName(step)) + (keep ? "+keep" : ""));
}

int32_t ZSceneStepRecorder::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < m_aSteps.size(); ++i) {
        if (m_aSteps[i] == name) return int32_t(i);
    }
    return -1;
}

// ---- SceneContextTest -----------------------------------------------------------------------------

SceneContextTest::SceneContextTest() {
    RegisterFrameCounterType();
    m_pStandIn = m_World.Entities().m_pSceneContext;
    m_pContext = NewObject<ZEntitySceneContext>();
    m_World.Entities().m_pSceneContext = m_pContext;
}

SceneContextTest::~SceneContextTest() {
    // A scene still loaded goes with the context, while the world's managers exist.
    if (m_pContext != nullptr) m_pContext->Release();
    m_World.Entities().m_pSceneContext = m_pStandIn;
    m_World.ReleaseHeldResources();
}

void SceneContextTest::InstallKit() {
    EXPECT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
    m_World.Install(m_Kit);
}

void SceneContextTest::RunFrames(int32_t count) {
    const int64_t frame = ZGameTimeManager::kTicksPerSecond / 30;
    for (int32_t i = 0; i < count; ++i) {
        m_nRealTime += frame;
        ASSERT_TRUE(m_World.AdvanceClockTo(m_nRealTime));
        m_World.RunFrameUpdates();
    }
}

SSceneDescription SceneContextTest::Describe(const char* scene, std::initializer_list<const char*> bricks) {
    SSceneDescription description;
    description.m_sScenePath = ZString::FromCString(scene);
    for (const char* brick : bricks) description.m_aBrickPaths.PushBack(ZString::FromCString(brick));
    return description;
}

} // namespace entity_test

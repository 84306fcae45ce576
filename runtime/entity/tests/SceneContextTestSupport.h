#pragma once
// Helpers of the scene tests (include from tests only): an entity that counts frame updates, a
// fixture with the authoring kit, a test world and the real scene context in place of the world's
// stand-in, and a recorder of the scene steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuthoredSceneTestSupport.h"

#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/SceneHooks.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace entity_test {

// Counts the per-frame updates it receives while the game plays (registered from Init to Deinit).
class ZFrameCounterEntity : public ZEntityImpl {
public:
    static constexpr int32_t kPriority = 100;

    explicit ZFrameCounterEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZFrameCounterEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;
    void Deinit() override;
    void OnFrame(const SGameUpdateEvent&) { ++m_nFrames; }

    int32_t m_nFrames = 0;

    static TypeID StaticTypeID() { return TypeOf<ZFrameCounterEntity>(); }
};

// Registers ZFrameCounterEntity (once).
void RegisterFrameCounterType();

// Records every scene step the scene context announces, by name (with "+keep" for keep).
class ZSceneStepRecorder {
public:
    ZSceneStepRecorder();
    ~ZSceneStepRecorder();
    ZSceneStepRecorder(const ZSceneStepRecorder&) = delete;
    ZSceneStepRecorder& operator=(const ZSceneStepRecorder&) = delete;

    const std::vector<std::string>& Steps() const { return m_aSteps; }
    void Clear() { m_aSteps.clear(); }
    // The position of the first step of that name, or -1.
    int32_t IndexOf(const std::string& name) const;

private:
    static void Observe(ESceneStep step, bool keep);
    static ZSceneStepRecorder* s_pCurrent;
    std::vector<std::string> m_aSteps;
    SceneStepObserver m_pPrevious;
};

// The authoring fixture with the real scene context as the entity manager's.
class SceneContextTest : public AuthoredSceneTest {
protected:
    SceneContextTest();
    ~SceneContextTest() override;

    // Installs the kit's resources.
    void InstallKit();
    // Runs frames of 1/30 s after SetPlaying(true): the clock advances, then the game loop's
    // passes run.
    void RunFrames(int32_t count);

    ZEntitySceneContext& Context() { return *m_pContext; }
    static SSceneDescription Describe(const char* scene, std::initializer_list<const char*> bricks = {});

    ZEntitySceneContext* m_pContext = nullptr;
    IEntitySceneContext* m_pStandIn = nullptr;
    int64_t m_nRealTime = 0; // the clock's real time since play started
};

} // namespace entity_test

// The facial-animation runtime: actors and sets read from their bytes, mounting, plays by name
// with their fades, loops and slots, per-target weights, and the reader's refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/face/FaceActor.h"
#include "platform/face/FaceActorInstance.h"
#include "platform/face/FaceFormat.h"
#include "tools/animation/FaceResourceWriters.h"

using namespace platform;

namespace {

class ZMessages final : public FaceLogListener {
public:
    void OnMessage(const char* message) override { m_aMessages.push_back(message); }
    std::vector<std::string> m_aMessages;
};

SFaceActorDesc MakeActorDesc() {
    SFaceActorDesc actor;
    actor.m_sName = "Face";
    actor.m_aBones = {"ba_root01", "Jaw", "BA_Ro"};
    actor.m_aTargets = {"Smile", "Blink", "JawOpen"};
    SFaceGroupDesc defaults{"Default", {}};
    SFaceAnimationDesc smile{"Smile", 0.0f, 2.0f, {MakeFacePeakCurve("Smile", 0.0f, 2.0f, 1.0f)}};
    SFaceAnimationDesc blink{"Blink", 0.0f, 1.0f, {{"Blink", {{0.0f, 0.5f}, {1.0f, 0.5f}}}, {"NoSuchTarget", {{0.0f, 9.0f}}}}};
    defaults.m_aAnimations = {smile, blink};
    SFaceGroupDesc other{"Speech", {{"smile", 0.0f, 1.0f, {{"JawOpen", {{0.0f, 1.0f}}}}}}};
    actor.m_aGroups = {defaults, other};
    return actor;
}

SFaceGroupDesc MakeSetGroup() {
    return SFaceGroupDesc{"Lines", {{"Hello", 0.5f, 1.5f, {{"JawOpen", {{0.5f, 0.25f}, {1.5f, 0.25f}}}}}}};
}

class FaceRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FaceStartup(nullptr, &messages));
        actorBytes = WriteFaceActor(MakeActorDesc());
        setBytes = WriteFaceAnimSet("Chapter1", MakeSetGroup());
        actor = FaceLoadActor(actorBytes.data(), actorBytes.size());
        ASSERT_NE(actor, nullptr);
        instance = FaceActorInstance::Create(actor);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override {
        FaceActorInstance::Destroy(instance);
        FaceDestroyActor(actor);
        FaceDestroyAnimSet(set);
        EXPECT_TRUE(FaceShutdown());
        EXPECT_FALSE(FaceIsStarted());
    }
    // The weights of one update at the time (cleared afterwards).
    std::vector<float> Weights(double time) {
        instance->Update(time);
        std::vector<float> out;
        for (uint32_t t = 0; t < actor->GetTargetCount(); ++t) out.push_back(instance->GetTargetWeight(t));
        instance->ClearWeights();
        return out;
    }

    ZMessages messages;
    std::vector<uint8_t> actorBytes, setBytes;
    FaceActor* actor = nullptr;
    FaceAnimSet* set = nullptr;
    FaceActorInstance* instance = nullptr;
};

} // namespace

TEST_F(FaceRuntimeTest, AnActorReadsItsBonesTargetsAndGroups) {
    EXPECT_STREQ(actor->GetName(), "Face");
    ASSERT_EQ(actor->GetBoneCount(), 3u);
    EXPECT_TRUE(FaceNameStartsWith(actor->GetBoneName(0), kFaceRootBonePrefix));
    EXPECT_FALSE(FaceNameStartsWith(actor->GetBoneName(2), kFaceRootBonePrefix)); // shorter than the prefix
    EXPECT_EQ(actor->FindTarget("jawopen"), 2);
    EXPECT_EQ(actor->FindTarget("Frown"), -1);
    ASSERT_EQ(actor->GetGroupCount(), 2u);
    // The default group is searched first: "smile" of the second group is not the one found.
    const FaceAnimation* smile = actor->FindAnimation("SMILE");
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->m_fEndTime, 2.0f);
    EXPECT_EQ(actor->FindAnimation("Hello"), nullptr);
}

TEST_F(FaceRuntimeTest, CurvesGiveTargetWeightsThatFadeInAndOut) {
    FacePlayParams params;
    params.m_fBlendIn = 0.5f;
    params.m_fBlendOut = 0.5f;
    const int32_t handle = instance->Play(actor->FindAnimation("Smile"), params, false, 0);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(instance->HasPlays());
    // The play begins at the first update (time 10): animation time 0, where the curve is 0.
    EXPECT_FLOAT_EQ(Weights(10.0)[0], 0.0f);
    // At animation time 1 the curve peaks (1) and the fade is complete.
    EXPECT_NEAR(Weights(11.0)[0], 1.0f, 1e-5f);
    // A quarter second in: the curve is 0.15625 (Hermite, flat ends), half faded in.
    EXPECT_NEAR(Weights(10.25)[0], 0.5f * 0.15625f, 1e-5f);
    // 0.25 s before the end: half faded out.
    EXPECT_NEAR(Weights(11.75)[0], 0.5f * 0.15625f, 1e-5f);
    // Past the end the play is over.
    EXPECT_FLOAT_EQ(Weights(12.5)[0], 0.0f);
    EXPECT_FALSE(instance->IsPlaying(handle));
    EXPECT_FALSE(instance->HasPlays());
}

TEST_F(FaceRuntimeTest, LoopsWrapSlotsReplaceAndWeightsAddUp) {
    const FaceAnimation* blink = actor->FindAnimation("Blink");
    const int32_t first = instance->Play(blink, FacePlayParams{}, true, 1);
    const int32_t second = instance->Play(blink, FacePlayParams{2.0f, 1.0f, 0.0f, 0.0f, 0.0f}, true, 2);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    // Both loops run: 0.5 + 2 x 0.5; a target the actor lacks is skipped.
    EXPECT_FLOAT_EQ(Weights(0.0)[1], 1.5f);
    EXPECT_FLOAT_EQ(Weights(3.7)[1], 1.5f); // long past the end: looping
    // A new play in slot 1 replaces the first loop.
    const int32_t third = instance->Play(blink, FacePlayParams{}, true, 1);
    EXPECT_FALSE(instance->IsPlaying(first));
    EXPECT_TRUE(instance->IsPlaying(second));
    EXPECT_TRUE(instance->Stop(third));
    EXPECT_FALSE(instance->Stop(third));
    EXPECT_FLOAT_EQ(Weights(4.0)[1], 1.0f);
}

TEST_F(FaceRuntimeTest, AStartTimeBeforeTheAnimationDelaysItAndAfterItSkipsAhead) {
    FacePlayParams late;
    late.m_fStartTime = 1.0f; // begins at the curve's peak
    instance->Play(actor->FindAnimation("Smile"), late, false, 0);
    EXPECT_NEAR(Weights(5.0)[0], 1.0f, 1e-5f);
    instance->StopAll();
    FacePlayParams early;
    early.m_fStartTime = -1.0f; // one second before the animation's start
    instance->Play(actor->FindAnimation("Smile"), early, false, 0);
    EXPECT_FLOAT_EQ(Weights(5.0)[0], 0.0f);
    EXPECT_TRUE(instance->HasPlays());
    EXPECT_NEAR(Weights(7.0)[0], 1.0f, 1e-5f);
}

TEST_F(FaceRuntimeTest, SetsMountOncePerNameAndTheirPlaysStopWhenTheyGo) {
    set = FaceLoadAnimSet(setBytes.data(), setBytes.size());
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetName(), "Chapter1");
    ASSERT_TRUE(actor->MountAnimSet(set));
    FaceAnimSet* twin = FaceLoadAnimSet(setBytes.data(), setBytes.size());
    EXPECT_FALSE(actor->MountAnimSet(twin)); // a set of that name is there already
    FaceDestroyAnimSet(twin);
    EXPECT_TRUE(actor->HoldsAnimSet("chapter1"));
    ASSERT_EQ(actor->GetGroupCount(), 3u);
    const FaceAnimation* hello = actor->FindAnimation("Hello");
    ASSERT_NE(hello, nullptr);
    const int32_t handle = instance->Play(hello, FacePlayParams{1.0f, 1.0f, 0.0f, 0.0f, 0.5f}, false, 0);
    ASSERT_GE(handle, 0);
    EXPECT_FLOAT_EQ(Weights(0.0)[2], 0.25f);
    // Destroying the set unmounts it from its actor and stops its plays.
    FaceDestroyAnimSet(set);
    set = nullptr;
    EXPECT_FALSE(instance->IsPlaying(handle));
    EXPECT_EQ(actor->GetGroupCount(), 2u);
    EXPECT_EQ(instance->Play(hello == nullptr ? nullptr : actor->FindAnimation("Hello"), FacePlayParams{}, false, 0), -1);
}

TEST_F(FaceRuntimeTest, ASetMountedAndUnmountedOnOneThreadWhileAnotherPlaysAndUpdates) {
    set = FaceLoadAnimSet(setBytes.data(), setBytes.size());
    ASSERT_NE(set, nullptr);
    std::atomic<bool> started{false}, done{false};
    std::atomic<int32_t> mounts{0};
    std::thread mounter([&] {
        started = true;
        while (!done) {
            if (actor->MountAnimSet(set)) ++mounts;
            std::this_thread::yield();
            actor->UnmountAnimSet(set);
        }
    });
    while (!started) std::this_thread::yield();
    double time = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const FaceAnimation* hello = actor->FindAnimation("Hello");
        instance->Play(hello, FacePlayParams{1.0f, 1.0f, 0.0f, 0.0f, 0.5f}, true, 1); // -1 once unmounted
        instance->Update(time += 0.01);
        for (uint32_t t = 0; t < actor->GetTargetCount(); ++t) {
            const float weight = instance->GetTargetWeight(t);
            ASSERT_TRUE(weight >= 0.0f && weight <= 1.0f) << weight;
        }
        instance->ClearWeights();
    }
    done = true;
    mounter.join();
    EXPECT_GT(mounts.load(), 0);
    // The set is gone from the actor, and so are its plays.
    EXPECT_FALSE(actor->HoldsAnimSet(set));
    EXPECT_EQ(actor->GetGroupCount(), 2u);
    instance->Update(time + 0.01);
    EXPECT_FALSE(instance->HasPlays());
}

TEST_F(FaceRuntimeTest, ShutDownWaitsForTheLastObject) {
    ASSERT_TRUE(FaceStartup(nullptr, nullptr)); // nested
    EXPECT_TRUE(FaceShutdown());
    EXPECT_TRUE(FaceIsStarted());
    EXPECT_FALSE(FaceShutdown()); // the actor and its instance are alive
    EXPECT_TRUE(FaceIsStarted());
    EXPECT_FALSE(messages.m_aMessages.empty());
}

TEST_F(FaceRuntimeTest, AnInstanceLeftByItsActorPlaysNothing) {
    instance->Play(actor->FindAnimation("Blink"), FacePlayParams{}, true, 0);
    FaceDestroyActor(actor);
    actor = nullptr;
    EXPECT_EQ(instance->GetActor(), nullptr);
    EXPECT_FALSE(instance->HasPlays());
    instance->Update(1.0);
    EXPECT_EQ(instance->GetTargetWeight(1), 0.0f);
}

TEST_F(FaceRuntimeTest, MalformedBytesAreRefused) {
    struct SCase {
        const char* m_pName;
        std::vector<uint8_t> m_aBytes;
    };
    std::vector<SCase> cases;
    auto edited = [&](const char* name, auto edit) {
        std::vector<uint8_t> b = actorBytes;
        edit(b);
        cases.push_back({name, b});
    };
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    edited("empty", [](std::vector<uint8_t>& b) { b.clear(); });
    edited("magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; });
    edited("version", [&](std::vector<uint8_t>& b) { put32(b, 4, 2); });
    edited("size", [&](std::vector<uint8_t>& b) { put32(b, 8, uint32_t(b.size() + 1)); });
    edited("cut", [&](std::vector<uint8_t>& b) {
        b.resize(b.size() - 3);
        put32(b, 8, uint32_t(b.size()));
    });
    edited("trailing", [&](std::vector<uint8_t>& b) {
        b.push_back(0);
        put32(b, 8, uint32_t(b.size()));
    });
    edited("name length 0", [](std::vector<uint8_t>& b) { b[12] = 0, b[13] = 0; });
    edited("bone count", [&](std::vector<uint8_t>& b) { put32(b, 12 + 2 + 4, 0x40000000u); });
    cases.push_back({"keys out of order", WriteFaceActor([] {
                         SFaceActorDesc d = MakeActorDesc();
                         d.m_aGroups[0].m_aAnimations[0].m_aCurves[0].m_aKeys[1].m_fTime = -1.0f;
                         return d;
                     }())});
    cases.push_back({"not finite", WriteFaceActor([] {
                         SFaceActorDesc d = MakeActorDesc();
                         d.m_aGroups[1].m_aAnimations[0].m_fEndTime = std::numeric_limits<float>::infinity();
                         return d;
                     }())});
    cases.push_back({"ends before it starts", WriteFaceActor([] {
                         SFaceActorDesc d = MakeActorDesc();
                         d.m_aGroups[0].m_aAnimations[1].m_fStartTime = 3.0f;
                         return d;
                     }())});
    cases.push_back({"a set's bytes", setBytes});
    for (const SCase& c : cases) {
        messages.m_aMessages.clear();
        EXPECT_EQ(FaceLoadActor(c.m_aBytes.data(), c.m_aBytes.size()), nullptr) << c.m_pName;
        EXPECT_FALSE(messages.m_aMessages.empty()) << c.m_pName;
    }
    EXPECT_EQ(FaceLoadAnimSet(actorBytes.data(), actorBytes.size()), nullptr);
    // Every cut of a set fails cleanly.
    for (size_t n = 0; n < setBytes.size(); ++n) {
        std::vector<uint8_t> cut(setBytes.begin(), setBytes.begin() + long(n));
        if (cut.size() >= 12) std::memcpy(cut.data() + 8, &n, 4);
        EXPECT_EQ(FaceLoadAnimSet(cut.data(), cut.size()), nullptr) << n;
    }
}

TEST(FaceRuntime, NothingLoadsWhileTheRuntimeIsDown) {
    const std::vector<uint8_t> bytes = WriteFaceActor(MakeActorDesc());
    ASSERT_FALSE(FaceIsStarted());
    EXPECT_EQ(FaceLoadActor(bytes.data(), bytes.size()), nullptr);
    EXPECT_FALSE(FaceShutdown());
}

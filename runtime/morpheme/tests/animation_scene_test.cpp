// End to end, on a scene written by the scene-authoring kit and packaged by the package writer: the
// sample content's bone data, rig, metadata and four clips, and a scene of a skinned entity played
// by an anim player from a shuffled play list of two clips, and a lightweight character whose
// character controller steers it with a two-clip library (a stand and a stride) to a target. The
// package is read back as the engine reads package files and its resources are served from
// memory; the scene is spawned through the entity manager, the runtime morpheme module sets up the
// mediator, the installers and the anim player manager, and the frames run on the world's clock
// through the game loop's frame update passes. The anim player cross-fades from one clip of the list to the other
// and its pose and placement come back after a save and a load through the level's persistent
// entities; the character walks to its target and comes to a stand with both clips on the same
// foot through every cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/ZAnimPlayerEntity.h"
#include "runtime/morpheme/ZAnimationClipEntity.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "runtime/morpheme/ZCharacterControllerEntity.h"
#include "runtime/morpheme/testing/ScopedMorphemeModule.h"
#include "runtime/render/ZLinkedEntity.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ZFileResourceSource.h"
#include "runtime/resource/ZResourceReferenceBlock.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/io/ZMemoryInputStream.h"
#include "tools/animation/AnimationSampleContent.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"
#include "tools/packagewriter/ZPackageWriter.h"

namespace {

SMatrix43 Translation(float x, float y, float z) { return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}}; }

TArray<uint8_t> BytesOf(const std::vector<uint8_t>& bytes) {
    TArray<uint8_t> out;
    out.AssignRange(bytes.data(), uint32_t(bytes.size()));
    return out;
}

// The angle about x of a rotation (x, 0, 0, w).
float AngleAboutX(const float4& q) { return 2.0f * std::atan2(q.x, q.w); }

// The foot the track's current step names (its user data without bit 0).
uint64_t FootOf(const SSyncClipTrack& track) {
    uint32_t index = 0;
    float fraction = 0.0f;
    SSyncClipPlayer::GetTrackEventPosition(track, index, fraction);
    return track.m_SyncTrack.GetEvent(index % track.m_SyncTrack.m_nEventCount).m_nUserData & ~uint64_t(1);
}

class AnimationAuthoredScene : public ::testing::Test {
protected:
    void SetUp() override {
        m_pModule = std::make_unique<ZScopedMorphemeModule>();
        RegisterLinkedEntityTypes();
        m_BoneDataInstaller.Register(kResourceTypeBoneData, &m_World.Resources().Manager());
    }
    void TearDown() override {
        if (!m_Scene.IsEmpty()) {
            GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, false, nullptr);
            m_World.Delete(m_Scene);
        }
        m_World.ReleaseHeldResources();
        EXPECT_TRUE(m_World.Resources().UpdateUntilIdle());
        m_pModule.reset();
        m_BoneDataInstaller.Unregister();
    }

    // The kit's resources through the package writer, read back as a package file is read (index,
    // resource headers, reference blocks, stored data decoded), into the world's in-memory source.
    void InstallPackaged() {
        ZPackageWriter writer;
        m_Kit.WriteInto(writer);
        TArray<uint8_t> bytes;
        ZString error;
        ASSERT_TRUE(writer.Write(bytes, error)) << error.CStr();
        ZMemoryInputStream stream(bytes.Data(), bytes.Data() + bytes.Size());
        SPackageFileRecord record;
        ASSERT_TRUE(ReadPackage(&stream, "chunk0.rpkg"_zs, record, error)) << error.CStr();
        ASSERT_EQ(record.m_aIndex.Size(), m_Kit.GetResources().Size());
        for (uint32_t i = 0; i < record.m_aIndex.Size(); ++i) {
            const SPackageIndexEntry& entry = record.m_aIndex[i];
            const SResourceHeader header = record.GetHeader(i);
            TArray<uint8_t> flags;
            TArray<ZRuntimeResourceID> ids;
            ASSERT_TRUE(ZResourceReferenceBlock::Read(record.GetReferenceBlock(i), header.m_nReferenceBlockSize, flags, ids, error))
                << error.CStr();
            const uint32_t stored = entry.m_nSizeWord & package_format::kStoredSizeMask;
            TArray<uint8_t> copy;
            copy.AssignRange(bytes.Data() + entry.m_nDataOffset, stored != 0 ? stored : header.m_nDataSize);
            TArray<uint8_t> data;
            data.Resize(header.m_nDataSize);
            ASSERT_TRUE(ZFileResourceSource::DecodeStoredData(copy.Data(), stored, (entry.m_nSizeWord & package_format::kScrambledBit) != 0,
                                                              data.Data(), header.m_nDataSize, error))
                << error.CStr();
            TArray<ZMemoryResourceSource::SReference> references;
            for (uint32_t r = 0; r < ids.Size(); ++r) references.PushBack({ids[r], flags[r]});
            m_World.Resources().Source().AddResource(ZRuntimeResourceID::FromUInt64(entry.m_nID), header.m_nType, data.Data(),
                                                     data.Size(), references);
        }
    }

    // One frame on the world's clock, as the application runs it (the clock advanced, the game
    // loop's frame update passes); then the skinned entities pull their poses, as the renderer has
    // them do.
    void Frame(float seconds = 1.0f / 30.0f) {
        m_nRealTime += int64_t(std::lround(double(seconds) * double(ZGameTimeManager::kTicksPerSecond)));
        ASSERT_TRUE(m_World.AdvanceClockTo(m_nRealTime));
        m_World.RunFrameUpdates();
        m_pSkinned->UpdateAnimation();
        m_pWalker->UpdateAnimation();
    }
    template <typename T>
    T* Sub(int32_t index) const {
        return GetEntityBlueprintFactory(m_Scene)->GetSubEntity(m_Scene, index).QueryInterface<T>();
    }
    float ThighAngle() { return AngleAboutX(m_pSkinned->GetBonePose()->GetEntries()[m_Content.Skeleton().Find("l_thigh")].Rotation); }

    ZGlobalBoneRegistry m_Registry;
    ZAuthoringTestWorld m_World;
    ZEntityAuthoring m_Kit;
    ZAnimationSampleContent m_Content;
    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    std::unique_ptr<ZScopedMorphemeModule> m_pModule; // after the world's managers, gone before them
    ZEntityRef m_Scene;
    int64_t m_nRealTime = 0;
    ZLinkedEntity* m_pSkinned = nullptr;
    ZLinkedEntity* m_pWalker = nullptr;
};

} // namespace

TEST_F(AnimationAuthoredScene, AShuffledPlayListCrossFadesAndItsPoseIsSavedAndAWalkerArrivesInStep) {
    // The animation resources, under the level's paths, with their references.
    const uint8_t install = kAuthoredInstallDependency;
    const ZRuntimeResourceID boneData =
        m_Kit.AddResource("assembly:/animation/humanoid.borg"_zs, kResourceTypeBoneData, BytesOf(m_Content.m_aBoneData), {}).m_ID;
    const ZRuntimeResourceID rig =
        m_Kit.AddResource("assembly:/animation/humanoid.mrtr"_zs, kResourceTypeRig, BytesOf(m_Content.m_aRig), {}).m_ID;
    const ZRuntimeResourceID metadata =
        m_Kit.AddResource("assembly:/animation/steps.atmd"_zs, kResourceTypeMetadata, BytesOf(m_Content.m_aMetadata), {}).m_ID;
    TArray<SAuthoredReference> clipReferences;
    clipReferences.PushBack({rig, install});
    clipReferences.PushBack({metadata, install});
    const ZRuntimeResourceID walk =
        m_Kit.AddResource("assembly:/animation/walk.mjba"_zs, kResourceTypeAnimation, BytesOf(m_Content.m_aWalk), clipReferences).m_ID;
    const ZRuntimeResourceID stand =
        m_Kit.AddResource("assembly:/animation/stand.mjba"_zs, kResourceTypeAnimation, BytesOf(m_Content.m_aStand), clipReferences).m_ID;
    const ZRuntimeResourceID stride =
        m_Kit.AddResource("assembly:/animation/stride.mjba"_zs, kResourceTypeAnimation, BytesOf(m_Content.m_aStride), clipReferences).m_ID;
    clipReferences.Resize(1);
    const ZRuntimeResourceID run =
        m_Kit.AddResource("assembly:/animation/run.mjba"_zs, kResourceTypeAnimation, BytesOf(m_Content.m_aRun), clipReferences).m_ID;

    // The scene.
    const SAuthoredEntityType spatial = m_Kit.AddNativeEntity("animation/spatial"_zs, TypeOf<ZSpatialEntity>());
    const SAuthoredEntityType linked = m_Kit.AddNativeEntity("animation/skinned"_zs, TypeOf<ZLinkedEntity>());
    const SAuthoredEntityType clipResource = m_Kit.AddNativeEntity("animation/animresource"_zs, TypeOf<ZAnimResourceEntity>());
    const SAuthoredEntityType playList = m_Kit.AddNativeEntity("animation/playlist"_zs, TypeOf<ZAnimPlayListEntity>());
    const SAuthoredEntityType player = m_Kit.AddNativeEntity("animation/animplayer"_zs, TypeOf<ZAnimPlayerEntity>());
    const SAuthoredEntityType clip = m_Kit.AddNativeEntity("animation/clip"_zs, TypeOf<ZAnimationClipEntity>());
    const SAuthoredEntityType library = m_Kit.AddNativeEntity("animation/library"_zs, TypeOf<ZAnimationLibrary>());
    const SAuthoredEntityType controller = m_Kit.AddNativeEntity("animation/charactercontroller"_zs, TypeOf<ZCharacterControllerEntity>());
    ZTemplateAuthoring layout;
    const int32_t root = layout.AddSubEntity(spatial, "Stage"_zs);
    // The skinned entity, played from a shuffled list of the walk and the run.
    const int32_t skinned = layout.AddSubEntity(linked, "Dancer"_zs, root);
    layout.SetResourceId(skinned, "m_BoneDataResourceID", boneData);
    const int32_t walkEntry = layout.AddSubEntity(clipResource, "WalkClip"_zs, root);
    layout.SetResourceId(walkEntry, "m_animationResourceID", walk);
    layout.SetValue(walkEntry, "m_sAnimName", "Walk"_zs);
    const int32_t runEntry = layout.AddSubEntity(clipResource, "RunClip"_zs, root);
    layout.SetResourceId(runEntry, "m_animationResourceID", run);
    layout.SetValue(runEntry, "m_sAnimName", "Run"_zs);
    const int32_t list = layout.AddSubEntity(playList, "Moves"_zs, root);
    layout.SetReferences(list, "m_AnimList", {ZTemplateAuthoring::Own(walkEntry), ZTemplateAuthoring::Own(runEntry)});
    layout.SetValue(list, "m_bShuffle", true);
    const int32_t animPlayer = layout.AddSubEntity(player, "Player"_zs, root);
    layout.SetReference(animPlayer, "m_AnimPlayListEntity", ZTemplateAuthoring::Own(list));
    layout.SetReference(animPlayer, "m_LinkedEntity", ZTemplateAuthoring::Own(skinned));
    layout.SetValue(animPlayer, "m_bPlaying", true);
    // The lightweight character, its library of a stand and a stride, and its target 4 m away.
    const int32_t standClip = layout.AddSubEntity(clip, "Stand"_zs, root);
    layout.SetResourceId(standClip, "m_animationResourceID", stand);
    layout.SetValue(standClip, "m_sAnimName", "Stand"_zs);
    layout.SetValue(standClip, "m_gait", EGait(0));
    layout.SetValue(standClip, "m_speed", ESpeed(0));
    const int32_t strideClip = layout.AddSubEntity(clip, "Stride"_zs, root);
    layout.SetResourceId(strideClip, "m_animationResourceID", stride);
    layout.SetValue(strideClip, "m_sAnimName", "Stride"_zs);
    layout.SetValue(strideClip, "m_gait", EGait(0));
    layout.SetValue(strideClip, "m_speed", ESpeed(2));
    const int32_t clips = layout.AddSubEntity(library, "Library"_zs, root);
    layout.SetResourceId(clips, "m_rigResourceID", rig);
    layout.SetReferences(clips, "m_animationClips", {ZTemplateAuthoring::Own(standClip), ZTemplateAuthoring::Own(strideClip)});
    layout.SetReference(clips, "m_defaultClip", ZTemplateAuthoring::Own(standClip));
    layout.SetValue(clips, "m_maxSamplingBuffers", uint32_t(2));
    layout.SetValue(clips, "m_pageKiloByteSize", uint32_t(16));
    const int32_t walker = layout.AddSubEntity(linked, "Walker"_zs, root);
    layout.SetResourceId(walker, "m_BoneDataResourceID", boneData);
    const int32_t target = layout.AddSubEntity(spatial, "Target"_zs, root);
    layout.SetValue(target, "m_mTransform", Translation(0.0f, -4.0f, 0.0f));
    const int32_t steering = layout.AddSubEntity(controller, "Controller"_zs, root);
    layout.SetReference(steering, "m_animationLibrary", ZTemplateAuthoring::Own(clips));
    layout.SetReference(steering, "m_LinkedEntity", ZTemplateAuthoring::Own(walker));
    layout.SetReference(steering, "m_desiredTargetLocation", ZTemplateAuthoring::Own(target));
    layout.SetReference(walker, "m_BoneAnimator", ZTemplateAuthoring::Own(steering));
    const SAuthoredEntityType authored = m_Kit.AddScene("assembly:/scenes/animation.entity"_zs, layout);
    ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();

    InstallPackaged();
    m_Scene = m_World.Spawn(authored.m_Type);
    ASSERT_FALSE(m_Scene.IsEmpty());
    GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, true, nullptr);
    m_World.SetPlaying(true);

    m_pSkinned = Sub<ZLinkedEntity>(skinned);
    m_pWalker = Sub<ZLinkedEntity>(walker);
    ZAnimPlayerEntity* anim = Sub<ZAnimPlayerEntity>(animPlayer);
    ZAnimPlayListEntity* moves = Sub<ZAnimPlayListEntity>(list);
    ZCharacterControllerEntity* character = Sub<ZCharacterControllerEntity>(steering);
    ASSERT_TRUE(m_pSkinned != nullptr && m_pWalker != nullptr && anim != nullptr && moves != nullptr && character != nullptr);
    ASSERT_NE(m_pSkinned->GetRig(), nullptr);
    ASSERT_EQ(moves->GetEntryCount(), 2u);
    EXPECT_TRUE(moves->m_bShuffle);
    EXPECT_TRUE(ZPersistentEntityManager::GetInstance()->Contains(anim->GetEntityRef()));

    // ---- the anim player ----------------------------------------------------------------------

    // The walk plays from the list's first entry; a quarter of a second on (frames of 1/16 s, whole
    // ticks of the game clock), the thigh is where the walk has it then.
    constexpr float kStep = 0.0625f;
    moves->m_nCurrentIndex = 0;
    ASSERT_TRUE(anim->PlayAnimation("Walk"_zs, 0.0f, false));
    const float startY = m_pSkinned->GetWorldPosition().y;
    for (int i = 0; i < 4; ++i) Frame(kStep);
    EXPECT_NEAR(anim->GetTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(ThighAngle(), ZAnimationSampleContent::WalkThighAngle(0.25f), 5e-3f);
    // The shuffled pair: every NextAnimation takes the other entry.
    for (int i = 0; i < 4; ++i) {
        const int32_t before = moves->m_nCurrentIndex;
        ASSERT_TRUE(anim->GetEntityRef().SignalInputPin(ZAnimPlayerEntity::kNextAnimationPin, nullptr));
        EXPECT_NE(moves->m_nCurrentIndex, before);
    }
    ASSERT_EQ(moves->m_nCurrentIndex, 0);
    ASSERT_TRUE(anim->PlayAnimation("Walk"_zs, 0.0f, false));
    for (int i = 0; i < 4; ++i) Frame(kStep);
    // The next entry of the shuffled pair, cross-faded in over 0.25 s: half way, the thigh is half
    // way between the walk's pose where the fade began and the run's.
    const float walkAngle = ThighAngle();
    const uint32_t next = moves->m_nCurrentIndex == 0 ? 1u : 0u;
    ASSERT_TRUE(anim->PlayAnimationAtIndex(next, 0.25f));
    EXPECT_EQ(anim->GetTransitionWeight(), 0.0f);
    Frame(kStep);
    Frame(kStep);
    EXPECT_NEAR(anim->GetTransitionWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(ThighAngle(), 0.5f * walkAngle + 0.5f * ZAnimationSampleContent::RunThighAngle(0.125f), 1e-2f);
    Frame(kStep);
    Frame(kStep);
    EXPECT_EQ(anim->GetTransitionWeight(), 1.0f);
    EXPECT_NEAR(ThighAngle(), ZAnimationSampleContent::RunThighAngle(0.25f), 1e-2f); // keys at 30 a second
    // Root motion moved the skinned entity forward.
    const float savedY = m_pSkinned->GetWorldPosition().y;
    EXPECT_GT(savedY, startY + 0.5f);

    // Saved with the level, played on, and loaded: the pose and the placement come back.
    const float savedAngle = ThighAngle();
    TArray<SPersistentEntityRecord> saved;
    ZPersistentEntityManager::GetInstance()->SaveLevel(saved);
    ASSERT_EQ(saved.Size(), 1u);
    ASSERT_NE(ZVariantRef(saved[0].m_Data).As<SAnimPlayerSaveData>(), nullptr);
    for (int i = 0; i < 3; ++i) Frame(kStep);
    EXPECT_GT(std::fabs(ThighAngle() - savedAngle), 0.05f);
    EXPECT_GT(m_pSkinned->GetWorldPosition().y, savedY + 0.3f);
    ZPersistentEntityManager::GetInstance()->LoadLevel(saved);
    EXPECT_NEAR(ThighAngle(), savedAngle, 5e-3f);
    EXPECT_NEAR(m_pSkinned->GetWorldPosition().y, savedY, 1e-3f);
    anim->SetPlaying(false);

    // ---- the lightweight character ------------------------------------------------------------

    SSyncClipPlayer& steps = character->GetLocomotion().m_Player;
    const SMatrix walkerStart = m_pWalker->GetWorldMatrix();
    const uint16_t standIndex = 0, strideIndex = 1;
    bool strode = false, stood = false;
    int32_t fadesChecked = 0, still = 0;
    float lastY = walkerStart.Trans.y;
    for (int frame = 0; frame < 600 && still < 30; ++frame) {
        Frame();
        ASSERT_TRUE(character->IsStarted());
        const uint16_t newest = steps.Newest().m_nClip;
        if (newest == strideIndex) strode = true;
        if (strode && newest == standIndex) stood = true;
        // Through a cross-fade both clips are on the same foot.
        const SSyncClipTrack& a = steps.m_aTracks[0];
        const SSyncClipTrack& b = steps.m_aTracks[1];
        if (a.m_nClip != b.m_nClip && a.m_nClip != 0xFFFF && b.m_nClip != 0xFFFF && steps.m_fWeight != steps.m_fTarget) {
            EXPECT_EQ(FootOf(a), FootOf(b)) << "frame " << frame;
            ++fadesChecked;
        }
        const float y = m_pWalker->GetWorldPosition().y;
        still = stood && std::fabs(y - lastY) < 1e-5f ? still + 1 : 0;
        lastY = y;
    }
    EXPECT_TRUE(strode);
    EXPECT_TRUE(stood);
    EXPECT_GT(fadesChecked, 0);
    EXPECT_GE(still, 30);
    // Arrived, having walked there: it stops asking for the stride half a metre out and comes to a
    // stand on the step the feet allow, a little past the target at the stride's pace.
    const float4 position = m_pWalker->GetWorldPosition();
    const float distance = std::sqrt(position.x * position.x + (position.y + 4.0f) * (position.y + 4.0f));
    EXPECT_LT(distance, 0.75f);
    EXPECT_LT(position.y, walkerStart.Trans.y - 3.0f);
    EXPECT_EQ(steps.Newest().m_nClip, standIndex);
    EXPECT_EQ(FootOf(steps.m_aTracks[0]), FootOf(steps.m_aTracks[1]));
    // The walker's pose is the library's (the command lists ran for it).
    ASSERT_EQ(m_pWalker->GetBonePose()->m_nBoneCount, m_pWalker->GetRig()->GetBoneCount());
    EXPECT_EQ(character->GetChannelMap().Size(), m_pWalker->GetRig()->GetBoneCount());
}

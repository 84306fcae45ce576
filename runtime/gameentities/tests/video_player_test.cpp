// The video player entities: their movie and its protocol, play state, destination, visibility,
// seeking, subtitles and saved games.
#include <gtest/gtest.h>

#include <memory>

#include "GameEntitiesTestSupport.h"
#include "game/main/levelflow/LevelFlowTexts.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/gameentities/ZRenderVideoPlayerEntity.h"
#include "runtime/localization/ZSubtitleManager.h"
#include "runtime/localization/ZTextListInstaller.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "runtime/render/RenderSources.h"
#include "tools/localization/ZLocalizationDataWriter.h"

using namespace game_entities_test;
using entity_test::TNativeClass;

namespace {

constexpr uint32_t kStarted = Crc32Of("Started");
constexpr uint32_t kStopped = Crc32Of("Stopped");

class VideoPlayer : public GameEntities {
protected:
    void SetUp() override {
        GameEntities::SetUp();
        const ZRuntimeResourceID movieId = ZRuntimeResourceID::FromResourceID("assembly:/ui/videoplayer.swf"_zs);
        GetVideoPlayerMovieResource() = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(movieId);
        m_sMovieUrl = ToDecimalString(movieId).CStr();
        platform::UiMovieDefinition* definition = platform::MakeRecordingVideoBoxDefinition();
        platform::RegisterUiMovieDefinition(m_sMovieUrl, definition);
        definition->Release();
        m_pPlayers = std::make_unique<TNativeClass<ZRenderVideoPlayerEntity>>();
        m_pPlayer = m_pPlayers->Make();
        m_Recorder.Listen(*m_pPlayer, kStarted);
        m_Recorder.Listen(*m_pPlayer, kStopped);
        m_pPlayer->m_idVideo = m_VideoId;
        m_pPlayer->Init();
        Play();
    }
    void TearDown() override {
        if (m_pPlayer != nullptr) m_pPlayer->Deinit();
        m_pPlayer.reset();
        GetVideoPlayerMovieResource().Release();
        platform::RegisterUiMovieDefinition(m_sMovieUrl, nullptr);
        GameEntities::TearDown();
    }
    platform::UiObject& Box() { return *m_pPlayer->GetVideoBox().GetObject(); }
    bool BoxBool(const char* member) {
        platform::UiValue value;
        return Box().GetMember(member, value) && value.GetBool();
    }
    void Attach(int64_t handle = 5) { m_pPlayer->SetDestination(1280, 720, SRenderDestinationRegion(), handle); }
    // The script starts the video and reports its duration.
    void ScriptStarts(double duration) {
        Box().SetMember("duration", platform::UiValue::MakeNumber(duration));
        ASSERT_TRUE(platform::CallVideoBoxEntity(Box(), 2, "OnStart"));
        ASSERT_TRUE(platform::CallVideoBoxEntity(Box(), 2, "OnMetadata"));
    }

    ZTestResourceSystem m_Resources;
    ZSubtitleManager m_Subtitles;
    std::string m_sMovieUrl;
    const ZRuntimeResourceID m_VideoId = ZRuntimeResourceID::FromUInt64(0x00AB12CD34EF5678ull);
    std::unique_ptr<TNativeClass<ZRenderVideoPlayerEntity>> m_pPlayers;
    std::unique_ptr<ZRenderVideoPlayerEntity> m_pPlayer;
    ZPinRecorder m_Recorder;
};

TEST_F(VideoPlayer, ItsMovieHasTheVideoBoxWithTheCallbackInstalled) {
    ASSERT_NE(m_pPlayer->GetMovie(), nullptr);
    EXPECT_EQ(m_pPlayer->GetMovie()->GetViewScaleMode(), 5);
    EXPECT_EQ(m_pPlayer->GetMovie()->GetRenderFlags(), 12u);
    ASSERT_TRUE(m_pPlayer->GetVideoBox().IsObject());
    EXPECT_EQ(Box().GetSymbol(), "basic.VideoBox");
    platform::UiValue function;
    EXPECT_TRUE(Box().GetMember("CallEntity", function) && function.IsFunction());
    EXPECT_TRUE(ZPersistentEntityManager::GetInstance()->Contains(m_pPlayer->GetEntityRef()));
}

TEST_F(VideoPlayer, PlayWaitsForADestinationAndThenFollowsTheProtocol) {
    Pin(*m_pPlayer, "Play");
    EXPECT_TRUE(m_pPlayer->IsPlaying());
    EXPECT_FALSE(m_pPlayer->IsRunning()); // no destination
    Attach();
    EXPECT_FALSE(m_pPlayer->IsRunning()); // playback resumes at the next update
    RunFrame(0.016f);
    ASSERT_TRUE(m_pPlayer->IsRunning());
    EXPECT_TRUE(BoxBool("AutoPlay"));
    EXPECT_FALSE(BoxBool("CenterVideo"));
    EXPECT_FALSE(BoxBool("InMemory"));
    const auto data = Box().GetCalls("onSetData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].m_aArguments[0].GetString(), "48152893583218296"); // 0x00AB12CD34EF5678
    const auto size = Box().GetCalls("onSetSize");
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].m_aArguments[1].GetNumber(), 720.0);
    EXPECT_TRUE(IsOffscreenMovie(m_pPlayer->GetMovie(), 5));

    ScriptStarts(12.5);
    EXPECT_TRUE(m_pPlayer->IsFlashStarted());
    EXPECT_EQ(m_pPlayer->GetDuration(), 12.5f);
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(kStarted), 1u);
    // Calls of another kind or with too few arguments are ignored.
    ASSERT_TRUE(platform::CallVideoBoxEntity(Box(), 1, "OnStop"));
    EXPECT_TRUE(m_pPlayer->IsFlashStarted());

    // The script reports the end: the next update stops the player.
    ASSERT_TRUE(platform::CallVideoBoxEntity(Box(), 2, "OnStop"));
    RunFrame(0.016f);
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_FALSE(m_pPlayer->IsRunning());
    EXPECT_EQ(m_Recorder.Count(kStopped), 1u);
    EXPECT_EQ(Box().GetCalls("stop").size(), 1u);
    EXPECT_FALSE(IsOffscreenMovie(m_pPlayer->GetMovie(), 5));
}

TEST_F(VideoPlayer, PauseTogglesOnlyWhilePlayingAndTheMovieFollows) {
    Pin(*m_pPlayer, "Pause"); // not playing: nothing
    EXPECT_FALSE(m_pPlayer->IsPaused());
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    ScriptStarts(10);
    m_pPlayer->SetVisibleInLastPass(true);
    Pin(*m_pPlayer, "Pause");
    RunFrame(0.016f);
    EXPECT_TRUE(m_pPlayer->GetMovie()->IsPaused());
    Pin(*m_pPlayer, "Pause");
    RunFrame(0.016f);
    EXPECT_FALSE(m_pPlayer->GetMovie()->IsPaused()); // pressed twice: it continues
}

TEST_F(VideoPlayer, AHiddenVideoPausesUnlessItsClockRunsOnWhileHidden) {
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    ScriptStarts(1.0);
    m_pPlayer->SetVisibleInLastPass(false);
    RunFrame(0.1f);
    EXPECT_TRUE(m_pPlayer->GetMovie()->IsPaused());
    m_pPlayer->SetVisibleInLastPass(true);
    RunFrame(0.1f);
    EXPECT_FALSE(m_pPlayer->GetMovie()->IsPaused());
    EXPECT_EQ(m_pPlayer->GetSeekSettleFrames(), 0); // no seek without the clock running on

    // With the clock running on while hidden, the video ends by the clock.
    m_pPlayer->m_bSynchFrameTimeWhenHidden = true;
    m_pPlayer->SetVisibleInLastPass(false);
    for (int i = 0; i < 30 && m_pPlayer->IsPlaying(); ++i) RunFrame(0.05f);
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_EQ(m_Recorder.Count(kStopped), 1u);
    EXPECT_GE(m_pPlayer->GetRunTime(), int64_t(1048576));
}

TEST_F(VideoPlayer, SeenAgainAfterHidingItSeeksAndSettlesForFortyFrames) {
    m_pPlayer->m_bSynchFrameTimeWhenHidden = true;
    m_pPlayer->m_bLooping = true;
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    ScriptStarts(100);
    m_pPlayer->SetVisibleInLastPass(true);
    RunFrame(0.5f);
    m_pPlayer->SetVisibleInLastPass(false);
    RunFrame(1.0f);
    RunFrame(1.0f);
    EXPECT_TRUE(m_pPlayer->GetMovie()->IsPaused()); // the movie waits; its clock runs on
    m_pPlayer->SetVisibleInLastPass(true);
    RunFrame(0.5f);
    const auto seeks = Box().GetCalls("seekoffset");
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_NEAR(seeks[0].m_aArguments[0].GetNumber(), 2.5, 1e-3); // the time since it was last seen
    EXPECT_EQ(m_pPlayer->GetSeekSettleFrames(), 40);
    const int64_t run = m_pPlayer->GetRunTime();
    RunFrames(40, 0.01f);
    EXPECT_EQ(m_pPlayer->GetSeekSettleFrames(), 0);
    EXPECT_NEAR(double(m_pPlayer->GetRunTime() - run) / 1048576.0, 0.4, 1e-3);
}

TEST_F(VideoPlayer, ANewVideoIdDoesNotRestartARunningVideo) {
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    ASSERT_TRUE(m_pPlayer->IsRunning());
    ASSERT_TRUE(Set(*m_pPlayer, "m_idVideo", ZRuntimeResourceID::FromUInt64(77)));
    RunFrame(0.016f);
    EXPECT_EQ(Box().GetCalls("onSetData").size(), 1u);
    EXPECT_EQ(m_pPlayer->GetVideoResourceID(), ZRuntimeResourceID::FromUInt64(77));
    // A player without video does not run.
    ASSERT_TRUE(Set(*m_pPlayer, "m_idVideo", ZRuntimeResourceID::Invalid()));
    EXPECT_FALSE(m_pPlayer->IsRunning());
}

TEST_F(VideoPlayer, DetachedWhilePlayingItResumesWhenAttachedAgain) {
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    m_pPlayer->ClearDestination();
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_FALSE(m_pPlayer->IsRunning());
    EXPECT_EQ(m_pPlayer->GetDestinationHandle(), -1);
    Attach(9);
    EXPECT_TRUE(m_pPlayer->IsPlaying());
    RunFrame(0.016f);
    EXPECT_TRUE(m_pPlayer->IsRunning());
    EXPECT_TRUE(IsOffscreenMovie(m_pPlayer->GetMovie(), 9));
    // A video error holds the player until the play state is evaluated again.
    m_pPlayer->SetVideoError();
    EXPECT_TRUE(m_pPlayer->IsVideoError());
    m_pPlayer->SetPlaying(false);
    EXPECT_FALSE(m_pPlayer->IsVideoError());
}

TEST_F(VideoPlayer, ASavedPlayingVideoRestartsAfterTheLoadScreenSeekingByTheGameTime) {
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    ScriptStarts(100);
    RunFrame(0.5f);
    ZVariant saved;
    m_pPlayer->GetSaveData(saved);
    ASSERT_NE(saved.GetValue<SRenderVideoPlayerSaveData>(), nullptr);
    EXPECT_TRUE(saved.GetValue<SRenderVideoPlayerSaveData>()->m_bPlaying);
    const int64_t startTime = m_pPlayer->GetStartTime();

    // A fresh player gets the record and waits for the load screen to go.
    m_pPlayer->Deinit();
    m_pPlayer = m_pPlayers->Make();
    m_pPlayer->m_idVideo = m_VideoId;
    m_pPlayer->Init();
    m_pPlayer->SetSaveData(saved);
    EXPECT_EQ(m_Loop.GetListenerCount(ZString::FromCString(kLoadScreenGoneEvent)), 1u);
    RunFrame(3.0f);
    RaiseLoadScreenGone();
    EXPECT_EQ(m_Loop.GetListenerCount(ZString::FromCString(kLoadScreenGoneEvent)), 0u);
    EXPECT_TRUE(m_pPlayer->IsPlaying());
    EXPECT_NEAR(m_pPlayer->GetSeekOffset(), double(m_Clock.m_nGameTime - startTime) / 1048576.0, 1e-3);
    Attach();
    RunFrame(0.016f);
    EXPECT_TRUE(m_pPlayer->IsRunning());
    platform::CallVideoBoxEntity(Box(), 2, "OnStart"); // the seek is applied when the script starts
    EXPECT_EQ(Box().GetCalls("seekoffset").size(), 1u);
}

TEST_F(VideoPlayer, ItsSubtitlesGoToTheSubtitleManagerWhileItRuns) {
    ZTextListInstaller installer;
    ZTextListWriter texts;
    texts.AddId(1, "//[Anna]\\\\//(0,5)\\\\ Hello"_zs);
    const TArray<uint8_t> bytes = texts.Write();
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/subtitles.textlist"_zs);
    m_Resources.Source().AddResource(id, kTextListResourceType, bytes.Data(), bytes.Size());
    m_pPlayer->m_pSubtitlesTextList = m_Resources.Manager().LoadResourceBlocking(id);
    Attach();
    Pin(*m_pPlayer, "Play");
    RunFrame(0.016f);
    EXPECT_EQ(m_Subtitles.GetPlayer(), static_cast<ISubtitledPlayer*>(m_pPlayer.get()));
    ASSERT_EQ(m_Subtitles.GetLines().Count(), 1u);
    EXPECT_STREQ(m_Subtitles.GetLines().m_aLines[0].m_sSpeaker.CStr(), "Anna");
    Pin(*m_pPlayer, "Stop");
    EXPECT_EQ(m_Subtitles.GetPlayer(), nullptr);
    m_pPlayer->m_pSubtitlesTextList.Release();
}

TEST_F(VideoPlayer, NoUpdatesWhileTheRendererHoldsVideosOrTheGameIsStopped) {
    Attach();
    m_pPlayer->m_bPlaying = true;
    GetVideoPlaybackStatus().m_nFlags = ZVideoPlaybackStatus::kVideoUpdatesHeld;
    RunFrame(0.016f);
    EXPECT_FALSE(m_pPlayer->IsRunning());
    GetVideoPlaybackStatus().OnRenderModuleStart();
    m_Loop.SetPlayMode(ePlayMode_Stopped);
    RunFrame(0.016f);
    EXPECT_FALSE(m_pPlayer->IsRunning());
    Play();
    RunFrame(0.016f);
    EXPECT_TRUE(m_pPlayer->IsRunning());
}

} // namespace

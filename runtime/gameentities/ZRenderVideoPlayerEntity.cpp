#include "runtime/gameentities/ZRenderVideoPlayerEntity.h"

#include <cmath>

#include "game/main/levelflow/LevelFlowTexts.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/localization/ZSubtitleManager.h"
#include "runtime/render/RenderSources.h"

namespace {

constexpr uint32_t kRenderStateVideo = 0x4;
constexpr uint32_t kStartedPin = Crc32Of("Started");
constexpr uint32_t kStoppedPin = Crc32Of("Stopped");

int64_t CurrentGameTime() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return clock != nullptr ? clock->m_nGameTime : 0;
}

int64_t CurrentRealTime() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return clock != nullptr ? clock->m_nRealTime : 0;
}

EPlayMode GameLoopState() {
    const ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    return loop != nullptr ? loop->GetPlayState() : ePlayMode_Stopped;
}

GameLoopEventDelegate LoadScreenDelegate(ZRenderVideoPlayerBase* player) {
    return GameLoopEventDelegate(player, &ZRenderVideoPlayerBase::OnLoadScreenGone);
}

} // namespace

ZResourcePtr& GetVideoPlayerMovieResource() {
    static ZResourcePtr s_Movie;
    return s_Movie;
}

ZRenderVideoPlayerBase::ZRenderVideoPlayerBase(const SEntityConstructionArgs& args) : ZRenderableEntity(args) {}

ZRenderVideoPlayerBase::~ZRenderVideoPlayerBase() {
    m_Update.Unregister();
    if (m_bRunning) {
        if (ZSubtitleManager* subtitles = ZSubtitleManager::GetInstance()) subtitles->RemovePlayer(this);
        RemoveOffscreenMovie(m_pMovie, m_nDestinationHandle);
    }
    if (m_bLoadScreenSubscribed) {
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            loop->RemoveEventListener(ZString::FromCString(kLoadScreenGoneEvent), LoadScreenDelegate(this));
        }
    }
    ReleaseMovie();
}

void* ZRenderVideoPlayerBase::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

// ---- movie ---------------------------------------------------------------------------------------------

void ZRenderVideoPlayerBase::CreateMovie() {
    platform::UiMovie* movie = CreateMovieFromResource(GetVideoPlayerMovieResource());
    ReleaseMovie();
    m_pMovie = movie;
    if (m_pMovie == nullptr) return;
    ZScaleformLockGuard lock;
    m_pMovie->SetBackgroundAlpha(1.0f);
    m_pMovie->SetBackgroundColor(0);
    m_pMovie->SetViewScaleMode(5);
    m_pMovie->SetViewAlignment(0);
    m_pMovie->SetRenderFlags(12);
    GetMovieVariable(m_pMovie, "_root", m_Root);
    bool attached = false;
    if (!m_Root.IsUndefined() && !m_Root.IsNull()) {
        attached = AttachScaleformMovieClip(m_Root, "basic.VideoBox", "Local", GetNextHighestDepth(m_Root), m_VideoBox);
    }
    if (attached) {
        if (m_pCallEntityHandler != nullptr) m_pCallEntityHandler->Release();
        m_pCallEntityHandler = new VideoPlayerCallHandler(TEntityRef<ZRenderVideoPlayerBase>(GetEntityRef()));
        m_pCallEntityHandler->AddDelegate(VideoPlayerCallHandler::Delegate(this, &ZRenderVideoPlayerBase::OnCallEntity));
        SetScaleformMember(m_VideoBox, "CallEntity", CreateScaleformFunction(m_pMovie, m_pCallEntityHandler));
        return;
    }
    ReleaseScaleformValue(m_Root);
    ReleaseScaleformMovie(m_pMovie);
}

void ZRenderVideoPlayerBase::ReleaseMovie() {
    m_Update.Unregister();
    ZScaleformLockGuard lock;
    if (m_pCallEntityHandler != nullptr) {
        m_pCallEntityHandler->Release();
        m_pCallEntityHandler = nullptr;
    }
    if (!m_VideoBox.IsUndefined()) {
        SetScaleformMember(m_VideoBox, "CallEntity", ZScaleformValue());
        ReleaseScaleformValue(m_VideoBox);
    }
    ReleaseScaleformValue(m_Root);
    ReleaseScaleformMovie(m_pMovie);
}

void ZRenderVideoPlayerBase::SetVideoBoxBool(const char* member, bool value) {
    if (m_pMovie != nullptr) SetScaleformMemberBool(m_VideoBox, member, value);
}

// ---- lifecycle ---------------------------------------------------------------------------------------------

void ZRenderVideoPlayerBase::Init() {
    ZRenderableEntity::Init();
    CreateMovie();
    if (ZPersistentEntityManager* savables = ZPersistentEntityManager::GetInstance()) savables->Insert(GetEntityRef());
    m_Update.Register(this, &ZRenderVideoPlayerBase::FrameUpdate);
}

void ZRenderVideoPlayerBase::Deinit() {
    ZRenderableEntity::Deinit();
    SetPlaying(false);
    ReleaseMovie();
    if (ZPersistentEntityManager* savables = ZPersistentEntityManager::GetInstance()) savables->Erase(GetEntityRef());
    if (m_bLoadScreenSubscribed) {
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            loop->RemoveEventListener(ZString::FromCString(kLoadScreenGoneEvent), LoadScreenDelegate(this));
        }
        m_bLoadScreenSubscribed = false;
    }
}

void ZRenderVideoPlayerBase::Reset() {
    const bool playing = IsPlaying();
    SetPlaying(false);
    m_bFirstFrame = true;
    m_bVideoError = false;
    m_bShouldBeStopped = false;
    m_bDurationKnown = false;
    m_bVisibleLastFrame = false;
    m_LastVisible = ZGameTime();
    m_StartTime = ZGameTime();
    m_fSeekOffset = 0.0f;
    m_fDuration = 0.0f;
    m_bStartedPending = false;
    m_bFlashStarted = false;
    if (m_pMovie != nullptr) SetMoviePaused(m_pMovie, false);
    SetPlaying(playing);
    ZRenderableEntity::Reset();
}

void ZRenderVideoPlayerBase::OnVisibleChanged(const bool& previous) {
    ZRenderableEntity::OnVisibleChanged(previous);
    UpdatePlayState();
}

// ---- play state ----------------------------------------------------------------------------------------------

bool ZRenderVideoPlayerBase::HasVideo() {
    if (IsInMemory()) return GetVideoResource().IsValid();
    return GetVideoResourceID().IsValid();
}

bool ZRenderVideoPlayerBase::ShouldPlay() { return m_bPlaying && IsVisible() && HasVideo() && m_bHasDestination; }

void ZRenderVideoPlayerBase::SetPlaying(bool playing) {
    if (playing == m_bPlaying) return;
    m_bPlaying = playing;
    UpdatePlayState();
}

void ZRenderVideoPlayerBase::UpdatePlayState() {
    const bool should = ShouldPlay();
    if (should && !m_bRunning) {
        StartVideo();
    } else if (!should && m_bRunning) {
        StopVideo();
    }
}

void ZRenderVideoPlayerBase::StartVideo() {
    if (m_pMovie == nullptr) return;
    SetVideoBoxBool("Loop", m_bLooping);
    SetVideoBoxBool("CenterVideo", false);
    SetVideoBoxBool("AutoPlay", m_bPlaying);
    SetVideoBoxBool("ClearOnStop", m_bClearOnStop);
    SetVideoBoxBool("InMemory", IsInMemory());
    CallASMethodCString(m_VideoBox, "onSetData", ToDecimalString(GetVideoResourceID()).CStr());
    CallASMethodTwoNumbers(m_VideoBox, "onSetSize", float(m_nDestinationWidth), float(m_nDestinationHeight));
    AddOffscreenMovie(m_pMovie, m_nDestinationHandle);
    RegisterSubtitles();
    m_nSeekSettleFrames = 0;
    m_bFirstFrame = true;
    m_bRunning = true;
    m_bVideoError = false;
    m_bShouldBeStopped = false;
    MarkRenderStateChanged(kRenderStateVideo);
}

void ZRenderVideoPlayerBase::StopVideo() {
    if (ZSubtitleManager* subtitles = ZSubtitleManager::GetInstance()) subtitles->RemovePlayer(this);
    CallASMethod(m_VideoBox, "stop");
    RemoveOffscreenMovie(m_pMovie, m_nDestinationHandle);
    m_bRunning = false;
    m_bVideoError = false;
    m_bShouldBeStopped = false;
    MarkRenderStateChanged(kRenderStateVideo);
    SignalOutputPin(kStoppedPin);
}

void ZRenderVideoPlayerBase::RegisterSubtitles() {
    const ZTextList* list = m_pSubtitlesTextList.GetRawPointer();
    ZSubtitleManager* subtitles = ZSubtitleManager::GetInstance();
    if (list == nullptr || list->Count() == 0 || subtitles == nullptr) return;
    // The first stored entry's text is the markup.
    const auto first = list->Begin();
    subtitles->SetPlayer(this, DecipherLocalizedText(first->m_value));
}

void ZRenderVideoPlayerBase::OnSubtitlesTextListChanged() {
    if (!m_bRunning) return;
    if (ZSubtitleManager* subtitles = ZSubtitleManager::GetInstance()) subtitles->RemovePlayer(this);
    RegisterSubtitles();
}

void ZRenderVideoPlayerBase::OnLoopChanged() {
    if (m_bRunning) SetVideoBoxBool("Loop", m_bLooping);
}

void ZRenderVideoPlayerBase::OnVideoChanged() {
    m_bVideoError = false;
    UpdatePlayState();
}

void ZRenderVideoPlayerBase::OnPausePin() {
    if (!m_bPlaying) return;
    m_bPaused = !m_bPaused;
    if (m_bRunning) MarkRenderStateChanged(kRenderStateVideo);
}

// ---- destination -------------------------------------------------------------------------------------------------

void ZRenderVideoPlayerBase::SetDestination(uint32_t width, uint32_t height, const SRenderDestinationRegion& region,
                                            int64_t destination) {
    const bool wasPlaying = m_bPlaying;
    if (wasPlaying) OnStopPin();
    m_nDestinationWidth = width;
    m_nDestinationHeight = height;
    m_DestinationRegion = region;
    m_nDestinationHandle = destination;
    m_bHasDestination = true;
    m_bPlaying = wasPlaying || m_bWasPlayingBeforeDetach;
    if (ShouldPlay()) m_bShouldBeStopped = false;
    if (m_bRunning) MarkRenderStateChanged(kRenderStateVideo);
}

void ZRenderVideoPlayerBase::ClearDestination() {
    if (!m_bHasDestination) return;
    m_bHasDestination = false;
    const bool wasPlaying = m_bPlaying;
    if (wasPlaying) OnStopPin();
    m_bWasPlayingBeforeDetach = wasPlaying;
    m_nDestinationHandle = -1;
}

// ---- the script's calls ----------------------------------------------------------------------------------------

void ZRenderVideoPlayerBase::ApplySeek() {
    if (m_fSeekOffset == 0.0f) return;
    InvokeUIMethodWithNumber(m_VideoBox, "seekoffset", double(m_fSeekOffset));
    m_fSeekOffset = 0.0f;
    m_nSeekSettleFrames = kSeekSettleFrames;
}

void ZRenderVideoPlayerBase::OnCallEntity(const TEntityRef<ZRenderVideoPlayerBase>&, const SScaleformCallParams& call) {
    if (call.m_nArgumentCount < 2 || call.m_pArguments == nullptr) return;
    const platform::UiValue& kind = call.m_pArguments[0];
    const platform::UiValue& name = call.m_pArguments[1];
    if (!kind.IsNumber() || kind.GetNumber() != 2.0 || !name.IsString()) return;
    const std::string& event = name.GetString();
    if (event == "OnStop") {
        m_bShouldBeStopped = true;
        m_StartTime = ZGameTime();
        m_RunTime = ZGameTime();
        m_bDurationKnown = false;
        m_bFlashStarted = false;
        m_fDuration = 0.0f;
    } else if (event == "OnStart") {
        m_StartTime = ZGameTime::FromTicks(CurrentGameTime());
        m_RunTime = ZGameTime();
        m_fDuration = 0.0f;
        m_LastVisible = ZGameTime::FromTicks(CurrentRealTime());
        m_bStartedPending = false;
        m_bFlashStarted = true;
        m_bDurationKnown = false;
        m_bVisibleLastFrame = true;
        if (m_fSeekOffset != 0.0f) ApplySeek();
    } else if (event == "OnMetadata") {
        m_bDurationKnown = true;
        float duration = 0.0f;
        if (CallASMethodGetNumber(m_VideoBox, "getVideoDuration", duration)) m_fDuration = duration;
        m_bStartedPending = true;
    }
}

// ---- the frame -----------------------------------------------------------------------------------------------------

void ZRenderVideoPlayerBase::FrameUpdate(const SGameUpdateEvent& event) {
    if (m_bVideoError) {
        UpdatePlayState();
        return;
    }
    const float step = TicksToSeconds(event.m_nRealTimeDelta);
    if (!m_bRunning && m_bFlashStarted && m_pMovie != nullptr) {
        SetMoviePaused(m_pMovie, false);
        AdvanceMovie(m_pMovie, step, 2, true);
    }
    if (GetVideoPlaybackStatus().AreVideoUpdatesHeld() || GameLoopState() == ePlayMode_Stopped) return;
    if (m_bPlaying && m_bShouldBeStopped) {
        SetPlaying(false);
        m_bShouldBeStopped = false;
    }
    UpdatePlayState();
    if (!m_bRunning || !m_bFlashStarted) return;
    if (m_bStartedPending) {
        SignalOutputPin(kStartedPin);
        m_bStartedPending = false;
    }
    MarkRenderStateChanged(kRenderStateVideo);
    if (m_nSeekSettleFrames > 0) {
        SetMoviePaused(m_pMovie, false);
        --m_nSeekSettleFrames;
        m_RunTime.m_nTicks += event.m_nRealTimeDelta;
        return;
    }
    bool paused = m_bPaused || GameLoopState() == ePlayMode_Paused;
    const bool visible = IsRenderableEntityVisible(this);
    const bool visibleBefore = m_bVisibleLastFrame;
    m_bVisibleLastFrame = visible;
    if (!paused) {
        m_RunTime.m_nTicks += event.m_nRealTimeDelta;
        if (visible) {
            if (!visibleBefore && m_bSynchFrameTimeWhenHidden) {
                m_fSeekOffset = TicksToSeconds(event.m_nRealTime - m_LastVisible.m_nTicks);
            }
            m_LastVisible = ZGameTime::FromTicks(event.m_nRealTime);
        } else {
            paused = m_bSynchFrameTimeWhenHidden ? m_bDurationKnown : true;
        }
    }
    SetMoviePaused(m_pMovie, paused);
    ApplySeek();
    if (m_bSynchFrameTimeWhenHidden && !m_bLooping && m_bDurationKnown && !visible &&
        m_RunTime.m_nTicks >= int64_t(double(m_fDuration) * 1048576.0)) {
        SetPlaying(false);
    }
}

// ---- subtitles and saving -------------------------------------------------------------------------------------------

float ZRenderVideoPlayerBase::GetSubtitlePlaybackTime() {
    ZScaleformLockGuard lock;
    return 0.0f;
}

const ZResourcePtr& ZRenderVideoPlayerBase::GetSubtitleResource() {
    static const ZResourcePtr s_None;
    return s_None;
}

void ZRenderVideoPlayerBase::GetSaveData(ZVariant& out) {
    SRenderVideoPlayerSaveData record;
    record.m_bPlaying = m_bPlaying || m_bWasPlayingBeforeDetach;
    record.m_bPaused = m_bPaused;
    record.m_bLooping = m_bLooping;
    record.m_bUseAlpha = m_bUseAlpha;
    record.m_bFirstFrame = m_bFirstFrame;
    record.m_bRunning = m_bRunning;
    record.m_bVideoError = m_bVideoError;
    record.m_bShouldBeStopped = m_bShouldBeStopped;
    record.m_LastVisible = m_LastVisible;
    record.m_StartTime = m_StartTime;
    record.m_RunTime = m_RunTime;
    out.Set(record);
}

void ZRenderVideoPlayerBase::SetSaveData(const ZVariant& data) {
    const SRenderVideoPlayerSaveData* record = data.GetValue<SRenderVideoPlayerSaveData>();
    if (record == nullptr) return;
    m_PendingRestore = *record;
    m_bRestoreLoaded = true;
    if (m_bLoadScreenSubscribed) return;
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        loop->AddEventListener(ZString::FromCString(kLoadScreenGoneEvent), LoadScreenDelegate(this), 104);
        m_bLoadScreenSubscribed = true;
    }
}

void ZRenderVideoPlayerBase::OnLoadScreenGone(const ZString&, const ZVariantRef&) {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        loop->RemoveEventListener(ZString::FromCString(kLoadScreenGoneEvent), LoadScreenDelegate(this));
    }
    m_bLoadScreenSubscribed = false;
    if (!m_bRestoreLoaded) return;
    const SRenderVideoPlayerSaveData& record = m_PendingRestore;
    m_bFirstFrame = record.m_bFirstFrame;
    m_bPlaying = record.m_bPlaying;
    m_bLooping = record.m_bLooping;
    m_bPaused = record.m_bPaused;
    m_bUseAlpha = record.m_bUseAlpha;
    m_bVideoError = record.m_bVideoError;
    m_bShouldBeStopped = record.m_bShouldBeStopped;
    m_fSeekOffset = 0.0f;
    if (record.m_bPlaying) {
        m_fSeekOffset = TicksToSeconds(CurrentGameTime() - record.m_StartTime.m_nTicks - m_RunTime.m_nTicks);
    }
    m_bRestoreLoaded = false;
}

// ---- the two players ---------------------------------------------------------------------------------------------------

void* ZRenderVideoPlayerEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZRenderVideoPlayerEntity::Init() {
    ZRenderVideoPlayerBase::Init();
    m_bVideoError = false;
    UpdatePlayState();
    MarkRenderStateChanged(kRenderStateVideo);
}

void ZRenderVideoPlayerEntity::SetVideoResourceID(const ZRuntimeResourceID& id) {
    if (id == m_idVideo) return;
    m_idVideo = id;
    m_bVideoError = false;
    UpdatePlayState();
    MarkRenderStateChanged(kRenderStateVideo);
}

void* ZRenderInMemoryVideoPlayerEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZRenderInMemoryVideoPlayerEntity::Init() {
    ZRenderVideoPlayerBase::Init();
    m_bVideoError = false;
    UpdatePlayState();
    MarkRenderStateChanged(kRenderStateVideo);
}

ZRuntimeResourceID ZRenderInMemoryVideoPlayerEntity::GetVideoResourceID() {
    return m_pVideo.IsValid() ? m_pVideo.GetRuntimeResourceID() : ZRuntimeResourceID::Invalid();
}

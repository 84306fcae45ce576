#pragma once
// The video player entities: a video played onto a render destination through the player's own
// instance of the module's video player movie (a small UI movie with a video box that decodes and
// shows the video; only its script protocol binds the player). The player adds play, pause and stop
// pins, looping, pausing with the game, what happens while nobody sees the destination, subtitles
// through the subtitle manager and its state in saved games.
//
//   ZRenderVideoPlayerBase             all behaviour; never made by itself
//   ZRenderVideoPlayerEntity           plays the video of a runtime resource id (m_idVideo)
//   ZRenderInMemoryVideoPlayerEntity   plays a video resource it holds (m_pVideo)
//
// Flash protocol, names exactly as here: before playing the player sets "Loop", "CenterVideo" (false),
// "AutoPlay", "ClearOnStop" and "InMemory" on the video box and calls "onSetData" (the decimal text of
// the video's id) and "onSetSize" (width, height); it calls "seekoffset" (seconds), "stop" and
// "getVideoDuration". The box calls the player's function "CallEntity" with kind 2 and "OnStart",
// "OnStop" or "OnMetadata"; other calls are ignored.
//
// Everything runs on the main thread; every movie and value access takes the global Scaleform lock.
#include <cstdint>

#include "game/main/levelflow/ISavableEntity.h"
#include "runtime/gameentities/GameEntityUpdates.h"
#include "runtime/localization/ISubtitledPlayer.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/render/IRenderDestinationSource.h"
#include "runtime/render/ZRenderableEntity.h"
#include "runtime/resource/ZRuntimeResourceID.h"
#include "runtime/ui/ScaleformValues.h"
#include "runtime/ui/ZScaleformGfxFunctionHandler.h"
#include "system/shared/ZGameTime.h"

class ZRenderVideoPlayerBase;

class IRenderVideoPlayerEntity : public IRenderDestinationSource {
public:
    virtual bool IsInMemory() = 0;
    virtual bool IsRunning() = 0;
    virtual const SRenderDestinationRegion* GetDestinationRegion() = 0;
    virtual ZResourcePtr GetVideoResource() = 0;
    virtual ZRuntimeResourceID GetVideoResourceID() = 0;
    virtual void SetVideoResourceID(const ZRuntimeResourceID& id) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsLooping() = 0;
    virtual bool UsesAlpha() = 0;
    virtual void SetVideoError() = 0;
    virtual void OnVideoPlayerChanged() = 0;

    static TypeID StaticTypeID() { return TypeOf<IRenderVideoPlayerEntity>(); }
};

// The player's record in saved games.
struct SRenderVideoPlayerSaveData {
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bLooping = false;
    bool m_bUseAlpha = false;
    bool m_bFirstFrame = false;
    bool m_bRunning = false;
    bool m_bVideoError = false;
    bool m_bShouldBeStopped = false;
    ZGameTime m_LastVisible;
    ZGameTime m_StartTime;
    ZGameTime m_RunTime;

    bool operator==(const SRenderVideoPlayerSaveData&) const = default;
};

using VideoPlayerCallHandler = ZScaleformGfxFunctionHandler<TEntityRef<ZRenderVideoPlayerBase>>;

class ZRenderVideoPlayerBase : public ZRenderableEntity,
                               public IRenderVideoPlayerEntity,
                               public ISubtitledPlayer,
                               public ISavableEntity {
public:
    static constexpr int32_t kFrameUpdatePriority = 83;
    static constexpr int32_t kSeekSettleFrames = 40;

    explicit ZRenderVideoPlayerBase(const SEntityConstructionArgs& args);
    ~ZRenderVideoPlayerBase() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZRenderVideoPlayerBase>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    // ---- entity ----
    void Init() override;
    void Deinit() override;
    void Reset() override;
    void OnVisibleChanged(const bool& previous) override;

    // ---- IRenderDestinationSource / IRenderVideoPlayerEntity ----
    void SetDestination(uint32_t width, uint32_t height, const SRenderDestinationRegion& region, int64_t destination) override;
    void ClearDestination() override;
    bool IsRunning() override { return m_bRunning; }
    const SRenderDestinationRegion* GetDestinationRegion() override { return &m_DestinationRegion; }
    ZResourcePtr GetVideoResource() override { return ZResourcePtr(); }
    ZRuntimeResourceID GetVideoResourceID() override { return ZRuntimeResourceID::Invalid(); }
    void SetVideoResourceID(const ZRuntimeResourceID&) override {}
    bool IsPlaying() override { return m_bPlaying; }
    void SetPlaying(bool playing) override;
    bool IsPaused() override { return m_bPaused; }
    bool IsLooping() override { return m_bLooping; }
    bool UsesAlpha() override { return m_bUseAlpha; }
    void SetVideoError() override { m_bVideoError = true; }
    void OnVideoPlayerChanged() override {}

    // ---- ISubtitledPlayer ----
    bool IsSubtitledPlayerPlaying() override { return IsPlaying(); }
    float GetSubtitlePlaybackTime() override;
    const char* GetSubtitledPlayerName() override { return "ZRenderVideoPlayerBase"; }
    float GetSubtitledPlayerValue() override { return 0.0f; }
    uint64_t GetSubtitleSourceId() override { return 0; }
    const ZResourcePtr& GetSubtitleResource() override;
    void OnSubtitlesTaken() override {}
    SSubtitleValue GetSubtitleValueA() override { return SSubtitleValue(); }
    SSubtitleValue GetSubtitleValueB() override { return SSubtitleValue(); }
    bool GetSubtitleFlag() override { return false; }

    // ---- ISavableEntity ----
    void GetSaveData(ZVariant& out) override;
    void SetSaveData(const ZVariant& data) override;

    // ---- pins and their own operations ----
    void OnPlayPin() { SetPlaying(true); }
    void OnStopPin() { SetPlaying(false); }
    void OnPausePin();
    void ReleaseMovie();

    // The frame update (priority 83, always).
    void FrameUpdate(const SGameUpdateEvent& event);
    // Starts or stops the video as ShouldPlay says.
    void UpdatePlayState();
    bool ShouldPlay();
    // The script's "CallEntity".
    void OnCallEntity(const TEntityRef<ZRenderVideoPlayerBase>& owner, const SScaleformCallParams& call);
    // "LoadScreenGone": the state of the loaded record comes back.
    void OnLoadScreenGone(const ZString& name, const ZVariantRef& argument);
    // The change handlers of the reflected properties.
    void OnSubtitlesTextListChanged();
    void OnLoopChanged();
    void OnVideoChanged();

    // ---- inspection ----
    platform::UiMovie* GetMovie() const { return m_pMovie; }
    const ZScaleformValue& GetVideoBox() const { return m_VideoBox; }
    int64_t GetDestinationHandle() const { return m_nDestinationHandle; }
    bool HasDestination() const { return m_bHasDestination; }
    bool IsVideoError() const { return m_bVideoError; }
    bool IsFlashStarted() const { return m_bFlashStarted; }
    bool IsDurationKnown() const { return m_bDurationKnown; }
    float GetDuration() const { return m_fDuration; }
    float GetSeekOffset() const { return m_fSeekOffset; }
    int32_t GetSeekSettleFrames() const { return m_nSeekSettleFrames; }
    int64_t GetRunTime() const { return m_RunTime.m_nTicks; }
    int64_t GetStartTime() const { return m_StartTime.m_nTicks; }

    static TypeID StaticTypeID() { return TypeOf<ZRenderVideoPlayerBase>(); }

    // ---- reflected properties ----
    TResourcePtr<ZTextList> m_pSubtitlesTextList;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bLooping = false;
    bool m_bUseAlpha = false;
    bool m_bClearOnStop = false;
    bool m_bSynchFrameTimeWhenHidden = false;

protected:
    void CreateMovie();
    void StartVideo();
    void StopVideo();
    void ApplySeek();
    void RegisterSubtitles();
    void SetVideoBoxBool(const char* member, bool value);
    // Whether the player has a video to play (its class's answer).
    bool HasVideo();

    platform::UiMovie* m_pMovie = nullptr;
    ZScaleformValue m_Root;
    ZScaleformValue m_VideoBox;
    SRenderDestinationRegion m_DestinationRegion;
    uint32_t m_nDestinationWidth = 0;
    uint32_t m_nDestinationHeight = 0;
    int64_t m_nDestinationHandle = -1;
    bool m_bHasDestination = false;
    VideoPlayerCallHandler* m_pCallEntityHandler = nullptr;
    bool m_bFirstFrame = true;
    bool m_bRunning = false;
    bool m_bVideoError = false;
    bool m_bShouldBeStopped = false;
    bool m_bWasPlayingBeforeDetach = false;
    bool m_bDurationKnown = false;
    bool m_bVisibleLastFrame = false;
    bool m_bLoadScreenSubscribed = false;
    bool m_bStartedPending = false;
    float m_fDuration = 0.0f;
    bool m_bFlashStarted = false;
    ZGameTime m_LastVisible;
    ZGameTime m_StartTime;
    ZGameTime m_RunTime;
    float m_fSeekOffset = 0.0f;
    int32_t m_nSeekSettleFrames = 0;
    SRenderVideoPlayerSaveData m_PendingRestore;
    bool m_bRestoreLoaded = false;
    ZGameFrameUpdate m_Update{kFrameUpdatePriority, eUpdateMode_Always};
};

class ZRenderVideoPlayerEntity : public ZRenderVideoPlayerBase {
public:
    explicit ZRenderVideoPlayerEntity(const SEntityConstructionArgs& args) : ZRenderVideoPlayerBase(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZRenderVideoPlayerEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Init() override;
    bool IsInMemory() override { return false; }
    ZRuntimeResourceID GetVideoResourceID() override { return m_idVideo; }
    void SetVideoResourceID(const ZRuntimeResourceID& id) override;

    static TypeID StaticTypeID() { return TypeOf<ZRenderVideoPlayerEntity>(); }

    ZRuntimeResourceID m_idVideo;
};

class ZRenderInMemoryVideoPlayerEntity : public ZRenderVideoPlayerBase {
public:
    explicit ZRenderInMemoryVideoPlayerEntity(const SEntityConstructionArgs& args) : ZRenderVideoPlayerBase(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZRenderInMemoryVideoPlayerEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Init() override;
    bool IsInMemory() override { return true; }
    ZResourcePtr GetVideoResource() override { return m_pVideo; }
    ZRuntimeResourceID GetVideoResourceID() override;

    static TypeID StaticTypeID() { return TypeOf<ZRenderInMemoryVideoPlayerEntity>(); }

    ZResourcePtr m_pVideo;
};

// The module's video player movie: its one global resource pointer ("runtime.gameentities", slot 0).
ZResourcePtr& GetVideoPlayerMovieResource();

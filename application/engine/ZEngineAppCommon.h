#pragma once
// The engine object: the part of the application object that owns the running engine. The
// application's Run boots it once the window exists, the main loop calls Frame once per pass
// until Frame answers false, and Run tears it down afterwards.
//
// What is here is what the window and the main loop rely on: the quit request, the input focus
// flags the window's message thread writes (under the focus lock) and the frame applies, the
// engine clock that each frame advances, the frame count, the settings the boot reads for the
// main loop ("QuitWhenLoaded"), and the choice of the first scene. The subsystems the full boot
// and frame drive (renderer, resources, game loop, physics, UI, sound) attach here as they come.
#include <atomic>
#include <cstdint>

#include "application/engine/SRenderDestinationDesc.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/string/ZString.h"

class IApplication;
template <typename T>
class TArray;

// Loads the first scene with its additional scenes (bricks); the scene subsystem installs it
// (ZEngineAppCommon::SetStartSceneLoader). False when the scene could not be loaded.
using StartSceneLoader = bool (*)(const ZString& scene, const TArray<ZString>& bricks);

// The frame update record handed to every frame update: times in ticks of 2^-20 s.
struct SFrameUpdateRecord {
    int64_t m_nGameTimeDelta = 0;
    int64_t m_nGameTime = 0;
    int64_t m_nPreviousGameTime = 0;
    int64_t m_nRealTimeDelta = 0;
    int64_t m_nRealTime = 0;
    int64_t m_nPreviousRealTime = 0;
    float m_fTimeMultiplier = 1.0f;
};

// The engine clock: game time and real time in ticks of 2^-20 s, advanced from the performance
// counter once per frame.
struct SGameClock {
    static constexpr int64_t kTicksPerSecond = int64_t(1) << 20;
    // A step must advance more than this (2^20 / 3000 truncated): at most 3000 frames a second.
    static constexpr int64_t kMinimumStepTicks = 349;

    int64_t m_nCounterFrequency = 0;  // performance-counter ticks per second
    int64_t m_nLastCounter = 0;       // 0 before the first step
    int64_t m_nGameTime = 0;
    int64_t m_nPreviousGameTime = 0;
    int64_t m_nGameTimeDelta = 0;
    int64_t m_nRealTime = 0;
    int64_t m_nPreviousRealTime = 0;
    int64_t m_nRealTimeDelta = 0;
    float m_fTimeMultiplier = 1.0f;
    float m_fSecondTimeMultiplier = 1.0f;
    bool m_bMultipliersEnabled = true;
    bool m_bPaused = false;           // game time stands still while set
    int32_t m_nFrameNumber = 0;

    // One try at a step with the counter value `now`: false, and nothing advanced, while the time
    // since the last step is at most kMinimumStepTicks (the first call only takes `now` as the
    // last counter). A step never advances by more than 0.1 s of real time.
    bool TryStep(int64_t now);
    // Repeats TryStep with the performance counter until a step is made (busy-polls).
    void Step();
    // The record of the last step; the multiplier is the first multiplier when multipliers are
    // enabled, else 1.
    SFrameUpdateRecord GetUpdateRecord() const;
};

// The window's input state as the message thread reports it and the frame applies it.
struct SInputFocusFlags {
    bool m_bActive = false;             // last activation state the window reported
    bool m_bActivationChanged = false;  // that report changed the active state
    bool m_bMinimised = false;
    bool m_bSessionLocked = false;
    bool m_bAppliedActive = false;      // the values the last frame applied
    bool m_bAppliedVisible = false;
};

class ZEngineAppCommon {
public:
    // Scene transition state of an engine with no transition running.
    static constexpr int32_t kTransitionIdle = -4;

    explicit ZEngineAppCommon(IApplication* application = nullptr);
    virtual ~ZEngineAppCommon() = default;
    ZEngineAppCommon(const ZEngineAppCommon&) = delete;
    ZEngineAppCommon& operator=(const ZEngineAppCommon&) = delete;

    void SetApplication(IApplication* application) { m_pApplication = application; }
    IApplication* GetApplication() const { return m_pApplication; }

    // Boots the engine for the screen: keeps the description, reads the settings the main loop
    // needs, stops game time until the game loop runs, and loads the first scene: the start
    // scene list (GetStartSceneName) split at "," and trimmed; the first piece is the scene, the
    // others its bricks. A non-empty list sets the property "Scene" to the scene and goes to the
    // installed start-scene loader; without a loader (no scene subsystem in the program) no scene
    // is loaded and the boot goes on. True when the main loop may run; false when the scene could
    // not be loaded.
    virtual bool Boot(const SRenderDestinationDesc& screen);
    // One pass of the main loop: false (without running the frame body) once the quit request is
    // set, else runs RunFrame and answers true.
    virtual bool Frame();
    // Called once after the main loop.
    virtual void Teardown();

    // The frame body: advances the clock, applies the input focus, runs the per-frame update of
    // the process's graphics settings manager (when there is one), counts the frame.
    void RunFrame();
    // Applies the input focus flags the window reported. Answers whether the devices' input
    // state had to be reset (activation lost, or activity or visibility changed).
    bool ApplyInputFocus();

    // The quit request: set by the main loop when it ends; Frame answers false once it is set.
    void SetQuitRequested() { m_bQuitRequested.store(true, std::memory_order_release); }
    bool IsQuitRequested() const { return m_bQuitRequested.load(std::memory_order_acquire); }

    // Written by the window's message thread, under the focus lock.
    void SetWindowActive(bool active);
    void SetWindowMinimised(bool minimised);
    void SetSessionLocked(bool locked);
    SInputFocusFlags GetInputFocus() const;

    // Whether the screen's render destination exists (made by the renderer during the boot; none
    // while there is no renderer) and whether it is fullscreen.
    bool HasRenderDestination() const { return m_bHasRenderDestination; }
    bool IsRenderDestinationFullscreen() const { return m_bHasRenderDestination && m_Screen.m_bFullscreen; }

    bool IsBooted() const { return m_bBooted; }
    const SRenderDestinationDesc& GetScreenDescription() const { return m_Screen; }
    // "QuitWhenLoaded" as the boot read it.
    bool GetQuitWhenLoaded() const { return m_bQuitWhenLoaded; }
    uint64_t GetFrameCount() const { return m_nFrameCount; }
    SGameClock& GetClock() { return m_Clock; }
    const SGameClock& GetClock() const { return m_Clock; }
    int32_t GetTransitionState() const { return m_nTransitionState; }

    // The process's start-scene loader (null removes it); returns the previous one.
    static StartSceneLoader SetStartSceneLoader(StartSceneLoader loader);

    // The scene (or comma-separated scenes) to load first: the benchmark scenes of
    // "BENCHMARK_SCENE_INDEX" when "START_BENCHMARK" is on, else the option "SCENE_FILE".
    static ZString GetStartSceneName();
    // The benchmark scenes of an index (1 to 3; the second scene only when the simulation
    // quality setting is 1); empty for any other index or when the first scene is not set.
    static ZString GetBenchmarkScenes(int32_t index, int32_t simulationQuality);

private:
    int32_t m_nTransitionState = kTransitionIdle;
    IApplication* m_pApplication;
    SRenderDestinationDesc m_Screen;
    bool m_bHasRenderDestination = false;
    bool m_bBooted = false;
    uint64_t m_nFrameCount = 0;
    bool m_bQuitWhenLoaded = false;
    SInputFocusFlags m_InputFocus;
    std::atomic<bool> m_bQuitRequested{false};
    SGameClock m_Clock;
    mutable platform::RecursiveMutex m_FocusLock;
};

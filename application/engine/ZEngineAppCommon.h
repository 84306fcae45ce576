#pragma once
// The engine object: the part of the application object that owns the running engine. The
// application's Run boots it once the window exists, the main loop calls Frame once per pass
// until Frame answers false, and Run tears it down afterwards.
//
// What is here is what the window and the main loop rely on: the quit request, the input focus
// flags the window's message thread writes (under the focus lock) and the frame applies, the frame
// count, the settings the boot reads for the main loop ("QuitWhenLoaded"), and the choice of the
// first scene. Each frame advances the game clock of the entity system (ZGameTimeManager) and runs
// the game loop's pause requests and update passes (ZGameLoopManager). The subsystems the full
// boot and frame drive (renderer, resources, physics, UI, sound) attach here as they come.
#include <atomic>
#include <cstdint>

#include "application/engine/SRenderDestinationDesc.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/StartSceneLoader.h"

class IApplication;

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
    // needs, pauses the game clock until the game loop plays, and loads the first scene: the start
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

    // The frame body: advances the game clock (ZGameTimeManager, when the entity system runs),
    // applies the input focus, lets the game loop apply its pause requests and run its fixed-step
    // and per-frame update passes, runs the per-frame update of the process's graphics settings
    // manager (when there is one) and counts the frame.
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
    int32_t GetTransitionState() const { return m_nTransitionState; }

    // The process's start-scene loader (null removes it); returns the previous one. The scene
    // subsystem installs its own when its module starts (StartSceneLoader.h).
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
    mutable platform::RecursiveMutex m_FocusLock;
};

#include "application/engine/ZEngineAppCommon.h"

#include <cstdio>

#include "application/services/ApplicationOptions.h"
#include "game/utilities/ZGraphicsSettingsManager.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IApplication.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/InputFrameStep.h"

// ---- ZEngineAppCommon -----------------------------------------------------------------------

ZEngineAppCommon::ZEngineAppCommon(IApplication* application) : m_pApplication(application) {}

StartSceneLoader ZEngineAppCommon::SetStartSceneLoader(StartSceneLoader loader) {
    return ExchangeStartSceneLoader(loader);
}

bool ZEngineAppCommon::Boot(const SRenderDestinationDesc& screen) {
    m_Screen = screen;
    m_bQuitWhenLoaded = GetApplicationOptionBool("QuitWhenLoaded"_zs, false);
    // Game time stands still until the game loop starts playing and resumes it.
    if (ZGameTimeManager* clock = ZGameTimeManager::GetInstance()) clock->m_bPaused = true;

    TArray<ZString> bricks;
    for (const ZString& piece : GetStartSceneName().Split(',')) {
        const ZString trimmed = piece.Trim();
        if (!trimmed.IsEmpty()) bricks.PushBack(trimmed);
    }
    if (!bricks.IsEmpty()) {
        const ZString scene = bricks[0];
        bricks.EraseAt(bricks.Begin());
        if (m_pApplication != nullptr) m_pApplication->SetProperty("Scene"_zs, scene);
        if (StartSceneLoader loader = GetStartSceneLoader()) {
            if (!loader(scene, bricks)) return false;
            platform::DebugOutput("Scene initialization complete\n");
        }
    }
    m_bBooted = true;
    return true;
}

bool ZEngineAppCommon::Frame() {
    if (IsQuitRequested()) return false;
    RunFrame();
    return true;
}

void ZEngineAppCommon::Teardown() { m_bBooted = false; }

void ZEngineAppCommon::RunFrame() {
    ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    if (clock != nullptr) clock->AdvanceGameClock();
    const bool resetInput = ApplyInputFocus();
    // The frame's input step: the device manager polls its devices in the fixed order, against
    // this frame's clock.
    if (IInputDeviceManager* devices = GetInputDeviceManager(); devices != nullptr && clock != nullptr) {
        static SApplicationInputState s_input;
        s_input.m_bResetRequested |= resetInput;
        s_input.m_bWindowActive = GetInputFocus().m_bAppliedActive;
        SInputFrameClock input;
        input.m_tNow = clock->m_nRealTime;
        input.m_tPrevious = clock->m_nPreviousRealTime;
        input.m_tRealStep = clock->m_nRealTimeDelta;
        input.m_tGameStep = clock->m_nGameTimeDelta;
        input.m_bScaleEnabled = clock->m_bScalingEnabled;
        input.m_fScale = clock->m_fTimeMultiplier;
        input.m_fSecondScale = clock->m_fTimeScale;
        ApplicationInputStep(*devices, s_input, input);
    }
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance(); loop != nullptr && clock != nullptr) {
        loop->UpdatePauseState();
        loop->RunFrameUpdates(*clock);
    }
    // Per-frame updates: the graphics settings manager takes the display changes queued by the
    // window and the console, and applies and stores them.
    if (g_pGraphicsSettingsManager != nullptr) g_pGraphicsSettingsManager->OnFrameUpdate();
    ++m_nFrameCount;
}

bool ZEngineAppCommon::ApplyInputFocus() {
    if (m_nTransitionState != kTransitionIdle) return false;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_FocusLock);
    SInputFocusFlags& flags = m_InputFocus;
    const bool active = flags.m_bActive;
    const bool visible = !flags.m_bMinimised && !flags.m_bSessionLocked;
    const bool changed = active != flags.m_bAppliedActive || visible != flags.m_bAppliedVisible;
    flags.m_bAppliedActive = active;
    flags.m_bAppliedVisible = visible;
    const bool lostActivation = flags.m_bActivationChanged && !active;
    flags.m_bActivationChanged = false;
    return lostActivation || changed;
}

void ZEngineAppCommon::SetWindowActive(bool active) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_FocusLock);
    m_InputFocus.m_bActivationChanged = active != m_InputFocus.m_bActive;
    m_InputFocus.m_bActive = active;
}

void ZEngineAppCommon::SetWindowMinimised(bool minimised) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_FocusLock);
    m_InputFocus.m_bMinimised = minimised;
}

void ZEngineAppCommon::SetSessionLocked(bool locked) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_FocusLock);
    m_InputFocus.m_bSessionLocked = locked;
}

SInputFocusFlags ZEngineAppCommon::GetInputFocus() const {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_FocusLock);
    return m_InputFocus;
}

ZString ZEngineAppCommon::GetStartSceneName() {
    if (GetApplicationOptionBool("START_BENCHMARK"_zs, false))
        return GetBenchmarkScenes(GetApplicationOptionInt("BENCHMARK_SCENE_INDEX"_zs, 0),
                                  g_aQualitySettings[eQuality_SimulationQuality].m_nValue);
    return GetApplicationOption("SCENE_FILE"_zs);
}

ZString ZEngineAppCommon::GetBenchmarkScenes(int32_t index, int32_t simulationQuality) {
    ZString first;
    ZString second;
    switch (index) {
    case 1:
        first = GetApplicationOption("BENCHMARK_SCENE_01"_zs);
        if (simulationQuality == 1) second = GetApplicationOption("BENCHMARK_SCENE_01_SIMQUALITY_01"_zs);
        break;
    case 2:
        first = GetApplicationOption("BENCHMARK_SCENE_02"_zs);
        if (simulationQuality == 1) second = GetApplicationOption("BENCHMARK_SCENE_02_SIMQUALITY_01"_zs);
        break;
    case 3: first = GetApplicationOption("BENCHMARK_SCENE_03"_zs); break;
    default: return ZString();
    }
    if (first.IsEmpty()) return ZString();
    if (second.IsEmpty()) return first;
    return first + ","_zs + second;
}

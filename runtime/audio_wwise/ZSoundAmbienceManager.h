#pragma once
// ZSoundAmbienceManager: which sound ambience of the scene is active. Ambience elements register
// with it; SetActiveAmbience makes one active (the previous one is deactivated; with the immediate
// flag both happen at once), and a request made before the manager runs its updates is kept as
// pending and applied by the first update. StopAllAmbiences tells every registered element to
// deactivate at once. The sound engine itself plays what the elements start.
//
// Also here: the last-passed sound gate, a process-wide entity reference that sound gates set when
// the listener passes them (and that jump points clear).
//
// Main thread only.
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/audio_wwise/ISoundAmbienceElement.h"

class ZSoundAmbienceManager final : public TProcessComponent<ZSoundAmbienceManager> {
public:
    ZSoundAmbienceManager() = default;

    void RegisterAmbience(const TEntityRef<ISoundAmbienceElement>& element);
    void UnregisterAmbience(const TEntityRef<ISoundAmbienceElement>& element);

    // Makes the element the active ambience (kept as pending until the manager runs).
    void SetActiveAmbience(const TEntityRef<ISoundAmbienceElement>& element, bool immediate);
    // Every registered element deactivates at once; none is active afterwards.
    void StopAllAmbiences();
    // The manager's per-frame work: applies a pending request. From the first call on, requests
    // apply at once.
    void Update();

    const TEntityRef<ISoundAmbienceElement>& GetActiveAmbience() const { return m_rActive; }
    bool HasPendingAmbience() const { return m_bPending; }
    uint32_t GetRegisteredCount() const { return m_aElements.Size(); }

private:
    void Apply(const TEntityRef<ISoundAmbienceElement>& element, bool immediate);

    TArray<TEntityRef<ISoundAmbienceElement>> m_aElements;
    TEntityRef<ISoundAmbienceElement> m_rActive;
    TEntityRef<ISoundAmbienceElement> m_rPending;
    bool m_bPending = false;
    bool m_bPendingImmediate = false;
    bool m_bRunning = false;
};

// The sound gate the listener passed last (empty when none, or after a jump point cleared it).
ZEntityRef& LastPassedSoundGate();

#pragma once
// ZHapticsBase: the vibration mixer every game controller owns. It keeps up to five requests for
// numbered effects (1 to 12), plays each effect's pair of envelopes (one per motor) over time,
// takes the strongest value per motor, raises it to a per-frame floor game code may set, and
// hands the motor values to three exchangeable outputs (by default the pad's own vibration).
//
// It is silent while the user's last input came from a keyboard or mouse, and while the game is
// paused it plays only requests marked important. Main thread only.
#include <cstdint>

#include "runtime/input/IInputDevice.h"

class ZGameControlDevice;

// One motor's envelope over the seconds since the effect's start.
struct SHapticsEnvelope {
    float m_fAttack = 0.0f;
    float m_fDecay = 0.0f;
    float m_fHold = 0.0f;
    float m_fRelease = 0.0f;
    float m_fPeak = 0.0f;
    float m_fSustain = 0.0f;
    float m_fOffset = 0.0f;
    bool m_bEnabled = false;

    // The value x seconds after the start: a rise to the peak over the attack, a fall to the
    // sustain over the decay, the sustain for the hold, a fall to 0 over the release, then 0.
    // Before the start (x < 0) and when disabled: 0.
    float Evaluate(float x) const;
    float GetLength() const { return m_fAttack + m_fDecay + m_fHold + m_fRelease; }
};

struct SHapticsPreset {
    SHapticsEnvelope m_aMotors[2];
};

struct SHapticsRequest {
    int32_t m_nEffect = 0;       // 1 to 12
    float m_fStart = 0.0f;       // seconds of the frame clock
    float m_fDuration = 0.0f;    // seconds
    float m_fStrength = 0.0f;    // kept, not used by the mixing
    float m_afMotors[2] = {0.0f, 0.0f};
    bool m_bImportant = false;
};

class ZHapticsBase {
public:
    static constexpr int32_t kMaxRequests = 5;
    static constexpr int32_t kEffectCount = 12;

    // Zeroes the state, sets the device, installs the default outputs and calls Init().
    explicit ZHapticsBase(ZGameControlDevice* device);
    virtual ~ZHapticsBase() = default;
    ZHapticsBase(const ZHapticsBase&) = delete;
    ZHapticsBase& operator=(const ZHapticsBase&) = delete;

    // Latest end 0, floors 0, presets 1 to 12 filled.
    virtual void Init();
    // Called by the owning controller's poll every frame.
    virtual void Update();
    // Queues an effect to start `delay` seconds from now. False when the pad may not vibrate or
    // five requests are in use. Effect 0 clears every request (true).
    virtual bool PlayEffect(int32_t effect, float delay, float strength, bool important);
    // Motors 0, floors 0, every request dropped, then the flush output.
    virtual void Stop();
    // The first request with an effect of 1 to 12 takes its motor values from its envelopes.
    virtual void EvaluatePresets();
    // Each motor takes the greatest value of the requests that count this frame.
    virtual void CombineRequests();
    // From now on every update drives both motors to 0.
    virtual void Suspend();
    // Each floor becomes the greater of itself and the value, for the next update.
    virtual void SetFloor(float motor0, float motor1);
    virtual int32_t ReservedQuery() { return 0; }
    // False (with both motors set to 0) while the last-used device is there and is not a game
    // controller; otherwise whether the owning pad's vibration is enabled.
    virtual bool CanVibrate();

    // Both motors through the setter, when the pad may vibrate.
    void SetMotors(float motor0, float motor1);
    // Each motor whose value differs from the one last sent, through the setter.
    void SetMotorsIfChanged(float motor0, float motor1);
    // Moves the current vibration from the old outputs to the new ones.
    void SetOutputs(const HapticsMotorSetter& setter, const HapticsMotorGetter& getter, const HapticsFlush& flush);
    // The default outputs: the device's SetVibration and GetVibration, and a poll of the pads.
    void ResetOutputs();

    // Inspection.
    int32_t GetRequestCount() const { return m_nRequestCount; }
    int32_t GetImportantCount() const { return m_nImportantCount; }
    const SHapticsRequest& GetRequest(int32_t i) const { return m_aRequests[i]; }
    float GetMotor(int32_t motor) const { return m_afMotor[motor & 1]; }
    float GetFloor(int32_t motor) const { return m_afFloor[motor & 1]; }
    float GetLatestEnd() const { return m_fLatestEnd; }
    bool IsSuspended() const { return m_bSuspended; }
    const SHapticsPreset& GetPreset(int32_t effect) const { return m_aPresets[effect]; }
    // The duration of an effect (1 to 12): the longer of its two envelopes; 0 for others.
    float GetEffectDuration(int32_t effect) const;

private:
    void StopMotors();
    void FlushOutputs();
    void RemoveRequest(int32_t i);

    ZGameControlDevice* m_pDevice;
    SHapticsRequest m_aRequests[kMaxRequests];
    int32_t m_nRequestCount = 0;
    int32_t m_nImportantCount = 0;
    float m_fLatestEnd = 0.0f;
    float m_afMotor[2] = {0.0f, 0.0f};
    float m_afFloor[2] = {0.0f, 0.0f};
    float m_afLastSent[2] = {0.0f, 0.0f};
    SHapticsPreset m_aPresets[kEffectCount + 1];
    bool m_bSuspended = false;
    HapticsMotorSetter m_SetMotor;
    HapticsMotorGetter m_GetMotor;
    HapticsFlush m_Flush;
};

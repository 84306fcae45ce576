#pragma once
// The value shaping entities: numbers into other numbers, over time or through a table. Numeric
// outputs are float32 and, like every output, signalled only while pin signalling is on.
//
// ZValueInterpolator: "StartFrom" v runs m_Curve from v to m_fEndValue in m_fEvaluationTime seconds
// (real or game time), signalling "Output" each frame (priority 104, while playing) and, at the end,
// "Output" with m_fEndValue exactly, then "Stopped"; ignored while running or with no time. "Stop"
// ends a run with "Stopped" and no final output.
//
// ZSmoothOperator: "Input" x eases m_fCurrentValue to x over m_fTransitionTime seconds of real time
// (priority 13, while playing): mode 1 exponential approach, 2 sine ease-out, 3 cosine ease-in-out,
// anything else linear; the first input (no initial value yet) jumps; an input equal to the current
// value is signalled at once.
//
// ZEnvelopeFollower: follows "Input" with attack and release times through three cascaded filters
// (priority 104, while playing, only while its update condition is unset or true), signalling a blend
// of the first and third stage by m_fSmoothness.
//
// ZCurveEvaluator: "Output" = m_Curve at "Input" (and at m_fInitInput when it starts, if asked).
// ZColorArrayEntity: "Get" i signals "Value" with colour i (wrapped or clamped); nothing when empty.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SColor.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/gameentities/GameEntityUpdates.h"
#include "system/shared/ZCurve.h"

enum ESmoothingMode : int32_t {
    eSmoothing_Linear = 0,
    eSmoothing_Exponential = 1,
    eSmoothing_SineEaseOut = 2,
    eSmoothing_CosineEaseInOut = 3,
};

class ZValueInterpolator : public ZEntityImpl {
public:
    explicit ZValueInterpolator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZValueInterpolator>(), this); }
    void* QueryInterface(TypeID type) override;

    void Stop() override { m_Update.Unregister(); }

    void OnStartFrom(float value);
    void OnSetEndValue(float value) { m_fEndValue = value; }
    void OnSetTime(float value) { m_fEvaluationTime = value; }
    void OnStop();
    void FrameUpdate(const SGameUpdateEvent& event);
    bool IsRunning() const { return m_bRunning; }

    static TypeID StaticTypeID() { return TypeOf<ZValueInterpolator>(); }

    float m_fEvaluationTime = 0.0f;
    ZCurve m_Curve; // read and written through its accessor
    float m_fEndValue = 0.0f;
    bool m_bUseRealTime = true;

private:
    bool m_bRunning = false;
    float m_fStartValue = 0.0f;
    float m_fElapsed = 0.0f;
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_WhilePlaying};
};

class ZSmoothOperator : public ZEntityImpl {
public:
    explicit ZSmoothOperator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSmoothOperator>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnInput(float value);
    void OnTransitionTime(float seconds);
    // The change handler of m_fTransitionTime and m_eSmoothingMode: the transition starts again from
    // the current value.
    void RestartTransition();
    void FrameUpdate(const SGameUpdateEvent& event);
    bool IsUpdating() const { return m_Update.IsRegistered(); }

    static TypeID StaticTypeID() { return TypeOf<ZSmoothOperator>(); }

    float m_fTransitionTime = 0.0f;
    ESmoothingMode m_eSmoothingMode = eSmoothing_Linear;
    float m_fCurrentValue = 0.0f;
    bool m_bHasInitialValue = false;

private:
    float m_fStartValue = 0.0f;
    float m_fTargetValue = 0.0f;
    float m_fElapsed = 0.0f;
    ZGameFrameUpdate m_Update{13, eUpdateMode_WhilePlaying};
};

class ZEnvelopeFollower : public ZEntityImpl, public IBoolConditionListener {
public:
    explicit ZEnvelopeFollower(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEnvelopeFollower>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    // Listens to the update condition (when set) and updates the registration; deactivation stops
    // listening and leaves a registered update registered.
    void Activate(uint32_t priority) override;
    void Deactivate(uint32_t priority) override;
    void OnConditionChanged(const TEntityRef<IBoolCondition>& condition, bool value) override;

    void OnInput(float value);
    void FrameUpdate(const SGameUpdateEvent& event);
    bool IsUpdating() const { return m_Update.IsRegistered(); }
    float GetStage(int32_t i) const { return m_aStages[i]; }

    static TypeID StaticTypeID() { return TypeOf<ZEnvelopeFollower>(); }

    float m_fAttackTime = 0.0f;
    float m_fReleaseTime = 0.0f;
    float m_fSmoothness = 0.0f;
    TEntityRef<IBoolCondition> m_rUpdateCondition;

private:
    void UpdateRegistration();

    float m_aStages[3] = {0.0f, 0.0f, 0.0f};
    float m_fInput = 0.0f;
    bool m_bListening = false;
    ZGameFrameUpdate m_Update{eFrameUpdatePriority_GameMode, eUpdateMode_WhilePlaying};
};

class ZCurveEvaluator : public ZEntityImpl {
public:
    explicit ZCurveEvaluator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCurveEvaluator>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;
    void OnInput(float x);

    static TypeID StaticTypeID() { return TypeOf<ZCurveEvaluator>(); }

    ZCurve m_Curve; // read and written through its accessor
    bool m_bSendValueOnInit = false;
    float m_fInitInput = 0.0f;
};

class ZColorArrayEntity : public ZEntityImpl {
public:
    explicit ZColorArrayEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZColorArrayEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnGet(int32_t index);

    static TypeID StaticTypeID() { return TypeOf<ZColorArrayEntity>(); }

    TArray<SColorRGB> m_ColorArray;
    bool m_bWrapIndex = false;
};

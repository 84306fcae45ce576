#pragma once
// ZGameInputManager: switches VR tracking on while the game loop runs. On the game loop's "Start"
// it marks the VR input tracking and lists it as a tracking client of the render VR device (when
// there is one); on "Stop" it takes it off again. One process-wide instance, owned by the game
// input module. Main thread only.
#include "runtime/core/module/IComponentInterface.h"

class ZVRInput;

class ZGameInputManager : public IComponentInterface {
public:
    explicit ZGameInputManager(ZVRInput* vrInput = nullptr) : m_pVRInput(vrInput) {}
    ~ZGameInputManager() override;

    // IComponentInterface: not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // The game loop's "Start" and "Stop" handlers.
    void OnGameLoopStart();
    void OnGameLoopStop();

    void SetVRInput(ZVRInput* vrInput) { m_pVRInput = vrInput; }

    static TypeID StaticTypeID() { return TypeOf<ZGameInputManager>(); }

private:
    ZVRInput* m_pVRInput;
};

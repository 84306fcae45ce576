#pragma once
// ZGameInputManager: switches VR tracking on while the game loop runs. On the game loop's "Start"
// it marks the VR input tracking and lists it as a tracking client of the render VR device (when
// there is one); on "Stop" it takes it off again. The game input module subscribes it to the game
// loop's "Start" and "Stop" events (priority 104) and registers its frame update (priority 18,
// every mode; it has nothing to do); its destructor takes all three off again. One process-wide
// instance, owned by the game input module. Main thread only.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"

class ZGameLoopManager;
class ZVRInput;
struct SGameUpdateEvent;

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

    static constexpr int32_t kGameLoopEventOrder = 104;
    static constexpr int32_t kFrameUpdatePriority = 18;
    // Subscribes the handlers and the frame update to the game loop manager (nothing for null).
    void SubscribeToGameLoop(ZGameLoopManager* loop);
    // Takes them off again, while that manager is still the process's one.
    void UnsubscribeFromGameLoop();
    ZGameLoopManager* GetGameLoop() const { return m_pGameLoop; }

    void SetVRInput(ZVRInput* vrInput) { m_pVRInput = vrInput; }

    static TypeID StaticTypeID() { return TypeOf<ZGameInputManager>(); }

private:
    void OnStartEvent(const ZString& name, const ZVariantRef& argument);
    void OnStopEvent(const ZString& name, const ZVariantRef& argument);
    void OnFrameUpdate(const SGameUpdateEvent& event);

    ZVRInput* m_pVRInput;
    ZGameLoopManager* m_pGameLoop = nullptr;
};

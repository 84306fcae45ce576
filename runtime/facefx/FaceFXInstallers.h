#pragma once
// The installers of the facial animation resources: "FXAC" (an actor of the facial-animation
// runtime, read from the resource bytes) and "FXAS" (an animation set). Bytes the runtime does not
// read leave the resource failed (state 3). The actor installer owns one start-up of the runtime
// when it is given one (ZRuntimeFaceFXModule) and shuts it down when it is destroyed.
#include <cstdint>

#include "runtime/resource/IResourceInstaller.h"

namespace platform {
class FaceActor;
class FaceAnimSet;
} // namespace platform

inline constexpr uint32_t kResourceTypeFaceActor = 0x46584143;   // FXAC
inline constexpr uint32_t kResourceTypeFaceAnimSet = 0x46584153; // FXAS

class ZActorInstaller final : public TResourceInstallerBase<ZActorInstaller> {
public:
    ~ZActorInstaller() override;
    bool Install(SResourcePending& pending) override;
    // Unmounts every set from the actor, then destroys it.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }

    // The installer shuts the runtime down when it goes (it was started for it).
    void TakeRuntimeStartUp() { m_bOwnsStartUp = true; }

private:
    bool m_bOwnsStartUp = false;
};

class ZAnimSetInstaller final : public TResourceInstallerBase<ZAnimSetInstaller> {
public:
    ~ZAnimSetInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    // Removes the set from every actor that holds it, then destroys it.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

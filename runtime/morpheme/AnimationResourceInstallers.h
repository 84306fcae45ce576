#pragma once
// The installers of the seven animation resource types. Each builds its object from the loaded
// bytes and publishes it (installed, state 4); bytes that do not read, or a missing dependency,
// leave the resource failed (state 3) with a message on the debug output. Install answers true.
#include <cstdint>

#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/resource/ZResourceReader.h"

class ZNetworkInstaller final : public TResourceInstallerBase<ZNetworkInstaller> {
public:
    ~ZNetworkInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZAnimationInstaller final : public TResourceInstallerBase<ZAnimationInstaller> {
public:
    ~ZAnimationInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZRigInstaller final : public TResourceInstallerBase<ZRigInstaller> {
public:
    ~ZRigInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZAMDInstaller final : public TResourceInstallerBase<ZAMDInstaller> {
public:
    ~ZAMDInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZAnimSetVariationInstaller final : public TResourceInstallerBase<ZAnimSetVariationInstaller> {
public:
    ~ZAnimSetVariationInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZBoneMaskInstaller final : public TResourceInstallerBase<ZBoneMaskInstaller> {
public:
    ~ZBoneMaskInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZSelectMatrixInstaller final : public TResourceInstallerBase<ZSelectMatrixInstaller> {
public:
    ~ZSelectMatrixInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

// The seven installers, registered in the module's order (MRTN, MJBA, MRTR, ATMD, ASVA, BMSK,
// SLMX) with the current resource manager, for the runtime morpheme module and for tests.
class ZAnimationInstallers {
public:
    ZAnimationInstallers();
    ~ZAnimationInstallers();
    ZAnimationInstallers(const ZAnimationInstallers&) = delete;
    ZAnimationInstallers& operator=(const ZAnimationInstallers&) = delete;

    ZNetworkInstaller m_Network;
    ZAnimationInstaller m_Animation;
    ZRigInstaller m_Rig;
    ZAMDInstaller m_Metadata;
    ZAnimSetVariationInstaller m_Variation;
    ZBoneMaskInstaller m_BoneMask;
    ZSelectMatrixInstaller m_SelectMatrix;
};

// The readers of the installers on their own, for the fuzz targets: each reads `size` bytes as
// its resource type would (without dependencies) and frees what it built. True when the bytes read.
bool ReadNetworkDefinitionBytes(uint8_t* data, size_t size);
// The ATMD and ASVA readers the installers use: what they publish, or null when the data does not
// read; freed with the matching function.
void* ReadAnimationMetadata(const ZResourceReader& reader);
void FreeAnimationMetadata(void* take);
ZAnimSetVariation* ReadAnimSetVariation(const ZResourceReader& reader);
void FreeAnimSetVariation(ZAnimSetVariation* variation);
bool ReadRigBytes(uint8_t* data, size_t size);
bool ReadSelectMatrixBytes(const uint8_t* data, uint32_t size);

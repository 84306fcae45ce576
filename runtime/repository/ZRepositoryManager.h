#pragma once
// ZRepositoryManager: the game's table of data records (items, outfits, difficulty parameters
// ...), each a ZDynamicObject under a ZRepositoryID, from the repository resource
// "[assembly:/repository/kvl.repo].pc_repo" (ZRepositoryInstaller).
//
//   const ZDynamicObject* record = GetRepositoryManager()->GetEntry(id);
//   if (record != nullptr) name = record->Get("Name_LOC"_zs).GetString("");
//
// LoadRepository loads the resource when the application starts (the module's start hook);
// SetRepository takes a loaded repository over (only an installed one); a dynamically delivered
// repository ("[assembly:/repository/kvl.repo](fullgame,dynamic).pc_repo") is picked up with
// RequestDynamicRepository. The repository-changed event is raised (on the main thread) when the
// repository resource, or its newest replacement, is installed. Main thread only; lookups read
// the installed map without a lock.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZRepositoryManager final : public IComponentInterface {
public:
    ZRepositoryManager() = default;
    // Releases the dynamic pointer, then the repository pointer.
    ~ZRepositoryManager() override;
    ZRepositoryManager(const ZRepositoryManager&) = delete;
    ZRepositoryManager& operator=(const ZRepositoryManager&) = delete;

    // IComponentInterface: not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // The resource paths, lower-cased, with the platform name ("pc").
    static ZString GetRepositoryPath();
    static ZString GetDynamicRepositoryPath();

    // Loads the repository resource blocking and takes it when it installed.
    void LoadRepository();
    // Takes the pointer over when its resource is installed (the listener moves along); otherwise
    // releases it, keeps the repository it has and answers false.
    bool SetRepository(ZResourcePtr pointer);
    // Asks for the dynamic repository: when it and everything it needs are present, its pointer
    // is kept (GetDynamicRepository) for the online update to hand to SetRepository.
    void RequestDynamicRepository();
    ZResourcePtr& GetDynamicRepository() { return m_pDynamicRepository; }
    bool IsDynamicRepositoryRequested() const { return m_bDynamicRequested; }
    void ClearDynamicRepositoryRequest() { m_bDynamicRequested = false; }

    // The record of the id; null when the repository is not installed, the id is null or absent.
    const ZDynamicObject* GetEntry(const ZRepositoryID& id) const;
    // Records in the installed repository (0 when none is).
    uint32_t GetEntryCount() const;

    ZEvent<void()>& GetRepositoryChangedEvent() { return m_RepositoryChanged; }
    const ZResourcePtr& GetRepository() const { return m_pRepository; }

    // Lets go of the repository: the listener is removed and both pointers released (the module's
    // stop hook, so that the repository is freed while its installer still exists).
    void ReleaseRepository();

private:
    void OnRepositoryReplaced(const ZRuntimeResourceID* id);
    static bool IsInstalled(const ZResourcePtr& pointer);

    ZResourcePtr m_pRepository;
    ZResourcePtr m_pDynamicRepository;
    bool m_bDynamicRequested = false;
    ZEvent<void()> m_RepositoryChanged;
};

// The manager of the "runtime.repository" module (null before its registration and after its
// shutdown).
ZRepositoryManager* GetRepositoryManager();
void SetRepositoryManager(ZRepositoryManager* manager);

#pragma once
// IResourceInstaller: what every resource installer implements, and SResourcePending, the record
// an installer receives.
//
// The manager finds the installer registered for a resource's four-letter type
// (ZResourceManager::RegisterInstaller) and calls it:
//  - AllocateResourceMemory (size): memory for the resource's data, asked for by the streamer
//    before it reads the data; freed with MemFreeAny when the data buffer goes.
//  - Install (pending): make the object from the reader's data, store it in the table entry
//    (ZResourceTable::SetInstalledObject), end with ZResourceTable::SetState Valid or Failed, and
//    answer true. False means "not now": on the main thread the manager asks again on a later
//    pass; on the install thread the record is dropped.
//  - MustInstallOnMainThread / CanInstallOnInstallThread: where installs run.
//  - OnResourceUnreferenced (index, object, type): at once when the count reaches 0 and releases
//    are not held, before the free is queued; called with the manager's main lock held.
//  - ReleaseResource (id, object, type): free what install made, after the entry was reset.
//
// Installers are not reference counted (AddRef and Release answer -1).
#include <cstdint>
#include <utility>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/resource/ZResourcePtr.h"

class ZResourceReader;
class ZResourceManager;

// A resource being installed: a counted pointer to its entry and a counted reference on its
// reader (either may be empty).
struct SResourcePending {
    ZResourcePtr m_pResource;
    ZResourceReader* m_pReader = nullptr;

    SResourcePending() = default;
    // Takes a reference on the reader.
    SResourcePending(const ZResourcePtr& resource, ZResourceReader* reader);
    SResourcePending(const SResourcePending& other);
    SResourcePending(SResourcePending&& other) noexcept
        : m_pResource(std::move(other.m_pResource)), m_pReader(std::exchange(other.m_pReader, nullptr)) {}
    SResourcePending& operator=(const SResourcePending& other);
    SResourcePending& operator=(SResourcePending&& other) noexcept;
    ~SResourcePending();

    int32_t GetIndex() const { return m_pResource.GetIndex(); }
};

class IResourceInstaller : public IComponentInterface {
public:
    ~IResourceInstaller() override = default;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IResourceInstaller>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return type == TypeOf<IResourceInstaller>() ? this : nullptr; }

    // Frees the object through the allocator that owns it (objects without a destructor to run).
    virtual void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type);
    // A 16-aligned block of the default allocator.
    virtual void* AllocateResourceMemory(uint32_t size);
    virtual bool Install(SResourcePending& pending) = 0;
    virtual bool MustInstallOnMainThread() { return false; }
    virtual bool CanInstallOnInstallThread() { return false; }
    virtual void OnResourceUnreferenced(int32_t index, void* object, uint32_t type);
};

// The bodies of TResourceInstallerBase (ZResourceManager.cpp): the manager registered with, or
// null; unregistering does nothing unless that manager is still the current one.
ZResourceManager* RegisterResourceInstaller(IResourceInstaller* installer, uint32_t type, ZResourceManager* manager);
void UnregisterResourceInstaller(IResourceInstaller* installer, ZResourceManager* manager);

// The base of installers: registers the installer for its type with the manager when constructed
// with a type (when a manager exists then; otherwise Register does it later) and unregisters it in
// its destructor. TDerived is the installer's own class (its typed self).
//
// Unregistering first lets the manager free what is waiting to be freed, which may call the
// installer's ReleaseResource. An installer whose ReleaseResource does work calls Unregister in its
// own destructor, while it is still whole (from the base destructor the call would reach the
// default body).
template <typename TDerived>
class TResourceInstallerBase : public IResourceInstaller {
public:
    TResourceInstallerBase() = default;
    explicit TResourceInstallerBase(uint32_t type) { Register(type); }
    ~TResourceInstallerBase() override { Unregister(); }
    TResourceInstallerBase(const TResourceInstallerBase&) = delete;
    TResourceInstallerBase& operator=(const TResourceInstallerBase&) = delete;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<TDerived>(), static_cast<TDerived*>(this)); }

    // Registers for the type with the manager (the current one when null); nothing without one.
    void Register(uint32_t type, ZResourceManager* manager = nullptr) {
        m_pManager = RegisterResourceInstaller(this, type, manager);
    }
    // Unregisters from the manager it registered with, while that manager is still current.
    void Unregister() {
        UnregisterResourceInstaller(this, m_pManager);
        m_pManager = nullptr;
    }

private:
    ZResourceManager* m_pManager = nullptr;
};


#include "runtime/repository/ZRepositoryManager.h"

#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/repository/ZRepositoryInstaller.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

ZRepositoryManager* g_pRepositoryManager = nullptr;

ZString MakePath(const ZString& pattern) { return ZString::FormatArgs(pattern, GetPlatformName()).ToLower(); }

} // namespace

ZRepositoryManager* GetRepositoryManager() { return g_pRepositoryManager; }
void SetRepositoryManager(ZRepositoryManager* manager) { g_pRepositoryManager = manager; }

ZRepositoryManager::~ZRepositoryManager() {
    m_pDynamicRepository.Release();
    m_pRepository.Release();
    if (g_pRepositoryManager == this) g_pRepositoryManager = nullptr;
}

ZVariantRef ZRepositoryManager::GetTypedSelf() { return ZVariantRef(TypeOf<ZRepositoryManager>(), this); }

void* ZRepositoryManager::QueryInterface(TypeID type) { return type == TypeOf<ZRepositoryManager>() ? this : nullptr; }

ZString ZRepositoryManager::GetRepositoryPath() { return MakePath("[assembly:/repository/kvl.repo].{0}_repo"_zs); }

ZString ZRepositoryManager::GetDynamicRepositoryPath() {
    return MakePath("[assembly:/repository/kvl.repo](fullgame,dynamic).{0}_repo"_zs);
}

bool ZRepositoryManager::IsInstalled(const ZResourcePtr& pointer) { return pointer.GetRawPointer() != nullptr; }

void ZRepositoryManager::LoadRepository() {
    ZResourceManager* manager = GetResourceManager();
    if (manager == nullptr) return;
    SetRepository(manager->LoadResourceBlocking(ZRuntimeResourceID::FromResourceID(GetRepositoryPath())));
}

bool ZRepositoryManager::SetRepository(ZResourcePtr pointer) {
    if (!IsInstalled(pointer)) return false; // the pointer goes with the argument
    ZResourceManager* manager = GetResourceManager();
    const ZResourceListener listener(this, &ZRepositoryManager::OnRepositoryReplaced);
    if (manager != nullptr && IsInstalled(m_pRepository)) {
        manager->RemoveResourceListener(m_pRepository.GetRuntimeResourceID(), listener);
    }
    m_pRepository = pointer;
    if (manager != nullptr) manager->AddResourceListener(m_pRepository.GetRuntimeResourceID(), listener);
    return true;
}

void ZRepositoryManager::RequestDynamicRepository() {
    m_bDynamicRequested = true;
    ZResourceManager* manager = GetResourceManager();
    if (manager == nullptr) return;
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(GetDynamicRepositoryPath());
    bool available;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(manager->GetLock());
        available = manager->GetTable()->AreReferencesAvailable(manager->GetTable()->FindIndexLocked(id)) &&
                    manager->GetTable()->IsAvailable(id);
    }
    if (!available) return;
    ZResourcePtr pointer = manager->GetResourcePtrFromRuntimeResourceID(id, 0);
    m_pDynamicRepository.MoveAssign(pointer);
}

const ZDynamicObject* ZRepositoryManager::GetEntry(const ZRepositoryID& id) const {
    if (id.IsNull()) return nullptr;
    const auto* map = static_cast<const ZRepositoryMap*>(m_pRepository.GetRawPointer());
    if (map == nullptr) return nullptr;
    return map->FindValue(id);
}

uint32_t ZRepositoryManager::GetEntryCount() const {
    const auto* map = static_cast<const ZRepositoryMap*>(m_pRepository.GetRawPointer());
    return map != nullptr ? map->Count() : 0;
}

void ZRepositoryManager::OnRepositoryReplaced(const ZRuntimeResourceID*) {
    m_pRepository.FollowReplacement();
    if (IsInstalled(m_pRepository)) m_RepositoryChanged.Invoke();
}

void ZRepositoryManager::ReleaseRepository() {
    ZResourceManager* manager = GetResourceManager();
    if (manager != nullptr && !m_pRepository.IsNull()) {
        manager->RemoveResourceListener(m_pRepository.GetRuntimeResourceID(),
                                        ZResourceListener(this, &ZRepositoryManager::OnRepositoryReplaced));
    }
    m_pDynamicRepository.Release();
    m_pRepository.Release();
    m_bDynamicRequested = false;
}

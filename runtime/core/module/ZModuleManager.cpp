#include "runtime/core/module/ZModuleManager.h"

#include <cstring>
#include <new>

#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/module/ZDummyApplication.h"
#include "runtime/core/reflection/Hashes.h"

namespace {

// The position of the last '.' of the name, or -1.
int32_t LastDot(const ZString& name) {
    for (uint32_t i = name.Length(); i > 0; --i) {
        if (name[i - 1] == '.') return int32_t(i - 1);
    }
    return -1;
}

} // namespace

ZModuleManager::ZModuleManager() : m_pApplication(GetDummyApplication()), m_nState(0), m_nModuleCount(0) {
    for (SModuleEntry& entry : m_aModules) entry.m_pModule = nullptr;
}

ZModuleManager* GetModuleManager() {
    // Never destroyed: modules are static objects that may reach the manager while the process ends.
    alignas(ZModuleManager) static unsigned char s_storage[sizeof(ZModuleManager)];
    static ZModuleManager* s_manager = new (s_storage) ZModuleManager();
    return s_manager;
}

void ZModuleManager::SetApplication(IApplication* application) {
    m_pApplication.store(application != nullptr ? application : GetDummyApplication(), std::memory_order_release);
}

bool ZModuleManager::RegisterModule(IModule* module) {
    if (module == nullptr) return false;
    const ZString name = module->GetName();
    if (FindModule(name) != nullptr) return false; // the earlier module of that name stays

    const int32_t index = m_nModuleCount.load(std::memory_order_relaxed);
    if (index >= kMaxModules) {
        DebugPrintf("RegisterModule: the module table is full (%d modules); module %.*s is not registered\n",
                    kMaxModules, int(name.Length()), name.CStr());
        return false;
    }

    module->Lock();
    m_aModules[index].m_sName = name;
    m_aModules[index].m_pModule = module;
    m_nModuleCount.store(index + 1, std::memory_order_release); // the entry is complete before it is seen

    if (GetState() == STATE_RUNNING) {
        IApplication* application = GetApplication();
        application->OnModuleInitializing(module);
        if (!module->Initialize()) {
            DebugPrintf("RegisterModule: module %.*s failed to initialise\n", int(name.Length()), name.CStr());
        }
        application->OnModuleInitialized(module);
    }
    module->Unlock();
    return true;
}

IModule* ZModuleManager::FindModuleChars(const char* characters, uint32_t length) const {
    const int32_t count = GetModuleCount();
    for (int32_t i = 0; i < count; ++i) {
        const SModuleEntry& entry = m_aModules[i];
        if (entry.m_sName.Length() != length) continue;
        const char* entryCharacters = entry.m_sName.CStr();
        if (entryCharacters == characters || memcmp(entryCharacters, characters, length) == 0 ||
            EqualBytesNoCase(entryCharacters, characters, length)) {
            return entry.m_pModule;
        }
    }
    return nullptr;
}

IModule* ZModuleManager::FindModule(const ZString& name, int32_t length) const {
    const uint32_t n = length < 0 || uint32_t(length) > name.Length() ? name.Length() : uint32_t(length);
    return FindModuleChars(name.CStr(), n);
}

IModule* ZModuleManager::GetModule(const ZString& name, int32_t length) {
    const uint32_t n = length < 0 || uint32_t(length) > name.Length() ? name.Length() : uint32_t(length);
    if (IModule* module = FindModuleChars(name.CStr(), n)) {
        module->WaitUnlocked();
        return module;
    }

    platform::ScopedLock<platform::RecursiveMutex> guard(m_LoadLock);
    IModule* module = FindModuleChars(name.CStr(), n);
    if (module == nullptr) {
        GetApplication()->LoadModule(ZString::FromBytes(name.CStr(), n));
        module = FindModuleChars(name.CStr(), n);
    }
    return module;
}

IModule* ZModuleManager::GetModuleOfComponent(const ZString& qualifiedName) {
    const int32_t dot = LastDot(qualifiedName);
    if (dot < 0) return nullptr;
    return GetModule(qualifiedName, dot);
}

void* ZModuleManager::FindComponent(const ZString& qualifiedName, TypeID interfaceType, void* argument) {
    const int32_t dot = LastDot(qualifiedName);
    if (dot < 0) return nullptr;
    IModule* module = GetModuleOfComponent(qualifiedName);
    if (module == nullptr) return nullptr;

    const ZString componentName = qualifiedName.Substring(dot + 1);
    IComponentInterface* component = module->GetComponent(componentName, argument);
    if (component == nullptr) return nullptr;
    if (interfaceType == IComponentInterface::StaticTypeID()) return component;

    void* result = component->QueryInterface(interfaceType);
    if (result == nullptr) component->Release(); // nobody else holds the new component
    return result;
}

void* ZModuleManager::FindComponent(const ZString& qualifiedName, TypeID interfaceType, int32_t count,
                                    const ZVariantRef* values) {
    SComponentArguments arguments{count, values};
    return FindComponent(qualifiedName, interfaceType, &arguments);
}

IModule* ZModuleManager::GetModuleAt(int32_t index) const {
    if (index < 0 || index >= GetModuleCount()) return nullptr;
    return m_aModules[index].m_pModule;
}

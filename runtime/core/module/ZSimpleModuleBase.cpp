#include "runtime/core/module/ZSimpleModuleBase.h"

#include "runtime/core/module/DebugPrintf.h"

namespace {

const SInterfaceTableEntry kModuleInterfaces[] = {
    {ZSimpleModuleBase::StaticTypeID(), 0},
    {IModule::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZSimpleModuleBase::ZSimpleModuleBase(const ZString& name) : m_sName(name) {}

// The maps are Shutdown's to free; a module that was never shut down keeps them until the process
// ends.
ZSimpleModuleBase::~ZSimpleModuleBase() = default;

ZVariantRef ZSimpleModuleBase::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZSimpleModuleBase::AddRef() { return ReturnMinusOne(); }

int32_t ZSimpleModuleBase::Release() {
    DeleteObject(this);
    return 0;
}

void* ZSimpleModuleBase::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kModuleInterfaces, type); }

ZString ZSimpleModuleBase::GetName() { return m_sName; }

bool ZSimpleModuleBase::Initialize() {
    if (m_pComponents != nullptr) return true; // already initialised: keep what is registered
    m_pComponents = NewObject<TMap<ZString, ZComponentInfoBase*>>();
    m_pComponentList = NewObject<TArray<IComponentInterface*>>();
    m_bShuttingDown = false;
    RegisterComponents();
    return true;
}

void ZSimpleModuleBase::Shutdown() {
    m_bShuttingDown = true;

    // Managers go from the last registered to the first; their memory is not the module's.
    if (m_pComponentList != nullptr) {
        for (uint32_t i = m_pComponentList->Size(); i > 0; --i) {
            IComponentInterface* manager = (*m_pComponentList)[i - 1];
            if (manager != nullptr) manager->~IComponentInterface();
        }
    }

    // Then the factories, in ascending name order.
    if (m_pComponents != nullptr) {
        for (auto& entry : *m_pComponents) DeleteObject(entry.m_value);
        DeleteObject(m_pComponents);
        m_pComponents = nullptr;
    }
    if (m_pComponentList != nullptr) {
        DeleteObject(m_pComponentList);
        m_pComponentList = nullptr;
    }
    if (m_pSettings != nullptr) {
        DeleteObject(m_pSettings);
        m_pSettings = nullptr;
    }
}

void ZSimpleModuleBase::OnStart() {}

void ZSimpleModuleBase::OnStop() {}

ZString ZSimpleModuleBase::GetSetting(const ZString& name) {
    if (m_pSettings == nullptr) return ZString();
    const ZString* value = m_pSettings->FindValue(name);
    return value != nullptr ? *value : ZString();
}

bool ZSimpleModuleBase::GetSettingBool(const ZString& name) {
    const ZString text = GetSetting(name).ToLower();
    return text == "1" || text == "true";
}

ZString ZSimpleModuleBase::SetSetting(const ZString& name, const ZString& value) {
    if (m_pSettings == nullptr) m_pSettings = NewObject<TMap<ZString, ZString>>();
    ZString& stored = (*m_pSettings)[name];
    stored = value;
    return stored;
}

void ZSimpleModuleBase::Lock() {
    m_Lock.Lock();
    m_bLocked.store(true, std::memory_order_release);
}

void ZSimpleModuleBase::Unlock() {
    m_bLocked.store(false, std::memory_order_release);
    m_Lock.Unlock();
}

void ZSimpleModuleBase::WaitUnlocked() {
    // A stale false only lets the caller go on early; a stale true costs one enter and leave.
    if (!m_bLocked.load(std::memory_order_acquire)) return;
    m_Lock.Lock();
    m_Lock.Unlock();
}

IComponentInterface* ZSimpleModuleBase::GetComponent(const ZString& name, void* argument) {
    ZComponentInfoBase* info = FindComponentInfo(name);
    return info != nullptr ? info->Create(argument) : nullptr;
}

ZSimpleModuleBase::ZComponentInfoBase* ZSimpleModuleBase::FindComponentInfo(const ZString& name) const {
    if (m_pComponents == nullptr) return nullptr;
    ZComponentInfoBase* const* info = m_pComponents->FindValue(name);
    return info != nullptr ? *info : nullptr;
}

bool ZSimpleModuleBase::RegisterComponentInfo(const ZString& name, ZComponentInfoBase* info) {
    if (info == nullptr) {
        DebugPrintf("Module %.*s: out of memory registering component %.*s\n", int(m_sName.Length()), m_sName.CStr(),
                    int(name.Length()), name.CStr());
        return false;
    }
    if (m_pComponents == nullptr) {
        DebugPrintf("Module %.*s: component %.*s registered before the module was initialised; ignored\n",
                    int(m_sName.Length()), m_sName.CStr(), int(name.Length()), name.CStr());
        DeleteObject(info);
        return false;
    }
    ZComponentInfoBase*& slot = (*m_pComponents)[name];
    if (slot != nullptr && slot != info) DeleteObject(slot); // the later registration wins
    slot = info;
    return true;
}

bool ZSimpleModuleBase::RegisterManager(IComponentInterface* manager) {
    if (m_pComponentList == nullptr || manager == nullptr) return false;
    m_pComponentList->PushBack(manager);
    return true;
}

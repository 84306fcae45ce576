#include "runtime/core/reflection/ZTypeRegistry.h"

#include <cstring>
#include <new>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/Hashes.h"
#include "runtime/core/string/ZString.h"

// ---- hashes -----------------------------------------------------------------------------------

uint64_t TypeNameHash(const char* name) {
    uint64_t hash = 0x811C9DC5u;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == ' ') continue;
        const int64_t c = static_cast<int8_t>(FoldAsciiCase(*p));
        hash = (hash ^ static_cast<uint64_t>(c)) * 16777619u;
    }
    return hash;
}

bool TypeNamesEqual(const char* a, const char* b) {
    for (;;) {
        while (*a == ' ') ++a;
        while (*b == ' ') ++b;
        if (*a == '\0' || *b == '\0') return *a == *b;
        if (FoldAsciiCase(*a) != FoldAsciiCase(*b)) return false;
        ++a;
        ++b;
    }
}

uint32_t TypePairHash(TypeID source, TypeID destination) {
    auto mix = [](TypeID id) {
        const uint64_t k = reinterpret_cast<uint64_t>(id);
        return uint32_t(k) * 0x13285CD7u - uint32_t(k >> 32) * 0x61C88647u;
    };
    return HashUInt32Fnv1a(mix(destination), HashUInt32Fnv1a(mix(source)));
}

// ---- construction -----------------------------------------------------------------------------

namespace {

const SInterfaceTableEntry s_aRegistryInterfaces[] = {
    {TypeOf<ZTypeRegistry>(), 0},
    {nullptr, 0},
};

} // namespace

template <uint32_t N, size_t SlotSize>
void ZTypeRegistry::TConverterPool<N, SlotSize>::Init() {
    for (uint32_t i = 0; i < N; ++i) {
        void* next = i + 1 < N ? m_aSlots[i + 1] : nullptr;
        std::memcpy(m_aSlots[i], &next, sizeof next);
    }
    m_pFreeHead = m_aSlots[0];
}

template <uint32_t N, size_t SlotSize>
void* ZTypeRegistry::TConverterPool<N, SlotSize>::Take() {
    void* slot = m_pFreeHead;
    if (slot != nullptr) std::memcpy(&m_pFreeHead, slot, sizeof(void*));
    return slot;
}

template <uint32_t N, size_t SlotSize>
void ZTypeRegistry::TConverterPool<N, SlotSize>::DestroyUsed() {
    bool free[N] = {};
    for (void* slot = m_pFreeHead; slot != nullptr;) {
        free[(static_cast<uint8_t*>(slot) - &m_aSlots[0][0]) / SlotSize] = true;
        std::memcpy(&slot, slot, sizeof slot);
    }
    for (uint32_t i = 0; i < N; ++i) {
        if (!free[i]) reinterpret_cast<ITypeConverter*>(m_aSlots[i])->~ITypeConverter();
    }
}

ZTypeRegistry::ZTypeRegistry() {
    m_ArrayConverterPool.Init();
    m_ConstructorConverterPool.Init();

    // Sized so that module start-up registers without rehashing.
    m_NameMap.InitBuckets(kNameMapBuckets);
    m_aUnnamed.Reserve(kUnnamedCapacity);
    m_aOwnedConverters.Reserve(kOwnedConverterCapacity);
    m_ConverterMap.InitBuckets(kConverterMapBuckets);
}

ZTypeRegistry::~ZTypeRegistry() {
    m_ConverterMap.Clear();
    for (ITypeConverter*& converter : m_aOwnedConverters) {
        DeleteObject(converter);
        converter = nullptr;
    }
    m_ArrayConverterPool.DestroyUsed();
    m_ConstructorConverterPool.DestroyUsed();
    // The members free the owned list, the converter map, the unnamed list and the name map.
}

int32_t ZTypeRegistry::AddRef() { return -1; }
int32_t ZTypeRegistry::Release() { return -1; }

ZVariantRef* ZTypeRegistry::GetTypedSelf(ZVariantRef* out) {
    *out = ZVariantRef(TypeOf<ZTypeRegistry>(), this);
    return out;
}

void* ZTypeRegistry::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aRegistryInterfaces, type); }

// ---- types --------------------------------------------------------------------------------------

void ZTypeRegistry::EnterName(const char* name, TypeID type) {
    // Find or add the entry; a name registered before now names this type. The key keeps
    // pointing at the first registration's buffer, which holds the same name.
    if (TypeID* value = m_NameMap.FindValue(name)) {
        *value = type;
    } else {
        m_NameMap.Insert(name, type);
    }
}

void ZTypeRegistry::RegisterType(ZTypeInfo* type) {
    if (type == nullptr || type->m_pTypeID == nullptr) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const TypeID id = UnqualifiedType(type->m_pTypeID);
    id->m_pTypeInfo = type;
    const char* name = type->CompleteName();
    if (name[0] != '\0') {
        EnterName(name, id);
    } else {
        m_aUnnamed.PushBack(type);
    }
}

bool ZTypeRegistry::RegisterTypeOnce(ZTypeInfo* type) {
    if (type == nullptr || type->m_pTypeID == nullptr) return false;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const ZTypeInfo* current = UnqualifiedType(type->m_pTypeID)->m_pTypeInfo;
    if (current != nullptr && current != type) return false;
    RegisterType(type);
    return true;
}

ZTypeInfo* ZTypeRegistry::FindType(const ZString& name) { return FindType(name.CStr()); }

ZTypeInfo* ZTypeRegistry::FindType(const char* name) {
    if (name == nullptr) return nullptr;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    if (m_NameMap.BucketCount() != 0) {
        if (TypeID* found = m_NameMap.FindValue(name)) return (*found)->m_pTypeInfo;
    }
    // Complete every pending name that can be completed now, until the one asked for turns up.
    uint32_t i = 0;
    while (i < m_aUnnamed.Size()) {
        ZTypeInfo* pending = m_aUnnamed[i];
        const char* full = pending->CompleteName();
        if (full[0] == '\0') {
            ++i;
            continue;
        }
        EnterName(full, UnqualifiedType(pending->m_pTypeID));
        m_aUnnamed[i] = m_aUnnamed.Back();
        m_aUnnamed.PopBack();
        if (TypeNamesEqual(full, name)) return pending;
    }
    return nullptr;
}

// ---- converter storage -------------------------------------------------------------------------

void ZTypeRegistry::RegisterConverter(TypeID source, TypeID destination, ITypeConverter* converter) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    SetConverterEntry(UnqualifiedType(source), UnqualifiedType(destination), converter);
    m_aOwnedConverters.PushBack(converter);
}

ITypeConverter* ZTypeRegistry::LookUpConverter(TypeID source, TypeID destination) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ITypeConverter* const* found = m_ConverterMap.FindValue(TypePair{source, destination});
    return found != nullptr ? *found : nullptr;
}

void ZTypeRegistry::SetConverterEntry(TypeID source, TypeID destination, ITypeConverter* converter) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    m_ConverterMap.Insert(TypePair{source, destination}, converter);
}

void* ZTypeRegistry::TakeArrayConverterSlot() { return m_ArrayConverterPool.Take(); }

void* ZTypeRegistry::TakeConstructorConverterSlot() { return m_ConstructorConverterPool.Take(); }

void ZTypeRegistry::AdoptConverter(ITypeConverter* converter) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    m_aOwnedConverters.PushBack(converter);
}

// ---- inspection -----------------------------------------------------------------------------------

uint32_t ZTypeRegistry::GetNamedTypeCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_NameMap.Count();
}
uint32_t ZTypeRegistry::GetUnnamedTypeCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_aUnnamed.Size();
}
uint32_t ZTypeRegistry::GetConverterCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_ConverterMap.Count();
}
uint32_t ZTypeRegistry::GetOwnedConverterCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_aOwnedConverters.Size();
}

// ---- the singleton ---------------------------------------------------------------------------------

namespace typeregistry_detail {

constinit std::atomic<ZTypeRegistry*> g_pCachedTypeRegistry{nullptr};

ZTypeRegistry* LookUpTypeRegistry() {
    platform::ScopedLock<platform::RecursiveMutex> singletons(GetNamedSingletonLock());
    ZTypeRegistry* registry = g_pCachedTypeRegistry.load(std::memory_order_acquire);
    if (registry != nullptr) return registry; // found by a recursive call of the bootstrap
    registry = static_cast<ZTypeRegistry*>(FindNamedSingleton("okv_typeinforegistry"));
    if (registry != nullptr) {
        g_pCachedTypeRegistry.store(registry, std::memory_order_release);
        return registry;
    }
    void* block = MemAllocAligned(sizeof(ZTypeRegistry), alignof(ZTypeRegistry));
    registry = new (block) ZTypeRegistry();
    // Other threads that see the pointer wait on the registry lock until the core types are in.
    platform::ScopedLock<platform::RecursiveMutex> bootstrap(registry->GetLock());
    g_pCachedTypeRegistry.store(registry, std::memory_order_release);
    RegisterNamedSingleton("okv_typeinforegistry", registry);
    registry->RegisterCoreTypes();
    RegisterSecondCoreTypes();
    return registry;
}

} // namespace typeregistry_detail

ZTypeRegistry* GetTypeRegistryOutOfLine() { return GetTypeRegistry(); }

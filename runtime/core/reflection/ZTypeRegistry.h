#pragma once
// The type registry: the process-wide table of registered types by name, and of value
// converters by pair of types.
//
// It is the named singleton "okv_typeinforegistry", created on first use by GetTypeRegistry(),
// which registers the core types at once (CoreTypes.cpp). Every module registers its own types
// when it starts; nothing is ever unregistered, and the registry is not destroyed while the
// program runs.
//
// Names are found without regard to letter case and ignoring blanks, so "TArray<ZString>",
// "tarray< zstring >" and "TArray <ZString>" name the same type. A template instance whose
// argument types are not registered yet (or can never be named, such as TPair<const ZString,
// ZVariant>) waits in the unnamed list; FindType completes and moves such types when it looks
// for a name the map does not know.
//
// Locking: one recursive lock guards registration, name lookup and the converter operations.
// Descriptions and STypeID records are read without a lock once registered.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariantRef.h"

// The name hash of the name map: 64-bit FNV-1a (offset 0x811C9DC5, prime 16777619, modulo 2^64)
// over the lower-cased, sign-extended bytes of the name, blanks (0x20) skipped.
uint64_t TypeNameHash(const char* name);
// Names equal when they match byte for byte after lower-casing, blanks skipped on each side.
bool TypeNamesEqual(const char* a, const char* b);

// The converter map's hash of (source, destination): for each id, m = low32 * 0x13285CD7 -
// high32 * 0x61C88647 (mod 2^32); then 32-bit FNV-1a over the four bytes of the source's m and
// then of the destination's m, least significant first, each byte sign-extended.
uint32_t TypePairHash(TypeID source, TypeID destination);

class ZTypeRegistry {
public:
    static constexpr uint32_t kNameMapBuckets = 1700;
    static constexpr uint32_t kUnnamedCapacity = 325;
    static constexpr uint32_t kOwnedConverterCapacity = 128;
    static constexpr uint32_t kConverterMapBuckets = 512;

    ZTypeRegistry();
    ZTypeRegistry(const ZTypeRegistry&) = delete;
    ZTypeRegistry& operator=(const ZTypeRegistry&) = delete;

    // Virtual operations in slot order. The registry is not reference counted.
    virtual int32_t AddRef();                                 // -1
    virtual int32_t Release();                                // -1
    virtual ZVariantRef* GetTypedSelf(ZVariantRef* out);      // {TypeOf<ZTypeRegistry>(), this}
    virtual void* QueryInterface(TypeID type);                // this for ZTypeRegistry, else null
    virtual ~ZTypeRegistry();

    // ---- types ---------------------------------------------------------------------------

    // Links the type's (unqualified) identity to this description (a later registration of the
    // same identity replaces the link) and enters it under its full name; a name registered
    // before now names this type. A type whose name can't be completed yet goes to the unnamed
    // list.
    void RegisterType(ZTypeInfo* type);
    // RegisterType unless another description already holds the type's identity: a module that
    // describes a template instance the core (or another module) registered first leaves that
    // description in place. Registering the same description again is harmless. True when the
    // description was registered.
    bool RegisterTypeOnce(ZTypeInfo* type);

    // The description registered under the name (case and blanks ignored), or null.
    ZTypeInfo* FindType(const ZString& name);
    ZTypeInfo* FindType(const char* name);

    // ---- converters (the converter functions fill and use this storage) --------------------

    // Sets the map entry of the pair (both ids unqualified) to the converter and adds it to the
    // owned list, which deletes it with the registry.
    void RegisterConverter(TypeID source, TypeID destination, ITypeConverter* converter);
    // The converter of the pair, making an array or constructor converter when possible; null
    // when there is none.
    ITypeConverter* FindConverter(TypeID source, TypeID destination);

    // The map entry of the pair (ids taken as given), or null. Under the lock.
    ITypeConverter* LookUpConverter(TypeID source, TypeID destination);
    // Sets the map entry of the pair without taking ownership. Under the lock.
    void SetConverterEntry(TypeID source, TypeID destination, ITypeConverter* converter);
    // A free slot of the array-converter or constructor-converter pool, or null when the pool is
    // used up (the caller then allocates from the default allocator and calls AdoptConverter).
    // Slots are never given back. The caller holds the lock.
    void* TakeArrayConverterSlot();
    void* TakeConstructorConverterSlot();
    // Adds a heap converter to the owned list. Under the lock.
    void AdoptConverter(ITypeConverter* converter);

    platform::RecursiveMutex& GetLock() { return m_Lock; }

    // ---- core types (CoreTypes.cpp) -----------------------------------------------------

    // The first group of core types, the seven template instances of the bootstrap and the
    // numeric converters.
    void RegisterCoreTypes();

    // ---- inspection (tests and diagnostics) ------------------------------------------------

    uint32_t GetNamedTypeCount();
    uint32_t GetUnnamedTypeCount();
    uint32_t GetConverterCount();
    uint32_t GetOwnedConverterCount();

private:
    struct SNameHash {
        uint32_t operator()(const char* name) const { return uint32_t(TypeNameHash(name)); }
    };
    struct SNameEqual {
        bool operator()(const char* a, const char* b) const { return TypeNamesEqual(a, b); }
    };
    using TypePair = TPair<TypeID, TypeID>;
    struct SPairHash {
        uint32_t operator()(const TypePair& pair) const { return TypePairHash(pair.m_key, pair.m_value); }
    };
    struct SPairEqual {
        bool operator()(const TypePair& a, const TypePair& b) const {
            return a.m_key == b.m_key && a.m_value == b.m_value;
        }
    };

    // Room for N converters of at most SlotSize bytes and the head of the free slots' list; a
    // free slot holds the address of the next free slot in its first word.
    template <uint32_t N, size_t SlotSize>
    struct TConverterPool {
        alignas(8) uint8_t m_aSlots[N][SlotSize];
        void* m_pFreeHead;

        // Chains every slot into the free list, first slot first.
        void Init();
        // A free slot, or null when all are used. Slots are never given back.
        void* Take();
        // Runs the destructor (without freeing) of every converter in a slot that is not free.
        void DestroyUsed();
    };

    // Enters a completed name; under the lock.
    void EnterName(const char* name, TypeID type);

    platform::RecursiveMutex m_Lock;
    // Keys point into the types' name buffers, which live as long as the process.
    THashMap<const char*, TypeID, SNameHash, SNameEqual> m_NameMap;
    TArray<ZTypeInfo*> m_aUnnamed;
    THashMap<TypePair, ITypeConverter*, SPairHash, SPairEqual> m_ConverterMap;
    TArray<ITypeConverter*> m_aOwnedConverters;
    TConverterPool<kArrayConverterSlots, kArrayConverterSlotSize> m_ArrayConverterPool;
    TConverterPool<kConstructorConverterSlots, kConstructorConverterSlotSize> m_ConstructorConverterPool;
};

namespace typeregistry_detail {
extern std::atomic<ZTypeRegistry*> g_pCachedTypeRegistry;
ZTypeRegistry* LookUpTypeRegistry();
} // namespace typeregistry_detail

// The registry, created with the core types on first use.
inline ZTypeRegistry* GetTypeRegistry() {
    ZTypeRegistry* registry = typeregistry_detail::g_pCachedTypeRegistry.load(std::memory_order_acquire);
    return registry != nullptr ? registry : typeregistry_detail::LookUpTypeRegistry();
}
// The same test out of line, for registration code that should not inline it.
ZTypeRegistry* GetTypeRegistryOutOfLine();

// Registers the second group of core types (CoreTypes.cpp); run by GetTypeRegistry right after
// ZTypeRegistry::RegisterCoreTypes.
void RegisterSecondCoreTypes();
// Register TArray<ZString> and TArray<ZVariant> again (same identity, same name); the game and
// UI registration code calls them before its own types use these arrays.
void RegisterStringArrayType();
void RegisterVariantArrayType();

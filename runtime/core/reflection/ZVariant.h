#pragma once
// ZVariant: one value of any registered type with its TypeID, owned by the variant.
//
// 16 bytes: the type (void means empty) and a pointer to the value's storage (null when empty).
// The value is copied, assigned, compared and destroyed through its type's operations
// (ZTypeInfo.h). Special types:
//   - void: empty, data null;
//   - TStringLiteral: data is the literal's character pointer itself; nothing is allocated;
//   - pointer types (STypeID kind 2, TypeID among them): the storage holds the 8-byte pointer
//     value; no operation of the pointee is used.
// A held type is never const-qualified: Assign stores the target of a const form.
//
// Value storage: values of up to 8 bytes come from the 8-byte value pool and values of up to 32
// bytes from the 32-byte value pool, once the system memory module has set the pools up
// (InitVariantValuePools); before that, when a pool is used up, and for larger values, storage
// comes from the default allocator, aligned to the type's alignment. Clear finds the owner of a
// block by its address, so storage of every origin mixes freely.
//
// Not thread-safe (one owner at a time); the pools are lock-free and serve every thread.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZVariantRef.h"

class LockFreePool;
struct STypeOperations;

class ZVariant {
public:
    // The empty variant {void, null}.
    constexpr ZVariant() noexcept : m_pTypeID(TypeOf<void>()), m_pData(nullptr) {}
    // A copy of the value at source, of the given type.
    ZVariant(TypeID type, const void* source) : ZVariant() { Assign(type, source); }
    // A copy of the referenced value.
    explicit ZVariant(const ZVariantRef& reference) : ZVariant() { Assign(reference.m_TypeID, reference.m_pData); }
    // A copy of value, of its own type.
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, ZVariant> &&
                 !std::is_same_v<std::remove_cvref_t<T>, ZVariantRef> && !std::is_array_v<std::remove_cvref_t<T>>)
    explicit ZVariant(const T& value) : ZVariant() {
        Assign(TypeOf<T>(), &value);
    }
    // A string literal: holds the character pointer, allocates nothing.
    template <size_t N>
    explicit ZVariant(const char (&text)[N]) : ZVariant() {
        Assign(TypeOf<TStringLiteral>(), text);
    }

    ZVariant(const ZVariant& other) : ZVariant() { Assign(other.m_pTypeID, other.m_pData); }
    // Takes the value over and leaves the source empty.
    ZVariant(ZVariant&& other) noexcept : m_pTypeID(other.m_pTypeID), m_pData(other.m_pData) {
        other.m_pTypeID = TypeOf<void>();
        other.m_pData = nullptr;
    }
    ~ZVariant() { Clear(); }

    // The type's assign operation when both hold the same type, else Assign.
    ZVariant& operator=(const ZVariant& other);
    ZVariant& operator=(ZVariant&& other) noexcept;

    // Makes the variant hold a copy of the value at source. A ZVariant source is another variant:
    // its value is copied, not nested. Storage is reused when the type stays the same.
    void Assign(TypeID type, const void* source);
    void Assign(const ZVariantRef& reference) { Assign(reference.m_TypeID, reference.m_pData); }
    template <typename T>
    void Set(const T& value) {
        Assign(TypeOf<T>(), &value);
    }

    // Makes the variant hold a default-constructed value of the type (which needs a construct
    // operation).
    void SetDefault(TypeID type);
    // Gives the variant storage for its current type; data must be null.
    void AllocateStorage();
    // Destroys the value and releases its storage. The type field stays as it was: give the
    // variant a type (void when it stays empty) before using it again, or use Reset.
    void Clear();
    // Clear, then empty.
    void Reset() {
        Clear();
        m_pTypeID = TypeOf<void>();
    }

    // True when both are empty; false when the types differ; else the type's equals operation
    // (false when it has none). Two string literals compare by their text.
    bool Equals(const ZVariant& other) const;
    bool operator==(const ZVariant& other) const { return Equals(other); }
    bool operator!=(const ZVariant& other) const { return !Equals(other); }

    TypeID GetTypeID() const { return m_pTypeID; }
    void* GetData() const { return m_pData; }
    bool IsEmpty() const { return m_pTypeID == nullptr || m_pTypeID == TypeOf<void>(); }

    // The held value when its type is exactly T, else null.
    template <typename T>
    T* GetValue() {
        return m_pTypeID == TypeOf<T>() ? static_cast<T*>(m_pData) : nullptr;
    }
    template <typename T>
    const T* GetValue() const {
        return m_pTypeID == TypeOf<T>() ? static_cast<const T*>(m_pData) : nullptr;
    }

    // The held value's text (ValueText.cpp).
    ZString ToString() const;

    TypeID m_pTypeID;
    void* m_pData;
};
static_assert(sizeof(ZVariant) == 16 && alignof(ZVariant) == 8);
static_assert(offsetof(ZVariant, m_pTypeID) == 0 && offsetof(ZVariant, m_pData) == 8);

// The operation table of ZVariant (and of ZDynamicObject, which holds one variant): construct
// empty, copy, Clear, assign, Equals; no order and no arithmetic.
extern const STypeOperations g_VariantOperations;

// ---- the value pools ----------------------------------------------------------------------

inline constexpr uint32_t kVariantPoolMaxBlocks = 8388608;
inline constexpr uint32_t kVariantPool8GrowthStep = 16384;
inline constexpr uint32_t kVariantPool32GrowthStep = 4096;

// Sets up the two value pools (8-byte blocks, growth step 16,384; 32-byte blocks, growth step
// 4,096; at most 8,388,608 blocks each, the whole range reserved at once). Called by the system
// memory module's initialise, once a page allocator is installed. True when both pools are up; a
// pool that can't be set up stays absent and its values come from the default allocator. A pool
// set up before and reset since is started again as it stands.
bool InitVariantValuePools();
// Stops both pools handing out blocks (the system memory module's shutdown): values made
// afterwards come from the default allocator. The pools keep their address space and blocks for
// the rest of the process, so a variant that still holds pooled storage stays valid, and its block
// goes back to its pool when it is destroyed. InitVariantValuePools starts them again.
void ResetVariantValuePools();
// The pools and whether each is set up (tests and diagnostics).
LockFreePool& GetVariantValuePool8();
LockFreePool& GetVariantValuePool32();
bool IsVariantValuePool8Ready();
bool IsVariantValuePool32Ready();

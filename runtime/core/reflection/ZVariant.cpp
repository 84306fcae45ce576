#include "runtime/core/reflection/ZVariant.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"

// ---- value pools ----------------------------------------------------------------------------

namespace {

// Whether each pool hands out blocks (between InitVariantValuePools and ResetVariantValuePools).
constinit std::atomic<bool> g_bPool8Ready{false};
constinit std::atomic<bool> g_bPool32Ready{false};
// Whether each pool has been set up. Once set up, a pool keeps its address range and its blocks
// for the rest of the process, also through a reset: a variant may outlive the system memory
// module's shutdown, and its block must stay its own until it gives it back to the pool.
constinit std::atomic<bool> g_bPool8SetUp{false};
constinit std::atomic<bool> g_bPool32SetUp{false};

// The pools live in static storage that is never destroyed: variants may be released by other
// static destructors at exit.
template <int Which>
LockFreePool& PoolInstance() {
    alignas(LockFreePool) static unsigned char s_storage[sizeof(LockFreePool)];
    static LockFreePool* s_pPool = new (s_storage) LockFreePool();
    return *s_pPool;
}

TypeID VoidType() { return TypeOf<void>(); }
TypeID LiteralType() { return TypeOf<TStringLiteral>(); }

void ReportUnusableType(const char* what, TypeID type) {
    platform::DebugOutputF("ZVariant: %s a value of type %p (%s); the variant stays empty\n", what,
                           static_cast<void*>(type),
                           type != nullptr && type->m_pTypeInfo != nullptr ? type->m_pTypeInfo->m_pName
                                                                           : "unregistered");
}

} // namespace

LockFreePool& GetVariantValuePool8() { return PoolInstance<8>(); }
LockFreePool& GetVariantValuePool32() { return PoolInstance<32>(); }
bool IsVariantValuePool8Ready() { return g_bPool8Ready.load(std::memory_order_acquire); }
bool IsVariantValuePool32Ready() { return g_bPool32Ready.load(std::memory_order_acquire); }

namespace {

// Sets the pool up on first use, then lets it hand out blocks again.
bool StartPool(LockFreePool& pool, std::atomic<bool>& setUp, std::atomic<bool>& ready, uint32_t blockSize,
               uint32_t growthStep) {
    if (ready.load(std::memory_order_acquire)) return true;
    if (!setUp.load(std::memory_order_acquire)) {
        if (!pool.Init(blockSize, kVariantPoolMaxBlocks, growthStep)) return false;
        setUp.store(true, std::memory_order_release);
    }
    ready.store(true, std::memory_order_release);
    return true;
}

} // namespace

bool InitVariantValuePools() {
    const bool pool8 = StartPool(GetVariantValuePool8(), g_bPool8SetUp, g_bPool8Ready, 8, kVariantPool8GrowthStep);
    const bool pool32 =
        StartPool(GetVariantValuePool32(), g_bPool32SetUp, g_bPool32Ready, 32, kVariantPool32GrowthStep);
    return pool8 && pool32;
}

void ResetVariantValuePools() {
    // The pools themselves stay (see g_bPool8SetUp): blocks still held by variants remain valid.
    g_bPool8Ready.store(false, std::memory_order_release);
    g_bPool32Ready.store(false, std::memory_order_release);
}

// ---- ZVariant -------------------------------------------------------------------------------

void ZVariant::AllocateStorage() {
    const TypeID type = m_pTypeID;
    size_t size;
    size_t alignment;
    if (type->IsPointer()) {
        size = 8;
        alignment = 8;
    } else {
        const ZTypeInfo* info = type->m_pTypeInfo;
        size = info->m_nSize;
        alignment = info->m_nAlignment & 0xFF;
    }
    void* block = nullptr;
    if (size <= 8 && IsVariantValuePool8Ready()) {
        block = GetVariantValuePool8().Allocate();
    } else if (size <= 32 && IsVariantValuePool32Ready()) {
        block = GetVariantValuePool32().Allocate();
    }
    if (block == nullptr) {
        // The allocators need a power of two of at least a pointer's size.
        if (alignment < 8) alignment = 8;
        block = MemAllocAligned(size != 0 ? size : 1, alignment);
    }
    m_pData = block;
}

void ZVariant::Clear() {
    void* data = m_pData;
    if (data == nullptr) return;
    const TypeID type = m_pTypeID;
    if (type != LiteralType()) {
        if (!type->IsPointer()) {
            const ZTypeInfo* info = type->m_pTypeInfo;
            if (info != nullptr && info->m_pOperations != nullptr && info->m_pOperations->m_pDestruct != nullptr) {
                info->m_pOperations->m_pDestruct(data);
            }
        }
        // A pool block goes back to its pool, also after the pools were reset.
        if (g_bPool8SetUp.load(std::memory_order_acquire) && GetVariantValuePool8().Owns(data)) {
            GetVariantValuePool8().Free(data);
        } else if (g_bPool32SetUp.load(std::memory_order_acquire) && GetVariantValuePool32().Owns(data)) {
            GetVariantValuePool32().Free(data);
        } else {
            // Through the allocator that owns the block: the default allocator may have been
            // replaced since the block was taken (start-up installs its own).
            MemFreeAny(data);
        }
    }
    m_pData = nullptr;
}

void ZVariant::Assign(TypeID type, const void* source) {
    if (type == TypeOf<ZVariant>() || type == TypeOf<const ZVariant>()) {
        const ZVariant* inner = static_cast<const ZVariant*>(source);
        if (inner == this) return;
        type = inner->m_pTypeID;
        source = inner->m_pData;
    }
    if (type == nullptr) type = VoidType();
    type = UnqualifiedType(type);

    if (type == m_pTypeID && (m_pData != nullptr || type == LiteralType())) {
        if (type == LiteralType()) {
            m_pData = const_cast<void*>(source);
        } else if (type->IsPointer()) {
            std::memcpy(m_pData, source, 8);
        } else if (m_pData != source) {
            const ZTypeInfo* info = type->m_pTypeInfo;
            if (info->m_pOperations != nullptr && info->m_pOperations->m_pAssign != nullptr) {
                info->m_pOperations->m_pAssign(m_pData, source);
            }
        }
        return;
    }

    // A value of another type, or a variant whose storage was cleared. The source may lie inside
    // the value held now (an element of a held array): copy before releasing.
    const ZTypeInfo* info = type->m_pTypeInfo;
    const bool special = type == LiteralType() || type == VoidType() || type->IsPointer();
    if (!special && (info == nullptr || info->m_pOperations == nullptr ||
                     info->m_pOperations->m_pCopyConstruct == nullptr)) {
        ReportUnusableType("can't copy", type);
        Clear();
        m_pTypeID = VoidType();
        return;
    }
    if (m_pData == nullptr) {
        // Nothing held: nothing the source could lie in.
        m_pTypeID = type;
        if (type == LiteralType()) {
            m_pData = const_cast<void*>(source);
        } else if (type != VoidType()) {
            AllocateStorage();
            if (type->IsPointer()) {
                std::memcpy(m_pData, source, 8);
            } else {
                info->m_pOperations->m_pCopyConstruct(m_pData, source);
            }
        }
        return;
    }
    ZVariant fresh;
    fresh.m_pTypeID = type;
    if (type == LiteralType()) {
        fresh.m_pData = const_cast<void*>(source);
    } else if (type != VoidType()) {
        fresh.AllocateStorage();
        if (type->IsPointer()) {
            std::memcpy(fresh.m_pData, source, 8);
        } else {
            info->m_pOperations->m_pCopyConstruct(fresh.m_pData, source);
        }
    }
    Clear();
    m_pTypeID = fresh.m_pTypeID;
    m_pData = fresh.m_pData;
    fresh.m_pTypeID = VoidType();
    fresh.m_pData = nullptr;
}

void ZVariant::SetDefault(TypeID type) {
    if (type == nullptr) type = VoidType();
    type = UnqualifiedType(type);
    Clear();
    m_pTypeID = type;
    if (type == VoidType() || type == LiteralType()) return;
    if (type->IsPointer()) {
        AllocateStorage();
        std::memset(m_pData, 0, 8);
        return;
    }
    const ZTypeInfo* info = type->m_pTypeInfo;
    if (info == nullptr || info->m_pOperations == nullptr || info->m_pOperations->m_pConstruct == nullptr) {
        ReportUnusableType("can't default-construct", type);
        m_pTypeID = VoidType();
        return;
    }
    AllocateStorage();
    info->m_pOperations->m_pConstruct(m_pData);
}

ZVariant& ZVariant::operator=(const ZVariant& other) {
    if (this == &other) return *this;
    if (m_pTypeID == other.m_pTypeID && m_pData != nullptr && other.m_pData != nullptr) {
        const TypeID type = m_pTypeID;
        if (type == LiteralType()) {
            m_pData = other.m_pData;
        } else if (type->IsPointer()) {
            std::memcpy(m_pData, other.m_pData, 8);
        } else if (type != VoidType()) {
            const ZTypeInfo* info = type->m_pTypeInfo;
            if (info->m_pOperations != nullptr && info->m_pOperations->m_pAssign != nullptr) {
                info->m_pOperations->m_pAssign(m_pData, other.m_pData);
            }
        }
        return *this;
    }
    Assign(other.m_pTypeID, other.m_pData);
    return *this;
}

ZVariant& ZVariant::operator=(ZVariant&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    m_pTypeID = other.m_pTypeID;
    m_pData = other.m_pData;
    other.m_pTypeID = VoidType();
    other.m_pData = nullptr;
    return *this;
}

bool ZVariant::Equals(const ZVariant& other) const {
    const bool emptyA = IsEmpty();
    const bool emptyB = other.IsEmpty();
    if (emptyA || emptyB) return emptyA && emptyB;
    if (m_pTypeID != other.m_pTypeID) return false;
    const TypeID type = m_pTypeID;
    if (type == LiteralType()) {
        if (m_pData == other.m_pData) return true;
        if (m_pData == nullptr || other.m_pData == nullptr) return false;
        return std::strcmp(static_cast<const char*>(m_pData), static_cast<const char*>(other.m_pData)) == 0;
    }
    // A cleared variant has no value to compare.
    if (m_pData == nullptr || other.m_pData == nullptr) return m_pData == other.m_pData;
    if (type->IsPointer()) return std::memcmp(m_pData, other.m_pData, 8) == 0;
    const ZTypeInfo* info = type->m_pTypeInfo;
    if (info == nullptr || info->m_pOperations == nullptr || info->m_pOperations->m_pEquals == nullptr) return false;
    return info->m_pOperations->m_pEquals(m_pData, other.m_pData);
}

ZVariantRef::ZVariantRef(const ZVariant& variant) : m_TypeID(variant.m_pTypeID), m_pData(variant.m_pData) {}

// ---- the operation table of ZVariant ---------------------------------------------------------

namespace {

void VariantConstruct(void* value) { new (value) ZVariant(); }
void VariantCopyConstruct(void* destination, const void* source) {
    new (destination) ZVariant(*static_cast<const ZVariant*>(source));
}
void VariantDestruct(void* value) { static_cast<ZVariant*>(value)->Clear(); }
void VariantAssign(void* destination, const void* source) {
    *static_cast<ZVariant*>(destination) = *static_cast<const ZVariant*>(source);
}
bool VariantEquals(const void* a, const void* b) {
    return static_cast<const ZVariant*>(a)->Equals(*static_cast<const ZVariant*>(b));
}

} // namespace

const STypeOperations g_VariantOperations = {
    &VariantConstruct, &VariantCopyConstruct, &VariantDestruct, &VariantAssign, &VariantEquals,
    nullptr,           nullptr,               nullptr,          nullptr,        nullptr,
};

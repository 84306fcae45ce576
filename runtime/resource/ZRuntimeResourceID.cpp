#include "runtime/resource/ZRuntimeResourceID.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "runtime/core/config/Md5.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZResourceID.h"

uint64_t ZRuntimeResourceID::HashPath(const char* bytes, size_t length) {
    uint8_t digest[kMd5DigestSize];
    Md5(bytes, length, digest);
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | digest[i];
    return value;
}

uint64_t ZRuntimeResourceID::HashPath(const ZString& path) { return HashPath(path.CStr(), path.Length()); }

namespace {

ZRuntimeResourceID IdOfHash(uint64_t hash) {
    return ZRuntimeResourceID(uint32_t(hash >> 32) & 0x00FFFFFFu, uint32_t(hash));
}

} // namespace

ZRuntimeResourceID ZRuntimeResourceID::FromResourceID(const ZString& path) {
    if (path.IsEmpty()) return Invalid();
    const ZRuntimeResourceID id = IdOfHash(HashPath(path));
    GetRuntimeResourceIDPathRegistry()->Add(id, path);
    return id;
}

ZRuntimeResourceID ZRuntimeResourceID::FromResourceID(const ZResourceID& id) { return FromResourceID(id.GetURI()); }

void ZRuntimeResourceID::FromResourceIDList(const TArray<ZString>& paths, TArray<ZRuntimeResourceID>& ids) {
    ids.Reset();
    ids.Reserve(paths.Size());
    ZRuntimeResourceIDPathRegistry* registry = GetRuntimeResourceIDPathRegistry();
    for (const ZString& path : paths) {
        if (path.IsEmpty()) {
            ids.PushBack(Invalid());
            continue;
        }
        const ZRuntimeResourceID id = IdOfHash(HashPath(path.ToLower()));
        registry->Add(id, path);
        ids.PushBack(id);
    }
}

ZString ZRuntimeResourceID::ToString() const {
    ZString path;
    if (IsValid() && GetRuntimeResourceIDPathRegistry()->Find(*this, path)) return path;
    return ToHexString();
}

ZString ZRuntimeResourceID::ToHexString() const {
    // "|{0,016llX}|": printed directly, so that ids print before any type is registered.
    char text[20];
    std::snprintf(text, sizeof text, "|%016llX|", static_cast<unsigned long long>(GetID()));
    return ZString::FromCString(text);
}

bool ZRuntimeResourceIDPathRegistry::Contains(const ZRuntimeResourceID& id) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_Paths.Contains(id);
}

void ZRuntimeResourceIDPathRegistry::Add(const ZRuntimeResourceID& id, const ZString& path) {
    // Test and insert are two steps under the lock; the insert keeps an existing entry.
    if (Contains(id)) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    m_Paths.InsertIfAbsent(id, path);
}

bool ZRuntimeResourceIDPathRegistry::Find(const ZRuntimeResourceID& id, ZString& path) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const ZString* found = m_Paths.FindValue(id);
    if (found == nullptr) return false;
    path = *found;
    return true;
}

uint32_t ZRuntimeResourceIDPathRegistry::Count() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_Paths.Count();
}

namespace {
std::atomic<ZRuntimeResourceIDPathRegistry*> g_pInstalledPathRegistry{nullptr};
} // namespace

ZRuntimeResourceIDPathRegistry* GetRuntimeResourceIDPathRegistry() {
    if (ZRuntimeResourceIDPathRegistry* installed = g_pInstalledPathRegistry.load(std::memory_order_acquire)) {
        return installed;
    }
    // Never destroyed: ids are printed until the last moment of the run.
    alignas(ZRuntimeResourceIDPathRegistry) static unsigned char s_Storage[sizeof(ZRuntimeResourceIDPathRegistry)];
    static ZRuntimeResourceIDPathRegistry* s_pRegistry = ::new (s_Storage) ZRuntimeResourceIDPathRegistry();
    return s_pRegistry;
}

void CreateRuntimeResourceIDPathRegistry() {
    ZRuntimeResourceIDPathRegistry* registry = NewObject<ZRuntimeResourceIDPathRegistry>();
    DeleteObject(g_pInstalledPathRegistry.exchange(registry, std::memory_order_acq_rel));
}

void DestroyRuntimeResourceIDPathRegistry() {
    DeleteObject(g_pInstalledPathRegistry.exchange(nullptr, std::memory_order_acq_rel));
}

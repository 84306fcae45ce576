#include "runtime/gamestats/ZGameStats.h"

#include <type_traits>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/serializer/ZJsonSerializer.h"

namespace {

bool IsNestedMap(const ZVariant& value) { return value.GetTypeID() == TypeOf<ZGameStats::StatsMap>(); }

// Integer addition at the type's width, wrapping; float addition in single precision.
template <typename T>
T Sum(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return T(U(U(a) + U(b)));
    } else {
        return a + b;
    }
}

} // namespace

ZGameStats::ZGameStats() { GetTypeRegistry(); }

void* ZGameStats::QueryInterface(TypeID type) {
    if (type == TypeOf<ZGameStats>()) return this;
    if (type == TypeOf<IGameStats>()) return static_cast<IGameStats*>(this);
    return nullptr;
}

const ZString& ZGameStats::EmptySpace() {
    static constinit const ZString s_Empty = ""_zs;
    return s_Empty;
}

ZGameStats::StatsMap* ZGameStats::FindSpace(const ZString& space) {
    if (space.IsEmpty()) return &m_Root;
    if (ZVariant* entry = m_Root.FindValue(space)) {
        return IsNestedMap(*entry) ? static_cast<StatsMap*>(entry->GetData()) : nullptr;
    }
    ZVariant& entry = m_Root[space];
    entry.Set(StatsMap());
    return static_cast<StatsMap*>(entry.GetData());
}

ZVariant* ZGameStats::FindStatistic(const ZString& space, const ZString& key, bool create) {
    StatsMap* map = FindSpace(space);
    if (map == nullptr) return nullptr;
    ZVariant* value = create ? &(*map)[key] : map->FindValue(key);
    // A root key that names a namespace is no statistic.
    if (value != nullptr && map == &m_Root && IsNestedMap(*value)) return nullptr;
    return value;
}

template <typename T>
void ZGameStats::Add(const ZString& space, const ZString& key, T value) {
    StatsMap* map = FindSpace(space);
    if (map == nullptr) return;
    ZVariant* stored = map->FindValue(key);
    if (stored != nullptr && stored->GetTypeID() == TypeOf<T>()) {
        stored->Set(Sum(*static_cast<const T*>(stored->GetData()), value));
        return;
    }
    Set(space, key, value);
}

template <typename T>
void ZGameStats::Set(const ZString& space, const ZString& key, T value) {
    StatsMap* map = FindSpace(space);
    if (map == nullptr) return;
    if (ZVariant* stored = map->FindValue(key)) {
        if (stored->GetTypeID() != TypeOf<T>()) return; // another type, or empty: stays
        stored->Set(value);
        return;
    }
    (*map)[key].Set(value);
}

template <typename T>
T ZGameStats::Get(const ZString& space, const ZString& key) {
    const ZVariant* value = FindStatistic(space, key, true);
    if (value == nullptr) return T();
    const T* typed = value->GetValue<T>();
    return typed != nullptr ? *typed : T();
}

void ZGameStats::AddFloat32(const ZString& space, const ZString& key, float value) { Add(space, key, value); }
void ZGameStats::AddUInt64(const ZString& space, const ZString& key, uint64_t value) { Add(space, key, value); }
void ZGameStats::AddInt64(const ZString& space, const ZString& key, int64_t value) { Add(space, key, value); }
void ZGameStats::AddUInt32(const ZString& space, const ZString& key, uint32_t value) { Add(space, key, value); }
void ZGameStats::AddInt32(const ZString& space, const ZString& key, int32_t value) { Add(space, key, value); }

void ZGameStats::SetBool(const ZString& space, const ZString& key, bool value) {
    if (ZVariant* stored = FindStatistic(space, key, true)) stored->Set(value);
}

void ZGameStats::SetFloat32(const ZString& space, const ZString& key, float value) { Set(space, key, value); }
void ZGameStats::SetUInt64(const ZString& space, const ZString& key, uint64_t value) { Set(space, key, value); }
void ZGameStats::SetInt64(const ZString& space, const ZString& key, int64_t value) { Set(space, key, value); }
void ZGameStats::SetUInt32(const ZString& space, const ZString& key, uint32_t value) { Set(space, key, value); }
void ZGameStats::SetInt32(const ZString& space, const ZString& key, int32_t value) { Set(space, key, value); }

ZVariant ZGameStats::GetValue(const ZString& space, const ZString& key) {
    StatsMap* map = FindSpace(space);
    if (map == nullptr) return ZVariant();
    return (*map)[key];
}

int32_t ZGameStats::GetInt32(const ZString& space, const ZString& key) { return Get<int32_t>(space, key); }
uint32_t ZGameStats::GetUInt32(const ZString& space, const ZString& key) { return Get<uint32_t>(space, key); }
int64_t ZGameStats::GetInt64(const ZString& space, const ZString& key) { return Get<int64_t>(space, key); }
uint64_t ZGameStats::GetUInt64(const ZString& space, const ZString& key) { return Get<uint64_t>(space, key); }
float ZGameStats::GetFloat32(const ZString& space, const ZString& key) { return Get<float>(space, key); }
bool ZGameStats::GetBool(const ZString& space, const ZString& key) { return Get<bool>(space, key); }

ZString ZGameStats::ToJson() { return SerializeToJsonString(ZVariantRef(m_Root)); }

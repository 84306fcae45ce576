#pragma once
// ZGameStats: the one statistics object (IGameStats), a component of "Runtime.GameStats".
//
// The store has two levels in one map: the empty namespace is the root map itself, whose
// statistics are its entries; every other namespace is an entry of the root map under its name
// holding a nested map of its statistics. Every operation, reads included, first looks its namespace
// up and creates it when it does not exist. Namespace names and the keys of the empty namespace
// share the root map's keys; a namespace whose name is a statistic of the root, and a statistic
// operation on a root key that names a namespace, are refused (nothing changes, getters answer 0),
// so neither is ever read as the other. No operation removes an entry: statistics outlive scenes.
//
// Main thread only (pins, module start and shutdown).
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/gamestats/IGameStats.h"

class ZGameStats final : public IGameStats {
public:
    using StatsMap = TMap<ZString, ZVariant>;

    // Makes sure the type registry (with the core types the statistics are held as) exists.
    ZGameStats();
    ~ZGameStats() override = default;
    ZGameStats(const ZGameStats&) = delete;
    ZGameStats& operator=(const ZGameStats&) = delete;

    // IComponentInterface: not reference counted; knows ZGameStats and IGameStats.
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGameStats>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    void AddFloat32(const ZString& space, const ZString& key, float value) override;
    void AddUInt64(const ZString& space, const ZString& key, uint64_t value) override;
    void AddInt64(const ZString& space, const ZString& key, int64_t value) override;
    void AddUInt32(const ZString& space, const ZString& key, uint32_t value) override;
    void AddInt32(const ZString& space, const ZString& key, int32_t value) override;
    void AddFloat32(const ZString& key, float value) override { AddFloat32(EmptySpace(), key, value); }
    void AddUInt64(const ZString& key, uint64_t value) override { AddUInt64(EmptySpace(), key, value); }
    void AddInt64(const ZString& key, int64_t value) override { AddInt64(EmptySpace(), key, value); }
    void AddUInt32(const ZString& key, uint32_t value) override { AddUInt32(EmptySpace(), key, value); }
    void AddInt32(const ZString& key, int32_t value) override { AddInt32(EmptySpace(), key, value); }
    void SetBool(const ZString& space, const ZString& key, bool value) override;
    void SetFloat32(const ZString& space, const ZString& key, float value) override;
    void SetUInt64(const ZString& space, const ZString& key, uint64_t value) override;
    void SetInt64(const ZString& space, const ZString& key, int64_t value) override;
    void SetUInt32(const ZString& space, const ZString& key, uint32_t value) override;
    void SetInt32(const ZString& space, const ZString& key, int32_t value) override;
    void SetBool(const ZString& key, bool value) override { SetBool(EmptySpace(), key, value); }
    void SetFloat32(const ZString& key, float value) override { SetFloat32(EmptySpace(), key, value); }
    void SetUInt64(const ZString& key, uint64_t value) override { SetUInt64(EmptySpace(), key, value); }
    void SetInt64(const ZString& key, int64_t value) override { SetInt64(EmptySpace(), key, value); }
    void SetUInt32(const ZString& key, uint32_t value) override { SetUInt32(EmptySpace(), key, value); }
    void SetInt32(const ZString& key, int32_t value) override { SetInt32(EmptySpace(), key, value); }
    ZVariant GetValue(const ZString& space, const ZString& key) override;
    int32_t GetInt32(const ZString& space, const ZString& key) override;
    int32_t GetInt32(const ZString& key) override { return GetInt32(EmptySpace(), key); }
    uint32_t GetUInt32(const ZString& space, const ZString& key) override;
    uint32_t GetUInt32(const ZString& key) override { return GetUInt32(EmptySpace(), key); }
    int64_t GetInt64(const ZString& space, const ZString& key) override;
    int64_t GetInt64(const ZString& key) override { return GetInt64(EmptySpace(), key); }
    uint64_t GetUInt64(const ZString& space, const ZString& key) override;
    uint64_t GetUInt64(const ZString& key) override { return GetUInt64(EmptySpace(), key); }
    float GetFloat32(const ZString& space, const ZString& key) override;
    float GetFloat32(const ZString& key) override { return GetFloat32(EmptySpace(), key); }
    bool GetBool(const ZString& space, const ZString& key) override;
    bool GetBool(const ZString& key) override { return GetBool(EmptySpace(), key); }
    ZString ToJson() override;

    const StatsMap& GetRoot() const { return m_Root; }

    static TypeID StaticTypeID() { return TypeOf<ZGameStats>(); }

private:
    static const ZString& EmptySpace();
    // The map of the namespace (created when absent); null when the name is a statistic of the root.
    StatsMap* FindSpace(const ZString& space);
    // The statistic's slot for a statistic operation: null when the namespace is refused, or when the
    // key is a namespace of the root.
    ZVariant* FindStatistic(const ZString& space, const ZString& key, bool create);
    template <typename T>
    void Add(const ZString& space, const ZString& key, T value);
    template <typename T>
    void Set(const ZString& space, const ZString& key, T value);
    template <typename T>
    T Get(const ZString& space, const ZString& key);

    StatsMap m_Root;
};

// The statistics object of the running "Runtime.GameStats" module, or null.
ZGameStats* GetGameStats();

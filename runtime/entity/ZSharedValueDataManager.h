#pragma once
// ZSharedValueDataManager: the registry in which other subsystems keep one shared data object per
// TypeID (a pool of interned values, say, that every user of a value type shares).
//
// Users work on the pair array themselves, on the main thread:
//   - find: the first pair whose key is the user's TypeID (Find);
//   - create on first use: the user allocates its data object and appends (key, object) (Add);
//   - remove: when the user's last reference to its data goes, it removes its pair, the later
//     pairs moving down by one (Remove).
// The manager owns the array, not the data objects: destroying it frees the array only. It is not
// reference counted. The entity module keeps the process's instance (GetInstance).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/entity/TProcessComponent.h"

struct SSharedValueData {
    TypeID m_Key;
    void* m_pData;
};
static_assert(sizeof(SSharedValueData) == 16);

class ZSharedValueDataManager final : public TProcessComponent<ZSharedValueDataManager> {
public:
    ZSharedValueDataManager() = default;
    ~ZSharedValueDataManager() override = default;

    // The data of the first pair with the key, or null.
    void* Find(TypeID key) const;
    // Appends a pair (a key present already is not checked: Find answers the first).
    void Add(TypeID key, void* data);
    // Removes the first pair with the key; false when there is none.
    bool Remove(TypeID key);

    TArray<SSharedValueData> m_aValues;
};

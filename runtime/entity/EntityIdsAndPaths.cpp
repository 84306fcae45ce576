// The entity manager's ids and paths: the id map, deterministic dynamic ids, and entity paths
// (the id of the nearest manager-made ancestor, then the ids of the sub-entities down to the
// entity).
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntityType.h"

namespace {

inline bool HasFlag(const ZEntityRef& entity, uint32_t flag) { return (entity.GetEntityType()->m_nFlags & flag) != 0; }

// The memory range of the sub-entity object whose reference is e.
inline bool Holds(const ZEntityRef& e, IEntityBlueprintFactory* bp, const void* target, bool& below) {
    uint32_t size = 0;
    uint32_t alignment = 0;
    int64_t referenceOffset = 0;
    bp->GetMemoryRequirements(size, alignment, referenceOffset);
    const uintptr_t start = reinterpret_cast<uintptr_t>(e.GetSlot()) - uintptr_t(referenceOffset);
    const uintptr_t address = reinterpret_cast<uintptr_t>(target);
    below = address < start;
    return address >= start && address - start < size;
}

// The downward walk; sink receives each id and answers false when it cannot take more.
template <typename TSink>
bool WalkSubEntityIds(ZEntityRef target, ZEntityRef current, IEntityBlueprintFactory* bp, uint64_t id, TSink&& sink) {
    for (;;) {
        if (id != ZEntityPath::kNoFirstId && !sink(id)) return false;
        if (current == target) return true;
        if (bp == nullptr) return false;
        const int32_t index = FindSubEntityByAddress(target, current, bp);
        if (index < 0) return false;
        const ZEntityRef next = bp->GetSubEntity(current, index);
        IEntityBlueprintFactory* nextBlueprint = bp->GetSubEntityBlueprint(index);
        id = bp->GetSubEntityId(index);
        if (next.IsEmpty()) return false;
        current = next;
        bp = nextBlueprint;
    }
}

} // namespace

ZEntityRef ZEntityManager::FindEntityById(uint64_t id) const {
    const ZEntityRef* entity = m_mapEntitiesById.FindValue(id);
    return entity != nullptr ? *entity : ZEntityRef();
}

uint64_t ZEntityManager::NextDynamicId(uint64_t key) {
    uint64_t* counter = m_mapDynamicIdCounters.FindValue(key);
    uint64_t c = 0;
    if (counter != nullptr) {
        c = ++*counter;
    } else {
        m_mapDynamicIdCounters.Insert(key, 0);
    }
    // The counter field (bits 4-15) never holds 0xFFF: the 4096th id of a key repeats the first.
    return key | ((c % 4095) << 4);
}

uint64_t ZEntityManager::MakeDynamicEntityId(ZEntityRef& owner, int32_t kind, uint8_t flags) {
    const uint64_t ownerId = owner.IsEmpty() ? ZEntityType::kNoEntityId : owner.GetEntityType()->m_nEntityId;
    const uint64_t key =
        (ownerId & ~uint64_t(0x3FFFF)) | (uint64_t(flags & 3) << 16) | (uint64_t(int64_t(kind)) & ~uint64_t(0x30000));
    owner = ZEntityRef();
    return NextDynamicId(key);
}

uint64_t ZEntityManager::MakeDynamicEntityIdFromBase(uint64_t base, int32_t kind) {
    return NextDynamicId((base & ~uint64_t(0xFFFF)) | uint64_t(int64_t(kind)));
}

bool ZEntityManager::FindPathRoot(const ZEntityRef& entity, ZEntityRef& top, ZEntityRef& root) {
    top = ZEntityRef();
    root = ZEntityRef();
    if (entity.IsEmpty()) return false;
    ZEntityRef e = entity.GetEntityImpl()->GetEntityRefDirect();
    while (!HasFlag(e, ZEntityType::MADE_BY_ENTITY_MANAGER)) {
        const int64_t owner = e.GetEntityType()->m_nOwnerOffset;
        if (owner == 0) return false; // the owner chain ended before a manager-made entity
        e = e.Offset(owner).GetEntityImpl()->GetEntityRefDirect();
    }
    top = e;
    root = top;
    if (HasFlag(e, ZEntityType::SCENE_ROOT) && m_pSceneContext != nullptr) m_pSceneContext->GetSceneEntity(root);
    return true;
}

int32_t FindSubEntityByAddress(ZEntityRef target, ZEntityRef parent, IEntityBlueprintFactory* bp) {
    const int32_t n = bp->GetSubEntityCount();
    if (n <= 0) return -1;
    const uint8_t* mask = bp->GetSubEntityPresenceMask();
    auto present = [&](int32_t i) { return mask != nullptr ? mask[i] != 0 : bp->IsSubEntityPresent(i); };
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo <= hi) {
        const int32_t length = hi - lo + 1;
        const int32_t mid = lo + length / 2;
        int32_t i = mid;
        while (i <= hi && !present(i)) ++i;
        if (i > hi) {
            if (length == 1) return -1;
            hi = mid - 1;
            continue;
        }
        const ZEntityRef e = bp->GetSubEntity(parent, i);
        IEntityBlueprintFactory* sub = bp->GetSubEntityBlueprint(i);
        if (e.IsEmpty() || sub == nullptr) return -1;
        bool below = false;
        if (Holds(e, sub, target.GetSlot(), below)) return i;
        if (length == 1) return -1;
        if (below) {
            hi = i - 1;
        } else {
            lo = i == hi ? hi : i + 1;
            if (i == hi) return -1; // the last candidate did not hold it
        }
    }
    return -1;
}

bool AppendSubEntityIds(ZEntityRef target, ZEntityRef start, IEntityBlueprintFactory* bp, uint64_t firstId,
                        ZEntityPath& path) {
    // A path holds ten ids: a deeper entity is refused instead of written past the record.
    return WalkSubEntityIds(target, start, bp, firstId, [&path](uint64_t id) {
        if (path.m_nCount >= ZEntityPath::kMaxIds) return false;
        path.m_aIds[path.m_nCount++] = id;
        return true;
    });
}

TArray<uint64_t>& GetEntityIdScratch() {
    static TArray<uint64_t> s_scratch;
    return s_scratch;
}

bool AppendSubEntityIdsToScratch(ZEntityRef target, ZEntityRef start, IEntityBlueprintFactory* bp, uint64_t firstId) {
    TArray<uint64_t>& scratch = GetEntityIdScratch();
    return WalkSubEntityIds(target, start, bp, firstId, [&scratch](uint64_t id) {
        scratch.PushBack(id);
        return true;
    });
}

ZEntityPath& ZEntityManager::GetEntityPath(ZEntityPath& out, const ZEntityRef& entity) {
    out = ZEntityPath();
    if (entity.IsEmpty()) return out;
    if (entity == SceneRoot()) {
        out.m_nRootId = ZEntityPath::kSceneRootId;
        return out;
    }
    ZEntityRef top;
    ZEntityRef root;
    if (!FindPathRoot(entity, top, root) || root.IsEmpty()) return out;
    // -1, and the id a new record holds (0x00000000FFFFFFFF), both mean the root has no id.
    const uint64_t rootId = root.GetEntityType()->m_nEntityId;
    if (rootId == kInvalidEntityId || rootId == ZEntityType::kNoEntityId) return out;
    out.m_nRootId = rootId;
    if (entity == root) return out;
    const uint64_t firstId =
        HasFlag(top, ZEntityType::SCENE_ROOT) ? top.GetEntityType()->m_nEntityId : ZEntityPath::kNoFirstId;
    if (!AppendSubEntityIds(entity, top, GetEntityBlueprintFactory(top), firstId, out)) out = ZEntityPath();
    return out;
}

ZEntityRef& ZEntityManager::ResolveEntityPath(ZEntityRef& out, const ZEntityPath& path) {
    out = ZEntityRef();
    if (m_pSceneContext != nullptr && m_pSceneContext->IsLoading()) return out;
    if (path.m_nRootId == ZEntityPath::kNoRoot) return out;
    const ZEntityRef sceneRoot = SceneRoot();
    if (path.m_nRootId == ZEntityPath::kSceneRootId) {
        out = sceneRoot;
        return out;
    }
    const ZEntityRef start = path.m_nRootId == ZEntityPath::kSceneRootStart ? sceneRoot : FindEntityById(path.m_nRootId);
    if (start.IsEmpty()) return out;
    const uint32_t count = path.m_nCount <= ZEntityPath::kMaxIds ? path.m_nCount : ZEntityPath::kMaxIds;
    // A path into a brick below the scene root needs the editor's brick table, which this program
    // does not keep.
    if (count > 0 && start == sceneRoot) return out;
    ZEntityRef current = start;
    IEntityBlueprintFactory* bp = GetEntityBlueprintFactory(start);
    for (uint32_t i = 0; i < count; ++i) {
        if (bp == nullptr) return out;
        const int32_t index = bp->FindSubEntityIndex(path.m_aIds[i]);
        if (index < 0) return out;
        const ZEntityRef next = bp->GetSubEntity(current, index);
        bp = bp->GetSubEntityBlueprint(index);
        if (next.IsEmpty()) return out;
        current = next;
    }
    out = current;
    return out;
}

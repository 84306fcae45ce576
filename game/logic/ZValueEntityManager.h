#pragma once
// ZValueEntityManager: the game logic module's component that does three jobs for its value
// entities:
//   1. per value family (bool, float, int, state controller, colour) it keeps the set of entities
//      whose value differs from their template (the changed sets), and saves exactly those values
//      with the game ("ValueEntities") and restores them when a game is loaded;
//   2. once per frame, while the game plays, it evaluates the entities that asked for an
//      end-of-frame evaluation (QueueDeferred);
//   3. it keeps a watch list of renderable entities whose room visibility others follow, checks it
//      once per frame and tells the watchers of every change.
//
// Entities leave every list they entered when they are stopped or destroyed, so nothing here
// refers to an entity that is gone.
//
// Saving runs its copies on job queue 4 as children of the saving job; everything else runs on the
// main thread.
#include <cstdint>

#include "game/main/levelflow/ISavable.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/SColor.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TIndexedSet.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntityRef.h"

class ILogicFrameEvaluation;
class ZRenderableEntity;
class ZRoomManager;

// ---- save records ----------------------------------------------------------------------------------

struct SValueBoolsSaveData {
    TArray<uint32_t> m_aEntities;
    TArray<bool> m_aData;
};

struct SValueFloatSaveData {
    TArray<uint32_t> m_aEntities;
    TArray<float> m_aData;
};

struct SValueIntSaveData {
    TArray<uint32_t> m_aEntities;
    TArray<int32_t> m_aData;
};

struct SStateControllerSaveDataStruct {
    int32_t m_nIndex = -1;
    bool m_bEnabled = false;

    bool operator==(const SStateControllerSaveDataStruct& other) const {
        return m_nIndex == other.m_nIndex && m_bEnabled == other.m_bEnabled;
    }
};

struct SStateControllerSaveData {
    TArray<uint32_t> m_aEntities;
    TArray<SStateControllerSaveDataStruct> m_aData;
};

struct SColorRGBSaveData {
    TArray<uint32_t> m_aEntities;
    TArray<SColorRGB> m_aData;
};

struct SValueSaveData {
    SValueBoolsSaveData m_ValueBool;
    SValueFloatSaveData m_ValueFloat;
    SValueIntSaveData m_ValueInt;
    SStateControllerSaveData m_StateController;
    SColorRGBSaveData m_ValueColorRGB;
};

// The hash of an entity reference key (its 64-bit address).
struct SEntityRefHash {
    uint32_t operator()(const ZEntityRef& ref) const { return HashPointer64(ref.GetSlot()); }
};

// One watched renderable entity: its reference (the key), its renderable part, the listeners, the
// room index read last and the visibility reported last.
struct SValueWatchEntry;
using ValueWatchDelegate = ZDelegate<void(const SValueWatchEntry&)>;

struct SValueWatchEntry {
    ZEntityRef m_Entity;
    ZRenderableEntity* m_pRenderable = nullptr;
    TArray<ValueWatchDelegate> m_aListeners;
    int32_t m_nRoomIndex = -1;
    bool m_bVisible = false;
};

class ZValueEntityManager final : public TProcessComponent<ZValueEntityManager>, public ISavable {
public:
    enum EFamily : uint32_t {
        FAMILY_BOOL = 0,
        FAMILY_FLOAT = 1,
        FAMILY_INT = 2,
        FAMILY_STATE_CONTROLLER = 3,
        FAMILY_COLOR = 4,
        FAMILY_COUNT = 5,
    };
    // The frame update's priority in the per-frame registry (mode 0: only while playing).
    static constexpr int32_t kFrameUpdatePriority = 53;

    ZValueEntityManager() = default;
    // Leaves the engine (frame update, room handler) and frees its lists.
    ~ZValueEntityManager() override;

    // Registers the frame update and the room handler (with the process's game loop and room
    // managers, when they exist; a room manager installed later is listened to from the next
    // frame update on).
    void RegisterWithEngine();
    void UnregisterFromEngine();

    // ---- changed sets ---------------------------------------------------------------------------

    // True when the entity was not in the family's set yet.
    bool InsertChanged(EFamily family, const ZEntityRef& entity);
    bool EraseChanged(EFamily family, const ZEntityRef& entity);
    bool IsChanged(EFamily family, const ZEntityRef& entity) const;
    uint32_t GetChangedCount(EFamily family) const { return m_aChanged[family].m_Entities.Size(); }

    // ---- deferred evaluation ------------------------------------------------------------------

    // Appends the entity to this frame's end-of-frame list (the entity keeps a flag so that it is
    // queued at most once per frame).
    void QueueDeferred(const ZEntityRef& entity, ILogicFrameEvaluation* evaluation);
    // Takes the entity off the list (it is being stopped or destroyed).
    void RemoveDeferred(const ZEntityRef& entity);
    uint32_t GetDeferredCount() const { return m_aDeferred.Size(); }

    // ---- room visibility watches --------------------------------------------------------------

    // Adds the listener to the watched entity's entry, making the entry (with its room and its
    // visibility now) when there is none.
    void AddWatch(const ZEntityRef& watched, ZRenderableEntity* renderable, const ValueWatchDelegate& listener);
    // Removes the first equal listener; the entry goes with its last listener.
    void RemoveWatch(const ZEntityRef& watched, const ValueWatchDelegate& listener);
    const TArray<SValueWatchEntry>& GetWatches() const { return m_aWatches; }
    // Whether the room is visible now (false without a room manager).
    static bool IsRoomVisibleNow(int32_t room);

    // ---- per frame -----------------------------------------------------------------------------

    // The watch list (listeners of entries whose visibility changed), then the deferred list.
    void FrameUpdate(const SGameUpdateEvent& event);
    // The room manager's room-change event: every entry reads its room again.
    void OnRoomsChanged();

    // ---- ISavable ("ValueEntities") ------------------------------------------------------------

    void Save(ZVariant& out, SSaveContext& context) override;
    void Load(const ZVariant& in, const SLoadContext& context) override;

private:
    struct SChangedSet {
        TIndexedSet<ZEntityRef, SEntityRefHash> m_Entities;
        // The save in progress: its context, the first reserved slot, the record's arrays and the
        // two jobs that fill them.
        SSaveContext* m_pSaveContext = nullptr;
        uint32_t m_nFirstSlot = 0;
        TArray<uint32_t>* m_pIndices = nullptr;
        void* m_pData = nullptr;
        uint64_t m_nReferenceJob = 0;
        uint64_t m_nValueJob = 0;
    };
    struct SDeferred {
        ZEntityRef m_Entity;
        ILogicFrameEvaluation* m_pEvaluation = nullptr;
    };

    SValueWatchEntry* FindWatch(const ZEntityRef& watched);
    void HookRoomManager();
    template <typename TElement>
    void SaveFamily(EFamily family, TArray<uint32_t>& indices, TArray<TElement>& data, SSaveContext& context);

    SChangedSet m_aChanged[FAMILY_COUNT];
    TArray<SValueWatchEntry> m_aWatches;
    TArray<SDeferred> m_aDeferred;
    bool m_bRegisteredFrameUpdate = false;
    ZRoomManager* m_pRoomManager = nullptr;
};

// Describes the save records and their arrays for the module's type registration.
void DescribeValueSaveTypes(TArray<ZTypeInfo*>& out);

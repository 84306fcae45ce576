#pragma once
// Entities that carry repository ids in scenes.
//
// ZRepositoryKeyEntity names one repository record: game code reads its id (GetRepositoryId) and
// looks the record up with the repository manager. Every set of its "m_RepositoryId" property
// through the entity system, equal or not, raises its change event with a typed reference to the
// entity. It is the base of the game's item, outfit and difficulty-parameter key entities.
//
// ZRepositoryItemEntity holds an id that designer logic sets (SetRepositoryID) and reads
// (GetRepositoryID, which answers on the output RepositoryID).
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class ZRepositoryKeyEntity;

using RepositoryKeyChangedEvent = ZEvent<void(const TEntityRef<ZRepositoryKeyEntity>&)>;

class ZRepositoryKeyEntity : public ZEntityImpl {
public:
    explicit ZRepositoryKeyEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZRepositoryKeyEntity() override = default;

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;

    // The id this entity names (subclasses keep this operation).
    virtual const ZRepositoryID* GetRepositoryId() { return &m_RepositoryId; }
    // Raises the change event with a reference to this entity.
    void OnRepositoryIdChanged();

    RepositoryKeyChangedEvent& GetRepositoryIdChangedEvent() { return m_RepositoryIdChanged; }

    static TypeID StaticTypeID() { return TypeOf<ZRepositoryKeyEntity>(); }

    ZRepositoryID m_RepositoryId;

private:
    RepositoryKeyChangedEvent m_RepositoryIdChanged;
};

class ZRepositoryItemEntity : public ZEntityImpl {
public:
    explicit ZRepositoryItemEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZRepositoryItemEntity() override = default;

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override;

    void OnSetRepositoryIDPin(const ZRepositoryID& id) { m_sId = id; }
    // Signals RepositoryID with the id (while pin signalling is on).
    void OnGetRepositoryIDPin();

    static TypeID StaticTypeID() { return TypeOf<ZRepositoryItemEntity>(); }

    ZRepositoryID m_sId;
};

// Registers ZRepositoryItemEntity, then ZRepositoryKeyEntity (once; later calls change nothing).
void RegisterRepositoryEntityTypes();

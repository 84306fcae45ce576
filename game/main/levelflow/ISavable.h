#pragma once
// ISavable: the face of an object (a manager, a handler) that keeps part of the game's state in a
// saved game. Savables register with the save system under a 32-bit id (ZSavableRegistry) and are
// called, in registration order, when a game is saved and when one is loaded.
//
// Records refer to entities by index: during a save a savable enters the entities it refers to
// into the save context's reference table (SaveContextAddEntityRef, SaveContextReserveEntityRefs)
// and stores the indices; at load the load context gives back, for each index, the entity that
// exists now (null when it no longer does).
//
// The operations a savable does not need keep their defaults.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"

class SSaveContext;
class SLoadContext;

class ISavable {
public:
    virtual ~ISavable() = default;
    // At save start: what the savable needs to re-create entities of its own (empty when it
    // creates none); appends the 64-bit references of the entities it owns, in a fixed order.
    virtual ZVariant GetEntitiesData(TArray<uint64_t>& keys) {
        (void)keys;
        return ZVariant();
    }
    // At load: starts re-creating the savable's entities from what GetEntitiesData returned.
    virtual void LoadEntitiesData(const ZVariant& data) { (void)data; }
    // At load: true once the entities LoadEntitiesData began to create exist.
    virtual bool IsEntitiesDataLoaded() { return true; }
    // At load: appends the references of the re-created entities, in the order of the save.
    virtual void GetEntityKeys(TArray<uint64_t>& keys) { (void)keys; }
    // Writes the savable's record into out. Called on the main thread inside the save's job group:
    // jobs the savable adds become children of it and must have filled the record when the group
    // is finished.
    virtual void Save(ZVariant& out, SSaveContext& context) = 0;
    // Restores the savable's state from its record.
    virtual void Load(const ZVariant& in, const SLoadContext& context) = 0;
    // After every save or load request, successful or not.
    virtual void OnSaveFinished() {}
    virtual void OnLoadFinished() {}
};

#pragma once
// IEntity: the interface of every entity. ZEntityImpl (ZEntityImpl.h) is its one implementation
// and gives every operation its default body; entity classes derive from ZEntityImpl and
// override the hooks they need.
//
// Operations after those of IComponentInterface, in slot order, with who calls them:
//   GetEntityRef              anyone; the reference of the entity (ZEntityRef.h)
//   Activate, Deactivate      the activation manager, for the entity's activation priority;
//                             it sets and clears state bit 0x4 after the call
//   Start, Stop               the blueprint factory's start/stop pass
//   Init, PostInit, Deinit    the blueprint factory's lifecycle passes, which clear the calling
//                             thread's base-hook flag before the call (MarkBaseHookCalled)
//   DeferDeinit               asked by a deinit pass that may keep the entity: true keeps it
//   Reset                     the reset pass of an entity kept from an earlier build
//   OnResourcesReady          once every resource that the entity's batch needs is installed
//   OnPropertyChanged         setters of extended native properties, after they store a value
//   OnNamedGameEvent          the named game event manager, for entities registered with it
//   BuildDebugText            a debugging operation for subclasses; never called here
//   GetActivationPriority     the init and deinit passes; -1: no part in activation, else an
//                             activation priority value
// Entities are not reference counted: AddRef and Release answer -1.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"

class IEntity : public IComponentInterface {
public:
    virtual ZEntityRef GetEntityRef() = 0;
    virtual void Activate(uint32_t priority) = 0;
    virtual void Deactivate(uint32_t priority) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Init() = 0;
    virtual void PostInit() = 0;
    virtual void Deinit() = 0;
    virtual bool DeferDeinit() = 0;
    virtual void Reset() = 0;
    virtual void OnResourcesReady() = 0;
    virtual void OnPropertyChanged(uint32_t propertyID) = 0;
    virtual void OnNamedGameEvent(uint32_t event) = 0;
    virtual void BuildDebugText() = 0;
    virtual int32_t GetActivationPriority() = 0;

    static TypeID StaticTypeID() { return TypeOf<IEntity>(); }
};

// Marker interface of the root entity of a scene; a spatial tree whose root answers it is "in a
// scene" (ZSpatialEntity flag bit 9).
class ISceneEntity : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<ISceneEntity>(); }
};

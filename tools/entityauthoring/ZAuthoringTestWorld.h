#pragma once
// ZAuthoringTestWorld: what a test needs to build entities from authored resources, set up for
// its lifetime and torn down after it: a test application (options), the memory manager's page
// allocator for the entity arena, the entity slot table, the in-memory resource system with the
// entity and "ENUM" installers, the game clock, game loop and activation managers, the entity
// manager and the entity singleton manager, and a stand-in scene context that holds only a scene
// root (until a test makes one, there is none).
//
//   ZAuthoringTestWorld world;
//   world.Install(kit);                                  // the kit's resources, into the source
//   ZEntityRef probe = world.Spawn(probeType.m_Type);     // loaded, built, initialised, started
//   ...
//   world.Delete(probe);
//
// Frames: AdvanceClockTo and RunFrameUpdates (below).
//
// One world at a time (its managers are the process's instances). Main thread.
#include <cstdint>
#include <memory>

#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/ZResourcePtr.h"

class ZEntityAuthoring;
class ZEntityManager;
class ZTestResourceSystem;
class IEntitySceneContext;

class ZAuthoringTestWorld {
public:
    ZAuthoringTestWorld();
    ~ZAuthoringTestWorld();
    ZAuthoringTestWorld(const ZAuthoringTestWorld&) = delete;
    ZAuthoringTestWorld& operator=(const ZAuthoringTestWorld&) = delete;

    ZTestResourceSystem& Resources();
    ZEntityManager& Entities();
    IEntitySceneContext& SceneContext();

    // Hands the kit's resources to the in-memory source.
    void Install(const ZEntityAuthoring& kit);
    // Requests the resource and runs the resource manager until nothing is in flight. The world
    // keeps a reference until it goes (entities share their blueprints' records), unless hold is
    // false.
    ZResourcePtr Load(const ZRuntimeResourceID& id, bool hold = true);
    // Drops the references the world keeps (entities built from them must be gone).
    void ReleaseHeldResources();
    // Loads the entity type and spawns one entity of it (below parent, else the scene root); null
    // when it cannot be built.
    ZEntityRef Spawn(const ZRuntimeResourceID& entityType, const ZEntityRef& parent = ZEntityRef());
    // Deletes an entity the entity manager made; the reference becomes null.
    void Delete(ZEntityRef& entity);

    // The scene root: a spatial entity made on first use (kept until the world goes), or null.
    ZEntityRef MakeSceneRoot();
    ZEntityRef GetSceneRoot() const;
    // The stand-in context's unloading flag.
    void SetUnloading(bool unloading);
    // Plays (the game loop's Playing state) or stops.
    void SetPlaying(bool playing);

    // Frames on exact ticks, as the application runs them but with the clock's counter in the
    // test's hands (one counter tick a clock tick):
    //   world.SetPlaying(true);                   // resets the clock
    //   ASSERT_TRUE(world.AdvanceClockTo(17476)); // real time 1/60 s
    //   ...                                       // the input step, when a test has one
    //   world.RunFrameUpdates();
    // AdvanceClockTo moves the game clock's real time to the time given (ticks since its last
    // reset); false, and nothing advanced, for a step the clock does not take (349 ticks or less,
    // or over a tenth of a second).
    bool AdvanceClockTo(int64_t realTime);
    // The game loop's part of the frame: applies pause requests, then runs the fixed-step and frame
    // update passes.
    void RunFrameUpdates();

private:
    struct SParts;
    std::unique_ptr<SParts> m_pParts;
};

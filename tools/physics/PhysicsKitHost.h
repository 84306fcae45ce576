#pragma once
// What a program that uses the physics kit on its own needs (authoring tools, seed writers, fuzz
// targets, benchmarks; the engine's own host is the physics backend): the C heap as the kit's
// memory, errors printed or dropped, a dispatcher that leaves each step to the caller's blocking
// fetchResults, and the kit's foundation, factory and cooking for as long as the host lives.
// Also a flat floor of squares, the scene most of those programs stand things on.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsTask.h"

namespace platform {
class Physics;
}

class ZKitHeapAllocator final : public platform::PhysicsAllocatorCallback {
public:
    void* allocate(size_t size, const char* typeName, const char* fileName, int line) override;
    void deallocate(void* block) override;
};

// Prints each error after the prefix on standard error; with a null prefix it drops them.
class ZKitErrorPrinter final : public platform::PhysicsErrorCallback {
public:
    explicit ZKitErrorPrinter(const char* prefix) : m_pPrefix(prefix) {}
    void reportError(uint32_t code, const char* message, const char* fileName, int line) override;

private:
    const char* m_pPrefix;
};

// Keeps the tasks a scene hands over. A blocking fetchResults runs the step itself; the tasks
// (then with nothing left to do) are run and released by RunHeld.
class ZKitCallerDispatcher final : public platform::PhysicsCpuDispatcher {
public:
    ~ZKitCallerDispatcher() override { RunHeld(); }
    void submitTask(platform::PhysicsBaseTask& task) override { m_Tasks.push_back(&task); }
    uint32_t getWorkerCount() const override { return 1; }
    void RunHeld();

private:
    std::deque<platform::PhysicsBaseTask*> m_Tasks;
};

// The kit's foundation, factory and cooking (one host at a time: the kit has one foundation).
class ZPhysicsKitHost {
public:
    // errorPrefix: as ZKitErrorPrinter's.
    explicit ZPhysicsKitHost(const char* errorPrefix = nullptr);
    ~ZPhysicsKitHost();
    ZPhysicsKitHost(const ZPhysicsKitHost&) = delete;
    ZPhysicsKitHost& operator=(const ZPhysicsKitHost&) = delete;

    // False when the kit could not be started (another foundation lives).
    bool IsValid() const { return m_pCooking != nullptr; }
    platform::PhysicsFoundation& Foundation() const { return *m_pFoundation; }
    platform::Physics& Physics() const { return *m_pPhysics; }
    platform::PhysicsCooking& Cooking() const { return *m_pCooking; }
    ZKitCallerDispatcher& Dispatcher() { return m_Dispatcher; }

private:
    ZKitHeapAllocator m_Allocator;
    ZKitErrorPrinter m_Errors;
    ZKitCallerDispatcher m_Dispatcher;
    platform::PhysicsFoundation* m_pFoundation = nullptr;
    platform::Physics* m_pPhysics = nullptr;
    platform::PhysicsCooking* m_pCooking = nullptr;
};

// A square floor centred on the origin at height z: cells x cells squares of the given side, two
// triangles each, facing up.
struct SGridFloor {
    std::vector<float> m_aPoints;       // x, y, z per corner
    std::vector<uint32_t> m_aTriangles; // three corners per triangle
    // A description over the arrays (valid while the floor lives).
    platform::TriangleMeshDesc Desc() const;
};
SGridFloor MakeGridFloor(int cells, float side, float z = 0.0f);

// A cube of half size 1 about the origin: its corners (for a hull) and its twelve triangles,
// facing out (the descriptions point at constant arrays).
platform::ConvexMeshDesc CubeHullDesc();
platform::TriangleMeshDesc CubeTrianglesDesc();

// Writes the bytes to a new file at the path; false (with a line on standard error) when it
// cannot.
bool WriteFileBytes(const char* path, const void* data, size_t size);

#pragma once
// The process-wide layer tables, the scene's simulation filter shader and the query pre-filters.
//
// The shader runs on the thread that simulates; the tables are written by the game thread between
// steps. Entries are relaxed atomics: byte and 16-bit stores and loads, nothing more.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsScene.h"

// [i][j] = 1 when layers i and j collide in the simulation (kept symmetric).
extern std::atomic<uint8_t> g_aLayerPairCollides[32][32];
// Pair flags by the two shapes' collision pair types (simulation word1 bits 0-2).
extern std::atomic<uint16_t> g_aCollisionPairFlags[5][5];

namespace collision_flags {
// Solve, discrete and continuous contact detection.
constexpr uint16_t kContact = 0x0C01;
// kContact plus touch found, touch lost and contact points.
constexpr uint16_t kNotify = 0x0E15;
// kNotify plus touch persists.
constexpr uint16_t kNotifyPersists = 0x0E1D;
// The contact callback flag of simulation word1.
constexpr uint32_t kContactCallbackBit = 0x8000;
} // namespace collision_flags

// Rewrites g_aCollisionPairFlags: N = kNotifyPersists when touch persists is asked, else kNotify.
void BuildCollisionPairFlags(bool touchPersists);

// The simulation filter shader of the scene: layer pairs, triggers, kinematic and static pairs,
// contact groups, pair types and the contact callback flag decide.
uint16_t CollisionFilterShader(uint32_t attributes0, platform::FilterData data0, uint32_t attributes1,
                               platform::FilterData data1, uint16_t& pairFlags, const void* constantBlock,
                               uint32_t constantBlockSize);

// The pre-filter of queries with a shape class mask: blocks on shapes whose query word3 shares a
// bit with the mask (or every shape for mask 0), skips the others.
class ZCustomQueryFilter : public platform::QueryFilterCallback {
public:
    explicit ZCustomQueryFilter(uint32_t shapeClassMask) : m_nShapeClassMask(shapeClassMask) {}
    uint8_t preFilter(const platform::FilterData& filterData, const platform::PhysicsShape* shape,
                      const platform::RigidActor* actor, uint16_t& hitFlags) override;
    uint8_t postFilter(const platform::FilterData& filterData, const platform::RaycastHit& hit) override;

protected:
    uint32_t m_nShapeClassMask;
};

// The same, skipping one actor (null: none).
class ZCustomQueryFilterObjectSweep final : public ZCustomQueryFilter {
public:
    ZCustomQueryFilterObjectSweep(uint32_t shapeClassMask, const platform::RigidActor* skip)
        : ZCustomQueryFilter(shapeClassMask), m_pSkip(skip) {}
    uint8_t preFilter(const platform::FilterData& filterData, const platform::PhysicsShape* shape,
                      const platform::RigidActor* actor, uint16_t& hitFlags) override;

private:
    const platform::RigidActor* m_pSkip;
};

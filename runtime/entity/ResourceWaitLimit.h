#pragma once
// The limit of the entity system's waits for resources.
//
// The entity system waits for resources in three places: an entity started while the game plays
// waits for its resources (StartCreatedEntity), a scene load waits for the entity types of its
// template, bricks and external scenes and for the direct streamer, and WaitForSceneResources
// waits for every scene entity's resources. A resource that never arrives (a stalled stream, a
// missing package) must not hang the program: each wait gives up once the limit has passed,
// reports on the debug output what it was still waiting for, and goes on as its caller says.
//
// The limit is process-wide (60 seconds unless changed); a limit of 0 checks once and does not
// wait.
#include <cstdint>

inline constexpr uint32_t kDefaultResourceWaitMilliseconds = 60000;

// Sets the limit and answers the previous one.
uint32_t SetResourceWaitLimit(uint32_t milliseconds);
uint32_t GetResourceWaitLimit();

// The end of one wait, measured on the performance counter from its construction.
class ZResourceWaitDeadline {
public:
    ZResourceWaitDeadline();
    bool HasExpired() const;
    // Milliseconds since the wait began.
    uint32_t GetElapsedMilliseconds() const;

private:
    int64_t m_nStart;
    int64_t m_nLimit;
};

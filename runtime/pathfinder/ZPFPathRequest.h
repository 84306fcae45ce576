#pragma once
// ZPFPathRequest: a path asked for now and finished by the pathfinder's frame job. The caller
// polls the done flag; once done, the result holds the path or is null. Reference-counted; the
// last release deletes it (DeletePathRequest).
#include <atomic>
#include <cstdint>

#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/pathfinder/ZPFPath.h"

class ZPFPathRequest {
public:
    ZPFPathRequest(const SPFLocation& start, const SPFLocation& goal) : m_Start(start), m_Goal(goal) {}

    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
    // The found path (not counted for the caller), or null; read it once done.
    ZPFPath* GetResult() const { return m_pResult.load(std::memory_order_acquire); }
    int32_t GetState() const { return m_nState.load(std::memory_order_acquire); }

    std::atomic<int32_t> m_nRefCount{1};
    std::atomic<bool> m_bDone{false};
    SPFLocation m_Start;
    SPFLocation m_Goal;
    std::atomic<ZPFPath*> m_pResult{nullptr}; // counted
    float m_fSearchLimit = 10000.0f;
    std::atomic<int32_t> m_nState{0};          // 0 at creation, 2 when the kit task finished
};

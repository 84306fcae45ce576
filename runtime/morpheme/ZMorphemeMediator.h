#pragma once
// ZMorphemeMediator: the one component between the engine and the animation-network runtime. Its
// construction sets the runtime up (memory and log hooks, node types); it keeps the table of all
// live network instances (2048 slots) and once a frame updates every instance as jobs of job
// queue 6, group 0 before group 1, about four instances a piece.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"

class ZMorphemeNetworkInstance;

class ZMorphemeMediator : public IComponentInterface {
public:
    static constexpr int32_t kSlotCount = 2048;
    static constexpr uint8_t kJobQueue = 6;

    // The mediator becomes the process's mediator while there is none.
    ZMorphemeMediator();
    ~ZMorphemeMediator() override;
    ZMorphemeMediator(const ZMorphemeMediator&) = delete;
    ZMorphemeMediator& operator=(const ZMorphemeMediator&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZMorphemeMediator>(); }

    // Takes the last free slot for the instance and raises the created event; -1 when full.
    int32_t AllocateSlot(ZMorphemeNetworkInstance* instance);
    // Raises the destroyed event, empties the slot and returns it to the free list.
    ZMorphemeNetworkInstance* FreeSlot(int32_t slot);
    // The slot's instance once its update is not in flight; null for -1.
    ZMorphemeNetworkInstance* GetInstance(int32_t slot);
    void WaitForAllUpdates();
    // Schedules one update of every registered instance by the time step (seconds).
    void Update(bool ignored, float timeStep);
    uint64_t GetUpdateGroupJob(uint8_t group) const;

    void Lock() { m_Lock.Lock(); }
    void Unlock() { m_Lock.Unlock(); }
    platform::RecursiveMutex& GetLock() { return m_Lock; }

    ZEvent<void(int32_t)> m_CreatedEvent;
    ZEvent<void(int32_t)> m_DestroyedEvent;

    int32_t GetFreeSlotCount() const { return int32_t(m_aFreeSlots.Size()); }
    uint64_t GetStartedUpdates() const { return m_nStarted.load(std::memory_order_relaxed); }
    uint64_t GetFinishedUpdates() const { return m_nFinished.load(std::memory_order_relaxed); }

    // The process's mediator, or null.
    static ZMorphemeMediator* GetInstance();

    struct SUpdateRecord {
        ZMorphemeNetworkInstance* m_pInstance;
        float m_fTimeStep;
        uint8_t m_nFlag;
        uint8_t m_nGroup;
    };

private:
    void RunRecords(uint32_t first, uint32_t begin, uint32_t end);

    TArray<ZMorphemeNetworkInstance*> m_aInstances;
    TArray<int32_t> m_aFreeSlots;
    platform::RecursiveMutex m_Lock;
    std::atomic<uint64_t> m_aGroupJobs[2] = {0, 0};
    std::atomic<uint64_t> m_nJobGroup{0};
    TArray<SUpdateRecord> m_aUpdateRecords;
    std::atomic<uint64_t> m_nStarted{0};
    std::atomic<uint64_t> m_nFinished{0};
};

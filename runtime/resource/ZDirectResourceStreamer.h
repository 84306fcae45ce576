#pragma once
// ZDirectResourceStreamer: loads a batch of resources and what they depend on in one pass (direct
// requests of the resource manager with package files), and preloads batches before a mission.
//
// Until its own reading threads come, it hands each entry of a batch to the manager's streamer at
// the highest priority and keeps a pointer to it; Finish and WaitIdle then run the manager's
// update on the calling thread until every entry of the batches is settled (Failed, or Valid
// with its dependencies settled). It is made on first use, one for the process, and follows the
// current resource manager.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/resource/ZResourcePtr.h"

class ZResourceManager;

class ZDirectResourceStreamer {
public:
    // The process-wide streamer for the manager (made on first use; a new manager resets it).
    static ZDirectResourceStreamer* Get(ZResourceManager* manager = nullptr);

    // Streams the Unknown entries of a batch (mode as the manager was given it).
    void Load(const TArray<int32_t>& indices, int32_t mode);
    // Runs the manager's update until every outstanding entry is settled or the ticks (of the
    // performance counter) have passed; a negative limit waits without end. True when none is
    // outstanding.
    bool Finish(int64_t ticks);
    // ticks -1: answers at once whether no request is outstanding; otherwise Finish(ticks).
    bool WaitIdle(int64_t ticks);
    // Requests every id of the groups and keeps them until FreePreloaded.
    void Preload(const TArray<TArray<ZRuntimeResourceID>>& groups);
    void FreePreloaded();
    void StopPreloading() {}
    // Releases what it holds for the manager (the manager's destruction).
    static void Forget(ZResourceManager* manager);

private:
    explicit ZDirectResourceStreamer(ZResourceManager* manager) : m_pManager(manager) {}
    // Drops settled entries; true when none is left.
    bool PruneSettled();

    platform::RecursiveMutex m_Lock;
    ZResourceManager* m_pManager;
    TArray<ZResourcePtr> m_aOutstanding;
    TArray<ZResourcePtr> m_aPreloaded;
};

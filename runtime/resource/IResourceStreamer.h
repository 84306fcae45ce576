#pragma once
// IResourceStreamer: what the resource table and manager ask of whatever reads resources.
//
// The manager hands an entry that must be loaded to StreamResource; the streamer moves it from
// Unknown to Loading (holding one "loading" reference), reads its header, references and data,
// records the references (ZResourceTable::AppendReferenceWord, SetReferences, AcquireReferences),
// and hands a ZResourceReader to the manager (ZResourceManager::AddLoadedResource) with the entry
// Installing, or fails the entry. The manager then installs it in ZResourceManager::Update.
//
// ZSynchronousResourceStreamer does the reads on the thread that runs ZResourceManager::Update
// (Pump), from an IResourceSource: the in-memory source of tests, or package and loose files. The
// threaded streamer with its devices replaces it behind this interface.
#include <cstdint>

#include "runtime/resource/ZRuntimeResourceID.h"

class IResourceStreamer {
public:
    virtual ~IResourceStreamer() = default;

    // For an Unknown entry: Loading, one loading reference, and the read queued at the priority
    // (0-255, higher first). Nothing for an entry in any other state. Called with the manager's
    // main lock held, on any thread.
    virtual void StreamResource(int32_t index, uint32_t priority) = 0;
    // A request for an entry that already left Unknown asked for a higher priority (stored in
    // the entry), so that a queued read can move up.
    virtual void OnPriorityRaised(int32_t index, int32_t priority) = 0;
    // A weak reference found while an entry's references were acquired: the locator may look
    // for it (nothing is loaded or held).
    virtual void LocateWeakReference(const ZRuntimeResourceID& id) = 0;
    // Called by the manager after it took the loaded list (a streaming thread wakes up).
    virtual void Wake() = 0;
    // Called at the start of every install pass, on the thread that runs the manager's update. A
    // synchronous streamer reads its queued requests here; a threaded one does nothing.
    virtual void Pump() = 0;
    // True once stopping began: no new reads are started.
    virtual bool IsStopping() const = 0;
    // Whether no request is queued or being read.
    virtual bool IsIdle() = 0;
    // Once per frame from the manager's main-loop update (the device's statistics).
    virtual void UpdateStatistics() {}
};

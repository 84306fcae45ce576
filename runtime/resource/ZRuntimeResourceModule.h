#pragma once
// The module "Runtime.Resource": it brings the resource system up and down.
//
// Initialize makes the id-to-path registry, then registers the components: the reflected types
// (ZResourcePtr, ZRuntimeResourceID with its text conversion, SLoadRuntimeResourceResult), the
// resource table (the process's, never destroyed: resource pointers outlive every module), the
// resource manager, the resource streamer (with its mediator and device), the index, id-map, blob
// and preload installers, and the components "ZBlockingResourceInputStream" (IInputStream) and
// "ZAsyncResourceInputStream" (IAsyncInputStream), made by the qualified names
// "Runtime.Resource.ZBlockingResourceInputStream" and "Runtime.Resource.ZAsyncResourceInputStream".
//
// The stop hook (OnStop) stops the streamer (its thread joined, its requests' references given
// back), releases what Loading and Installing entries hold and empties the manager's queues.
// Shutdown destroys the installers, the streamer and the manager (last made first), then the
// registry; the package manager goes with the manager.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZResourceManager;
class ZResourceStreamer;
class ZResourceTable;

class ZRuntimeResourceModule final : public ZSimpleModuleBase {
public:
    ZRuntimeResourceModule();

    bool Initialize() override;
    void RegisterComponents() override;
    void OnStop() override;
    void Shutdown() override;

    // What the module made; null before its registration and after its shutdown (the table stays).
    static ZResourceTable* GetTable();
    static ZResourceManager* GetManager();
    static ZResourceStreamer* GetStreamer();
};

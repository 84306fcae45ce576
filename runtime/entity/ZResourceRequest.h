#pragma once
// A resource request: game code asks for one resource by its runtime id and is called back
// (m_evReady) once the resource is installed, or once it is clear that it will not be (the id is
// invalid, the resource failed): then with an empty pointer. Each start tells the listeners at
// most once.
//
// While a level loads from package files, the level flow turns batching on: callers then append
// their requests to the pending list of their id (GetPendingResourceRequests) instead of starting
// them, and the level flow starts them all together (FlushPendingResourceRequests) so that the
// resource manager receives every id of the batch in one call.
//
// Use: create the request, add listeners, Cancel it, set m_ridResource, then either append it to
// GetPendingResourceRequests (while IsResourceRequestBatching) or Start it. The caller owns the
// request; Cancel it before freeing it.
//
// Main thread only (the resource manager calls the callback on the main thread).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZResourceRequest {
public:
    // A listener receives the request and the resource (an empty pointer when it is settled
    // without one); the pointer holds a reference for the duration of the notification.
    using ReadyEvent = ZEvent<void(ZResourceRequest*, ZResourcePtr*)>;

    ZResourceRequest() = default;
    // Withdraws a request that is still pending or watching.
    ~ZResourceRequest();
    ZResourceRequest(const ZResourceRequest&) = delete;
    ZResourceRequest& operator=(const ZResourceRequest&) = delete;

    // Looks the resource up (priority 0) and completes the request now when it can; otherwise
    // watches the resource until it can.
    void Start();
    // Withdraws the request (from the pending list, from the resource manager's callbacks) and
    // clears it: no resource, id invalid, not ready.
    void Cancel();
    // The resource with a reference of its own; empty unless the request is ready.
    ZResourcePtr GetResource();
    // Completes the request when the resource is installed (listeners get it) or settled without
    // one (listeners get an empty pointer); false otherwise.
    bool CheckReady();
    // Whether the request has come to an end without a resource: no resource, or a failed one. A
    // request waiting in the pending list is not settled.
    bool IsSettledWithoutResource();

    bool IsReady() const { return m_bReady; }
    bool IsWatching() const { return m_bWatching; }

    ZRuntimeResourceID m_ridResource;
    ZResourcePtr m_pResource;
    ReadyEvent m_evReady;
    bool m_bReady = false;
    bool m_bWatching = false;

private:
    // The resource manager's callback: called on the main thread when the resource's state
    // changes.
    void OnResourceChanged(const ZRuntimeResourceID* id);
    void Notify(ZResourcePtr& resource);
    bool IsPending() const;
};

// The pending list of the request's id, created empty when missing (and the pending map with it).
TArray<ZResourceRequest*>& GetPendingResourceRequests(ZResourceRequest* request);
// Starts every pending request (ids of the batch requested from the resource manager in one call)
// and empties the pending map; the map itself stays.
void FlushPendingResourceRequests();

// The pending map exists from the first loading phase of a level that uses package files on.
void CreatePendingResourceRequests();
bool HasPendingResourceRequestMap();
uint32_t GetPendingResourceRequestCount();
// The batching flag: set by the level flow while a loading phase collects requests.
void SetResourceRequestBatching(bool batching);
bool IsResourceRequestBatching();

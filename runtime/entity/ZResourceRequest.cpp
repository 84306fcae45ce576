#include "runtime/entity/ZResourceRequest.h"

#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

using PendingMap = THashMap<ZRuntimeResourceID, TArray<ZResourceRequest*>>;

PendingMap* g_pPendingRequests = nullptr;
bool g_bBatching = false;

// Removes the request from the list (the last request takes its place); whether it was there.
bool RemoveFromList(TArray<ZResourceRequest*>& list, ZResourceRequest* request) {
    ZResourceRequest** found = list.Find(request);
    if (found == list.End()) return false;
    ZResourceRequest** last = list.End() - 1;
    if (found != last) *found = *last;
    list.PopBack();
    return true;
}

} // namespace

ZResourceRequest::~ZResourceRequest() { Cancel(); }

bool ZResourceRequest::IsPending() const {
    if (g_pPendingRequests == nullptr || g_pPendingRequests->IsEmpty()) return false;
    const TArray<ZResourceRequest*>* list = g_pPendingRequests->FindValue(m_ridResource);
    return list != nullptr && list->Contains(const_cast<ZResourceRequest*>(this));
}

void ZResourceRequest::Start() {
    ZResourceManager* manager = GetResourceManager();
    if (manager != nullptr) {
        manager->GetResource(m_pResource, m_ridResource, 0);
    } else {
        m_pResource.Release();
    }
    if (CheckReady()) return;
    if (m_pResource && manager != nullptr) {
        manager->AddResourceCallback(m_ridResource, ZResourceListener(this, &ZResourceRequest::OnResourceChanged));
        m_bWatching = true;
    }
}

void ZResourceRequest::Notify(ZResourcePtr& resource) {
    // Listeners may add and remove listeners meanwhile (the event's cursor rules); the pointer is
    // released after the last one.
    m_evReady.Invoke(this, &resource);
}

bool ZResourceRequest::CheckReady() {
    if (m_pResource && m_pResource.IsValid() && m_pResource.GetRawPointer() != nullptr) {
        m_bReady = true;
        ZResourcePtr resource = GetResource();
        Notify(resource);
        return true;
    }
    if (IsSettledWithoutResource()) {
        ZResourcePtr none;
        Notify(none);
        return true;
    }
    return false;
}

bool ZResourceRequest::IsSettledWithoutResource() {
    if (m_ridResource.IsValid() && (!m_pResource || !m_pResource.IsFailed()) && IsPending()) return false;
    if (!m_pResource) return true;
    return m_pResource.IsFailed();
}

ZResourcePtr ZResourceRequest::GetResource() {
    if (!m_bReady || IsSettledWithoutResource()) return ZResourcePtr();
    return m_pResource;
}

void ZResourceRequest::OnResourceChanged(const ZRuntimeResourceID*) {
    if (!CheckReady()) return;
    if (ZResourceManager* manager = GetResourceManager()) {
        manager->RemoveResourceCallback(m_ridResource, ZResourceListener(this, &ZResourceRequest::OnResourceChanged));
    }
    m_bWatching = false;
}

void ZResourceRequest::Cancel() {
    if (g_pPendingRequests != nullptr && m_ridResource.IsValid()) {
        if (TArray<ZResourceRequest*>* list = g_pPendingRequests->FindValue(m_ridResource)) RemoveFromList(*list, this);
    }
    if (m_pResource && m_bWatching) {
        if (ZResourceManager* manager = GetResourceManager()) {
            manager->RemoveResourceCallback(m_ridResource,
                                            ZResourceListener(this, &ZResourceRequest::OnResourceChanged));
        }
    }
    m_bWatching = false;
    m_pResource.Release();
    m_ridResource = ZRuntimeResourceID::Invalid();
    m_bReady = false;
}

TArray<ZResourceRequest*>& GetPendingResourceRequests(ZResourceRequest* request) {
    CreatePendingResourceRequests();
    return (*g_pPendingRequests)[request->m_ridResource];
}

void FlushPendingResourceRequests() {
    if (g_pPendingRequests == nullptr || g_pPendingRequests->IsEmpty()) return;
    PendingMap& map = *g_pPendingRequests;

    TArray<ZRuntimeResourceID> ids;
    ids.Reserve(map.Count());
    for (auto& entry : map) ids.PushBack(entry.m_key);
    TArray<ZResourcePtr> resources; // keeps the batch requested until every request has started
    if (ZResourceManager* manager = GetResourceManager()) manager->GetResources(ids, resources, 0);

    // Each request leaves its list before it starts: a listener that cancels or starts other
    // requests of the batch meanwhile finds the lists as they stand, and no request starts twice.
    for (auto& entry : map) {
        TArray<ZResourceRequest*>& list = entry.m_value;
        while (!list.IsEmpty()) {
            ZResourceRequest* request = list[0];
            list.EraseAt(list.Begin());
            request->Start();
        }
    }
    map.Clear();
}

void CreatePendingResourceRequests() {
    if (g_pPendingRequests == nullptr) g_pPendingRequests = NewObject<PendingMap>();
}

bool HasPendingResourceRequestMap() { return g_pPendingRequests != nullptr; }

uint32_t GetPendingResourceRequestCount() {
    if (g_pPendingRequests == nullptr) return 0;
    uint32_t count = 0;
    for (auto& entry : *g_pPendingRequests) count += entry.m_value.Size();
    return count;
}

void SetResourceRequestBatching(bool batching) { g_bBatching = batching; }

bool IsResourceRequestBatching() { return g_bBatching; }

#include "game/ai/NavigationRayQuery.h"

#include <atomic>

namespace {

std::atomic<INavigationRayQuery*> g_pRayQuery{nullptr};

} // namespace

INavigationRayQuery* GetNavigationRayQuery() { return g_pRayQuery.load(std::memory_order_acquire); }

INavigationRayQuery* SetNavigationRayQuery(INavigationRayQuery* query) {
    return g_pRayQuery.exchange(query, std::memory_order_acq_rel);
}

bool NavigationRayHits(const float4& from, const float4& to, uint32_t layer) {
    INavigationRayQuery* query = GetNavigationRayQuery();
    return query != nullptr && query->RayHits(from, to, layer);
}

uint32_t NavigationQueryLayer() {
    INavigationRayQuery* query = GetNavigationRayQuery();
    return query != nullptr ? query->GetQueryLayer() : 0;
}

#pragma once
// The ray query the navigation position finders ask of the physics backend: whether anything is
// hit between two points on a collision layer, and the layer the collision manager keeps for such
// queries. The backend installs its answer (SetNavigationRayQuery) when it starts; tests install
// scripted ones. Without one, rays hit nothing.
#include <cstdint>

#include "runtime/core/math/float4.h"

class INavigationRayQuery {
public:
    virtual ~INavigationRayQuery() = default;
    // Whether anything is hit between from and to on the layer (as the ray input takes it).
    virtual bool RayHits(const float4& from, const float4& to, uint32_t layer) = 0;
    // The configured query layer, mapped to the value the ray input takes.
    virtual uint32_t GetQueryLayer() = 0;
};

// The installed ray query, or null.
INavigationRayQuery* GetNavigationRayQuery();
// Installs it (null removes it); returns the previous one.
INavigationRayQuery* SetNavigationRayQuery(INavigationRayQuery* query);

// A ray through the installed query; false without one.
bool NavigationRayHits(const float4& from, const float4& to, uint32_t layer);
// The configured query layer; 0 without a query.
uint32_t NavigationQueryLayer();

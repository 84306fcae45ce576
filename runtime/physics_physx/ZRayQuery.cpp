#include "runtime/physics_physx/ZRayQuery.h"

ZRayQueryOutput& ZRayQueryOutput::operator=(const ZRayQueryOutput& other) {
    if (this == &other) return *this;
    m_vPosition = other.m_vPosition;
    m_vNormal = other.m_vNormal;
    m_fFraction = other.m_fFraction;
    m_pResource = other.m_pResource;
    m_nReserved = other.m_nReserved;
    m_bHit = other.m_bHit;
    m_HitEntity = other.m_HitEntity;
    m_HitObject = other.m_HitObject;
    m_ResolvedEntity = other.m_ResolvedEntity;
    m_pSecondResource = other.m_pSecondResource;
    m_nHitLayer = other.m_nHitLayer;
    m_aFurtherHits = other.m_aFurtherHits;
    return *this;
}

void ZRayQueryOutput::Reset() {
    m_pResource.Reset();
    m_pSecondResource.Reset();
    m_HitObject.Reset();
    m_vPosition = float4::Zero();
    m_vNormal = float4::Zero();
    m_fFraction = 1.0f;
    m_nReserved = 0;
    m_bHit = 0;
    m_HitEntity = ZEntityRef();
    m_ResolvedEntity = SResolvedEntity();
    m_nHitLayer = 0;
    m_aFurtherHits.Reset();
}

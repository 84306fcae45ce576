#include "runtime/physics/SHitInfo.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "runtime/core/reflection/TypeRegistration.h"

namespace {

constinit STypeNameBuffer s_HitInfoName("SHitInfo");
constinit STypeMember s_aHitInfoMembers[] = {
    VANTOR_TYPE_MEMBER(SHitInfo, m_rHitEntity),    VANTOR_TYPE_MEMBER(SHitInfo, m_rWeapon),
    VANTOR_TYPE_MEMBER(SHitInfo, m_rWeaponOwner),  VANTOR_TYPE_MEMBER(SHitInfo, m_rSetpiece),
    VANTOR_TYPE_MEMBER(SHitInfo, m_rHitCrowdActor), VANTOR_TYPE_MEMBER(SHitInfo, m_pHitBody),
    VANTOR_TYPE_MEMBER(SHitInfo, m_nHitBoneIndex), VANTOR_TYPE_MEMBER(SHitInfo, m_fBloodSplatModifier),
    VANTOR_TYPE_MEMBER(SHitInfo, m_vHitPos),       VANTOR_TYPE_MEMBER(SHitInfo, m_vHitNormal),
    VANTOR_TYPE_MEMBER(SHitInfo, m_vHitDistance),  VANTOR_TYPE_MEMBER(SHitInfo, m_Explosion),
    VANTOR_TYPE_MEMBER(SHitInfo, m_coliIn),        VANTOR_TYPE_MEMBER(SHitInfo, m_coliOut),
    VANTOR_TYPE_MEMBER(SHitInfo, m_Projectile),    VANTOR_TYPE_MEMBER(SHitInfo, m_nDeathType),
    VANTOR_TYPE_MEMBER(SHitInfo, m_nDeathContext), VANTOR_TYPE_MEMBER(SHitInfo, m_fContactForce),
};
ZClassTypeInfo s_HitInfoType = MakeClassTypeInfo<SHitInfo>(s_HitInfoName, s_aHitInfoMembers);

} // namespace

SHitProjectile::SHitProjectile() : m_mTransform(SMatrix::Identity()) {}

float4 SHitInfo::GetExplosionExtent() const {
    const SVector3& a = m_Explosion.m_vReach;
    const SVector3& b = m_Explosion.m_vExtentB;
    const SVector3& c = m_Explosion.m_vExtentC;
    return float4(std::fmax(std::fmax(a.x, b.x), c.x), std::fmax(std::fmax(a.y, b.y), c.y),
                  std::fmax(std::fmax(a.z, b.z), c.z), 1.0f);
}

float SHitInfo::GetImpactMagnitude() const {
    if (m_Projectile.IsValid()) return m_Projectile.m_fImpactMagnitude;
    if ((m_nHitFlags & 0x10) != 0) return m_nDeathType < 3 ? 5.0f : 10000.0f;
    if ((m_nHitFlags & 0x20) != 0) return (m_nHitFlags & 0x40) != 0 ? 1.0f : 10000.0f;
    const float4& n = m_vHitNormal;
    return 2.0f * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

void RegisterHitInfoType() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { RegisterTypesOnce({&s_HitInfoType}); });
}

#pragma once
// SHitInfo: the reflected hit description that weapons, explosions, projectiles and collisions hand
// to the entities they hit. It holds a weak reference to the body hit.
//
// After the reflected fields come two flag bytes that are not reflected: the hit flags (the
// constructor clears bits 0, 1, 4, 5 and 7) and a further flag byte (the constructor sets bit 0).
// The parts' numbers beyond what the impact magnitude and the explosion extent read belong to the
// weapon and explosion code.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/resource/ZResourcePtr.h"

// The explosion part of a hit.
struct SHitExplosion {
    float m_fPushAtOrigin = 600.0f;
    float m_fPushAtBorder = 200.0f;
    int32_t m_nPushSharpness = 6;
    float m_fRotationMultiplier = 0.5f;
    float m_fLiftBias = -100.0f;
    float m_fLiftMultiplier = 1.7f;
    int32_t m_nLiftSharpness = 6;
    SVector3 m_vReach = {1.0f, 1.0f, 1.0f};
    SVector3 m_vExtentB;
    SVector3 m_vExtentC;
    uint8_t m_aUnset0[12];
    float m_fImpulseMultiplier = 1.0f;
    uint8_t m_aUnset1[4];
    int32_t m_nMode = 1;
    uint8_t m_aUnset2[8];
};

// The collision input part (opaque here).
struct SHitCollisionInput {
    uint8_t m_aBytes[32] = {};
};

// The collision output part, filled from a collision ray query.
struct SHitCollisionOutput {
    float4 m_vHitPosition = float4::Zero();
    float4 m_vHitNormal = float4(0.0f, 0.0f, 1.0f, 0.0f);
    float4 m_vThird = float4::Zero();
    float4 m_vFourth = float4(0.0f, 0.0f, 1.0f, 0.0f);
    float m_fHitFraction = 0.0f;
    uint32_t m_nValue = 0;
    uint16_t m_nHitBoneIndex = 0;
    uint8_t m_bHit : 1 = 0;
    void* m_pHitPhysicsObject = nullptr;
    void* m_pHitEntity = nullptr;
    ZResourcePtr m_pResource;
};

// The projectile part: valid when bit 0 of its flags is set.
struct SHitProjectile {
    uint8_t m_nFlags = 0;
    float m_fImpactMagnitude = 0.0f;
    float m_aValues[7] = {};
    uint8_t m_aUnset[12];
    float4 m_vDirection = float4::Zero();
    float4 m_vSecond = float4::Zero();
    SMatrix m_mTransform;

    SHitProjectile();
    bool IsValid() const { return (m_nFlags & 1) != 0; }
};

struct SHitInfo {
    ZEntityRef m_rHitEntity;
    ZEntityRef m_rWeapon;
    ZEntityRef m_rWeaponOwner;
    ZEntityRef m_rSetpiece;
    ZEntityRef m_rHitCrowdActor;
    ZPhysicsObjectWeakRef m_pHitBody;
    uint32_t m_nHitBoneIndex = 0;
    float m_fBloodSplatModifier = 1.0f;
    float4 m_vHitPos = float4::Zero();
    float4 m_vHitNormal = float4::Zero();
    float4 m_vHitDistance = float4::Zero();
    SHitExplosion m_Explosion;
    SHitCollisionInput m_coliIn;
    SHitCollisionOutput m_coliOut;
    SHitProjectile m_Projectile;
    uint32_t m_nDeathType = 0;
    uint32_t m_nDeathContext = 0;
    float m_fContactForce = 0.0f;
    uint8_t m_nHitFlags = 0;
    uint8_t m_nFlags = 1;

    SHitInfo() = default;

    // The component-wise maximum of the explosion part's three vectors, with w = 1.
    float4 GetExplosionExtent() const;
    // The projectile's impact magnitude when the projectile part is valid; else for hit-flag bit 4
    // 5.0 (death type below 3) or 10000.0; else for bit 5 1.0 (bit 6 set) or 10000.0; else twice the
    // length of m_vHitNormal.
    float GetImpactMagnitude() const;

    static TypeID StaticTypeID() { return TypeOf<SHitInfo>(); }
};

// Registers SHitInfo with its 18 reflected fields (once). The types of the weak body reference and
// of the four parts are not registered here.
void RegisterHitInfoType();

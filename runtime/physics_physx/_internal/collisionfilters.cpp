#include "runtime/physics_physx/_internal/collisionfilters.h"

#include "platform/physics/PhysicsShape.h"

using namespace platform;

std::atomic<uint8_t> g_aLayerPairCollides[32][32];
std::atomic<uint16_t> g_aCollisionPairFlags[5][5];

void BuildCollisionPairFlags(bool touchPersists) {
    using namespace collision_flags;
    const uint16_t C = kContact;
    const uint16_t N = touchPersists ? kNotifyPersists : kNotify;
    const uint16_t table[5][5] = {
        {C, N, N, C, N}, {N, N, N, C, N}, {N, N, N, C, N}, {C, C, C, C, N}, {N, N, N, N, N},
    };
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) g_aCollisionPairFlags[i][j].store(table[i][j], std::memory_order_relaxed);
}

uint16_t CollisionFilterShader(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                               uint16_t& pairFlags, const void*, uint32_t) {
    // 1. Layers that do not collide.
    if (g_aLayerPairCollides[data0.word0 & 31][data1.word0 & 31].load(std::memory_order_relaxed) == 0) {
        return FilterFlag::eSUPPRESS;
    }
    // 2. Triggers report touches of any pair whose layers collide.
    if (FilterObjectIsTrigger(attributes0) || FilterObjectIsTrigger(attributes1)) {
        pairFlags = PairFlag::eTRIGGER_DEFAULT;
        return FilterFlag::eDEFAULT;
    }
    // 3. Kinematic against kinematic or static: only with kinematic contacts on either.
    const bool kinematic0 = FilterObjectIsKinematic(attributes0);
    const bool kinematic1 = FilterObjectIsKinematic(attributes1);
    const bool static0 = GetFilterObjectType(attributes0) == FilterObjectType::eRIGID_STATIC;
    const bool static1 = GetFilterObjectType(attributes1) == FilterObjectType::eRIGID_STATIC;
    if ((kinematic0 && kinematic1) || (kinematic0 && static1) || (static0 && kinematic1)) {
        if (data0.word3 == 0 && data1.word3 == 0) return FilterFlag::eSUPPRESS;
    }
    // 4. Contact groups must share a bit in some half of word2 or word3.
    const bool groups = ((data0.word2 & data1.word2 & 0xFFFF) != 0) || ((data0.word2 & data1.word2 & 0xFFFF0000) != 0) ||
                        ((data0.word3 & data1.word3 & 0xFFFF) != 0) || ((data0.word3 & data1.word3 & 0xFFFF0000) != 0);
    if (!groups) return FilterFlag::eSUPPRESS;
    // 5. Pair flags by pair type; no solving between two objects that cannot move.
    const uint32_t type0 = data0.word1 & ~collision_flags::kContactCallbackBit;
    const uint32_t type1 = data1.word1 & ~collision_flags::kContactCallbackBit;
    pairFlags = type0 < 5 && type1 < 5 ? g_aCollisionPairFlags[type0][type1].load(std::memory_order_relaxed)
                                       : collision_flags::kContact;
    if ((kinematic0 || static0) && (kinematic1 || static1)) pairFlags &= ~PairFlag::eSOLVE_CONTACT;
    // 6. Pairs of two objects with ignore sets (or same-owner ignoring) ask the pair callback.
    if ((data0.word1 & collision_flags::kContactCallbackBit) && (data1.word1 & collision_flags::kContactCallbackBit)) {
        return FilterFlag::eCALLBACK;
    }
    return FilterFlag::eDEFAULT;
}

uint8_t ZCustomQueryFilter::preFilter(const FilterData&, const PhysicsShape* shape, const RigidActor*, uint16_t&) {
    if (m_nShapeClassMask == 0 || (shape->getQueryFilterData().word3 & m_nShapeClassMask) != 0) return QueryHitType::eBLOCK;
    return QueryHitType::eNONE;
}

uint8_t ZCustomQueryFilter::postFilter(const FilterData&, const RaycastHit&) { return QueryHitType::eNONE; }

uint8_t ZCustomQueryFilterObjectSweep::preFilter(const FilterData& filterData, const PhysicsShape* shape,
                                                 const RigidActor* actor, uint16_t& hitFlags) {
    if (actor == m_pSkip) return QueryHitType::eNONE;
    return ZCustomQueryFilter::preFilter(filterData, shape, actor, hitFlags);
}

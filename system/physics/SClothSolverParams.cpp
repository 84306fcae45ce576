#include "system/physics/SClothSolverParams.h"

#include <cstring>

SClothSolverParams::SClothSolverParams() { InitClothSettings(*this); }

SClothSolverParams& InitClothSettings(SClothSolverParams& params) {
    std::memset(static_cast<void*>(&params), 0, sizeof(params));
    params.m_nFirstParameterWord = 1;
    params.m_fStepsPerSecond = 60.0f;
    params.m_fThickness = 0.0f;
    params.m_fDamping = 0.01f;
    params.m_vGravity = SVector3{0.0f, 0.0f, -9.82f};
    params.m_fDragConstant = 1.0f;
    params.m_fWindConstant = 1.0f;
    params.m_fSpare36 = 1.0f;
    params.m_nColliderFilter = 1;
    params.m_fShearStiffness = 0.3f;
    params.m_fBendStiffness = 0.3f;
    params.m_fBendCurvature = 0.0f;
    params.m_fSkinningSphereScale = 1.0f;
    params.m_fSkinningPositiveNormalScale = 1.0f;
    params.m_fSkinningNegativeNormalScale = 1.0f;
    params.m_fSpeedClamp = 1.0e38f;
    params.m_fTetherSlackStraight = 1.2f;
    params.m_fTetherSlackGeodesic = 1.2f;
    params.m_fTetherSlackChain = 1.2f;
    params.m_nBendConstrainType = CLOTH_BEND_DISTANCE;
    params.m_nStretchConstrainType = CLOTH_STRETCH_STRAIGHT_TETHERS;
    params.m_nIterations = 1;
    params.m_aTetherLinkSlots[0] = 0;
    params.m_aTetherLinkSlots[1] = 2;
    params.m_aTetherLinkSlots[2] = 4;
    params.m_aTetherLinkSlots[3] = 6;
    params.m_nTetherSlotCount = 4;
    params.m_bChainTethers = 1;
    params.m_bSphereLimits = 1;
    params.m_fSkirtOffset = 0.2f;
    params.m_fSkirtFraction = 0.85f;
    params.m_fSleeveOffset = 0.0f;
    params.m_fSleeveFraction = 0.5f;
    return params;
}

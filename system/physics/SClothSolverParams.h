#pragma once
// The cloth solver's parameter block and the two constraint-kind enumerations it selects with.
//
// The block is 148 bytes, little-endian, and cloth primitives store the same image as their
// parameter header, so its offsets are part of the resource format. Every cloth entity's parameter
// fill starts from the defaults (InitClothSettings, also run by the constructor) and overwrites its
// own fields.
#include <cstddef>
#include <cstdint>

#include "runtime/core/math/SVector.h"

// How tethers hold the cloth against stretching; any other value builds no tethers.
enum EClothStretchConstrainType : int32_t {
    CLOTH_STRETCH_STRAIGHT_TETHERS = 0,
    CLOTH_STRETCH_GEODESIC_TETHERS = 1,
    CLOTH_STRETCH_NO_TETHERS = 2,
};

// How bends are constrained.
enum EClothBendConstrainType : int32_t {
    CLOTH_BEND_DISTANCE = 0, // bends as distances
    CLOTH_BEND_TRIANGLE = 1, // triangle bends
};

static_assert(sizeof(EClothStretchConstrainType) == 4 && sizeof(EClothBendConstrainType) == 4);

struct SClothSolverParams {
    uint32_t m_nFirstParameterWord;     // the root bone of character cloth; the solver only keeps it
    float m_fStepsPerSecond;            // fixed step = 1 / value (1/60 for 0 or less)
    float m_fThickness;                 // collision margin of output-position collisions
    float m_fDamping;
    SVector3 m_vGravity;
    float m_fDragConstant;              // character integration
    float m_fWindConstant;              // wind force scale
    float m_fSpare36;
    uint32_t m_nColliderFilter;
    uint8_t m_bPerVertexStiffness;      // stiffness scales from vertex data
    uint8_t m_bPerParticleDamping;      // damping scaled per particle
    uint8_t m_bPerVertexSkinning;
    uint8_t m_nSpare47;
    float m_fShearStiffness;            // from here on: what the constraint set builders read
    float m_fBendStiffness;
    float m_fBendCurvature;             // added rest distance of triangle bends
    float m_fSkinningSphereScale;       // skinning limit scales
    float m_fSkinningPositiveNormalScale;
    float m_fSkinningNegativeNormalScale;
    float m_fSpeedClamp;
    float m_fTetherSlackStraight;       // tether slack factors
    float m_fTetherSlackGeodesic;
    float m_fTetherSlackChain;
    uint32_t m_nBendConstrainType;      // EClothBendConstrainType
    uint32_t m_nStretchConstrainType;   // EClothStretchConstrainType
    uint32_t m_nIterations;             // constraint passes per step
    uint32_t m_aTetherLinkSlots[4];     // link slots walked for tethers
    uint32_t m_nTetherSlotCount;        // how many of them are used
    uint8_t m_bChainTethers;
    uint8_t m_bSphereLimits;            // skinning limits
    uint8_t m_bPositiveNormalLimits;
    uint8_t m_bNegativeNormalLimits;
    uint8_t m_bSkirtConstraints;
    uint8_t m_aSpare125[3];
    float m_fSkirtOffset;
    float m_fSkirtFraction;
    uint8_t m_bSleeveConstraints;
    uint8_t m_aSpare137[3];
    float m_fSleeveOffset;
    float m_fSleeveFraction;

    // The defaults (InitClothSettings).
    SClothSolverParams();
};

static_assert(sizeof(SClothSolverParams) == 148 && alignof(SClothSolverParams) == 4);
static_assert(offsetof(SClothSolverParams, m_fStepsPerSecond) == 4 && offsetof(SClothSolverParams, m_vGravity) == 16 &&
              offsetof(SClothSolverParams, m_fDragConstant) == 28 && offsetof(SClothSolverParams, m_nColliderFilter) == 40 &&
              offsetof(SClothSolverParams, m_bPerVertexStiffness) == 44 &&
              offsetof(SClothSolverParams, m_fShearStiffness) == 48 &&
              offsetof(SClothSolverParams, m_fSkinningSphereScale) == 60 &&
              offsetof(SClothSolverParams, m_fSpeedClamp) == 72 &&
              offsetof(SClothSolverParams, m_fTetherSlackStraight) == 76 &&
              offsetof(SClothSolverParams, m_nBendConstrainType) == 88 &&
              offsetof(SClothSolverParams, m_nStretchConstrainType) == 92 &&
              offsetof(SClothSolverParams, m_nIterations) == 96 &&
              offsetof(SClothSolverParams, m_aTetherLinkSlots) == 100 &&
              offsetof(SClothSolverParams, m_nTetherSlotCount) == 116 &&
              offsetof(SClothSolverParams, m_bChainTethers) == 120 &&
              offsetof(SClothSolverParams, m_bSkirtConstraints) == 124 &&
              offsetof(SClothSolverParams, m_fSkirtOffset) == 128 &&
              offsetof(SClothSolverParams, m_bSleeveConstraints) == 136 &&
              offsetof(SClothSolverParams, m_fSleeveOffset) == 140 &&
              offsetof(SClothSolverParams, m_fSleeveFraction) == 144);

// Writes the default of every field (spare bytes 0) and answers the same record.
SClothSolverParams& InitClothSettings(SClothSolverParams& params);

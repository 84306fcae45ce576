#pragma once
// ZAlocWriter: builds collision-geometry resources ("ALOC") as the physics backend's installer
// reads them: the header, the shape blocks ("CVX" cooked convex meshes, "TRI" cooked triangle
// meshes, "ICP" primitives), the bone bodies ("BCP") and the kinematic bone parts ("KBP").
//
// The content flags follow from what was added (a block is written only when it holds
// something); the collision flags default to 0x7FFFFFFF (the reader's "default"). Cooked mesh
// bytes come from CookedMeshWriter.h (or by hand, for tests of damaged data).
#include <cstdint>
#include <string>
#include <vector>

struct SAlocPose {
    float m_aPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_aRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct SAlocPrimitive {
    enum EKind : uint8_t { SPHERE, CAPSULE, BOX };
    EKind m_eKind = SPHERE;
    float m_aSizes[3] = {0.0f, 0.0f, 0.0f}; // sphere: radius; capsule: radius, half height; box: half extents
    uint32_t m_nLayer = 0;
    uint32_t m_nShapeClass = 0;
    SAlocPose m_Pose;

    static SAlocPrimitive Sphere(float radius, uint32_t layer = 0, uint32_t shapeClass = 0, const SAlocPose& pose = {});
    static SAlocPrimitive Capsule(float radius, float halfHeight, uint32_t layer = 0, uint32_t shapeClass = 0,
                                  const SAlocPose& pose = {});
    static SAlocPrimitive Box(float hx, float hy, float hz, uint32_t layer = 0, uint32_t shapeClass = 0,
                              const SAlocPose& pose = {});
};

struct SAlocConvex {
    uint32_t m_nLayer = 0;
    uint32_t m_nShapeClass = 0;
    SAlocPose m_Pose;
    std::vector<uint8_t> m_aCooked;
};

struct SAlocTriangleMesh {
    uint32_t m_nLayer = 0;
    uint32_t m_nShapeClass = 0;
    std::vector<uint8_t> m_aCooked;
};

struct SAlocBoneBody {
    uint32_t m_nId = 0;
    uint32_t m_nParentId = 0;
    std::string m_sBoneName;
    uint32_t m_nWordA = 0, m_nWordB = 0, m_nWordC = 0;
    std::string m_sResourcePath;
    std::vector<uint32_t> m_aLinkedIds;
    std::vector<SAlocPrimitive> m_aPrimitives;
    std::vector<SAlocConvex> m_aConvexes;
};

struct SAlocKinematicPart {
    uint32_t m_nFirstWord = 0;
    uint32_t m_nValue = 0;
    std::string m_sBoneName;
    std::vector<SAlocPrimitive> m_aPrimitives;
};

class ZAlocWriter {
public:
    std::vector<SAlocConvex> m_aConvexes;
    std::vector<SAlocTriangleMesh> m_aTriangleMeshes;
    std::vector<SAlocPrimitive> m_aPrimitives;
    std::vector<SAlocBoneBody> m_aBodies;
    std::vector<SAlocKinematicPart> m_aKinematicParts;
    uint32_t m_nCollisionFlags = 0x7FFFFFFF;

    // The content flags of what was added: bit 0 convexes, 1 triangle meshes, 2 primitives, 4
    // bone bodies, 6 kinematic parts.
    uint32_t ContentFlags() const;
    // The resource's bytes.
    std::vector<uint8_t> Write() const;

    // The pieces, for tests that build damaged data.
    static void WriteHeader(std::vector<uint8_t>& out, uint32_t contentFlags, uint32_t collisionFlags);
    static void WritePrimitiveBlock(std::vector<uint8_t>& out, const std::vector<SAlocPrimitive>& primitives);
    static void WriteConvexBlock(std::vector<uint8_t>& out, const std::vector<SAlocConvex>& convexes);
};

// Little-endian appends.
void AppendUInt32(std::vector<uint8_t>& out, uint32_t value);
void AppendFloat(std::vector<uint8_t>& out, float value);
void AppendTag(std::vector<uint8_t>& out, const char* letters);
void AppendString(std::vector<uint8_t>& out, const std::string& text);

#include "tools/physics/ZAlocWriter.h"

#include <cstring>

SAlocPrimitive SAlocPrimitive::Sphere(float radius, uint32_t layer, uint32_t shapeClass, const SAlocPose& pose) {
    return SAlocPrimitive{SPHERE, {radius, 0.0f, 0.0f}, layer, shapeClass, pose};
}
SAlocPrimitive SAlocPrimitive::Capsule(float radius, float halfHeight, uint32_t layer, uint32_t shapeClass, const SAlocPose& pose) {
    return SAlocPrimitive{CAPSULE, {radius, halfHeight, 0.0f}, layer, shapeClass, pose};
}
SAlocPrimitive SAlocPrimitive::Box(float hx, float hy, float hz, uint32_t layer, uint32_t shapeClass, const SAlocPose& pose) {
    return SAlocPrimitive{BOX, {hx, hy, hz}, layer, shapeClass, pose};
}

void AppendUInt32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void AppendFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendUInt32(out, bits);
}

void AppendTag(std::vector<uint8_t>& out, const char* letters) {
    for (int i = 0; i < 3; ++i) out.push_back(uint8_t(letters[i]));
    out.push_back(0);
}

void AppendString(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

namespace {

void AppendPose(std::vector<uint8_t>& out, const SAlocPose& pose) {
    for (float v : pose.m_aPosition) AppendFloat(out, v);
    for (float v : pose.m_aRotation) AppendFloat(out, v);
}

void WriteTriangleBlock(std::vector<uint8_t>& out, const std::vector<SAlocTriangleMesh>& meshes) {
    AppendTag(out, "TRI");
    AppendUInt32(out, uint32_t(meshes.size()));
    for (const SAlocTriangleMesh& mesh : meshes) {
        AppendUInt32(out, mesh.m_nLayer);
        AppendUInt32(out, mesh.m_nShapeClass);
        out.insert(out.end(), mesh.m_aCooked.begin(), mesh.m_aCooked.end());
    }
}

} // namespace

void ZAlocWriter::WriteHeader(std::vector<uint8_t>& out, uint32_t contentFlags, uint32_t collisionFlags) {
    AppendUInt32(out, contentFlags);
    AppendUInt32(out, collisionFlags);
    out.push_back('I');
    out.push_back('D');
    AppendUInt32(out, 0); // not read
    for (char c : {'P', 'h', 'y', 's', 'X'}) out.push_back(uint8_t(c));
}

void ZAlocWriter::WritePrimitiveBlock(std::vector<uint8_t>& out, const std::vector<SAlocPrimitive>& primitives) {
    AppendTag(out, "ICP");
    AppendUInt32(out, uint32_t(primitives.size()));
    for (const SAlocPrimitive& p : primitives) {
        AppendTag(out, p.m_eKind == SAlocPrimitive::SPHERE ? "SPH" : p.m_eKind == SAlocPrimitive::CAPSULE ? "CAP" : "BOX");
        const int sizes = p.m_eKind == SAlocPrimitive::SPHERE ? 1 : p.m_eKind == SAlocPrimitive::CAPSULE ? 2 : 3;
        for (int i = 0; i < sizes; ++i) AppendFloat(out, p.m_aSizes[i]);
        AppendUInt32(out, p.m_nLayer);
        AppendUInt32(out, p.m_nShapeClass);
        AppendPose(out, p.m_Pose);
    }
}

void ZAlocWriter::WriteConvexBlock(std::vector<uint8_t>& out, const std::vector<SAlocConvex>& convexes) {
    AppendTag(out, "CVX");
    AppendUInt32(out, uint32_t(convexes.size()));
    for (const SAlocConvex& c : convexes) {
        AppendUInt32(out, c.m_nLayer);
        AppendUInt32(out, c.m_nShapeClass);
        AppendPose(out, c.m_Pose);
        out.insert(out.end(), c.m_aCooked.begin(), c.m_aCooked.end());
    }
}

uint32_t ZAlocWriter::ContentFlags() const {
    uint32_t flags = 0;
    if (!m_aConvexes.empty()) flags |= 0x01;
    if (!m_aTriangleMeshes.empty()) flags |= 0x02;
    if (!m_aPrimitives.empty()) flags |= 0x04;
    if (!m_aBodies.empty()) flags |= 0x10;
    if (!m_aKinematicParts.empty()) flags |= 0x40;
    return flags;
}

std::vector<uint8_t> ZAlocWriter::Write() const {
    std::vector<uint8_t> out;
    const uint32_t content = ContentFlags();
    WriteHeader(out, content, m_nCollisionFlags);
    if (content & 0x01) WriteConvexBlock(out, m_aConvexes);
    if (content & 0x02) WriteTriangleBlock(out, m_aTriangleMeshes);
    if (content & 0x04) WritePrimitiveBlock(out, m_aPrimitives);
    if (content & 0x10) {
        AppendTag(out, "BCP");
        AppendUInt32(out, uint32_t(m_aBodies.size()));
        for (const SAlocBoneBody& body : m_aBodies) {
            AppendUInt32(out, body.m_nId);
            AppendUInt32(out, body.m_nParentId);
            AppendString(out, body.m_sBoneName);
            AppendUInt32(out, body.m_nWordA);
            AppendUInt32(out, body.m_nWordB);
            AppendUInt32(out, body.m_nWordC);
            AppendString(out, body.m_sResourcePath);
            AppendUInt32(out, uint32_t(body.m_aLinkedIds.size()));
            for (uint32_t id : body.m_aLinkedIds) AppendUInt32(out, id);
            AppendUInt32(out, body.m_aPrimitives.empty() ? 0 : 1);
            AppendUInt32(out, body.m_aConvexes.empty() ? 0 : 1);
            if (!body.m_aPrimitives.empty()) WritePrimitiveBlock(out, body.m_aPrimitives);
            if (!body.m_aConvexes.empty()) WriteConvexBlock(out, body.m_aConvexes);
        }
    }
    if (content & 0x40) {
        AppendTag(out, "KBP");
        AppendUInt32(out, uint32_t(m_aKinematicParts.size()));
        for (const SAlocKinematicPart& part : m_aKinematicParts) {
            AppendUInt32(out, part.m_nFirstWord);
            AppendUInt32(out, part.m_nValue);
            AppendString(out, part.m_sBoneName);
            AppendUInt32(out, part.m_aPrimitives.empty() ? 0 : 1);
            if (!part.m_aPrimitives.empty()) WritePrimitiveBlock(out, part.m_aPrimitives);
        }
    }
    return out;
}

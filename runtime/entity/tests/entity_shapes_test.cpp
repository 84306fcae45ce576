// Volume shapes and trails built from authored resources: the path box, point tests, the cap
// triangulation, the primitives they emit, flipped normals and the primitives listener.
#include <gtest/gtest.h>

#include <initializer_list>

#include "AuthoredSceneTestSupport.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZTrailShapeEntity.h"
#include "runtime/entity/ZVolumeShapeEntity.h"

using namespace entity_test;

namespace {

// A volume shape that listens to its own primitives (its type's interface table names the
// listener, as an entity that the renderer watches would).
class ZListeningVolumeShape final : public ZVolumeShapeEntity, public IPrimitivesListener {
public:
    explicit ZListeningVolumeShape(const SEntityConstructionArgs& args) : ZVolumeShapeEntity(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZListeningVolumeShape>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override {
        if (type == TypeOf<IPrimitivesListener>()) return static_cast<IPrimitivesListener*>(this);
        if (type == TypeOf<ZListeningVolumeShape>()) return this;
        return ZVolumeShapeEntity::QueryInterface(type);
    }
    void OnPrimitivesChanged() override { ++m_nChanges; }
    int32_t m_nChanges = 0;
    static TypeID StaticTypeID() { return TypeOf<ZListeningVolumeShape>(); }
};

constinit STypeNameBuffer s_ListeningName("ZListeningVolumeShape");
ZClassTypeInfo s_ListeningType;

void RegisterListeningShape() {
    static const bool s_bDone = [] {
        const int64_t listener = BaseOffset<ZListeningVolumeShape, IPrimitivesListener>();
        const int64_t trigger = BaseOffset<ZListeningVolumeShape, ITriggerVolume>();
        const int64_t primitives = BaseOffset<ZListeningVolumeShape, IPrimitivesProvider>();
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZListeningVolumeShape>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZVolumeShapeEntity>(), 0}, {TypeOf<IPrimitivesListener>(), listener}};
        static const STypeBase s_aInterfaces[] = {
            {TypeOf<ZListeningVolumeShape>(), 0}, {TypeOf<ZVolumeShapeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
            {TypeOf<ZSpatialEntity>(), 0},        {TypeOf<IEntity>(), 0},            {TypeOf<ITriggerVolume>(), trigger},
            {TypeOf<IPrimitivesProvider>(), primitives}, {TypeOf<IPrimitivesListener>(), listener}};
        DescribeEntityClass<ZListeningVolumeShape>(s_ListeningType, s_ListeningName,
                                                   {nullptr, 0, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 8, nullptr, 0});
        return true;
    }();
    (void)s_bDone;
    RegisterTypesOnce({&s_ListeningType});
}

TArray<SVector3> Points(std::initializer_list<SVector3> points) {
    TArray<SVector3> array;
    for (const SVector3& p : points) array.PushBack(p);
    return array;
}

const TArray<SVector3> kLShape = Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0.5f}});

// The one triangle list of a shape list: its header and three positions per triangle.
struct SListed {
    uint32_t m_nFirstData = 0, m_nTriangles = 0;
    float4 m_vMin, m_vMax;
    std::vector<float4> m_aPositions;
};

SListed ReadList(const SPrimitiveShapeList& stream, uint32_t list = 0) {
    SListed read;
    if (list >= stream.headers.Size()) return read;
    const SPrimitiveShapeHeader& header = stream.headers[list];
    EXPECT_EQ(header.m_nType, uint32_t(PRIMITIVE_TRIANGLES));
    EXPECT_EQ(header.m_nParameter, 5u);
    read.m_nFirstData = header.m_nFirstData;
    read.m_nTriangles = header.m_nCount;
    read.m_vMin = stream.data[header.m_nFirstData];
    read.m_vMax = stream.data[header.m_nFirstData + 1];
    for (uint32_t i = 0; i < header.m_nCount * 3; ++i) read.m_aPositions.push_back(stream.data[header.m_nFirstData + 2 + i]);
    return read;
}

// The z component of each triangle's normal direction (x and y too, as a float4).
std::vector<float4> Normals(const SListed& list) {
    std::vector<float4> normals;
    for (size_t i = 0; i + 2 < list.m_aPositions.size(); i += 3) {
        normals.push_back(float4(vmath::Cross(list.m_aPositions[i + 1] - list.m_aPositions[i],
                                              list.m_aPositions[i + 2] - list.m_aPositions[i])));
    }
    return normals;
}

void ExpectVector(const float4& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

class Shapes : public AuthoredSceneTest {
protected:
    void SetUp() override { RegisterListeningShape(); }

    template <typename T>
    T* Make(const TArray<SVector3>& points, float height) {
        const ZString name = ZString::FromCString(("test/shape" + std::to_string(m_nNext++)).c_str());
        const SAuthoredEntityType type = m_Kit.AddNativeEntity(
            name, TypeOf<T>(), {Value("m_aControlPoints", points), Value("m_fExtrusionHeight", height)});
        m_aEntities.PushBack(Spawn(type));
        return m_aEntities[m_aEntities.Size() - 1].QueryInterface<T>();
    }
    static void SetPoints(const ZEntityRef& entity, const TArray<SVector3>& points) {
        const ZVariantRef value(points);
        ASSERT_TRUE(entity.SetProperty(Crc32Of("m_aControlPoints"), &value, true));
    }
    static void SetFlip(const ZEntityRef& entity, bool flip) {
        const ZVariantRef value(flip);
        ASSERT_TRUE(entity.SetProperty(Crc32Of("m_bFlipSurfaceNormal"), &value, true));
    }
    void TearDown() override {
        for (ZEntityRef& entity : m_aEntities) m_World.Delete(entity);
    }

    TArray<ZEntityRef> m_aEntities;
    int32_t m_nNext = 0; // a name for each entity type
};

TEST_F(Shapes, AnLShapedVolumeHasItsBoxTestsPointsAgainstItsNotchAndTriangulatesIntoEars) {
    ZVolumeShapeEntity* shape = Make<ZVolumeShapeEntity>(kLShape, 3.0f);
    ASSERT_NE(shape, nullptr);
    float4 min, max;
    shape->GetLocalBox(min, max);
    ExpectVector(min, 0, 0, 0);
    ExpectVector(max, 2, 2, 3.5f);
    for (const float4& inside : {float4(0.5f, 0.5f, 1, 1), float4(1.5f, 0.5f, 1, 1), float4(0.5f, 1.5f, 1, 1),
                                 float4(0.5f, 0.5f, 3.4f, 1)}) {
        EXPECT_TRUE(shape->ContainsPoint(inside)) << inside.x << " " << inside.y << " " << inside.z;
    }
    for (const float4& outside : {float4(1.5f, 1.5f, 1, 1), float4(0.5f, 0.5f, 3.6f, 1), float4(0.5f, 0.5f, -0.1f, 1),
                                  float4(2.5f, 0.5f, 1, 1)}) {
        EXPECT_FALSE(shape->ContainsPoint(outside)) << outside.x << " " << outside.y << " " << outside.z;
    }
    // Through ITriggerVolume as well, and after the entity moved.
    auto* volume = m_aEntities[0].QueryInterface<ITriggerVolume>();
    ASSERT_NE(volume, nullptr);
    SMatrix moved = SMatrix::Identity();
    moved.Trans = float4(10, 0, 0, 1);
    shape->SetWorldMatrix(moved);
    EXPECT_TRUE(volume->ContainsPoint(float4(10.5f, 0.5f, 1, 1)));
    EXPECT_FALSE(volume->ContainsPoint(float4(0.5f, 0.5f, 1, 1)));

    EXPECT_TRUE(shape->IsCounterClockwisePath());
    const uint32_t expected[4][3] = {{0, 1, 2}, {0, 2, 3}, {5, 0, 3}, {3, 4, 5}};
    ASSERT_EQ(shape->GetTriangles().Size(), 4u);
    for (uint32_t t = 0; t < 4; ++t) {
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(shape->GetTriangles()[t].m_aIndices[k], expected[t][k]) << t;
    }
    EXPECT_FLOAT_EQ(shape->m_vCentroid.x, 1.0f);
    EXPECT_FLOAT_EQ(shape->m_vCentroid.w, 1.0f);
}

TEST_F(Shapes, ASquareTriangulatesInTwoAndAPathOfOnePointHasTheUnitBox) {
    ZVolumeShapeEntity* shape = Make<ZVolumeShapeEntity>(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 1.0f);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetTriangles().Size(), 2u);
    EXPECT_EQ(shape->GetTriangles()[0].m_aIndices[0], 3u);
    EXPECT_EQ(shape->GetTriangles()[0].m_aIndices[1], 0u);
    EXPECT_EQ(shape->GetTriangles()[0].m_aIndices[2], 1u);
    EXPECT_EQ(shape->GetTriangles()[1].m_aIndices[0], 1u);
    EXPECT_EQ(shape->GetTriangles()[1].m_aIndices[1], 2u);
    EXPECT_EQ(shape->GetTriangles()[1].m_aIndices[2], 3u);

    // A clockwise square triangulates in reverse order.
    SetPoints(m_aEntities[0], Points({{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_FALSE(shape->IsCounterClockwisePath());
    EXPECT_EQ(shape->GetTriangles().Size(), 2u);

    SetPoints(m_aEntities[0], Points({{4, 5, 6}}));
    float4 min, max;
    shape->GetLocalBox(min, max);
    ExpectVector(min, -1, -1, -1);
    ExpectVector(max, 1, 1, 1);
    EXPECT_FALSE(shape->ContainsPoint(float4(0, 0, 0, 1)));
    EXPECT_TRUE(shape->GetTriangles().IsEmpty());
    SPrimitiveShapeList stream;
    shape->BuildPrimitives(stream);
    EXPECT_TRUE(stream.headers.IsEmpty());
}

TEST_F(Shapes, ATrailEmitsOneWallPerSegmentWithHorizontalLength) {
    ZTrailShapeEntity* trail =
        Make<ZTrailShapeEntity>(Points({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 3, 4}}), 5.0f);
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->HasSpatialFlags(ZSpatialEntity::FLAG_IN_PARENT_BOUNDS));
    SPrimitiveShapeList stream;
    stream.AddSphere(SPrimitiveSphere{float4(0, 0, 0, 1), 1.0f}, 0); // the list goes after what is there
    trail->BuildPrimitives(stream);
    ASSERT_EQ(stream.headers.Size(), 2u);
    const SListed read = ReadList(stream, 1);
    EXPECT_EQ(read.m_nFirstData, 4u);
    EXPECT_EQ(read.m_nTriangles, 4u);
    ExpectVector(read.m_vMin, 0, 0, 0);
    ExpectVector(read.m_vMax, 2, 3, 9);
    ASSERT_EQ(read.m_aPositions.size(), 12u);
    ExpectVector(read.m_aPositions[0], 0, 0, 0);
    ExpectVector(read.m_aPositions[1], 2, 0, 0);
    ExpectVector(read.m_aPositions[2], 2, 0, 5);
    ExpectVector(read.m_aPositions[5], 0, 0, 5);
    EXPECT_FLOAT_EQ(read.m_aPositions[0].w, 1.0f);
}

TEST_F(Shapes, FlippingTheNormalReversesEveryTriangle) {
    ZTrailShapeEntity* trail = Make<ZTrailShapeEntity>(Points({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}), 2.0f);
    ZVolumeShapeEntity* volume = Make<ZVolumeShapeEntity>(kLShape, 3.0f);
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(volume, nullptr);
    for (uint32_t e = 0; e < 2; ++e) {
        auto* provider = m_aEntities[e].QueryInterface<IPrimitivesProvider>();
        ASSERT_NE(provider, nullptr);
        SPrimitiveShapeList before, after;
        provider->BuildPrimitives(before);
        SetFlip(m_aEntities[e], true);
        provider->BuildPrimitives(after);
        const std::vector<float4> a = Normals(ReadList(before));
        const std::vector<float4> b = Normals(ReadList(after));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i) {
            const float dot = vmath::Lane0(vmath::Dot3(a[i], b[i]));
            const float squared = vmath::Lane0(vmath::Dot3(a[i], a[i]));
            EXPECT_FLOAT_EQ(dot, -squared) << "entity " << e << " triangle " << i;
        }
    }
    // The volume: 6 walls (one per edge), 4 caps top and bottom.
    SPrimitiveShapeList stream;
    volume->BuildPrimitives(stream);
    EXPECT_EQ(ReadList(stream).m_nTriangles, 6u * 2 + 4u * 2);
}

TEST_F(Shapes, ARebuildTellsTheEntitysOwnPrimitivesListener) {
    auto* shape = Make<ZListeningVolumeShape>(kLShape, 1.0f);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_nChanges, 1); // PostInit
    SetFlip(m_aEntities[0], true);
    EXPECT_EQ(shape->m_nChanges, 2);
    const float newHeight = 2.0f;
    const ZVariantRef height(newHeight);
    ASSERT_TRUE(m_aEntities[0].SetProperty(Crc32Of("m_fExtrusionHeight"), &height, true));
    EXPECT_EQ(shape->m_nChanges, 3);
    float4 min, max;
    shape->GetLocalBox(min, max);
    EXPECT_FLOAT_EQ(shape->m_fExtrusionHeight, 2.0f);
    EXPECT_EQ(shape->m_aControlPoints.Size(), 6u);
    EXPECT_FLOAT_EQ(max.z, 2.5f);
}

} // namespace

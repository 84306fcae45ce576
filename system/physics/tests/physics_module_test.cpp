#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/physics/SClothSolverParams.h"
#include "system/physics/ZSystemPhysicsModule.h"

namespace {

// The default image written out field by field in the order the cloth system defines it.
struct SImage {
    std::vector<uint8_t> bytes;
    template <typename T>
    SImage& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
};

std::vector<uint8_t> DefaultImage() {
    SImage image;
    image.Put<int32_t>(1).Put(60.0f).Put(0.0f).Put(0.01f);
    image.Put(0.0f).Put(0.0f).Put(-9.82f);
    image.Put(1.0f).Put(1.0f).Put(1.0f);
    image.Put<int64_t>(1);
    image.Put(0.3f).Put(0.3f).Put(0.0f);
    image.Put(1.0f).Put(1.0f).Put(1.0f);
    image.Put(1.0e38f);
    image.Put(1.2f).Put(1.2f).Put(1.2f).Put(0.0f);
    image.Put<int32_t>(0).Put<int32_t>(1).Put<int32_t>(0);
    image.Put<int32_t>(2).Put<int32_t>(4).Put<int32_t>(6).Put<int32_t>(4);
    image.Put<uint8_t>(1).Put<uint8_t>(1).Put<uint8_t>(0).Put<uint8_t>(0);
    image.Put<uint32_t>(0);
    image.Put(0.2f).Put(0.85f);
    image.Put<uint32_t>(0);
    image.Put<int32_t>(0).Put(0.5f);
    return image.bytes;
}

std::vector<uint8_t> ImageOf(const SClothSolverParams& params) {
    const auto* p = reinterpret_cast<const uint8_t*>(&params);
    return std::vector<uint8_t>(p, p + sizeof(params));
}

} // namespace

TEST(ClothSolverParams, DefaultsMatchTheStoredImage) {
    ASSERT_EQ(DefaultImage().size(), 148u);
    const SClothSolverParams constructed;
    EXPECT_EQ(ImageOf(constructed), DefaultImage());

    SClothSolverParams params;
    std::memset(static_cast<void*>(&params), 0xEE, sizeof(params)); // spare bytes too
    SClothSolverParams& answer = InitClothSettings(params);
    EXPECT_EQ(&answer, &params);
    EXPECT_EQ(ImageOf(params), DefaultImage());
    EXPECT_EQ(params.m_nTetherSlotCount, 4u);
    EXPECT_EQ(params.m_aTetherLinkSlots[3], 6u);
    EXPECT_EQ(params.m_vGravity.z, -9.82f);
}

TEST(SystemPhysicsModule, StartsUnderItsNameAndRegistersTheClothEnumerations) {
    auto manager = std::make_unique<ZModuleManager>();
    ZSystemPhysicsModule module;
    ASSERT_TRUE(module.Initialize());
    ASSERT_TRUE(manager->RegisterModule(&module));
    EXPECT_STREQ(module.GetName().CStr(), "System.Physics");
    EXPECT_EQ(module.GetComponentCount(), 0);

    struct SCase {
        const char* type;
        std::vector<std::pair<std::string, int32_t>> entries;
    };
    const SCase cases[] = {
        {"EClothStretchConstrainType",
         {{"CLOTH_STRETCH_STRAIGHT_TETHERS", 0}, {"CLOTH_STRETCH_GEODESIC_TETHERS", 1}, {"CLOTH_STRETCH_NO_TETHERS", 2}}},
        {"EClothBendConstrainType", {{"CLOTH_BEND_DISTANCE", 0}, {"CLOTH_BEND_TRIANGLE", 1}}},
    };
    for (const SCase& c : cases) {
        ZTypeInfo* info = GetTypeRegistry()->FindType(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        ASSERT_TRUE(info->IsEnum());
        EXPECT_EQ(info->m_nSize, 4);
        const auto* enumeration = static_cast<const ZEnumTypeInfo*>(info);
        std::vector<std::pair<std::string, int32_t>> entries;
        for (const SEnumEntry* e = enumeration->m_pFirstEntry; e != enumeration->m_pEndEntry; ++e) {
            entries.emplace_back(e->m_pName, e->m_nValue);
        }
        EXPECT_EQ(entries, c.entries) << c.type;
    }
    EXPECT_EQ(GetTypeRegistry()->FindType("EClothBendConstrainType"), GetTypeRegistry()->FindType("eclothbendconstraintype"));
    module.Shutdown();
}

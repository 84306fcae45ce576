#pragma once
// Helpers of the tests that build entities from resources the authoring kit writes (include from
// tests only): a fixture with the kit and a test world, and short forms of property values.
#include <gtest/gtest.h>

#include "EntityResourceTestSupport.h" // Value

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace entity_test {

template <typename T>
ZVariant Constant(const T& value) {
    ZVariant variant;
    variant.Set(value);
    return variant;
}

inline SMatrix43 Translation(float x, float y, float z) { return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}}; }

class AuthoredSceneTest : public testing::Test {
protected:
    // Writes the kit's resources into the world and loads one of them.
    ZResourcePtr InstallAndLoad(const ZRuntimeResourceID& id) {
        EXPECT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
        m_World.Install(m_Kit);
        return m_World.Load(id);
    }
    ZEntityRef Spawn(const SAuthoredEntityType& type) {
        EXPECT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
        m_World.Install(m_Kit);
        return m_World.Spawn(type.m_Type);
    }
    template <typename T>
    static T* As(const ZEntityRef& entity) {
        return entity.QueryInterface<T>();
    }

    ZAuthoringTestWorld m_World;
    ZEntityAuthoring m_Kit;
};

} // namespace entity_test

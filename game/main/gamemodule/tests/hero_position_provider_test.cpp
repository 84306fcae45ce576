// The hero position the main game module gives the AI grid manager.
#include <gtest/gtest.h>

#include "game/ai/ZQK5GridManager.h"
#include "game/main/gamemodule/HeroPositionProvider.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace {

ZSpatialEntity* g_pHero = nullptr;
TEntityRef<ZSpatialEntity> Hero() { return g_pHero != nullptr ? TEntityRef<ZSpatialEntity>(g_pHero->GetEntityRef()) : nullptr; }

} // namespace

TEST(HeroPositionProvider, TheLocalHerosWorldPositionOrZero) {
    ASSERT_TRUE(CreateEntitySlotTable());
    RegisterEntityModuleTypes();
    {
        SNativeEntityType type;
        ASSERT_TRUE(BuildNativeEntityType(GetTypeRegistry()->FindType("ZSpatialEntity"), nullptr, type));
        const float4 none = LocalHeroPosition();
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.w, 0.0f);
        const LocalHeroLookup previous = SetLocalHeroLookup(&Hero);
        EXPECT_EQ(LocalHeroPosition().w, 0.0f); // a lookup, but no hero
        ZSpatialEntity hero{SEntityConstructionArgs::ForType(type.m_pType)};
        hero.SetWorldPosition(SVector3{1, 2, 3});
        g_pHero = &hero;
        const float4 p = LocalHeroPosition();
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(p.z, 3.0f);
        EXPECT_EQ(p.w, 1.0f);
        // Installed in the AI grid manager, which calls it.
        {
            ZQK5GridManager manager;
            InstallHeroPositionProvider();
        }
        g_pHero = nullptr;
        SetLocalHeroLookup(previous);
    }
    DestroyEntitySlotTable();
}

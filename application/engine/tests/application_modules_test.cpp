// The module list: the 74 names in their fixed order, the real module classes where their
// subsystems exist, and registration that never lists a name twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/engine/ApplicationModules.h"
#include "application/engine/ZPlainModule.h"
#include "game/ai/ZGameAIModule.h"
#include "game/input/ZGameInputModule.h"
#include "game/logic/ZGameLogicModule.h"
#include "runtime/animation/ZRuntimeAnimationModule.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/curve/ZRuntimeCurveModule.h"
#include "runtime/entity/ZRuntimeEntityModule.h"
#include "runtime/enum/ZRuntimeEnumModule.h"
#include "runtime/facefx/ZRuntimeFaceFXModule.h"
#include "runtime/gameentities/ZRuntimeGameEntitiesModule.h"
#include "runtime/gamestats/ZRuntimeGameStatsModule.h"
#include "runtime/input/ZRuntimeInputModule.h"
#include "runtime/localization/ZRuntimeLocalizationModule.h"
#include "runtime/morpheme/ZRuntimeMorphemeModule.h"
#include "runtime/pathfinder/ZRuntimePathfinderModule.h"
#include "runtime/reasoninggrid/ZRuntimeReasoninggridModule.h"
#include "runtime/repository/ZRuntimeRepositoryModule.h"
#include "runtime/resource/ZRuntimeResourceModule.h"
#include "runtime/testlogic/ZRuntimeTestLogicModule.h"
#include "system/compression/ZSystemCompressionModule.h"
#include "system/crowds/ZSystemCrowdsModule.h"
#include "system/io/module/ZSystemIOModule.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"
#include "system/memory/module/ZSystemMemoryModule.h"
#include "system/net/ZSystemNetModule.h"
#include "system/pathfinder/ZSystemPathfinderModule.h"
#include "system/physics/ZSystemPhysicsModule.h"
#include "system/pusher/ZSystemPusherModule.h"
#include "system/reasoninggrid/ZSystemReasoninggridModule.h"
#include "system/render/ZSystemRenderModule.h"
#include "system/serializer/ZSerializerModule.h"
#include "system/shared/ZSystemSharedModule.h"
#include "system/xml/ZSystemXMLModule.h"

namespace {

// The list as the program must register it, row 1 first.
const char* const kExpectedNames[] = {
    "system._shared", "System.IO", "System.Memory", "System.Serializer", "System.Compression", "System.Net",
    "System.XML", "System.Morpheme", "System.Pathfinder", "System.Reasoninggrid", "System.Render",
    "System.Physics", "System.Pusher", "System.VR.Oculus", "Runtime.Core", "Runtime.Resource",
    "Runtime.Localization", "Runtime.Animation", "Runtime.Character", "Runtime.Curve", "Runtime.Entity",
    "Runtime.SaveSystem", "Runtime.Enum", "Runtime.Input", "Runtime.Morpheme", "Runtime.FaceFX",
    "Runtime.Render", "Runtime.Audio.Wwise", "Runtime.PlatformServices", "Runtime.Network", "Runtime.Physics",
    "Runtime.Physics.PhysX", "Runtime.PureWater", "Runtime.Video", "Runtime.TestLogic", "Runtime.GameEntities",
    "Runtime.ScatterFoliage", "Runtime.Sequence2", "Runtime.Pathfinder", "Runtime.Reasoninggrid",
    "Runtime.Crowds", "System.Crowds", "Runtime.Online", "runtime.ui", "runtime.jsontemplate", "Runtime.Pusher",
    "Runtime.GameStats", "runtime.repository", "Game.Utils", "Game.Entities", "game.contentkit", "game.online",
    "Game.Contracts", "game.multiplayer", "game.offline", "game.ui", "game.editorupdate", "game.keyword",
    "game.causal", "game.markup", "game.physics", "game.hero", "game.item", "game.sound", "game.setpiece",
    "game.intel", "game.hints", "game.character", "game.logic", "Game.Metrics", "Game.AI", "game.input",
    "Vantor5", "Vantor5.evergreen",
};
static_assert(std::size(kExpectedNames) == kApplicationModuleCount);

std::string NameOf(IModule* module) {
    const ZString name = module->GetName();
    return std::string(name.CStr(), name.Length());
}

TEST(ApplicationModules, RegistersTheSeventyFourModulesInOrder) {
    ZModuleManager manager;
    RegisterApplicationModules(manager);
    ASSERT_EQ(manager.GetModuleCount(), 74);
    EXPECT_EQ(NameOf(manager.GetModuleAt(0)), "system._shared");
    EXPECT_EQ(NameOf(manager.GetModuleAt(14)), "Runtime.Core");
    EXPECT_EQ(NameOf(manager.GetModuleAt(73)), "Vantor5.evergreen");
    for (int32_t i = 0; i < kApplicationModuleCount; ++i) {
        IModule* module = manager.GetModuleAt(i);
        ASSERT_NE(module, nullptr) << i;
        EXPECT_EQ(NameOf(module), kExpectedNames[i]) << "row " << i + 1;
        EXPECT_TRUE(module->GetName().IsLiteral()) << kExpectedNames[i];
        EXPECT_EQ(std::string(GetApplicationModuleName(i).CStr()), kExpectedNames[i]);
    }
    EXPECT_TRUE(GetApplicationModuleName(74).IsEmpty());
    EXPECT_TRUE(GetApplicationModuleName(-1).IsEmpty());
}

template <typename T>
bool IsA(IModule* module) {
    return dynamic_cast<T*>(module) != nullptr;
}

TEST(ApplicationModules, BuiltSubsystemsHaveTheirRealModules) {
    ZModuleManager manager;
    RegisterApplicationModules(manager);
    auto at = [&](int32_t row) { return manager.GetModuleAt(row - 1); };
    EXPECT_TRUE(IsA<ZSystemSharedModule>(at(1)));
    EXPECT_TRUE(IsA<ZSystemIOModule>(at(2)));
    EXPECT_TRUE(IsA<ZSystemMemoryModule>(at(3)));
    EXPECT_TRUE(IsA<ZSerializerModule>(at(4)));
    EXPECT_TRUE(IsA<ZSystemCompressionModule>(at(5)));
    EXPECT_TRUE(IsA<ZSystemNetModule>(at(6)));
    EXPECT_TRUE(IsA<ZSystemXMLModule>(at(7)));
    EXPECT_TRUE(IsA<ZSystemPathfinderModule>(at(9)));
    EXPECT_TRUE(IsA<ZSystemReasoninggridModule>(at(10)));
    EXPECT_TRUE(IsA<ZSystemRenderModule>(at(11)));
    EXPECT_TRUE(IsA<ZSystemPhysicsModule>(at(12)));
    EXPECT_TRUE(IsA<ZSystemPusherModule>(at(13)));
    EXPECT_TRUE(IsA<ZRuntimeAnimationModule>(at(18)));
    EXPECT_TRUE(IsA<ZRuntimeCurveModule>(at(20)));
    EXPECT_TRUE(IsA<ZRuntimeEntityModule>(at(21)));
    EXPECT_TRUE(IsA<ZRuntimeEnumModule>(at(23)));
    EXPECT_TRUE(IsA<ZRuntimePathfinderModule>(at(39)));
    EXPECT_TRUE(IsA<ZRuntimeReasoninggridModule>(at(40)));
    EXPECT_TRUE(IsA<ZSystemCrowdsModule>(at(42)));
    EXPECT_TRUE(IsA<ZRuntimeInputModule>(at(24)));
    EXPECT_TRUE(IsA<ZRuntimeMorphemeModule>(at(25)));
    EXPECT_TRUE(IsA<ZRuntimeFaceFXModule>(at(26)));
    EXPECT_TRUE(IsA<ZRuntimeResourceModule>(at(16)));
    EXPECT_TRUE(IsA<ZRuntimeRepositoryModule>(at(48)));
    EXPECT_TRUE(IsA<ZGameInputModule>(at(72)));
    EXPECT_EQ(at(72), GetGameInputModule());
    EXPECT_TRUE(IsA<ZGameAIModule>(at(71)));
    EXPECT_EQ(at(71), GetGameAIModule());
    EXPECT_TRUE(IsA<ZRuntimeTestLogicModule>(at(35)));
    EXPECT_TRUE(IsA<ZGameLogicModule>(at(69)));
    EXPECT_EQ(at(69), GetGameLogicModule());
    int32_t plain = 0;
    for (int32_t i = 0; i < kApplicationModuleCount; ++i) plain += IsA<ZPlainModule>(manager.GetModuleAt(i)) ? 1 : 0;
    EXPECT_TRUE(IsA<ZRuntimeLocalizationModule>(at(17)));
    EXPECT_TRUE(IsA<ZRuntimeGameStatsModule>(at(47)));
    EXPECT_TRUE(IsA<ZRuntimeGameEntitiesModule>(at(36)));
    EXPECT_EQ(plain, 74 - 31);
    EXPECT_TRUE(IsA<ZPlainModule>(at(15))); // Runtime.Core, until its subsystem brings its class
}

TEST(ApplicationModules, RegisteringAgainChangesNothing) {
    ZModuleManager manager;
    RegisterApplicationModules(manager);
    IModule* before[kApplicationModuleCount];
    for (int32_t i = 0; i < kApplicationModuleCount; ++i) before[i] = manager.GetModuleAt(i);
    RegisterApplicationModules(manager);
    ASSERT_EQ(manager.GetModuleCount(), 74);
    for (int32_t i = 0; i < kApplicationModuleCount; ++i) EXPECT_EQ(manager.GetModuleAt(i), before[i]) << i;

    // The objects are built once: a second manager lists the same ones.
    ZModuleManager other;
    RegisterApplicationModules(other);
    for (int32_t i = 0; i < kApplicationModuleCount; ++i) EXPECT_EQ(other.GetModuleAt(i), before[i]) << i;
}

TEST(ApplicationModules, ANameThatDiffersOnlyInCaseIsNotAddedLater) {
    ZModuleManager manager;
    RegisterApplicationModules(manager);
    IModule* core = manager.GetModuleAt(14);
    ZPlainModule upper("RUNTIME.CORE"_zs);
    ZPlainModule mixed("System._Shared"_zs);
    ZPlainModule ui("Runtime.UI"_zs);
    for (ZPlainModule* module : {&upper, &mixed, &ui}) EXPECT_FALSE(manager.RegisterModule(module)) << NameOf(module);
    EXPECT_EQ(manager.GetModuleCount(), 74);
    EXPECT_EQ(manager.FindModule("runtime.core"_zs), core);
    EXPECT_EQ(manager.FindModule("RUNTIME.UI"_zs), manager.GetModuleAt(43));
}

TEST(ApplicationModules, APlainModuleStartsAndStopsWithNoComponents) {
    ZModuleManager manager;
    RegisterApplicationModules(manager);
    auto* character = dynamic_cast<ZPlainModule*>(manager.FindModule("Runtime.Character"_zs));
    ASSERT_NE(character, nullptr);
    ASSERT_TRUE(character->Initialize());
    EXPECT_EQ(character->GetComponentCount(), 0);
    EXPECT_EQ(manager.FindComponent("Runtime.Character.Anything"_zs, TypeOf<IComponentInterface>()), nullptr);
    character->Shutdown();
    EXPECT_FALSE(character->IsInitialized());
}

// The listed "System.Memory" is the module that sets up the small-value pools of ZVariant.
TEST(ApplicationModules, TheListedMemoryModuleSetsUpTheValuePools) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(pages.get(), size_t(4) << 30));
    SMemoryManager* record = GetMemoryManager();
    const SMemoryManager saved = *record;
    record->m_pPageAllocator = pages.get();
    record->m_pSecondPageAllocator = pages.get();
    record->m_pDefaultAllocator = &heap;
    {
        ZModuleManager manager;
        RegisterApplicationModules(manager);
        IModule* memory = manager.FindModule("system.memory"_zs);
        ASSERT_NE(memory, nullptr);
        EXPECT_FALSE(IsVariantValuePool8Ready());
        ASSERT_TRUE(memory->Initialize());
        EXPECT_TRUE(IsVariantValuePool8Ready());
        EXPECT_TRUE(IsVariantValuePool32Ready());
        memory->Shutdown();
        EXPECT_FALSE(IsVariantValuePool8Ready());
    }
    *record = saved;
}

TEST(ApplicationModules, TheProgramsManagerGetsTheList) {
    RegisterApplicationModules();
    ZModuleManager* manager = GetModuleManager();
    EXPECT_GE(manager->GetModuleCount(), 74);
    for (const char* name : kExpectedNames) EXPECT_NE(manager->FindModule(ZString::FromCString(name)), nullptr) << name;
}

} // namespace

#include "application/engine/ApplicationModules.h"

#include "application/engine/ZPlainModule.h"
#include "game/ai/ZGameAIModule.h"
#include "game/input/ZGameInputModule.h"
#include "runtime/animation/ZRuntimeAnimationModule.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/string/ZString.h"
#include "runtime/curve/ZRuntimeCurveModule.h"
#include "runtime/entity/ZRuntimeEntityModule.h"
#include "runtime/enum/ZRuntimeEnumModule.h"
#include "runtime/input/ZRuntimeInputModule.h"
#include "runtime/pathfinder/ZRuntimePathfinderModule.h"
#include "runtime/reasoninggrid/ZRuntimeReasoninggridModule.h"
#include "runtime/repository/ZRuntimeRepositoryModule.h"
#include "runtime/resource/ZRuntimeResourceModule.h"
#include "system/compression/ZSystemCompressionModule.h"
#include "system/crowds/ZSystemCrowdsModule.h"
#include "system/io/module/ZSystemIOModule.h"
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

// The names as the modules store them; the manager compares them without regard to case.
constinit const ZString kModuleNames[kApplicationModuleCount] = {
    "system._shared"_zs,           // 1
    "System.IO"_zs,                // 2
    "System.Memory"_zs,            // 3
    "System.Serializer"_zs,        // 4
    "System.Compression"_zs,       // 5
    "System.Net"_zs,               // 6
    "System.XML"_zs,               // 7
    "System.Morpheme"_zs,          // 8
    "System.Pathfinder"_zs,        // 9
    "System.Reasoninggrid"_zs,     // 10
    "System.Render"_zs,            // 11
    "System.Physics"_zs,           // 12
    "System.Pusher"_zs,            // 13
    "System.VR.Oculus"_zs,         // 14
    "Runtime.Core"_zs,             // 15
    "Runtime.Resource"_zs,         // 16
    "Runtime.Localization"_zs,     // 17
    "Runtime.Animation"_zs,        // 18
    "Runtime.Character"_zs,        // 19
    "Runtime.Curve"_zs,            // 20
    "Runtime.Entity"_zs,           // 21
    "Runtime.SaveSystem"_zs,       // 22
    "Runtime.Enum"_zs,             // 23
    "Runtime.Input"_zs,            // 24
    "Runtime.Morpheme"_zs,         // 25
    "Runtime.FaceFX"_zs,           // 26
    "Runtime.Render"_zs,           // 27
    "Runtime.Audio.Wwise"_zs,      // 28
    "Runtime.PlatformServices"_zs, // 29
    "Runtime.Network"_zs,          // 30
    "Runtime.Physics"_zs,          // 31
    "Runtime.Physics.PhysX"_zs,    // 32
    "Runtime.PureWater"_zs,        // 33
    "Runtime.Video"_zs,            // 34
    "Runtime.TestLogic"_zs,        // 35
    "Runtime.GameEntities"_zs,     // 36
    "Runtime.ScatterFoliage"_zs,   // 37
    "Runtime.Sequence2"_zs,        // 38
    "Runtime.Pathfinder"_zs,       // 39
    "Runtime.Reasoninggrid"_zs,    // 40
    "Runtime.Crowds"_zs,           // 41
    "System.Crowds"_zs,            // 42: after "Runtime.Crowds", not with the other system modules
    "Runtime.Online"_zs,           // 43
    "runtime.ui"_zs,               // 44
    "runtime.jsontemplate"_zs,     // 45
    "Runtime.Pusher"_zs,           // 46
    "Runtime.GameStats"_zs,        // 47
    "runtime.repository"_zs,       // 48
    "Game.Utils"_zs,               // 49
    "Game.Entities"_zs,            // 50
    "game.contentkit"_zs,          // 51
    "game.online"_zs,              // 52
    "Game.Contracts"_zs,           // 53
    "game.multiplayer"_zs,         // 54
    "game.offline"_zs,             // 55
    "game.ui"_zs,                  // 56
    "game.editorupdate"_zs,        // 57
    "game.keyword"_zs,             // 58
    "game.causal"_zs,              // 59
    "game.markup"_zs,              // 60
    "game.physics"_zs,             // 61
    "game.hero"_zs,                // 62
    "game.item"_zs,                // 63
    "game.sound"_zs,               // 64
    "game.setpiece"_zs,            // 65
    "game.intel"_zs,               // 66
    "game.hints"_zs,               // 67
    "game.character"_zs,           // 68
    "game.logic"_zs,               // 69
    "Game.Metrics"_zs,             // 70
    "Game.AI"_zs,                  // 71
    "game.input"_zs,               // 72
    "Vantor5"_zs,                  // 73
    "Vantor5.evergreen"_zs,        // 74
};

constinit const ZString kNoModuleName;

// A module object of class T, built on first use and kept until the process ends.
template <typename T>
IModule* Module() {
    static T s_module;
    return &s_module;
}

// The plain module of a row (0-based) whose subsystem is not in the program yet.
template <int Row>
IModule* PlainModule() {
    static ZPlainModule s_module(kModuleNames[Row]);
    return &s_module;
}

using ModuleGetter = IModule* (*)();

// One getter per row, in list order. Rows 69 to 74 ("game.logic" to "Vantor5.evergreen") are
// the game modules that bring a registration function of their own (RegisterGameLogicModule,
// RegisterGameMetricsModule, RegisterGameAIModule, RegisterGameInputModule,
// RegisterMainGameModule, RegisterCampaignModule); those are called after the 68 others, in
// this order, once their subsystems exist.
constexpr ModuleGetter kModules[] = {
    &Module<ZSystemSharedModule>,        // system._shared
    &Module<ZSystemIOModule>,            // System.IO
    &Module<ZSystemMemoryModule>,        // System.Memory
    &Module<ZSerializerModule>,          // System.Serializer
    &Module<ZSystemCompressionModule>,   // System.Compression
    &Module<ZSystemNetModule>,           // System.Net
    &Module<ZSystemXMLModule>,           // System.XML
    &PlainModule<7>,                     // System.Morpheme
    &Module<ZSystemPathfinderModule>,    // System.Pathfinder
    &Module<ZSystemReasoninggridModule>, // System.Reasoninggrid
    &Module<ZSystemRenderModule>,        // System.Render
    &Module<ZSystemPhysicsModule>,       // System.Physics
    &Module<ZSystemPusherModule>,        // System.Pusher
    &PlainModule<13>,                    // System.VR.Oculus
    &PlainModule<14>,
    &Module<ZRuntimeResourceModule>,     // Runtime.Resource
    &PlainModule<16>,
    &Module<ZRuntimeAnimationModule>,    // Runtime.Animation
    &PlainModule<18>,
    &Module<ZRuntimeCurveModule>,        // Runtime.Curve
    &Module<ZRuntimeEntityModule>,       // Runtime.Entity
    &PlainModule<21>,
    &Module<ZRuntimeEnumModule>,         // Runtime.Enum
    &Module<ZRuntimeInputModule>,        // Runtime.Input
    &PlainModule<24>,  &PlainModule<25>,
    &PlainModule<26>,  &PlainModule<27>, &PlainModule<28>, &PlainModule<29>, &PlainModule<30>, &PlainModule<31>,
    &PlainModule<32>,  &PlainModule<33>, &PlainModule<34>, &PlainModule<35>, &PlainModule<36>, &PlainModule<37>,
    &Module<ZRuntimePathfinderModule>,   // Runtime.Pathfinder
    &Module<ZRuntimeReasoninggridModule>, // Runtime.Reasoninggrid
    &PlainModule<40>,
    &Module<ZSystemCrowdsModule>,        // System.Crowds
    &PlainModule<42>,  &PlainModule<43>, &PlainModule<44>, &PlainModule<45>, &PlainModule<46>,
    &Module<ZRuntimeRepositoryModule>,   // runtime.repository
    &PlainModule<48>,  &PlainModule<49>, &PlainModule<50>, &PlainModule<51>, &PlainModule<52>, &PlainModule<53>,
    &PlainModule<54>,  &PlainModule<55>, &PlainModule<56>, &PlainModule<57>, &PlainModule<58>, &PlainModule<59>,
    &PlainModule<60>,  &PlainModule<61>, &PlainModule<62>, &PlainModule<63>, &PlainModule<64>, &PlainModule<65>,
    &PlainModule<66>,  &PlainModule<67>,
    // Game modules with their own registration functions.
    &PlainModule<68>,  &PlainModule<69>,
    &GetGameAIModule,                    // Game.AI
    &GetGameInputModule,                 // game.input
    &PlainModule<72>, &PlainModule<73>,
};
// Sized by its rows, so that a missing or extra row fails here. (Comparing the getters with null
// in a constant expression is refused by sanitizer builds.)
static_assert(sizeof(kModules) / sizeof(kModules[0]) == kApplicationModuleCount, "every row of the list has its module");

} // namespace

void RegisterApplicationModules(ZModuleManager& manager) {
    for (ModuleGetter get : kModules) manager.RegisterModule(get());
}

void RegisterApplicationModules() { RegisterApplicationModules(*GetModuleManager()); }

const ZString& GetApplicationModuleName(int32_t index) {
    return index >= 0 && index < kApplicationModuleCount ? kModuleNames[index] : kNoModuleName;
}

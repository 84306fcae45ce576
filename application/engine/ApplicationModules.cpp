#include "application/engine/ApplicationModules.h"

#include "application/engine/ZPlainModule.h"
#include "game/ai/ZGameAIModule.h"
#include "game/logic/ZGameLogicModule.h"
#include "game/input/ZGameInputModule.h"
#include "runtime/animation/ZRuntimeAnimationModule.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/string/ZString.h"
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

// One getter per row, in list order, one row a line: a subsystem that comes into the program
// replaces its row's plain module with its own. Rows 69 to 74 ("game.logic" to "Vantor5.evergreen") are
// the game modules that bring a registration function of their own (RegisterGameLogicModule,
// RegisterGameMetricsModule, RegisterGameAIModule, RegisterGameInputModule,
// RegisterMainGameModule, RegisterCampaignModule); those are called after the 68 others, in
// this order, once their subsystems exist.
constexpr ModuleGetter kModules[] = {
    &Module<ZSystemSharedModule>,            // 1 system._shared
    &Module<ZSystemIOModule>,                // 2 System.IO
    &Module<ZSystemMemoryModule>,            // 3 System.Memory
    &Module<ZSerializerModule>,              // 4 System.Serializer
    &Module<ZSystemCompressionModule>,       // 5 System.Compression
    &Module<ZSystemNetModule>,               // 6 System.Net
    &Module<ZSystemXMLModule>,               // 7 System.XML
    &PlainModule<7>,                         // 8 System.Morpheme
    &Module<ZSystemPathfinderModule>,        // 9 System.Pathfinder
    &Module<ZSystemReasoninggridModule>,     // 10 System.Reasoninggrid
    &Module<ZSystemRenderModule>,            // 11 System.Render
    &Module<ZSystemPhysicsModule>,           // 12 System.Physics
    &Module<ZSystemPusherModule>,            // 13 System.Pusher
    &PlainModule<13>,                        // 14 System.VR.Oculus
    &PlainModule<14>,                        // 15 Runtime.Core
    &Module<ZRuntimeResourceModule>,         // 16 Runtime.Resource
    &Module<ZRuntimeLocalizationModule>,     // 17 Runtime.Localization
    &Module<ZRuntimeAnimationModule>,        // 18 Runtime.Animation
    &PlainModule<18>,                        // 19 Runtime.Character
    &Module<ZRuntimeCurveModule>,            // 20 Runtime.Curve
    &Module<ZRuntimeEntityModule>,           // 21 Runtime.Entity
    &PlainModule<21>,                        // 22 Runtime.SaveSystem
    &Module<ZRuntimeEnumModule>,             // 23 Runtime.Enum
    &Module<ZRuntimeInputModule>,            // 24 Runtime.Input
    &Module<ZRuntimeMorphemeModule>,         // 25 Runtime.Morpheme
    &Module<ZRuntimeFaceFXModule>,           // 26 Runtime.FaceFX
    &PlainModule<26>,                        // 27 Runtime.Render
    &PlainModule<27>,                        // 28 Runtime.Audio.Wwise
    &PlainModule<28>,                        // 29 Runtime.PlatformServices
    &PlainModule<29>,                        // 30 Runtime.Network
    &PlainModule<30>,                        // 31 Runtime.Physics
    &PlainModule<31>,                        // 32 Runtime.Physics.PhysX
    &PlainModule<32>,                        // 33 Runtime.PureWater
    &PlainModule<33>,                        // 34 Runtime.Video
    &Module<ZRuntimeTestLogicModule>,       // 35 Runtime.TestLogic
    &Module<ZRuntimeGameEntitiesModule>,     // 36 Runtime.GameEntities
    &PlainModule<36>,                        // 37 Runtime.ScatterFoliage
    &PlainModule<37>,                        // 38 Runtime.Sequence2
    &Module<ZRuntimePathfinderModule>,       // 39 Runtime.Pathfinder
    &Module<ZRuntimeReasoninggridModule>,    // 40 Runtime.Reasoninggrid
    &PlainModule<40>,                        // 41 Runtime.Crowds
    &Module<ZSystemCrowdsModule>,            // 42 System.Crowds
    &PlainModule<42>,                        // 43 Runtime.Online
    &PlainModule<43>,                        // 44 runtime.ui
    &PlainModule<44>,                        // 45 runtime.jsontemplate
    &PlainModule<45>,                        // 46 Runtime.Pusher
    &Module<ZRuntimeGameStatsModule>,        // 47 Runtime.GameStats
    &Module<ZRuntimeRepositoryModule>,       // 48 runtime.repository
    &PlainModule<48>,                        // 49 Game.Utils
    &PlainModule<49>,                        // 50 Game.Entities
    &PlainModule<50>,                        // 51 game.contentkit
    &PlainModule<51>,                        // 52 game.online
    &PlainModule<52>,                        // 53 Game.Contracts
    &PlainModule<53>,                        // 54 game.multiplayer
    &PlainModule<54>,                        // 55 game.offline
    &PlainModule<55>,                        // 56 game.ui
    &PlainModule<56>,                        // 57 game.editorupdate
    &PlainModule<57>,                        // 58 game.keyword
    &PlainModule<58>,                        // 59 game.causal
    &PlainModule<59>,                        // 60 game.markup
    &PlainModule<60>,                        // 61 game.physics
    &PlainModule<61>,                        // 62 game.hero
    &PlainModule<62>,                        // 63 game.item
    &PlainModule<63>,                        // 64 game.sound
    &PlainModule<64>,                        // 65 game.setpiece
    &PlainModule<65>,                        // 66 game.intel
    &PlainModule<66>,                        // 67 game.hints
    &PlainModule<67>,                        // 68 game.character
    // Game modules with their own registration functions.
    &GetGameLogicModule,                     // 69 game.logic
    &PlainModule<69>,                        // 70 Game.Metrics
    &GetGameAIModule,                        // 71 Game.AI
    &GetGameInputModule,                     // 72 game.input
    &PlainModule<72>,                        // 73 Vantor5
    &PlainModule<73>,                        // 74 Vantor5.evergreen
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

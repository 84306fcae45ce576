#pragma once
// The game program's module list: the 74 engine modules, by name, in the fixed order in which
// they are registered and later started. System modules come first, then the runtime modules
// headed by "Runtime.Core", then the game modules, and last the main game module "Vantor5" and
// the campaign module "Vantor5.evergreen".
//
// Modules whose subsystems are part of the program are the real module classes ("system._shared",
// "System.IO", "System.Memory", "System.Serializer", "System.Compression", "System.Net",
// "System.XML", "System.Pathfinder", "System.Reasoninggrid", "System.Render", "System.Physics",
// "System.Pusher", "System.Crowds", "Runtime.Input", "game.input"); every other row is a
// ZPlainModule of that name for now.
//
// Each module object is built on the first call that registers it (a function-local static) and
// lives until the process ends. Registering adds every name not listed yet, in order; a name
// that is listed already, in any letter case, is left as it is, so calling this twice changes
// nothing.
#include <cstdint>

class ZModuleManager;
class ZString;

inline constexpr int32_t kApplicationModuleCount = 74;

// Builds and registers the 74 modules with the process's module manager (GetModuleManager()).
// Called once by the start-up routine, after the application object has its INI text and before
// the application runs.
void RegisterApplicationModules();

// The same with a given module manager (tests).
void RegisterApplicationModules(ZModuleManager& manager);

// The name of row index (0 to 73) as the module stores it ("system._shared" is row 0); the empty
// string outside the list.
const ZString& GetApplicationModuleName(int32_t index);

#pragma once
// The reflected types of the "game.markup" module: the cover plane with its two enumerations.
class ZClassTypeInfo;

// Registers them once; registering again changes nothing.
void RegisterGameMarkupModuleTypes();

// The cover plane's entity description, for tests and scene builders.
ZClassTypeInfo& GetCoverPlaneTypeInfo();

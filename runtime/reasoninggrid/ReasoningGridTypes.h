#pragma once
// The reflected types of the "Runtime.Reasoninggrid" module: the grid guide and grid choice
// entities, TResourcePtr<SReasoningGrid>, ZGridFloatField with its two save forms, and the grid
// manager's component type.
class ZClassTypeInfo;

// Registers them once (the grid records of "System.Reasoninggrid" first); registering again
// changes nothing.
void RegisterReasoningGridModuleTypes();

// The entity descriptions, for tests and scene builders.
ZClassTypeInfo& GetReasoningGridConfigTypeInfo();
ZClassTypeInfo& GetGridGuideTypeInfo();

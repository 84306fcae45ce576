#pragma once
// The reflected types of the test-logic module "Runtime.TestLogic": the value interfaces that the
// logic modules' value entities implement (IValueIntGet, IValueIntSet, IValueIntSaveable,
// IValueGuidGet, IValueFloat, IValueFloatListener, IValueVector2Get, IValueVector2Set,
// IValueVector3Get, IValueVector3Set, IValueColorRGBGet, IValueColorRGBSet) and
// ICameraController. Each description is filled once per process; registering again is harmless.
void RegisterTestLogicModuleTypes();

#pragma once
// The type registration of the game logic module: every logic entity class with its construct
// callback, properties (and setters), interfaces and input pins; the enumerations; the save records;
// and the template instances the properties use (TEntityRef<T> of the value interfaces, of the
// state classes and of renderable entities, and the arrays of them). Each description is filled
// once per process; registering again changes nothing.
//
// Registered first: the types it builds on (the entity module's, the value interfaces of the
// test-logic module, the renderable entity, the timer listener and the savable entity interface).
void RegisterGameLogicModuleTypes();

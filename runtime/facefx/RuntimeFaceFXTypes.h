#pragma once
// RegisterRuntimeFaceFXTypes: the reflected types of "Runtime.FaceFX": the actor instance entity
// (its properties, its three input pins and its blend-mode enumeration), the anim set entity,
// the typed references and arrays their properties use, and the resource pointers of the actor and
// set resources. Runs once; later calls only make sure everything is registered.
void RegisterRuntimeFaceFXTypes();

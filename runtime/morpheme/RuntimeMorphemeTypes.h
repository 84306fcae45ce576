#pragma once
// RegisterRuntimeMorphemeTypes: the reflected types of the runtime morpheme module: the morpheme
// entities with their properties and input pins (ZMorphemeEntity's "SetControlParameter" has the
// id 0x917B4E54), the variation, child network and event consumer collection entities, their
// interfaces, the typed references and arrays their properties use, the control-parameter pin's
// argument, and the animation resource types (Parts 10.141, 10.160). The animation-nodes issues
// add their node types here. Runs once; later calls only make sure everything is registered.
void RegisterRuntimeMorphemeTypes();

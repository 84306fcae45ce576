#pragma once
// RegisterRuntimeMorphemeTypes: the reflected types of the runtime morpheme module: the morpheme
// entities with their properties and input pins (ZMorphemeEntity's "SetControlParameter" has the
// id 0x917B4E54), the variation, child network and event consumer collection entities, their
// interfaces, the typed references and arrays their properties use, the control-parameter pin's
// argument, the animation resource types, the clip players (anim resource entity, play list,
// camera-aligned bone animator, anim player and its save records) and the animation library
// entities. The animation-nodes issues add their node types here. Runs once; later calls only
// make sure everything is registered.
void RegisterRuntimeMorphemeTypes();

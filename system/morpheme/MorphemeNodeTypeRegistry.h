#pragma once
// The node-type registration run by the morpheme mediator's construction: the registry is reset,
// then the runtime's node types, its transit conditions and the engine's node types (the
// child-network node so far) are registered in that order.
void RegisterMorphemeNodeTypes();

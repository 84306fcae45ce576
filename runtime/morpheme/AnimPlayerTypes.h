#pragma once
// The reflected types of the clip players (anim resource entity, play list, camera-aligned bone
// animator, anim player entity and its save records); part of RegisterRuntimeMorphemeTypes.
void RegisterAnimPlayerTypes();

#pragma once
// The reflected types of the animation libraries (clip entities, libraries, the character and
// AT2 controllers and their enumerations and records); part of RegisterRuntimeMorphemeTypes.
void RegisterAnimationLibraryTypes();

#pragma once
// The hero position the main game module gives the AI grid manager when it starts: the local
// hero's world position (w = 1), or the zero vector when there is no local hero.
//
// The local hero comes from the player registry. Until the registry exists here, whoever knows the
// local hero installs a lookup that names its spatial entity (SetLocalHeroLookup); without one there
// is no hero.
#include "runtime/core/math/float4.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZSpatialEntity.h"

using LocalHeroLookup = TEntityRef<ZSpatialEntity> (*)();

// Installs the lookup (null removes it); returns the previous one.
LocalHeroLookup SetLocalHeroLookup(LocalHeroLookup lookup);

// The local hero's world position (its world transform brought up to date first), w = 1; the zero
// vector without a hero.
float4 LocalHeroPosition();

// Hands LocalHeroPosition to the AI grid manager (nothing without one). Called once at start.
void InstallHeroPositionProvider();

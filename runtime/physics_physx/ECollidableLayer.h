#pragma once
// The collision layers of the game: every shape belongs to one, every query is issued with one.
// Values are stored in 16 bits; tables index them by value & 31, with -1 (no layer) giving 0.
#include <cstdint>

enum ECollidableLayer : uint16_t {
    COLLIDE_WITH_ALL = 0,
    STATIC_COLLIDABLES_ONLY = 1,
    DYNAMIC_COLLIDABLES_ONLY = 2,
    STAIRS = 3,
    SHOT_ONLY_COLLISION = 4,
    DYNAMIC_TRASH_COLLIDABLES = 5,
    KINEMATIC_COLLIDABLES_ONLY = 6,
    STATIC_COLLIDABLES_ONLY_TRANSPARENT = 7,
    DYNAMIC_COLLIDABLES_ONLY_TRANSPARENT = 8,
    KINEMATIC_COLLIDABLES_ONLY_TRANSPARENT = 9,
    STAIRS_STEPS = 10,
    STAIRS_SLOPE = 11,
    HERO_PROXY = 12,
    ACTOR_PROXY = 13,
    HERO_VR = 14,
    CLIP = 15,
    ACTOR_RAGDOLL = 16,
    CROWD_RAGDOLL = 17,
    LEDGE_ANCHOR = 18,
    ACTOR_DYN_BODY = 19,
    HERO_DYN_BODY = 20,
    ITEMS = 21,
    WEAPONS = 22,
    COLLISION_VOLUME_VANTOR_ON = 23,
    COLLISION_VOLUME_VANTOR_OFF = 24,
    DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER = 25,
    DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER_TRANSPARENT = 26,
    COLLIDE_WITH_STATIC_ONLY = 27,
    AI_VISION_BLOCKER = 28,
    AI_VISION_BLOCKER_AMBIENT_ONLY = 29,
};

// The collision manager's table of default layers (SetDefaultLayer), by index; the names say what
// the game puts there. The kinematic indices 1 and 2 swap with the dynamic 3 and 4 when an object
// changes motion; the layer at index 5 is left out of GetCollisionMaskExcluding.
enum EDefaultCollidableLayer : uint8_t {
    DEFAULT_LAYER_STATIC = 0,
    DEFAULT_LAYER_KINEMATIC = 1,
    DEFAULT_LAYER_KINEMATIC_TRANSPARENT = 2,
    DEFAULT_LAYER_DYNAMIC = 3,
    DEFAULT_LAYER_DYNAMIC_TRANSPARENT = 4,
    DEFAULT_LAYER_EXCLUDED = 5,
    DEFAULT_LAYER_STATIC_TRANSPARENT = 6,
    DEFAULT_LAYER_STATIC_ONLY = 7,
    DEFAULT_LAYER_DYNAMIC_NO_CHARACTER = 8,
    DEFAULT_LAYER_NOT_FOUND = 9, // also the number of entries
};

// The collision manager's table of character layers (SetCharacterLayer), by index: indices 2 and 3
// are the alternate side of 0 and 1.
enum ECharacterCollidableLayer : uint8_t {
    CHARACTER_LAYER_PRIMARY = 0,
    CHARACTER_LAYER_PRIMARY_TRANSPARENT = 1,
    CHARACTER_LAYER_ALTERNATE = 2,
    CHARACTER_LAYER_ALTERNATE_TRANSPARENT = 3,
    CHARACTER_LAYER_NOT_FOUND = 4, // also the number of entries
};

constexpr uint32_t kCollidableLayerCount = 30; // the named layers; the tables have 32 entries
constexpr uint32_t kCollisionLayerTableSize = 32;

// The name of a layer (also the name of its bit in the reflected layer masks); null above 29.
const char* GetCollidableLayerName(uint32_t layer);

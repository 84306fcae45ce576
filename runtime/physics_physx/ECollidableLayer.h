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

constexpr uint32_t kCollidableLayerCount = 30; // the named layers; the tables have 32 entries
constexpr uint32_t kCollisionLayerTableSize = 32;

// The name of a layer (also the name of its bit in the reflected layer masks); null above 29.
const char* GetCollidableLayerName(uint32_t layer);

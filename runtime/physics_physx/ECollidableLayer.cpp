#include "runtime/physics_physx/ECollidableLayer.h"

const char* GetCollidableLayerName(uint32_t layer) {
    static const char* const kNames[kCollidableLayerCount] = {
        "COLLIDE_WITH_ALL",
        "STATIC_COLLIDABLES_ONLY",
        "DYNAMIC_COLLIDABLES_ONLY",
        "STAIRS",
        "SHOT_ONLY_COLLISION",
        "DYNAMIC_TRASH_COLLIDABLES",
        "KINEMATIC_COLLIDABLES_ONLY",
        "STATIC_COLLIDABLES_ONLY_TRANSPARENT",
        "DYNAMIC_COLLIDABLES_ONLY_TRANSPARENT",
        "KINEMATIC_COLLIDABLES_ONLY_TRANSPARENT",
        "STAIRS_STEPS",
        "STAIRS_SLOPE",
        "HERO_PROXY",
        "ACTOR_PROXY",
        "HERO_VR",
        "CLIP",
        "ACTOR_RAGDOLL",
        "CROWD_RAGDOLL",
        "LEDGE_ANCHOR",
        "ACTOR_DYN_BODY",
        "HERO_DYN_BODY",
        "ITEMS",
        "WEAPONS",
        "COLLISION_VOLUME_VANTOR_ON",
        "COLLISION_VOLUME_VANTOR_OFF",
        "DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER",
        "DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER_TRANSPARENT",
        "COLLIDE_WITH_STATIC_ONLY",
        "AI_VISION_BLOCKER",
        "AI_VISION_BLOCKER_AMBIENT_ONLY",
    };
    return layer < kCollidableLayerCount ? kNames[layer] : nullptr;
}

#include "game/main/gamemodule/GameCollisionConfiguration.h"

#include <initializer_list>

#include "runtime/physics_physx/ECollidableLayer.h"
#include "runtime/physics_physx/ICollisionManager.h"

namespace {

// Transparent variants of layers 1, 2, 6 and 25 keep out of the second contact group.
bool LayerUsesSecondContactGroup(uint32_t layer) { return layer != 7 && layer != 8 && layer != 9 && layer != 26; }

ZString LayerName(uint32_t, uint32_t) { return ZString(); }

void Enable(ICollisionManager& m, uint32_t a, std::initializer_list<uint32_t> others) {
    for (uint32_t b : others) m.EnableLayerPair(a, b);
}
void Disable(ICollisionManager& m, uint32_t a, std::initializer_list<uint32_t> others) {
    for (uint32_t b : others) m.DisableLayerPair(a, b);
}
void ClearMask(ICollisionManager& m, uint32_t mask, std::initializer_list<uint32_t> layers) {
    for (uint32_t layer : layers) m.RemoveQueryLayer(mask, layer);
}
void SetMask(ICollisionManager& m, uint32_t mask, std::initializer_list<uint32_t> layers) {
    for (uint32_t layer : layers) m.AddQueryLayer(mask, layer);
}

} // namespace

void ConfigureGameLayerMatrix(ICollisionManager& m, bool vrOutputActive) {
    // Eleven layers collide only with layer 0.
    for (uint32_t i = 1; i <= 29; ++i) {
        for (uint32_t layer : {12u, 13u, 20u, 19u, 18u, 23u, 24u, 4u, 28u, 29u, 27u}) m.DisableLayerPair(layer, i);
    }
    Enable(m, 12, {1, 7, 3, 18, 6, 9, 23});
    m.DisableLayerPair(12, 19);
    m.EnableLayerPair(12, 11);
    m.DisableLayerPair(12, 21);
    Enable(m, 20, {2, 8, 5, 15});
    m.DisableLayerPair(20, 21);
    Enable(m, 27, {1, 3, 7, 10, 11});
    Enable(m, 19, {2, 8, 5, 15});
    m.DisableLayerPair(19, 21);
    if (vrOutputActive) {
        Enable(m, 19, {21, 22, 20});
        m.EnableLayerPair(20, 1);
    }
    m.DisableLayerPair(5, 5);
    m.DisableLayerPair(5, 15);
    m.DisableLayerPair(15, 15);
    Disable(m, 14, {15, 23, 24, 19, 20, 12, 17, 11, 25});
    Disable(m, 16, {15, 23, 24, 19, 20, 12, 17, 11});
    Disable(m, 17, {15, 23, 24, 19, 20, 12, 17, 11});
    // The category tables and the stored layers.
    for (auto [index, layer] : {std::pair{DEFAULT_LAYER_STATIC, STATIC_COLLIDABLES_ONLY},
                                {DEFAULT_LAYER_STATIC_TRANSPARENT, STATIC_COLLIDABLES_ONLY_TRANSPARENT},
                                {DEFAULT_LAYER_KINEMATIC, KINEMATIC_COLLIDABLES_ONLY},
                                {DEFAULT_LAYER_KINEMATIC_TRANSPARENT, KINEMATIC_COLLIDABLES_ONLY_TRANSPARENT},
                                {DEFAULT_LAYER_DYNAMIC, DYNAMIC_COLLIDABLES_ONLY},
                                {DEFAULT_LAYER_DYNAMIC_TRANSPARENT, DYNAMIC_COLLIDABLES_ONLY_TRANSPARENT},
                                {DEFAULT_LAYER_DYNAMIC_NO_CHARACTER, DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER},
                                {DEFAULT_LAYER_STATIC_ONLY, COLLIDE_WITH_STATIC_ONLY}}) {
        m.SetDefaultLayer(index, layer);
    }
    for (auto [index, layer] : {std::pair{CHARACTER_LAYER_PRIMARY, DYNAMIC_COLLIDABLES_ONLY},
                                {CHARACTER_LAYER_PRIMARY_TRANSPARENT, DYNAMIC_COLLIDABLES_ONLY_TRANSPARENT},
                                {CHARACTER_LAYER_ALTERNATE, DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER},
                                {CHARACTER_LAYER_ALTERNATE_TRANSPARENT, DYNAMIC_COLLIDABLES_ONLY_NO_CHARACTER_TRANSPARENT}}) {
        m.SetCharacterLayer(index, layer);
    }
    m.SetCrowdLayer(17);
    m.SetHeroLayer(20);
}

void ConfigureGameCollision(ICollisionManager& m, bool vrOutputActive) {
    SCollisionLayerCallbacks callbacks;
    callbacks.pfnLayerUsesSecondContactGroup = LayerUsesSecondContactGroup;
    callbacks.pfnGetLayerName = LayerName;
    m.SetLayerCallbacks(callbacks);
    ConfigureGameLayerMatrix(m, vrOutputActive);

    // Query masks and sweep values.
    m.SetSweepFilterMask(1, 1);
    m.SetSweepFilterMask(2, 2);
    for (uint32_t i = 1; i <= 29; ++i) {
        for (uint32_t mask : {9u, 10u, 19u, 20u, 12u, 16u, 17u, 22u}) m.RemoveQueryLayer(mask, i);
    }
    for (uint32_t mask = 1; mask <= 23; ++mask) ClearMask(m, mask, {19, 20, 23, 24, 28, 29});
    ClearMask(m, 1, {12, 13, 15, 16, 17, 18, 21, 22, 4, 14});
    SetMask(m, 1, {23, 24});
    ClearMask(m, 2, {12, 13, 15, 16, 17, 18, 21, 22});
    SetMask(m, 2, {23, 24});
    ClearMask(m, 3, {12, 15, 18, 14});
    ClearMask(m, 23, {13, 12, 15, 18});
    ClearMask(m, 4, {13, 15, 16, 17, 18});
    ClearMask(m, 5, {13, 12, 15, 16, 17, 18, 7, 8, 26, 9});
    ClearMask(m, 7, {12, 13, 15});
    ClearMask(m, 8, {18, 12, 13, 16, 14, 17});
    ClearMask(m, 13, {4, 18, 5, 12, 13, 16, 14, 15, 21, 22, 7, 8, 26, 9});
    SetMask(m, 13, {28});
    ClearMask(m, 14, {4, 18, 5, 12, 13, 15, 21, 22, 7, 8, 26, 9, 16, 14});
    SetMask(m, 14, {28, 29});
    SetMask(m, 17, {1, 7, 3, 18, 6, 9, 23, 11});
    SetMask(m, 22, {1, 7, 3, 6, 9, 11});
    ClearMask(m, 11, {2, 8, 25, 26, 21, 22, 5, 15, 16, 14, 17, 18, 11});
    SetMask(m, 9, {1, 7, 3, 10});
    SetMask(m, 19, {1, 7, 3, 11});
    SetMask(m, 20, {1, 3, 11, 24});
    SetMask(m, 10, {1, 3, 10});
    SetMask(m, 12, {1, 6, 7, 8, 9, 3, 10, 23});
    SetMask(m, 16, {1, 7, 3, 2, 8, 25, 6, 9, 10});
    m.SetActorLayer(13);

    // Debug colours.
    for (uint16_t layer = 0; layer < 30; ++layer) m.SetLayerDebugColor(layer, 0x440000FFu);
    m.SetLayerDebugColor(1, 0x44FF00FFu);
    m.SetLayerDebugColor(2, 0x88888800u);
    m.SetLayerDebugColor(21, 0x7F7F7F7Fu);
    m.SetLayerDebugColor(22, 0x7F7F7F7Fu);
    m.SetLayerDebugColor(3, 0x44FF0000u);
    m.SetLayerDebugColor(10, 0x4400FC7Cu);
    m.SetLayerDebugColor(11, 0x44FF00AAu);
}

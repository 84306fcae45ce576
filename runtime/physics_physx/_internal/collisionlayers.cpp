// The layer model of the collision manager: layer pairs, query masks, the default and character
// layer tables and the stored layers.
#include "runtime/physics_physx/_internal/collisionfilters.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

bool ZCollisionManager::ObjectsCollide(IPhysicsObject* a, IPhysicsObject* b) {
    if (a == nullptr || b == nullptr) return false;
    if (!LayerPairCollides(a->GetCollisionLayer(), b->GetCollisionLayer())) return false;
    return !static_cast<ZPhysicsObject*>(a)->IsIgnoring(static_cast<ZPhysicsObject*>(b));
}

uint32_t ZCollisionManager::GetLayerDebugColor(uint16_t layer) const { return m_aLayerDebugColor[layer & 31]; }

void ZCollisionManager::SetLayerDebugColor(uint16_t layer, uint32_t color) { m_aLayerDebugColor[layer & 31] = color; }

void ZCollisionManager::EnableLayerPair(uint32_t a, uint32_t b) {
    m_aLayerCollisionMask[a & 31] |= 1u << (b & 31);
    m_aLayerCollisionMask[b & 31] |= 1u << (a & 31);
    if (a < 32 && b < 32) {
        g_aLayerPairCollides[a][b].store(1, std::memory_order_relaxed);
        g_aLayerPairCollides[b][a].store(1, std::memory_order_relaxed);
    }
}

void ZCollisionManager::DisableLayerPair(uint32_t a, uint32_t b) {
    m_aLayerCollisionMask[a & 31] &= ~(1u << (b & 31));
    m_aLayerCollisionMask[b & 31] &= ~(1u << (a & 31));
    if (a < 32 && b < 32) {
        g_aLayerPairCollides[a][b].store(0, std::memory_order_relaxed);
        g_aLayerPairCollides[b][a].store(0, std::memory_order_relaxed);
    }
}

bool ZCollisionManager::LayerPairCollides(uint32_t a, uint32_t b) const {
    if (a > 31 || b > 31) return false;
    return g_aLayerPairCollides[a][b].load(std::memory_order_relaxed) != 0;
}

void ZCollisionManager::AddQueryLayer(uint32_t queryLayer, uint32_t layer) { m_aLayerQueryMask[queryLayer & 31] |= 1u << (layer & 31); }

void ZCollisionManager::RemoveQueryLayer(uint32_t queryLayer, uint32_t layer) {
    m_aLayerQueryMask[queryLayer & 31] &= ~(1u << (layer & 31));
}

bool ZCollisionManager::QueryHitsLayer(uint32_t queryLayer, uint32_t layer) const {
    return (m_aLayerQueryMask[queryLayer & 31] >> (layer & 31)) & 1u;
}

void ZCollisionManager::SetSweepFilterMask(uint32_t layer, uint32_t mask) { m_aLayerSweepFilterMask[layer & 31] = mask; }

void ZCollisionManager::SetDefaultLayer(uint8_t index, uint16_t layer) {
    if (index < DEFAULT_LAYER_NOT_FOUND) m_aDefaultLayers[index] = layer;
}

uint16_t ZCollisionManager::GetDefaultLayer(uint8_t index) const {
    return index < DEFAULT_LAYER_NOT_FOUND ? m_aDefaultLayers[index] : 0;
}

uint8_t ZCollisionManager::FindDefaultLayer(uint16_t layer) const {
    for (uint8_t i = 0; i < DEFAULT_LAYER_NOT_FOUND; ++i) {
        if (m_aDefaultLayers[i] == layer) return i;
    }
    return DEFAULT_LAYER_NOT_FOUND;
}

uint8_t ZCollisionManager::SwapKinematicIndex(uint8_t index) const {
    switch (index) {
    case DEFAULT_LAYER_KINEMATIC: return DEFAULT_LAYER_DYNAMIC;
    case DEFAULT_LAYER_KINEMATIC_TRANSPARENT: return DEFAULT_LAYER_DYNAMIC_TRANSPARENT;
    case DEFAULT_LAYER_DYNAMIC: return DEFAULT_LAYER_KINEMATIC;
    case DEFAULT_LAYER_DYNAMIC_TRANSPARENT: return DEFAULT_LAYER_KINEMATIC_TRANSPARENT;
    default: return DEFAULT_LAYER_NOT_FOUND;
    }
}

uint8_t ZCollisionManager::StaticIndexFor(uint8_t index) const {
    switch (index) {
    case DEFAULT_LAYER_KINEMATIC:
    case DEFAULT_LAYER_DYNAMIC: return DEFAULT_LAYER_STATIC;
    case DEFAULT_LAYER_KINEMATIC_TRANSPARENT:
    case DEFAULT_LAYER_DYNAMIC_TRANSPARENT: return DEFAULT_LAYER_STATIC_TRANSPARENT;
    default: return DEFAULT_LAYER_NOT_FOUND;
    }
}

void ZCollisionManager::SetCharacterLayer(uint8_t index, uint16_t layer) {
    if (index < CHARACTER_LAYER_NOT_FOUND) m_aCharacterLayers[index] = layer;
}

uint16_t ZCollisionManager::GetCharacterLayer(uint8_t index) const {
    return index < CHARACTER_LAYER_NOT_FOUND ? m_aCharacterLayers[index] : 0;
}

uint8_t ZCollisionManager::FindCharacterLayer(uint16_t layer) const {
    for (uint8_t i = 0; i < CHARACTER_LAYER_NOT_FOUND; ++i) {
        if (m_aCharacterLayers[i] == layer) return i;
    }
    return CHARACTER_LAYER_NOT_FOUND;
}

uint8_t ZCollisionManager::SwapCharacterIndex(uint8_t index) const {
    switch (index) {
    case CHARACTER_LAYER_PRIMARY: return CHARACTER_LAYER_ALTERNATE;
    case CHARACTER_LAYER_PRIMARY_TRANSPARENT: return CHARACTER_LAYER_ALTERNATE_TRANSPARENT;
    case CHARACTER_LAYER_ALTERNATE: return CHARACTER_LAYER_PRIMARY;
    case CHARACTER_LAYER_ALTERNATE_TRANSPARENT: return CHARACTER_LAYER_PRIMARY_TRANSPARENT;
    default: return CHARACTER_LAYER_NOT_FOUND;
    }
}

uint32_t ZCollisionManager::GetCollisionMaskExcluding(uint32_t layer) const {
    return m_aLayerCollisionMask[layer & 31] & ~(1u << (m_aDefaultLayers[DEFAULT_LAYER_EXCLUDED] & 31));
}

uint32_t ZCollisionManager::CollisionMaskForLayer(uint32_t value) const {
    if (value == 0xFFFFFFFFu) return 0xFFFFFFFFu;
    return GetCollisionMaskExcluding(LayerIndex(value));
}

void ZCollisionManager::GetContactGroupWord(SContactGroupWord& out, uint32_t index) const { out = m_nContactGroupWord[index & 1]; }

ZString ZCollisionManager::GetLayerName(uint32_t a, uint32_t b) const {
    return m_LayerCallbacks.pfnGetLayerName != nullptr ? m_LayerCallbacks.pfnGetLayerName(a, b) : ZString();
}

uint8_t ZCollisionManager::LayerUsesSecondContactGroup(uint32_t layer) const {
    if (m_LayerCallbacks.pfnLayerUsesSecondContactGroup == nullptr) return 1;
    return m_LayerCallbacks.pfnLayerUsesSecondContactGroup(layer) ? 1 : 0;
}

#pragma once
// A surface material: friction and restitution, and how they combine with the other surface's.
// Reference counted: creation gives one reference, every shape using the material holds another.
//
// The kit's contact solver has one friction coefficient per contact: the static friction is used
// for it (resting objects are held as firmly as the material says), the dynamic friction is kept
// for callers. Two touching objects combine the materials of their first shapes, each value by the
// larger of the two combine modes.
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsMaterial {
public:
    float getStaticFriction() const { return m_fStaticFriction; }
    float getDynamicFriction() const { return m_fDynamicFriction; }
    float getRestitution() const { return m_fRestitution; }
    // Negative or non-finite values are refused (reported) and leave the value.
    void setStaticFriction(float value);
    void setDynamicFriction(float value);
    void setRestitution(float value);
    uint8_t getFrictionCombineMode() const { return m_nFrictionCombine; }
    uint8_t getRestitutionCombineMode() const { return m_nRestitutionCombine; }
    void setFrictionCombineMode(uint8_t mode) { m_nFrictionCombine = mode <= CombineMode::eMAX ? mode : uint8_t(CombineMode::eAVERAGE); }
    void setRestitutionCombineMode(uint8_t mode) { m_nRestitutionCombine = mode <= CombineMode::eMAX ? mode : uint8_t(CombineMode::eAVERAGE); }
    uint16_t getConcreteType() const { return ConcreteType::eMATERIAL; }

    void acquireReference() { m_nReferences.fetch_add(1, std::memory_order_relaxed); }
    void release();
    uint32_t getReferenceCount() const { return m_nReferences.load(std::memory_order_relaxed); }

    void* userData = nullptr;

    // Combines two values by mode.
    static float Combine(float a, float b, uint8_t mode);

    // Kit internal: made by Physics::createMaterial.
    static PhysicsMaterial* Create(float staticFriction, float dynamicFriction, float restitution);

private:
    PhysicsMaterial() = default;
    ~PhysicsMaterial() = default;

    std::atomic<uint32_t> m_nReferences{1};
    float m_fStaticFriction = 0.5f;
    float m_fDynamicFriction = 0.5f;
    float m_fRestitution = 0.0f;
    uint8_t m_nFrictionCombine = CombineMode::eAVERAGE;
    uint8_t m_nRestitutionCombine = CombineMode::eAVERAGE;
};

} // namespace platform

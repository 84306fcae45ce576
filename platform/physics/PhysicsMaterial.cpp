#include "platform/physics/PhysicsMaterial.h"

#include <cmath>

#include "platform/physics/PhysicsFoundation.h"

namespace platform {

using namespace physics_detail;

namespace {
bool Usable(float value, const char* what) {
    if (std::isfinite(value) && value >= 0.0f) return true;
    VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "material %s must be finite and not negative", what);
    return false;
}
} // namespace

PhysicsMaterial* PhysicsMaterial::Create(float staticFriction, float dynamicFriction, float restitution) {
    if (!Usable(staticFriction, "static friction") || !Usable(dynamicFriction, "dynamic friction") ||
        !Usable(restitution, "restitution")) {
        return nullptr;
    }
    void* block = Allocate(sizeof(PhysicsMaterial), "PhysicsMaterial", __FILE__, __LINE__);
    if (block == nullptr) return nullptr;
    auto* material = new (block) PhysicsMaterial();
    material->m_fStaticFriction = staticFriction;
    material->m_fDynamicFriction = dynamicFriction;
    material->m_fRestitution = restitution;
    return material;
}

void PhysicsMaterial::release() {
    if (m_nReferences.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    this->~PhysicsMaterial();
    Deallocate(this);
}

void PhysicsMaterial::setStaticFriction(float value) {
    if (Usable(value, "static friction")) m_fStaticFriction = value;
}
void PhysicsMaterial::setDynamicFriction(float value) {
    if (Usable(value, "dynamic friction")) m_fDynamicFriction = value;
}
void PhysicsMaterial::setRestitution(float value) {
    if (Usable(value, "restitution")) m_fRestitution = value;
}

float PhysicsMaterial::Combine(float a, float b, uint8_t mode) {
    switch (mode) {
    case CombineMode::eMIN: return std::fmin(a, b);
    case CombineMode::eMULTIPLY: return a * b;
    case CombineMode::eMAX: return std::fmax(a, b);
    default: return 0.5f * (a + b);
    }
}

} // namespace platform

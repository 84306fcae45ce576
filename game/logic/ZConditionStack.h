#pragma once
// Small stateless entities:
//   ZSwizzleVectorToFloat  splits an SVector2, SVector3 or SColorRGB that arrives on a pin into its
//                          components and writes them to lists of float values, then signals Done
//   ZSwizzleFloatToVector  reads up to three float values (0 for an absent one) and sends them as
//                          an SVector2, SVector3 or SColorRGB
//   ZConditionStack        tests up to ten bool conditions in order and signals the output of the
//                          first true one (Condition0 .. Condition9), or Default
// Entries of the lists whose entity lacks the expected interface are skipped.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SVector.h"
#include "runtime/testlogic/IValueFloat.h"

class ZSwizzleVectorToFloat : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZSwizzleVectorToFloat)
public:
    explicit ZSwizzleVectorToFloat(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnVector2Pin(const SVector2& value);
    void OnVector3Pin(const SVector3& value) { Split(value.x, value.y, value.z); }
    void OnColorRGBPin(const SColorRGB& value) { Split(value.r, value.g, value.b); }

    TArray<TEntityRef<IValueFloat>> m_aValueXEntities;
    TArray<TEntityRef<IValueFloat>> m_aValueYEntities;
    TArray<TEntityRef<IValueFloat>> m_aValueZEntities;

private:
    void Split(float x, float y, float z);
};

class ZSwizzleFloatToVector : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZSwizzleFloatToVector)
public:
    explicit ZSwizzleFloatToVector(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnConstructVector2Pin();
    void OnConstructVector3Pin();
    void OnConstructColorRGBPin();

    TEntityRef<IValueFloat> m_rValueXEntity;
    TEntityRef<IValueFloat> m_rValueYEntity;
    TEntityRef<IValueFloat> m_rValueZEntity;

private:
    static float Read(const TEntityRef<IValueFloat>& source) { return source ? source->GetValue() : 0.0f; }
};

class ZConditionStack : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZConditionStack)
public:
    static constexpr uint32_t kMaxConditions = 10;

    explicit ZConditionStack(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void OnCheckPin();

    TArray<TEntityRef<IBoolCondition>> m_aConditions;
};

void DescribeSwizzleTypes(TArray<ZTypeInfo*>& out);

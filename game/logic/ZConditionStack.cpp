#include "game/logic/ZConditionStack.h"

#include "game/logic/LogicClassBuilder.h"

namespace {

constexpr uint32_t kVector2 = Crc32Of("Vector2");
constexpr uint32_t kVector3 = Crc32Of("Vector3");
constexpr uint32_t kColorRGB = Crc32Of("ColorRGB");
constexpr uint32_t kDefault = Crc32Of("Default");
static_assert(kVector2 == 0x29CA61A5u && kVector3 == 0x5ECD5133u && kColorRGB == 0x527E6261u && kDefault == 0x2CE33943u);
static_assert(Crc32Of("ConstructVector2") == 0xD5F3C675u && Crc32Of("ConstructVector3") == 0xA2F4F6E3u &&
              Crc32Of("ConstructColorRGB") == 0xD4518912u && Crc32Of("Check") == 0xFD4F8317u);

// The outputs of the condition stack, by position.
constexpr uint32_t kConditionOutputs[ZConditionStack::kMaxConditions] = {
    Crc32Of("Condition0"), Crc32Of("Condition1"), Crc32Of("Condition2"), Crc32Of("Condition3"),
    Crc32Of("Condition4"), Crc32Of("Condition5"), Crc32Of("Condition6"), Crc32Of("Condition7"),
    Crc32Of("Condition8"), Crc32Of("Condition9")};
static_assert(kConditionOutputs[0] == 0x54EE1A53u && kConditionOutputs[1] == 0x23E92AC5u &&
              kConditionOutputs[2] == 0xBAE07B7Fu && kConditionOutputs[3] == 0xCDE74BE9u &&
              kConditionOutputs[4] == 0x5383DE4Au && kConditionOutputs[5] == 0x2484EEDCu &&
              kConditionOutputs[6] == 0xBD8DBF66u && kConditionOutputs[7] == 0xCA8A8FF0u &&
              kConditionOutputs[8] == 0x5A359261u && kConditionOutputs[9] == 0x2D32A2F7u);

void SetAll(const TArray<TEntityRef<IValueFloat>>& targets, float value) {
    for (const TEntityRef<IValueFloat>& target : targets) {
        if (target) target->SetValue(value, true);
    }
}

} // namespace

void ZSwizzleVectorToFloat::OnVector2Pin(const SVector2& value) {
    const SVector2 copy = value;
    SetAll(m_aValueXEntities, copy.x);
    SetAll(m_aValueYEntities, copy.y);
    SignalOutputPin(logic_pins::kDone);
}

void ZSwizzleVectorToFloat::Split(float x, float y, float z) {
    SetAll(m_aValueXEntities, x);
    SetAll(m_aValueYEntities, y);
    SetAll(m_aValueZEntities, z);
    SignalOutputPin(logic_pins::kDone);
}

void ZSwizzleFloatToVector::OnConstructVector2Pin() {
    SVector2 value;
    value.x = Read(m_rValueXEntity);
    value.y = Read(m_rValueYEntity);
    SignalValuePin(*this, kVector2, &value);
}

void ZSwizzleFloatToVector::OnConstructVector3Pin() {
    SVector3 value;
    value.x = Read(m_rValueXEntity);
    value.y = Read(m_rValueYEntity);
    value.z = Read(m_rValueZEntity);
    SignalValuePin(*this, kVector3, &value);
}

void ZSwizzleFloatToVector::OnConstructColorRGBPin() {
    SColorRGB value;
    value.r = Read(m_rValueXEntity);
    value.g = Read(m_rValueYEntity);
    value.b = Read(m_rValueZEntity);
    SignalValuePin(*this, kColorRGB, &value);
}

void ZConditionStack::OnCheckPin() {
    for (uint32_t i = 0; i < m_aConditions.Size() && i < kMaxConditions; ++i) {
        const TEntityRef<IBoolCondition>& condition = m_aConditions[i];
        if (condition && condition->GetValue()) {
            SignalOutputPin(kConditionOutputs[i]);
            return;
        }
    }
    SignalOutputPin(kDefault);
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_ToFloatName("ZSwizzleVectorToFloat");
constinit STypeNameBuffer s_ToVectorName("ZSwizzleFloatToVector");
constinit STypeNameBuffer s_StackName("ZConditionStack");

} // namespace

void DescribeSwizzleTypes(TArray<ZTypeInfo*>& out) {
    using F = ZSwizzleVectorToFloat;
    out.PushBack(TLogicClass<F>(s_ToFloatName)
                     .Property<&F::m_aValueXEntities>("m_aValueXEntities", 1)
                     .Property<&F::m_aValueYEntities>("m_aValueYEntities", 1)
                     .Property<&F::m_aValueZEntities>("m_aValueZEntities", 1)
                     .Pin(kVector2, MakePinHandler(&F::OnVector2Pin))
                     .Pin(kVector3, MakePinHandler(&F::OnVector3Pin))
                     .Pin(kColorRGB, MakePinHandler(&F::OnColorRGBPin))
                     .Done());
    using V = ZSwizzleFloatToVector;
    out.PushBack(TLogicClass<V>(s_ToVectorName)
                     .Property<&V::m_rValueXEntity>("m_rValueXEntity", 1)
                     .Property<&V::m_rValueYEntity>("m_rValueYEntity", 1)
                     .Property<&V::m_rValueZEntity>("m_rValueZEntity", 1)
                     .Pin("ConstructVector2", MakePinHandler(&V::OnConstructVector2Pin))
                     .Pin("ConstructVector3", MakePinHandler(&V::OnConstructVector3Pin))
                     .Pin("ConstructColorRGB", MakePinHandler(&V::OnConstructColorRGBPin))
                     .Done());
    using S = ZConditionStack;
    out.PushBack(TLogicClass<S>(s_StackName)
                     .Property<&S::m_aConditions>("m_aConditions", 1)
                     .Pin("Check", MakePinHandler(&S::OnCheckPin))
                     .Done());
}

#pragma once
// Test support (header only; include it from tests only): a condition entity whose value the test
// sets. Its record (MakeRecord, deleted by the test with ZEntityType::Delete) lists IBoolCondition, so
// that entity references to IBoolCondition find it.
//
//   ZEntityType* record = ZTestBoolCondition::MakeRecord();
//   ZTestBoolCondition condition(record);
//   condition.m_bValue = true;
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/tests/EntityTestSupport.h"

class ZTestBoolCondition : public ZEntityImpl, public IBoolCondition {
public:
    explicit ZTestBoolCondition(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestBoolCondition>(), this); }
    void* QueryInterface(TypeID) override { return nullptr; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    bool GetValue() override { return m_bValue; }
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }

    static ZEntityType* MakeRecord() {
        return entity_test::MakeRecordWithInterfaces(
            {{TypeOf<IBoolCondition>(), BaseOffset<ZTestBoolCondition, IBoolCondition>() - 8}});
    }

    bool m_bValue = false;
};

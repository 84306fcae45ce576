// The float value manager and the test-logic module that builds it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/testlogic/ZRuntimeTestLogicModule.h"
#include "runtime/testlogic/ZValueFloatManager.h"

namespace {

// An entity that is a float value and a float listener.
class ZFloatProbe : public ZEntityImpl, public IValueFloat, public IValueFloatListener {
public:
    explicit ZFloatProbe(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    float GetValue() override { return m_fValue; }
    void SetValue(float value, bool) override { m_fValue = value; }
    void GetSaveValue(float& value) override { value = m_fValue; }
    void LoadValue(float value) override { m_fValue = value; }
    void OnValueChanged(const TEntityRef<IValueFloat>& value) override {
        m_aSeen.push_back(value->GetValue());
        if (m_OnChanged) m_OnChanged();
    }

    ZEntityRef Ref() { return GetEntityRef(); }
    TEntityRef<IValueFloat> AsValue() { return TEntityRef<IValueFloat>(GetEntityRef()); }
    TEntityRef<IValueFloatListener> AsListener() { return TEntityRef<IValueFloatListener>(GetEntityRef()); }

    float m_fValue = 0.0f;
    std::vector<float> m_aSeen;
    std::function<void()> m_OnChanged;
};

class FloatManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        record = ZEntityType::New();
        ZFloatProbe probe(record);
        const auto offset = [&](void* part) {
            return static_cast<char*>(part) - static_cast<char*>(probe.GetEntityRef().GetSlot());
        };
        record->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
        record->m_pInterfaces->PushBack({TypeOf<IValueFloat>(), offset(static_cast<IValueFloat*>(&probe))});
        record->m_pInterfaces->PushBack(
            {TypeOf<IValueFloatListener>(), offset(static_cast<IValueFloatListener*>(&probe))});
    }
    void TearDown() override {
        ZEntityType::Delete(record);
        DestroyEntitySlotTable();
    }
    std::unique_ptr<ZFloatProbe> Make(float value = 0.0f) {
        auto e = std::make_unique<ZFloatProbe>(record);
        e->m_fValue = value;
        return e;
    }

    ZEntityType* record = nullptr;
    ZValueFloatManager manager;
};

} // namespace

TEST_F(FloatManagerTest, AListenerAddedTwiceIsNotifiedOnceAndTheLastRemovalErasesTheKey) {
    auto value = Make(2.5f);
    auto listener = Make();
    manager.AddListener(value->Ref(), listener->AsListener());
    manager.AddListener(value->Ref(), listener->AsListener());
    manager.NotifyValueChanged(value->AsValue());
    EXPECT_EQ(listener->m_aSeen, std::vector<float>{2.5f});
    EXPECT_EQ(manager.GetValueCount(), 1u);
    manager.RemoveListener(value->Ref(), listener->Ref());
    EXPECT_EQ(manager.GetValueCount(), 0u);
    manager.NotifyValueChanged(value->AsValue());
    EXPECT_EQ(listener->m_aSeen.size(), 1u);
    manager.RemoveListener(value->Ref(), listener->Ref()); // unknown: ignored
}

TEST_F(FloatManagerTest, AListenerOfSeveralValuesHearsEachAndDroppedValuesLoseTheirListeners) {
    auto a = Make(1.0f), b = Make(2.0f);
    auto listener = Make();
    manager.AddListener(a->Ref(), listener->AsListener());
    manager.AddListener(b->Ref(), listener->AsListener());
    manager.NotifyValueChanged(b->AsValue());
    manager.NotifyValueChanged(a->AsValue());
    EXPECT_EQ(listener->m_aSeen, (std::vector<float>{2.0f, 1.0f}));
    manager.RemoveValue(a->Ref());
    EXPECT_EQ(manager.GetListeners(a->Ref()), nullptr);
    ASSERT_NE(manager.GetListeners(b->Ref()), nullptr);
}

TEST_F(FloatManagerTest, ListenersRemovedDuringANotificationAreNotCalledAfterwards) {
    auto value = Make(3.0f);
    auto first = Make(), second = Make(), third = Make();
    manager.AddListener(value->Ref(), first->AsListener());
    manager.AddListener(value->Ref(), second->AsListener());
    manager.AddListener(value->Ref(), third->AsListener());
    // The first removes itself and the third; the second is still called, the third not.
    first->m_OnChanged = [&] {
        manager.RemoveListener(value->Ref(), first->Ref());
        manager.RemoveListener(value->Ref(), third->Ref());
    };
    manager.NotifyValueChanged(value->AsValue());
    EXPECT_EQ(first->m_aSeen.size(), 1u);
    EXPECT_EQ(second->m_aSeen.size(), 1u);
    EXPECT_TRUE(third->m_aSeen.empty());
    // A listener that drops the whole value ends the notification.
    second->m_OnChanged = [&] { manager.RemoveValue(value->Ref()); };
    manager.AddListener(value->Ref(), third->AsListener());
    manager.NotifyValueChanged(value->AsValue());
    EXPECT_TRUE(third->m_aSeen.empty());
}

TEST(RuntimeTestLogicModule, RegistersTheValueInterfacesAndBuildsTheFloatManager) {
    ZRuntimeTestLogicModule module;
    EXPECT_EQ(module.GetName(), "Runtime.TestLogic"_zs);
    ASSERT_TRUE(module.Initialize());
    EXPECT_NE(ZValueFloatManager::GetInstance(), nullptr);
    for (const char* name : {"IValueIntGet", "IValueIntSet", "IValueIntSaveable", "IValueGuidGet", "IValueFloat",
                             "IValueFloatListener", "IValueVector2Get", "IValueVector2Set", "IValueVector3Get",
                             "IValueVector3Set", "IValueColorRGBGet", "IValueColorRGBSet", "ICameraController"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    module.Shutdown();
    EXPECT_EQ(ZValueFloatManager::GetInstance(), nullptr);
}

// The bool condition manager and the named game event manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"

namespace {

using Names = std::vector<std::string>;

// A listener entity: ZEntityImpl with IBoolConditionListener, found through its type record.
class ZListenerEntity : public ZEntityImpl, public IBoolConditionListener {
public:
    ZListenerEntity(ZEntityType* type, std::string name, std::vector<std::string>* log)
        : ZEntityImpl(SEntityConstructionArgs::ForType(type)), m_sName(std::move(name)), m_pLog(log) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override {
        m_pLog->push_back(m_sName + (value ? ":true" : ":false"));
    }
    void OnNamedGameEvent(uint32_t event) override { m_pLog->push_back(m_sName + ":event" + std::to_string(event)); }

    std::string m_sName;
    std::vector<std::string>* m_pLog;
};

// A condition entity.
class ZConditionEntity : public ZEntityImpl, public IBoolCondition {
public:
    explicit ZConditionEntity(ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    bool GetValue() override { return m_bValue; }
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }
    bool m_bValue = false;
};

template <typename TEntity, typename TInterface>
int64_t InterfaceDistance() {
    // The distance from the reference (the slot word 8 bytes into the object) to the interface part.
    alignas(TEntity) static unsigned char probe[sizeof(TEntity)];
    auto* object = reinterpret_cast<TEntity*>(probe);
    return reinterpret_cast<char*>(static_cast<TInterface*>(object)) - (reinterpret_cast<char*>(object) + 8);
}

class ConditionTest : public entity_test::SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        m_pListenerRecord = entity_test::MakeRecordWithInterfaces(
            {{TypeOf<IBoolConditionListener>(), InterfaceDistance<ZListenerEntity, IBoolConditionListener>()}});
        m_pConditionRecord = entity_test::MakeRecordWithInterfaces(
            {{TypeOf<IBoolCondition>(), InterfaceDistance<ZConditionEntity, IBoolCondition>()}});
    }
    void TearDown() override {
        ZEntityType::Delete(m_pListenerRecord);
        ZEntityType::Delete(m_pConditionRecord);
        SlotTableTest::TearDown();
    }
    TEntityRef<IBoolConditionListener> Listener(ZListenerEntity& entity) {
        return TEntityRef<IBoolConditionListener>(entity.GetEntityRef());
    }

    ZScopedTestApplication m_Application;
    ZEntityType* m_pListenerRecord = nullptr;
    ZEntityType* m_pConditionRecord = nullptr;
    ZBoolConditionManager m_Manager;
    std::vector<std::string> m_Log;
};

TEST_F(ConditionTest, ListenersAreCalledInOrderOnceEachAndTheLastFillsAGap) {
    ZConditionEntity condition(m_pConditionRecord);
    const TEntityRef<IBoolCondition> ref(condition.GetEntityRef());
    ASSERT_NE(ref.GetRawPointer(), nullptr);
    ZListenerEntity a(m_pListenerRecord, "A", &m_Log);
    ZListenerEntity b(m_pListenerRecord, "B", &m_Log);
    ZListenerEntity c(m_pListenerRecord, "C", &m_Log);
    m_Manager.AddListener(ref, Listener(a));
    m_Manager.AddListener(ref, Listener(a));
    m_Manager.AddListener(ref, Listener(b));
    m_Manager.AddListener(ref, Listener(c));
    m_Manager.NotifyListeners(ref, true);
    EXPECT_EQ(m_Log, (Names{"A:true", "B:true", "C:true"}));
    m_Log.clear();
    m_Manager.RemoveListener(ref, Listener(a));
    m_Manager.NotifyListeners(ref, false);
    EXPECT_EQ(m_Log, (Names{"C:false", "B:false"}));
}

TEST_F(ConditionTest, TheLastListenerTakesTheConditionsEntryWithIt) {
    ZConditionEntity condition(m_pConditionRecord);
    const TEntityRef<IBoolCondition> ref(condition.GetEntityRef());
    ZListenerEntity a(m_pListenerRecord, "A", &m_Log);
    ZListenerEntity stranger(m_pListenerRecord, "S", &m_Log);
    m_Manager.RemoveListener(ref, Listener(a)); // no entry: nothing
    m_Manager.AddListener(ref, Listener(a));
    m_Manager.RemoveListener(ref, Listener(stranger)); // not registered: nothing
    EXPECT_EQ(m_Manager.GetConditionCount(), 1u);
    m_Manager.RemoveListener(ref, Listener(a));
    EXPECT_EQ(m_Manager.GetConditionCount(), 0u);
    EXPECT_EQ(m_Manager.GetListeners(ref), nullptr);
    m_Manager.NotifyListeners(ref, true);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(ConditionTest, StoppingTheGameLoopDropsEveryRegistration) {
    ZGameTimeManager clock;
    ZGameLoopManager loop;
    m_Manager.RegisterWithGameLoop(loop);
    ZConditionEntity condition(m_pConditionRecord);
    const TEntityRef<IBoolCondition> ref(condition.GetEntityRef());
    ZListenerEntity a(m_pListenerRecord, "A", &m_Log);
    loop.SetPlayMode(ePlayMode_Playing);
    m_Manager.AddListener(ref, Listener(a));
    loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_EQ(m_Manager.GetConditionCount(), 0u);
    {
        ZBoolConditionManager second;
        second.RegisterWithGameLoop(loop);
        EXPECT_EQ(loop.GetListenerCount("Stop"_zs), 2u);
    }
    EXPECT_EQ(loop.GetListenerCount("Stop"_zs), 1u); // the manager that went took its listeners along
}

class NamedEventTest : public entity_test::SlotTableTest {
protected:
    ZEntityType m_Record;
    ZNamedGameEventManager m_Manager;
    std::vector<std::string> m_Log;
};

TEST_F(NamedEventTest, EntitiesRegisteredForAnEventHearItOnceInOrder) {
    ZListenerEntity a(&m_Record, "A", &m_Log);
    ZListenerEntity b(&m_Record, "B", &m_Log);
    EXPECT_TRUE(m_Manager.AddListener(eNamedGameEvent_SceneStarting, &a));
    EXPECT_TRUE(m_Manager.AddListener(eNamedGameEvent_SceneStarting, &a));
    EXPECT_TRUE(m_Manager.AddListener(eNamedGameEvent_SceneStarting, &b));
    EXPECT_TRUE(m_Manager.AddListener(eNamedGameEvent_PlayingAfterLoad, &b));
    EXPECT_FALSE(m_Manager.AddListener(ENamedGameEvents(3), &a));
    EXPECT_FALSE(m_Manager.AddListener(ENamedGameEvents(-1), &a));
    m_Manager.RaiseEvent(eNamedGameEvent_SceneStarting);
    m_Manager.RaiseEvent(eNamedGameEvent_PlayingAfterLoad);
    m_Manager.RaiseEvent(eNamedGameEvent_IntroCutStart); // no listeners
    m_Manager.RaiseEvent(ENamedGameEvents(3));
    EXPECT_EQ(m_Log, (Names{"A:event2", "B:event2", "B:event1"}));
    EXPECT_FALSE(m_Manager.IsRaising());
    m_Manager.RemoveListener(eNamedGameEvent_SceneStarting, &a);
    m_Manager.RemoveListener(eNamedGameEvent_SceneStarting, &a);
    EXPECT_EQ(m_Manager.GetListenerCount(eNamedGameEvent_SceneStarting), 1u);
}

} // namespace

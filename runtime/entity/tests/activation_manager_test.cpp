// The activation manager: order by priority, the cursors' invariant while entities and delegates
// come and go, and passes run again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/entity/ZActivationManager.h"

namespace {

using Names = std::vector<std::string>;

// An entity that logs its activation calls.
class ZLoggingEntity : public entity_test::ZPlainEntity {
public:
    ZLoggingEntity(const ZEntityType* type, std::string name, std::vector<std::string>* log)
        : ZPlainEntity(type), m_sName(std::move(name)), m_pLog(log) {}
    void Activate(uint32_t priority) override {
        m_pLog->push_back("+" + m_sName + "@" + std::to_string(priority));
        if (m_pOnActivate != nullptr) m_pOnActivate(*this);
    }
    void Deactivate(uint32_t priority) override { m_pLog->push_back("-" + m_sName + "@" + std::to_string(priority)); }

    std::string m_sName;
    std::vector<std::string>* m_pLog;
    void (*m_pOnActivate)(ZLoggingEntity&) = nullptr;
    ZActivationManager* m_pManager = nullptr;
    ZLoggingEntity* m_pOther = nullptr;
};

// A service with an activation delegate.
struct SService {
    std::string m_sName;
    std::vector<std::string>* m_pLog;
    void (*m_pAction)(SService&) = nullptr;
    ZActivationManager* m_pManager = nullptr;
    SService* m_pOther = nullptr;
    void OnActivation(bool activate, int32_t priority) {
        m_pLog->push_back((activate ? "+" : "-") + m_sName + "@" + std::to_string(priority));
        if (activate && m_pAction != nullptr) m_pAction(*this);
    }
    ActivationDelegate Delegate() { return ActivationDelegate(this, &SService::OnActivation); }
};

class ActivationTest : public entity_test::SlotTableTest {
protected:
    ZLoggingEntity& Entity(const std::string& name) {
        m_aEntities.push_back(std::make_unique<ZLoggingEntity>(&m_Record, name, &m_Log));
        m_aEntities.back()->m_pManager = &m_Manager;
        return *m_aEntities.back();
    }
    SService& Service(const std::string& name) {
        m_aServices.push_back(std::make_unique<SService>(SService{name, &m_Log}));
        m_aServices.back()->m_pManager = &m_Manager;
        return *m_aServices.back();
    }
    static bool IsActivated(const ZLoggingEntity& entity) {
        return entity.HasEntityState(ZEntityImpl::STATE_ACTIVATED);
    }

    ZEntityType m_Record;
    ZActivationManager m_Manager;
    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<ZLoggingEntity>> m_aEntities;
    std::vector<std::unique_ptr<SService>> m_aServices;
};

TEST_F(ActivationTest, PrioritiesActivateUpwardsAndDeactivateDownwards) {
    m_Manager.RegisterEntity(&Entity("five"), 5);
    m_Manager.RegisterEntity(&Entity("one"), 1);
    m_Manager.RegisterEntity(&Entity("three"), 3);
    m_Manager.RegisterEntity(&Entity("three-b"), 3);
    m_Manager.RegisterEntity(m_aEntities[0].get(), 5); // already there: nothing
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+one@1", "+three@3", "+three-b@3", "+five@5"}));
    EXPECT_EQ(m_Manager.GetState(), ZActivationManager::STATE_ACTIVE);
    EXPECT_TRUE(IsActivated(*m_aEntities[0]));
    m_Log.clear();
    m_Manager.Deactivate();
    EXPECT_EQ(m_Log, (Names{"-five@5", "-three-b@3", "-three@3", "-one@1"}));
    EXPECT_EQ(m_Manager.GetState(), ZActivationManager::STATE_INACTIVE);
    EXPECT_FALSE(IsActivated(*m_aEntities[0]));

    // Everything stays registered: the next pass activates it all again.
    m_Log.clear();
    m_Manager.Activate();
    EXPECT_EQ(m_Log.size(), 4u);
}

TEST_F(ActivationTest, AnEntityAlreadyActivatedIsPassedOverAndALaterPassOnlyActivatesWhatIsNew) {
    ZLoggingEntity& early = Entity("early");
    early.SetEntityStateBits(ZEntityImpl::STATE_ACTIVATED);
    m_Manager.RegisterEntity(&early, 2);
    m_Manager.RegisterEntity(&Entity("plain"), 2);
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+plain@2"}));
    m_Log.clear();
    m_Manager.RegisterEntity(&Entity("late"), 0);
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+late@0"}));
}

TEST_F(ActivationTest, AnEntityUnregisteredWhileActiveIsDeactivatedExactlyOnce) {
    ZLoggingEntity& a = Entity("a");
    ZLoggingEntity& b = Entity("b");
    m_Manager.RegisterEntity(&a, 4);
    m_Manager.RegisterEntity(&b, 4);
    m_Manager.Activate();
    m_Log.clear();
    m_Manager.UnregisterEntity(&a, 4);
    m_Manager.UnregisterEntity(&a, 4); // not registered any more: nothing
    EXPECT_EQ(m_Log, (Names{"-a@4"}));
    m_Log.clear();
    m_Manager.Deactivate();
    EXPECT_EQ(m_Log, (Names{"-b@4"}));
}

TEST_F(ActivationTest, UnregisteringAnEntityThePassHasNotReachedCallsNothing) {
    // The first entity's activation unregisters the third; the fourth moves into its place and is
    // activated when the pass gets there.
    ZLoggingEntity& first = Entity("first");
    Entity("second");
    ZLoggingEntity& third = Entity("third");
    Entity("fourth");
    for (auto& entity : m_aEntities) m_Manager.RegisterEntity(entity.get(), 7);
    first.m_pOther = &third;
    first.m_pOnActivate = [](ZLoggingEntity& me) { me.m_pManager->UnregisterEntity(me.m_pOther, 7); };
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+first@7", "+second@7", "+fourth@7"}));
}

TEST_F(ActivationTest, AnEntityMovedFromAboveTheCursorIntoAnActivatedPositionIsActivatedAtOnce) {
    ZLoggingEntity& a = Entity("a");
    ZLoggingEntity& b = Entity("b");
    m_Manager.RegisterEntity(&a, 3);
    m_Manager.RegisterEntity(&b, 3);
    m_Manager.Activate();
    ZLoggingEntity& c = Entity("c");
    m_Manager.RegisterEntity(&c, 3); // above the cursor until the next pass
    m_Log.clear();
    m_Manager.UnregisterEntity(&a, 3); // c moves into position 0, below the cursor
    EXPECT_EQ(m_Log, (Names{"-a@3", "+c@3"}));
    m_Log.clear();
    m_Manager.Activate();
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(ActivationTest, DelegatesFollowTheSameOrderAndGetFalseWhenTheyGo) {
    SService& low = Service("low");
    SService& high = Service("high");
    SService& never = Service("never");
    m_Manager.RegisterDelegate(high.Delegate(), 20);
    m_Manager.RegisterDelegate(low.Delegate(), 10);
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+low@10", "+high@20"}));
    m_Log.clear();
    m_Manager.Unregister(high.Delegate(), 20);
    m_Manager.RegisterDelegate(never.Delegate(), 30);
    m_Manager.Unregister(never.Delegate(), 30); // never called with true: removed silently
    EXPECT_EQ(m_Log, (Names{"-high@20"}));
    m_Log.clear();
    m_Manager.Deactivate();
    EXPECT_EQ(m_Log, (Names{"-low@10"}));
}

TEST_F(ActivationTest, ADelegateRegisteredAtALowerPriorityDuringAPassIsCalledInASecondSweep) {
    SService& starter = Service("starter");
    SService& helper = Service("helper");
    starter.m_pOther = &helper;
    starter.m_pAction = [](SService& me) {
        me.m_pManager->RegisterDelegate(me.m_pOther->Delegate(), 1);
        me.m_pAction = nullptr;
    };
    m_Manager.RegisterDelegate(starter.Delegate(), 9);
    m_Manager.Activate();
    EXPECT_EQ(m_Log, (Names{"+starter@9", "+helper@1"}));
}

TEST_F(ActivationTest, UnregisteringWhatIsNotRegisteredOnlyCreatesTheBucket) {
    m_Manager.UnregisterEntity(&Entity("ghost"), 12);
    m_Manager.Unregister(Service("ghost").Delegate(), 13);
    EXPECT_EQ(m_Manager.GetBucketCount(), 2);
    EXPECT_TRUE(m_Log.empty());
}

} // namespace

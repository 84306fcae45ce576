// The sound ambience manager: requests kept until it runs, one active ambience, stopping all; the
// last-passed sound gate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/audio_wwise/ZSoundAmbienceManager.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/tests/EntityTestSupport.h"

namespace {

// An ambience that logs what it is told ("+" activate, "-" deactivate, "!" at once).
class ZTestAmbience : public ZEntityImpl, public ISoundAmbienceElement {
public:
    ZTestAmbience(const ZEntityType* type, std::string* log, char name)
        : ZEntityImpl(SEntityConstructionArgs::ForType(type)), m_pLog(log), m_cName(name) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestAmbience>(), this); }
    void* QueryInterface(TypeID) override { return nullptr; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void Activate(bool immediate) override { Log('+', immediate); }
    void Deactivate(bool immediate) override { Log('-', immediate); }

    static ZEntityType* MakeRecord() {
        return entity_test::MakeRecordWithInterfaces(
            {{TypeOf<ISoundAmbienceElement>(), BaseOffset<ZTestAmbience, ISoundAmbienceElement>() - 8}});
    }
    TEntityRef<ISoundAmbienceElement> Ref() { return TEntityRef<ISoundAmbienceElement>(GetEntityRef()); }

private:
    void Log(char what, bool immediate) {
        *m_pLog += what;
        *m_pLog += m_cName;
        if (immediate) *m_pLog += '!';
        *m_pLog += ' ';
    }
    std::string* m_pLog;
    char m_cName;
};

class SoundAmbience : public entity_test::SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        m_pRecord = ZTestAmbience::MakeRecord();
        m_pA = std::make_unique<ZTestAmbience>(m_pRecord, &m_sLog, 'a');
        m_pB = std::make_unique<ZTestAmbience>(m_pRecord, &m_sLog, 'b');
    }
    void TearDown() override {
        m_pA.reset();
        m_pB.reset();
        ZEntityType::Delete(m_pRecord);
        SlotTableTest::TearDown();
    }
    ZEntityType* m_pRecord = nullptr;
    std::string m_sLog;
    std::unique_ptr<ZTestAmbience> m_pA;
    std::unique_ptr<ZTestAmbience> m_pB;
    ZSoundAmbienceManager m_Manager;
};

TEST_F(SoundAmbience, ARequestBeforeTheFirstUpdateWaitsAndTheLatestWins) {
    m_Manager.RegisterAmbience(m_pA->Ref());
    m_Manager.RegisterAmbience(m_pB->Ref());
    m_Manager.RegisterAmbience(m_pA->Ref());
    EXPECT_EQ(m_Manager.GetRegisteredCount(), 2u);
    m_Manager.SetActiveAmbience(m_pA->Ref(), false);
    m_Manager.SetActiveAmbience(m_pB->Ref(), true);
    EXPECT_TRUE(m_Manager.HasPendingAmbience());
    EXPECT_EQ(m_sLog, "");
    m_Manager.Update();
    EXPECT_FALSE(m_Manager.HasPendingAmbience());
    EXPECT_EQ(m_sLog, "+b! ");
    EXPECT_EQ(m_Manager.GetActiveAmbience(), m_pB->Ref());
    // Running: at once; the previous one goes first; the active one again changes nothing.
    m_Manager.SetActiveAmbience(m_pA->Ref(), false);
    m_Manager.SetActiveAmbience(m_pA->Ref(), false);
    EXPECT_EQ(m_sLog, "+b! -b +a ");
}

TEST_F(SoundAmbience, StoppingAllDeactivatesEveryElementAtOnce) {
    m_Manager.RegisterAmbience(m_pA->Ref());
    m_Manager.RegisterAmbience(m_pB->Ref());
    m_Manager.Update();
    m_Manager.SetActiveAmbience(m_pA->Ref(), false);
    m_sLog.clear();
    m_Manager.StopAllAmbiences();
    EXPECT_EQ(m_sLog, "-a! -b! ");
    EXPECT_EQ(m_Manager.GetActiveAmbience().GetRawPointer(), nullptr);
    // An unregistered element is forgotten as active and as pending.
    m_Manager.SetActiveAmbience(m_pB->Ref(), false);
    m_Manager.UnregisterAmbience(m_pB->Ref());
    EXPECT_EQ(m_Manager.GetActiveAmbience().GetRawPointer(), nullptr);
    EXPECT_EQ(m_Manager.GetRegisteredCount(), 1u);

    LastPassedSoundGate() = m_pA->GetEntityRef();
    EXPECT_EQ(LastPassedSoundGate(), m_pA->GetEntityRef());
    LastPassedSoundGate() = ZEntityRef();
}

} // namespace

// The sequence entity's play state and stop.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/sequence/ZSequenceEntity.h"

namespace {

struct SStops {
    int m_nCount = 0;
    bool m_bLastFlag = false;
    void OnStopped(ZSequenceEntity*, bool flag) {
        ++m_nCount;
        m_bLastFlag = flag;
    }
};

} // namespace

TEST(SequenceEntity, StopEndsPlayingOnceAndAnnouncesItsFlag) {
    ASSERT_TRUE(CreateEntitySlotTable());
    RegisterSequenceTypes();
    SNativeEntityType type;
    ASSERT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZSequenceEntity>()), nullptr, type));
    {
        auto sequence = std::make_unique<ZSequenceEntity>(SEntityConstructionArgs::ForType(type.m_pType));
        SStops stops;
        sequence->GetStoppedEvent().AddListener(ZDelegate<void(ZSequenceEntity*, bool)>(&stops, &SStops::OnStopped));
        sequence->Stop(true); // not playing: nothing
        EXPECT_EQ(stops.m_nCount, 0);
        sequence->Play();
        EXPECT_TRUE(sequence->IsPlaying());
        sequence->Stop(true);
        EXPECT_FALSE(sequence->IsPlaying());
        EXPECT_EQ(stops.m_nCount, 1);
        EXPECT_TRUE(stops.m_bLastFlag);
        sequence->Play();
        static_cast<IEntity*>(sequence.get())->Stop(); // the stop hook
        EXPECT_EQ(stops.m_nCount, 2);
        EXPECT_FALSE(stops.m_bLastFlag);
    }
    DestroyEntitySlotTable();
}

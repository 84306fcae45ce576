// The global bone registry: the built-in ids, registration order, case, flags, resets and a store
// that grows past its first block.
#include <gtest/gtest.h>

#include <string>

#include "runtime/animation/ZGlobalBoneRegistry.h"

namespace {

TEST(GlobalBoneRegistryTest, BuiltInNamesHaveTheirIdsInAnyCase) {
    ZGlobalBoneRegistry registry;
    EXPECT_EQ(registry.GetBoneId("ground"), 0);
    EXPECT_EQ(registry.GetBoneId("spine2"), 4);
    EXPECT_EQ(registry.GetBoneId("SPINE2"), 4);
    EXPECT_EQ(registry.GetBoneId("r_clavicle"), 49);
    EXPECT_EQ(registry.GetBoneId("pistol_holster_attacher"), 143);
    EXPECT_EQ(registry.GetBoneName(4), ZString("spine2"_zs));
    EXPECT_TRUE(registry.GetBoneName(9999).IsEmpty());
    EXPECT_EQ(registry.GetRegisteredCount(), 144u);
}

TEST(GlobalBoneRegistryTest, NewNamesTakeTheNextIdsAndAreStoredOnceLowerCased) {
    ZGlobalBoneRegistry registry;
    const uint32_t used = registry.GetNameStoreUsed();
    EXPECT_EQ(registry.GetBoneId("Tail_01"), 144);
    EXPECT_EQ(registry.GetBoneId("tail_02"), 145);
    EXPECT_EQ(registry.GetBoneId("TAIL_01"), 144);
    EXPECT_EQ(registry.GetNameStoreUsed(), used + 16);
    EXPECT_EQ(registry.GetBoneName(144), ZString("tail_01"_zs));
    EXPECT_EQ(registry.FindBoneId(ZString("tail_02"_zs)), 145);
    EXPECT_EQ(registry.FindBoneId(ZString("tail_03"_zs)), -1);
    // Only ASCII letters fold: a byte above 0x7F stays as it is.
    EXPECT_EQ(registry.GetBoneId("\xC3\x89p"), 146);
    EXPECT_EQ(registry.GetBoneName(146), ZString("\xC3\x89p"_zs));
}

TEST(GlobalBoneRegistryTest, FlagsComeFromTheWordsInTheName) {
    ZGlobalBoneRegistry registry;
    struct SCase {
        const char* m_pName;
        uint8_t m_nBits;
    } cases[] = {{"xtra_align_neck", SBoneFlags::kXtra},     {"r_hand_attacher", SBoneFlags::kAttacher},
                 {"lthightwist1", SBoneFlags::kTwist},       {"ground", SBoneFlags::kGround},
                 {"My_Alligner_Xtra", SBoneFlags::kAlligner | SBoneFlags::kXtra}, {"pelvis", 0}};
    for (const SCase& c : cases) {
        EXPECT_EQ(registry.GetBoneFlags(registry.GetBoneId(c.m_pName)).m_nBits, c.m_nBits) << c.m_pName;
    }
    for (int32_t id = 0; id < 144; ++id) EXPECT_FALSE(registry.GetBoneFlags(id).bAlligner()) << id;
    EXPECT_EQ(registry.GetBoneFlags(5000).m_nBits, 0);
}

TEST(GlobalBoneRegistryTest, AResetForgetsNewNamesAndRaisesItsEventOnce) {
    ZGlobalBoneRegistry registry;
    registry.GetBoneId("tail_01");
    int raised = 0;
    struct SListener {
        int* m_pCount;
        void OnReset() { ++*m_pCount; }
    } listener{&raised};
    const ZDelegate<void()> delegate(&listener, &SListener::OnReset);
    registry.AddResetListener(delegate);
    registry.Reset();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(registry.FindBoneId(ZString("tail_01"_zs)), -1);
    EXPECT_EQ(registry.GetBoneId("other"), 144);
    registry.RemoveResetListener(delegate);
    registry.Reset();
    EXPECT_EQ(raised, 1);
}

TEST(GlobalBoneRegistryTest, TheNameStoreGrowsInsteadOfOverflowing) {
    ZGlobalBoneRegistry registry;
    const std::string stem(200, 'b');
    ZString first;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = stem + std::to_string(i);
        EXPECT_EQ(registry.GetBoneId(name.c_str()), 144 + i);
        if (i == 0) first = registry.GetBoneName(144);
    }
    EXPECT_GT(registry.GetNameStoreUsed(), ZGlobalBoneRegistry::kNameStoreBytes);
    // Names stored before the store grew keep their characters.
    EXPECT_EQ(std::string(first.CStr()), stem + "0");
    EXPECT_EQ(std::string(registry.GetBoneName(144 + 999).CStr()), stem + "999");
    EXPECT_EQ(registry.GetBoneId((stem + "640").c_str()), 144 + 640);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "runtime/core/containers/THashSet.h"

TEST(THashSet, InsertKeepsOneCopyOfEachKeyAndAnswersTheStoredOne) {
    THashSet<int32_t> set;
    EXPECT_TRUE(set.IsEmpty());
    const int32_t* first = set.Insert(-7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, -7);
    EXPECT_EQ(set.Insert(-7), first);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_TRUE(set.Contains(-7));
    EXPECT_FALSE(set.Contains(7));
    EXPECT_FALSE(set.Erase(7));
    EXPECT_TRUE(set.Erase(-7));
    EXPECT_FALSE(set.Contains(-7));
    EXPECT_TRUE(set.IsEmpty());
}

TEST(THashSet, MatchesAnOrderedSetThroughGrowthErasesAndClear) {
    THashSet<int32_t> set;
    std::set<int32_t> reference;
    std::mt19937 random(37);
    for (int i = 0; i < 5000; ++i) {
        const int32_t key = int32_t(random() % 700) - 350;
        if (random() % 3 == 0) {
            EXPECT_EQ(set.Erase(key), reference.erase(key) == 1) << key;
        } else {
            set.Insert(key);
            reference.insert(key);
        }
    }
    EXPECT_EQ(set.Count(), reference.size());
    std::set<int32_t> walked;
    for (const int32_t key : set) EXPECT_TRUE(walked.insert(key).second) << "key walked twice: " << key;
    EXPECT_EQ(walked, reference);
    set.Clear();
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(set.begin(), set.end());
    set.Insert(3);
    EXPECT_TRUE(set.Contains(3));
}

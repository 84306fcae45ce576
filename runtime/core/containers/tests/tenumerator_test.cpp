#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TArrayEnumerator.h"
#include "runtime/core/containers/TEnumerator.h"

namespace {

// Steps through an int array and counts how often it is released.
class ZCountedReleaseImpl final : public IEnumeratorImpl {
public:
    void* Next(void* position) override { return static_cast<int*>(position) + 1; }
    void Release() override { ++m_nReleases; }
    int m_nReleases = 0;
};

std::vector<int> Walk(TEnumerator<int>& e) {
    std::vector<int> seen;
    for (; !e.IsDone(); e.Next()) seen.push_back(e.Current());
    return seen;
}

TEST(TEnumerator, WalksCountsAndRangesOverTheSameElements) {
    TArray<int> values;
    for (int i = 1; i <= 4; ++i) values.PushBack(i * 10);
    TEnumerator<int> e(values.Begin(), values.End(), TArrayEnumerator<int>::Get());
    EXPECT_EQ(e.CountRemaining(), 4);
    std::vector<int> ranged;
    for (int v : e) ranged.push_back(v);
    EXPECT_EQ(ranged, (std::vector<int>{10, 20, 30, 40}));
    e.Next();
    EXPECT_EQ(e.CountRemaining(), 3); // counting and ranging did not move the walk
    EXPECT_EQ(Walk(e), (std::vector<int>{20, 30, 40}));
    EXPECT_EQ(e.CountRemaining(), 0);
}

TEST(TEnumerator, TheImplementationIsReleasedOnceAcrossMoves) {
    int items[3] = {1, 2, 3};
    ZCountedReleaseImpl impl;
    {
        TEnumerator<int> first(items, items + 3, &impl);
        first.Next();
        TEnumerator<int> second(std::move(first));
        EXPECT_TRUE(first.IsDone()); // NOLINT: a moved-from enumerator is done
        EXPECT_EQ(first.CountRemaining(), 0);
        EXPECT_EQ(Walk(second), (std::vector<int>{2, 3}));
        EXPECT_EQ(impl.m_nReleases, 0);
    }
    EXPECT_EQ(impl.m_nReleases, 1);
}

} // namespace

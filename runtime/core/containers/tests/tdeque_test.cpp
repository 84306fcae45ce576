#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/containers/TDeque.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"

namespace {

// Counts live objects so that every construction is matched by one destruction.
struct Tracked {
    static inline int s_nLive = 0;
    int m_nValue;
    Tracked(int value = -1) : m_nValue(value) { ++s_nLive; }
    Tracked(const Tracked& other) : m_nValue(other.m_nValue) { ++s_nLive; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --s_nLive; }
};

template <typename T>
std::vector<int> Contents(TDeque<T>& deque) {
    std::vector<int> out;
    for (auto it = deque.begin(); it != deque.end(); ++it) out.push_back(int(*it));
    return out;
}

TEST(TDeque, FirstPushAtEitherEndAllocatesAMapOfEightAndOneBlock) {
    for (bool atFront : {false, true}) {
        ZScopedCountingAllocator counter;
        TDeque<int> deque(4);
        EXPECT_EQ(deque.Front(), nullptr);
        *(atFront ? deque.PushFront() : deque.PushBack()) = 5;
        EXPECT_EQ(deque.GetMapSize(), 8u);
        EXPECT_EQ(counter->m_nAllocations, 2) << "map and one block";
        EXPECT_EQ(*deque.Front(), 5);
        EXPECT_EQ(deque.Size(), 1u);
    }
}

TEST(TDeque, FullMapGrowsByHalfWithoutMovingElements) {
    ZScopedCountingAllocator counter;
    TDeque<int> deque(4);
    std::vector<int*> addresses;
    for (int i = 0; i < 32; ++i) addresses.push_back(deque.PushBack(i));
    EXPECT_EQ(deque.GetMapSize(), 8u);
    EXPECT_EQ(counter->m_nAllocations, 9) << "map and 8 blocks";

    deque.PushBack(32);
    EXPECT_EQ(deque.GetMapSize(), 12u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(&deque[i], addresses[i]) << i;

    // Map sizes 8, 12, 18, 27, 40.
    std::vector<uint32_t> sizes = {12};
    for (int i = 33; i < 40 * 4; ++i) {
        deque.PushBack(i);
        if (deque.GetMapSize() != sizes.back()) sizes.push_back(deque.GetMapSize());
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{12, 18, 27, 40}));
    for (int i = 0; i < 40 * 4; ++i) ASSERT_EQ(deque[i], i);
}

TEST(TDeque, RingWrapsWithoutGrowingWhileABlockStaysFree) {
    ZScopedCountingAllocator counter;
    TDeque<int> deque(4);
    for (int i = 0; i < 28; ++i) deque.PushBack(i); // 7 of 8 blocks
    const int64_t allocations = counter->m_nAllocations;
    std::deque<int> model(28);
    for (int i = 0; i < 28; ++i) model[i] = i;
    for (int round = 0; round < 200; ++round) {
        deque.PushFront(1000 + round);
        deque.PopBack();
        model.push_front(1000 + round);
        model.pop_back();
    }
    EXPECT_EQ(deque.GetMapSize(), 8u);
    EXPECT_EQ(counter->m_nAllocations, allocations + 1) << "only the eighth block is added";
    EXPECT_EQ(Contents(deque), std::vector<int>(model.begin(), model.end()));
}

TEST(TDeque, GrowingAWrappedRingPutsTheFirstBlockAtSlotZero) {
    TDeque<int> deque(4);
    for (int i = 0; i < 4; ++i) deque.PushBack(100 + i);
    for (int i = 0; i < 28; ++i) deque.PushFront(99 - i); // wraps to the end of the ring
    ASSERT_EQ(deque.GetMapSize(), 8u);
    ASSERT_GE(deque.GetFirst(), 4u);
    std::vector<int*> addresses;
    for (uint32_t i = 0; i < deque.Size(); ++i) addresses.push_back(&deque[i]);

    deque.PushBack(104);
    EXPECT_EQ(deque.GetMapSize(), 12u);
    EXPECT_LT(deque.GetFirst(), 4u);
    for (uint32_t i = 0; i < addresses.size(); ++i) EXPECT_EQ(&deque[i], addresses[i]) << i;
    for (uint32_t i = 0; i < deque.Size(); ++i) EXPECT_EQ(deque[i], int(72 + i)) << i;
}

TEST(TDeque, PoppingTheOnlyElementResetsFirst) {
    TDeque<int> deque(4);
    deque.PushBack(1);
    deque.PushFront(0);
    ASSERT_NE(deque.GetFirst(), 0u);
    deque.PopFront();
    deque.PopBack();
    EXPECT_EQ(deque.GetFirst(), 0u);
    EXPECT_TRUE(deque.IsEmpty());
    EXPECT_EQ(deque.Front(), nullptr);
}

TEST(TDeque, InsertAndEraseMoveOnlyTheShorterHalf) {
    struct {
        bool insert;
        uint32_t k;
        bool frontMoves; // else the back half moves
    } cases[] = {{true, 2, true}, {true, 7, false}, {false, 2, true}, {false, 7, false}};
    for (const auto& c : cases) {
        TDeque<int> deque(4);
        std::vector<int> model;
        for (int i = 0; i < 10; ++i) {
            deque.PushBack(i);
            model.push_back(i);
        }
        int* first = &deque[0];
        int* last = &deque[9];
        auto it = c.insert ? deque.Insert(c.k, 42) : deque.Erase(c.k);
        if (c.insert) {
            model.insert(model.begin() + c.k, 42);
        } else {
            model.erase(model.begin() + c.k);
        }
        EXPECT_EQ(Contents(deque), model) << c.insert << " " << c.k;
        EXPECT_EQ(it.m_nIndex, c.k);
        EXPECT_EQ(*it, model[c.k]);
        // The untouched end keeps its element at the same address.
        if (c.frontMoves) {
            EXPECT_EQ(&deque[deque.Size() - 1], last);
        } else {
            EXPECT_EQ(&deque[0], first);
        }
    }
}

TEST(TDeque, InsertAtTheEndsAndOfOwnElement) {
    TDeque<int> deque(4);
    deque.Insert(0u, 2);
    deque.Insert(0u, 0);
    deque.Insert(2u, 3);
    deque.Insert(1u, deque[0]); // a reference into the deque itself
    EXPECT_EQ(Contents(deque), (std::vector<int>{0, 0, 2, 3}));
    EXPECT_EQ(deque.Erase(4u), deque.end());
}

// A long random sequence of every operation against a model, with a type that counts its
// lifetimes: contents, order and destruction must all match.
TEST(TDeque, RandomOperationsMatchAModel) {
    {
        TDeque<Tracked> deque(3);
        std::deque<int> model;
        std::mt19937 random(7);
        for (int step = 0; step < 20000; ++step) {
            const uint32_t op = random() % 6;
            const int value = int(random() % 1000);
            if (op == 0) {
                deque.PushBack(Tracked(value));
                model.push_back(value);
            } else if (op == 1) {
                deque.PushFront(Tracked(value));
                model.push_front(value);
            } else if (op == 2 && !model.empty()) {
                deque.PopBack();
                model.pop_back();
            } else if (op == 3 && !model.empty()) {
                deque.PopFront();
                model.pop_front();
            } else if (op == 4) {
                const uint32_t k = uint32_t(random() % (model.size() + 1));
                deque.Insert(k, Tracked(value));
                model.insert(model.begin() + k, value);
            } else if (op == 5 && !model.empty()) {
                const uint32_t k = uint32_t(random() % model.size());
                deque.Erase(k);
                model.erase(model.begin() + k);
            }
            ASSERT_EQ(deque.Size(), model.size());
            ASSERT_EQ(Tracked::s_nLive, int(model.size()));
            if (step % 97 == 0) {
                for (uint32_t i = 0; i < model.size(); ++i) ASSERT_EQ(deque[i].m_nValue, model[i]) << step;
            }
        }
        TDeque<Tracked> copy(deque);
        ASSERT_EQ(copy.Size(), deque.Size());
        for (uint32_t i = 0; i < copy.Size(); ++i) ASSERT_EQ(copy[i].m_nValue, model[i]);
    }
    EXPECT_EQ(Tracked::s_nLive, 0);
}

TEST(TDeque, DestructionFreesEveryBlockAndTheMap) {
    ZScopedCountingAllocator counter;
    {
        TDeque<std::string> deque(2);
        for (int i = 0; i < 50; ++i) deque.PushBack(std::string(40, char('a' + i % 26)));
        for (int i = 0; i < 30; ++i) deque.PopFront();
    }
    EXPECT_GT(counter->m_nAllocations, 0);
    EXPECT_EQ(counter->m_nAllocations, counter->m_nFrees);
}

} // namespace

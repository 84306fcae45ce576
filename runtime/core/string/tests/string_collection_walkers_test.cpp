// Lookups of the string collection walk the chains without the stripe lock while other threads
// link, unlink and free blocks: these programs churn one chain from many threads, run more threads
// than there are walker slots, and check that ending threads give their slots back. They are run
// under ThreadSanitizer by scripts/sanitize.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/string/ZString.h"

namespace {

uint32_t LiveBlocksOf(const std::string& text) {
    return GetStringCollection()->CountLiveBlocks(text.c_str(), uint32_t(text.size()));
}
int32_t RefCountOf(const std::string& text) {
    return GetStringCollection()->GetRefCount(text.c_str(), uint32_t(text.size()));
}

// `count` texts that all hash into one bucket, so that they share one chain.
std::vector<std::string> TextsOfOneBucket(const char* prefix, int count) {
    std::vector<std::string> texts;
    char text[64];
    uint32_t bucket = 0;
    for (uint32_t candidate = 0; int(texts.size()) < count; ++candidate) {
        std::snprintf(text, sizeof(text), "%s-%u", prefix, candidate);
        const uint32_t hash = ZStringCollection::Hash(text, uint32_t(std::strlen(text)));
        if (texts.empty()) bucket = ZStringCollection::BucketOf(hash);
        if (ZStringCollection::BucketOf(hash) == bucket) texts.emplace_back(text);
    }
    return texts;
}

// Starts `count` threads running body(thread index) together and waits for all of them.
template <typename TBody>
void RunTogether(int count, const TBody& body) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([t, &go, &body] {
            while (!go.load()) std::this_thread::yield();
            body(t);
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
}

// Blocks of one chain are released to zero, unlinked and freed at the head and in the middle of
// the chain while other threads walk it; a walker must never return a freed or foreign block.
TEST(StringCollectionWalkers, OneChainChurnsWhileOthersWalkIt) {
    const std::vector<std::string> texts = TextsOfOneBucket("walker-chain", 5);
    // The first text stays interned throughout, so unlinks happen in front of and behind it.
    const ZString anchor = ZString::FromCString(texts[0].c_str());
    constexpr int kThreads = 12;
    constexpr int kRounds = 20000;
    RunTogether(kThreads, [&texts](int t) {
        for (int i = 0; i < kRounds; ++i) {
            const std::string& text = texts[size_t(1 + (t + i) % 4)];
            ZString value = ZString::FromCString(text.c_str());
            if (std::strcmp(value.CStr(), text.c_str()) != 0 || value.GetBlock()->m_nRefCount.load() < 1) std::abort();
            if ((i & 7) == 0) {
                ZString copy = value;
                if (copy.CStr() != value.CStr()) std::abort();
            }
        }
    });
    for (size_t k = 1; k < texts.size(); ++k) EXPECT_EQ(LiveBlocksOf(texts[k]), 0u) << texts[k];
    EXPECT_EQ(LiveBlocksOf(texts[0]), 1u);
    EXPECT_EQ(RefCountOf(texts[0]), 1);
}

// More threads than walker slots: the threads left without one look texts up under the stripe
// lock, side by side with the lock-free walkers, and the counts still add up.
TEST(StringCollectionWalkers, ThreadsBeyondTheWalkerSlotsStillInternCorrectly) {
    constexpr int kThreads = int(ZChainWalkers::kSlots) + 16;
    constexpr int kRounds = 2000;
    constexpr int kShared = 8;
    std::atomic<int> ready{0};
    std::atomic<int> withoutSlot{0};
    std::vector<std::vector<ZString>> held(kThreads);
    RunTogether(kThreads, [&](int t) {
        // Every thread takes its slot (or finds none) before any of them ends.
        if (ZChainWalkers::SlotOfThisThread() == ZChainWalkers::kNoSlot) withoutSlot.fetch_add(1);
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        char text[64];
        for (int i = 0; i < kRounds; ++i) {
            std::snprintf(text, sizeof(text), "walker-shared-%d", i % kShared);
            ZString shared = ZString::FromCString(text);
            if (std::strcmp(shared.CStr(), text) != 0) std::abort();
            if (i % kShared == 0) held[size_t(t)].push_back(shared);
            std::snprintf(text, sizeof(text), "walker-own-%d-%d", t, i % 31);
            ZString own = ZString::FromCString(text);
            if (std::strcmp(own.CStr(), text) != 0) std::abort();
        }
    });
    EXPECT_GT(withoutSlot.load(), 0);
    EXPECT_EQ(RefCountOf("walker-shared-0"), kThreads * (kRounds / kShared));
    EXPECT_EQ(LiveBlocksOf("walker-shared-0"), 1u);
    held.clear();
    char text[64];
    for (int i = 0; i < kShared; ++i) {
        std::snprintf(text, sizeof(text), "walker-shared-%d", i);
        EXPECT_EQ(LiveBlocksOf(text), 0u) << text;
    }
    for (int t = 0; t < kThreads; t += 7) {
        std::snprintf(text, sizeof(text), "walker-own-%d-%d", t, 5);
        EXPECT_EQ(LiveBlocksOf(text), 0u) << text;
    }
}

// A thread gives its walker slot back when it ends: a long run of short-lived threads does not
// use the slots up.
TEST(StringCollectionWalkers, EndingThreadsGiveTheirSlotsBack) {
    const ZString keep = ZString::FromCString("walker-slot-text");
    const uint64_t ownedBefore = ZChainWalkers::OwnedSlots();
    for (uint32_t i = 0; i < 2 * ZChainWalkers::kSlots + 8; ++i) {
        std::thread([] { ZString value = ZString::FromCString("walker-slot-text"); }).join();
    }
    EXPECT_EQ(ZChainWalkers::OwnedSlots(), ownedBefore);
    uint32_t slot = ZChainWalkers::kNoSlot;
    std::thread([&slot] { slot = ZChainWalkers::SlotOfThisThread(); }).join();
    EXPECT_NE(slot, ZChainWalkers::kNoSlot);
    EXPECT_EQ(RefCountOf("walker-slot-text"), 1);
}

} // namespace

// ZString values and the string collection: modes, copy/assign/move, interning and release.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/string/ZString.h"

namespace {

ZStringCollection* Collection() { return GetStringCollection(); }

int32_t RefCountOf(const char* text) { return Collection()->GetRefCount(text, uint32_t(std::strlen(text))); }
uint32_t LiveBlocksOf(const char* text) { return Collection()->CountLiveBlocks(text, uint32_t(std::strlen(text))); }

TEST(StringCollection, HashIsMurmur2WithTheCollectionSeed) {
    struct Case {
        const char* text;
        uint32_t length;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0x0478224Fu},       {"a", 1, 0x35378052u},      {"ab", 2, 0x04350A3Bu},
        {"abc", 3, 0x727FC2BEu},    {"abcd", 4, 0xE1C07F3Eu},   {"abcde", 5, 0xD10582F9u},
        {"\xE9", 1, 0x51B20FACu}, // tail bytes enter unsigned
        {"hello world", 11, 0xE43A5837u}, {"\xFF\xFE\xFD\xFC\xFB", 5, 0xEF86D714u},
    };
    for (const Case& c : cases) EXPECT_EQ(ZStringCollection::Hash(c.text, c.length), c.hash) << c.text;
    EXPECT_EQ(ZStringCollection::BucketOf(0x727FC2BEu), 0x1C2BEu);
    EXPECT_EQ(ZStringCollection::StripeOf(0x727FC2BEu), 2u);
}

TEST(StringCollection, IsTheNamedSingleton) {
    EXPECT_EQ(FindNamedSingleton("okv_stringcollection"), Collection());
    EXPECT_EQ(GetStringCollection(), Collection());
}

TEST(StringCollection, InterningTwiceSharesOneBlockAndReleasingBothFreesIt) {
    const char* text = "intern-twice-text";
    {
        ZString a = ZString::FromCString(text);
        ZString b = ZString::FromCString(text);
        EXPECT_TRUE(a.IsOwned());
        EXPECT_EQ(a.CStr(), b.CStr());
        EXPECT_EQ(a.GetBlock(), b.GetBlock());
        EXPECT_EQ(a.GetBlock()->m_nRefCount.load(), 2);
        EXPECT_EQ(a.GetBlock()->m_nLengthPlusOne, std::strlen(text) + 1);
        EXPECT_EQ(LiveBlocksOf(text), 1u);
    }
    EXPECT_EQ(LiveBlocksOf(text), 0u);
    ZString again = ZString::FromCString(text);
    EXPECT_EQ(again.GetBlock()->m_nRefCount.load(), 1);
}

TEST(StringCollection, InternTakesExactBytesNotTerminatedText) {
    const char bytes[] = {'a', 'b', 'c', 'd', 'e'};
    SStringBlock* block = Collection()->Intern(bytes, 3); // "abc" with no terminator in the source
    EXPECT_STREQ(block->Characters(), "abc");
    EXPECT_EQ(block->Length(), 3u);
    Collection()->Release(block);
}

TEST(StringCollection, DyingBlockIsNeverRevivedAndIsUnlinkedByIdentity) {
    const char* text = "dying-block-text";
    ZString first = ZString::FromCString(text);
    SStringBlock* dying = first.GetBlock();
    // Another thread has taken the count to zero and has not yet unlinked the block.
    dying->m_nRefCount.store(0);
    ZString fresh = ZString::FromCString(text);
    EXPECT_NE(fresh.GetBlock(), dying);
    EXPECT_EQ(fresh.GetBlock()->m_nRefCount.load(), 1);
    EXPECT_EQ(dying->m_nRefCount.load(), 0);
    // The releasing thread finishes: unlink by identity leaves the fresh block in the chain.
    dying->m_nRefCount.store(1);
    ZString::Release(first);
    new (&first) ZString(); // its reference is gone; forget it
    EXPECT_EQ(LiveBlocksOf(text), 1u);
    ZString third = ZString::FromCString(text);
    EXPECT_EQ(third.GetBlock(), fresh.GetBlock());
    EXPECT_EQ(RefCountOf(text), 2);
}

TEST(ZStringValue, LayoutAndModes) {
    static_assert(sizeof(ZString) == 16);
    constexpr ZString empty;
    EXPECT_EQ(empty.LengthWord(), 0x80000000u);
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_TRUE(empty.IsLiteral());

    constexpr ZString literal = ZString::FromLiteral("literal7");
    static_assert(literal.LengthWord() == 0x80000008u);
    EXPECT_STREQ(literal.CStr(), "literal7");
    constexpr ZString suffixed = "abc"_zs;
    static_assert(suffixed.LengthWord() == 0x80000003u);

    const char storage[] = "borrowed";
    ZString borrowed = ZString::FromBorrowed(storage, 8);
    EXPECT_EQ(borrowed.LengthWord(), 0x40000008u);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_EQ(borrowed.CStr(), storage);
}

TEST(ZStringValue, EmptyTextAsLiteralAndAsInternedBlock) {
    ZString literal;
    ZString interned = ZString::FromCString("");
    EXPECT_TRUE(literal.IsLiteral());
    EXPECT_TRUE(interned.IsOwned());
    EXPECT_EQ(interned.LengthWord(), 0u);
    EXPECT_EQ(literal.Length(), 0u);
    EXPECT_EQ(interned.Length(), 0u);
    EXPECT_STREQ(interned.CStr(), "");
    EXPECT_TRUE(literal == interned);
}

TEST(ZStringValue, CopyingFollowsTheMode) {
    const char* text = "copy-mode-text";
    ZString owned = ZString::FromCString(text);
    ZString ownedCopy(owned);
    EXPECT_EQ(ownedCopy.CStr(), owned.CStr());
    EXPECT_EQ(RefCountOf(text), 2);

    constexpr ZString literal = ZString::FromLiteral("literal-copy");
    ZString literalCopy(literal);
    EXPECT_EQ(literalCopy.LengthWord(), literal.LengthWord());
    EXPECT_EQ(literalCopy.CStr(), literal.CStr());
    EXPECT_EQ(LiveBlocksOf("literal-copy"), 0u);

    // A borrowed source is interned, even when the same text exists as a literal.
    ZString borrowed = ZString::FromBorrowed(literal.CStr(), literal.Length());
    ZString borrowedCopy(borrowed);
    EXPECT_EQ(borrowedCopy.LengthWord(), literal.Length());
    EXPECT_NE(borrowedCopy.CStr(), literal.CStr());
    EXPECT_EQ(RefCountOf("literal-copy"), 1);
}

TEST(ZStringValue, AssignmentCases) {
    const char* textA = "assign-a";
    const char* textB = "assign-b";
    ZString a = ZString::FromCString(textA);
    ZString a2 = ZString::FromCString(textA);
    ZString b = ZString::FromCString(textB);
    ASSERT_EQ(RefCountOf(textA), 2);

    a = a; // self
    a = a2; // shares the block
    EXPECT_EQ(RefCountOf(textA), 2);

    a = b; // owned over owned
    EXPECT_EQ(RefCountOf(textA), 1);
    EXPECT_EQ(RefCountOf(textB), 2);

    a = ZString::FromLiteral("assign-literal"); // literal over owned
    EXPECT_TRUE(a.IsLiteral());
    EXPECT_EQ(RefCountOf(textB), 1);

    const char storage[] = "assign-borrowed";
    const ZString view = ZString::FromBorrowed(storage, 15);
    a = view; // a borrowed source is interned (moving one would take the view as it is)
    EXPECT_TRUE(a.IsOwned());
    EXPECT_STREQ(a.CStr(), storage);
    EXPECT_EQ(RefCountOf(storage), 1);
}

TEST(ZStringValue, AssigningABorrowedViewOfOwnBlockKeepsTheText) {
    const char* text = "view-into-own-block";
    ZString owner = ZString::FromCString(text);
    ASSERT_EQ(RefCountOf(text), 1);
    // A view of the tail of the only reference's block.
    ZString view = ZString::FromBorrowed(owner.CStr() + 5, owner.Length() - 5);
    owner = view;
    EXPECT_STREQ(owner.CStr(), "into-own-block");
    EXPECT_EQ(LiveBlocksOf(text), 0u);
}

TEST(ZStringValue, MoveLeavesTheEmptyLiteral) {
    const char* text = "move-text";
    ZString source = ZString::FromCString(text);
    ZString target(std::move(source));
    EXPECT_EQ(source.LengthWord(), 0x80000000u);
    EXPECT_STREQ(source.CStr(), "");
    EXPECT_EQ(RefCountOf(text), 1);

    ZString other = ZString::FromCString("move-other");
    other = std::move(target); // releases "move-other"
    EXPECT_EQ(target.LengthWord(), 0x80000000u);
    EXPECT_EQ(LiveBlocksOf("move-other"), 0u);
    EXPECT_EQ(RefCountOf(text), 1);
    other = std::move(other);
    EXPECT_STREQ(other.CStr(), text);
}

TEST(ZStringValue, ReleaseRangeDropsOnlyOwnedReferences) {
    ZString values[3] = {ZString::FromCString("range-x"), ZString::FromLiteral("range-lit"),
                         ZString::FromCString("range-x")};
    ASSERT_EQ(RefCountOf("range-x"), 2);
    ZString::ReleaseRange(values, values + 3);
    EXPECT_EQ(LiveBlocksOf("range-x"), 0u);
    for (ZString& value : values) new (&value) ZString(); // references are gone
}

// Generic containers hold ZString through its copy, move and destructor: counts must balance.
TEST(ZStringValue, ArrayElementsKeepCountsBalanced) {
    const char* text = "array-element";
    {
        ZString value = ZString::FromCString(text);
        TArray<ZString> array;
        for (int i = 0; i < 10; ++i) array.PushBack(value); // grows through several buffers
        EXPECT_EQ(RefCountOf(text), 11);
        array.PushBack(array[0]); // a copy of its own element while full or growing
        EXPECT_EQ(RefCountOf(text), 12);
        TArray<ZString> copy = array;
        EXPECT_EQ(RefCountOf(text), 23);
        copy.Clear();
        array.EraseAt(array.Begin());
        EXPECT_EQ(RefCountOf(text), 11);
        array.Resize(3);
        EXPECT_EQ(RefCountOf(text), 4);
        array.Resize(5);
        EXPECT_EQ(array[4].LengthWord(), 0x80000000u);
        TArray<ZString> moved = std::move(array);
        EXPECT_EQ(RefCountOf(text), 4);
    }
    EXPECT_EQ(LiveBlocksOf(text), 0u);
}

// Many threads intern, copy and release the same and different texts at once.
TEST(StringCollectionStress, ConcurrentInternAndReleaseLeaveNothingBehind) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    constexpr int kShared = 16;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            char text[64];
            for (int i = 0; i < kRounds; ++i) {
                std::snprintf(text, sizeof(text), "stress-shared-%d", i % kShared);
                ZString shared = ZString::FromCString(text);
                ZString copy = shared;
                std::snprintf(text, sizeof(text), "stress-own-%d-%d", t, i % 97);
                ZString own = ZString::FromCString(text);
                ZString borrowed = ZString::FromBorrowed(shared.CStr(), shared.Length());
                ZString interned = borrowed; // interns into the shared block
                if (interned.CStr() != shared.CStr()) std::abort();
                if (std::strcmp(own.CStr(), text) != 0) std::abort();
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();

    char text[64];
    for (int i = 0; i < kShared; ++i) {
        std::snprintf(text, sizeof(text), "stress-shared-%d", i);
        EXPECT_EQ(LiveBlocksOf(text), 0u) << text;
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < 97; ++i) {
            std::snprintf(text, sizeof(text), "stress-own-%d-%d", t, i);
            EXPECT_EQ(LiveBlocksOf(text), 0u) << text;
        }
    }
}

// Texts held across threads: every thread's references add up, and the last one frees.
TEST(StringCollectionStress, CountsAddUpWhileHeldAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kHeld = 500;
    const char* text = "stress-held-text";
    std::vector<std::thread> threads;
    std::vector<std::vector<ZString>> held(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, text, &held] {
            held[t].reserve(kHeld);
            for (int i = 0; i < kHeld; ++i) held[t].push_back(ZString::FromCString(text));
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(LiveBlocksOf(text), 1u);
    EXPECT_EQ(RefCountOf(text), kThreads * kHeld);
    threads.clear();
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([t, &held] { held[t].clear(); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(LiveBlocksOf(text), 0u);
}

} // namespace

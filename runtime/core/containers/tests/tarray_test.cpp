#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/tests/ArraysTestSupport.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/string/ZString.h"

using arrays_test::STracked;

namespace {

constexpr uint64_t kEmptyWord = 0x4000000000000000ull;

struct SRecord16 {
    uint64_t m_nKey;
    uint64_t m_nValue;
    bool operator==(const SRecord16&) const = default;
};
struct SRecord24 {
    uint64_t m_a, m_b, m_c;
    bool operator==(const SRecord24&) const = default;
};
struct alignas(16) SFloat4 {
    float m_f[4];
    bool operator==(const SFloat4&) const = default;
};

// The raw fields of an array, read through its own bytes.
template <typename T>
struct SRaw {
    uint64_t m_nBegin, m_nEnd, m_nWord;
};
template <typename T>
SRaw<T> RawOf(const TArray<T>& array) {
    SRaw<T> raw;
    memcpy(&raw, &array, sizeof raw);
    return raw;
}

TEST(TArray, DefaultIsEmptyInlineAndOwnsNothing) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    {
        TArray<uint32_t> array;
        const SRaw<uint32_t> raw = RawOf(array);
        EXPECT_EQ(raw.m_nBegin, 0u);
        EXPECT_EQ(raw.m_nEnd, 0u);
        EXPECT_EQ(raw.m_nWord, kEmptyWord);
        EXPECT_EQ(array.Size(), 0u);
        EXPECT_EQ(array.Capacity(), 0u);
        EXPECT_EQ(array.Begin(), array.End());
        array.Clear();
        EXPECT_EQ(RawOf(array).m_nWord, kEmptyWord);
    }
    EXPECT_EQ(recorder->m_nAllocations, 0);
}

// Capacities after each append from the empty state, and whether the array is still inline.
template <typename T>
void ExpectGrowth(const std::vector<uint32_t>& capacities, uint32_t inlineCount, size_t alignment) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<T> array;
    for (uint32_t i = 0; i < capacities.size(); ++i) {
        T value{};
        memset(static_cast<void*>(&value), int(i + 1), sizeof value);
        const T* at = array.PushBack(value);
        SCOPED_TRACE(testing::Message() << "sizeof " << sizeof(T) << ", append " << i + 1);
        EXPECT_EQ(array.Size(), i + 1);
        EXPECT_EQ(array.Capacity(), capacities[i]);
        EXPECT_EQ(array.IsInline(), i < inlineCount);
        EXPECT_EQ(at, array.End() - 1);
        if (!array.IsInline()) {
            EXPECT_EQ(recorder->m_nLastAlignment, alignment);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(array.Data()) % alignof(T), 0u);
        }
        for (uint32_t j = 0; j <= i; ++j) {
            T expected{};
            memset(static_cast<void*>(&expected), int(j + 1), sizeof expected);
            EXPECT_EQ(memcmp(&array[j], &expected, sizeof(T)), 0) << "element " << j;
        }
    }
    array.Clear();
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

TEST(TArray, GrowthSequenceByElementSize) {
    ExpectGrowth<uint8_t>({1, 2, 3, 4, 6, 6, 8, 8, 11, 11, 11, 14, 14, 14, 18, 18, 18, 18, 23}, 14, 1);
    ExpectGrowth<uint32_t>({1, 2, 3, 4, 6, 6, 8, 8, 11}, 4, 4);
    ExpectGrowth<void*>({1, 2, 3, 4, 6}, 2, 8);
    ExpectGrowth<SRecord16>({1, 2, 3, 4, 6}, 1, 8);
    ExpectGrowth<SRecord24>({1, 2, 3, 4, 6, 6, 8}, 0, 8);
    ExpectGrowth<SFloat4>({1, 2, 3, 4, 6}, 0, 16);
}

TEST(TArray, AllZeroArrayIsValidAndGrowsOnTheHeap) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<uint64_t> array;
    array.ZeroInit();
    EXPECT_EQ(RawOf(array).m_nWord, 0u);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_FALSE(array.OwnsBuffer());
    array.PushBack(7);
    EXPECT_FALSE(array.IsInline());
    EXPECT_EQ(array.Capacity(), 1u);
    EXPECT_EQ(recorder->m_nLastSize, 8u);
    EXPECT_EQ(array[0], 7u);
    array.FreeAndZero();
    const SRaw<uint64_t> raw = RawOf(array);
    EXPECT_EQ(raw.m_nBegin | raw.m_nEnd | raw.m_nWord, 0u);
    EXPECT_EQ(recorder->LiveCount(), 0u);
    array.Clear(); // the all-zero state frees nothing
    EXPECT_EQ(RawOf(array).m_nWord, kEmptyWord);
}

TEST(TArray, BorrowedStorageIsUsedAndNeverFreed) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    uint32_t buffer[6] = {0, 0, 0, 0, 0, 0xDEAD};
    TArray<uint32_t> array;
    array.InitBorrowed(buffer, 5);
    const SRaw<uint32_t> raw = RawOf(array);
    EXPECT_EQ(raw.m_nBegin, reinterpret_cast<uint64_t>(buffer));
    EXPECT_EQ(raw.m_nWord, reinterpret_cast<uint64_t>(buffer + 5) | 0x8000000000000000ull);
    EXPECT_EQ(array.Capacity(), 5u);
    for (uint32_t i = 0; i < 5; ++i) array.PushBack(10 + i);
    EXPECT_EQ(array.Data(), buffer);
    EXPECT_EQ(recorder->m_nAllocations, 0);

    array.PushBack(15); // full: moves to an owned buffer of 5 + 1 + 1
    EXPECT_NE(array.Data(), buffer);
    EXPECT_TRUE(array.OwnsBuffer());
    EXPECT_EQ(array.Capacity(), 7u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(array[i], 10 + i);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], 10 + i); // left as it was
    EXPECT_EQ(buffer[5], 0xDEADu);
    array.Clear();
    EXPECT_EQ(recorder->LiveCount(), 0u); // the owned buffer went, the borrowed one was never freed

    // A borrowed buffer whose slots fit 16 bytes is not used: the array goes inline.
    array.InitBorrowed(buffer, 3);
    EXPECT_TRUE(array.IsInline());
    EXPECT_EQ(array.Capacity(), 3u);
    array.PushBack(1);
    EXPECT_NE(array.Data(), buffer);

    // Clearing a borrowed array frees nothing.
    array.InitBorrowed(buffer, 6);
    array.PushBack(3);
    array.Clear();
    EXPECT_EQ(recorder->m_nFrees, recorder->m_nAllocations);
}

TEST(TArray, AppendingOwnElementWhenFullCopiesIt) {
    TArray<STracked> tracked;
    for (int i = 0; i < 4; ++i) tracked.PushBack(STracked(i + 1));
    ASSERT_EQ(tracked.Size(), tracked.Capacity());
    tracked.PushBack(tracked[0]);
    tracked.EmplaceBack(tracked[2]);
    EXPECT_EQ(tracked[4].m_nValue, 1);
    EXPECT_EQ(tracked[5].m_nValue, 3);

    TArray<ZString> strings;
    strings.PushBack(ZString::FromCString("first"));
    ASSERT_EQ(strings.Size(), strings.Capacity()); // one ZString fills the inline storage
    strings.PushBack(strings[0]);
    ASSERT_FALSE(strings.IsInline());
    EXPECT_TRUE(strings[1] == "first");
    EXPECT_EQ(strings[1].CStr(), strings[0].CStr());
    EXPECT_EQ(strings[0].GetBlock()->m_nRefCount.load(), 2);
}

TEST(TArray, ReserveExactBringsSmallArraysBackInline) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<uint64_t> array;
    array.Reserve(4, false);
    array.PushBack(99);
    const void* heap = array.Data();
    ASSERT_FALSE(array.IsInline());
    ASSERT_TRUE(recorder->IsLive(heap));

    array.Reserve(1, true);
    EXPECT_TRUE(array.IsInline());
    EXPECT_EQ(array.Size(), 1u);
    EXPECT_EQ(array.Capacity(), 1u);
    EXPECT_EQ(array[0], 99u);
    EXPECT_EQ(RawOf(array).m_nWord, kEmptyWord | (1u << 8) | 1u);
    EXPECT_FALSE(recorder->IsLive(heap));
}

TEST(TArray, ReserveRules) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<uint32_t> array;
    for (uint32_t i = 0; i < 10; ++i) array.PushBack(i);
    ASSERT_EQ(array.Capacity(), 11u);
    const int64_t allocations = recorder->m_nAllocations;

    array.Reserve(8, false); // enough room: nothing
    array.Reserve(9, true);  // below the count: nothing
    EXPECT_EQ(array.Capacity(), 11u);
    EXPECT_EQ(recorder->m_nAllocations, allocations);

    array.Reserve(10, true); // exact: shrinks to fit
    EXPECT_EQ(array.Capacity(), 10u);
    array.Reserve(40, false); // no growth margin
    EXPECT_EQ(array.Capacity(), 40u);
    EXPECT_EQ(recorder->m_nLastSize, 160u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(array[i], i);

    // Inline arrays only change their capacity byte.
    TArray<uint8_t> bytes;
    bytes.PushBack(1);
    bytes.Reserve(16, false);
    EXPECT_TRUE(bytes.IsInline());
    EXPECT_EQ(bytes.Capacity(), 16u);

    // 16-aligned elements never live inline, even when they would fit.
    TArray<SFloat4> vectors;
    vectors.Reserve(1, false);
    EXPECT_FALSE(vectors.IsInline());
    EXPECT_EQ(recorder->m_nLastAlignment, 16u);
}

TEST(TArray, ResizeZStringsCreatesEmptyLiteralsAndReleasesOnlyDropped) {
    TArray<ZString> strings;
    strings.Resize(3);
    ASSERT_EQ(strings.Size(), 3u);
    for (const ZString& s : strings) {
        EXPECT_EQ(s.LengthWord(), 0x80000000u);
        EXPECT_STREQ(s.CStr(), "");
    }
    const ZString kept = ZString::FromCString("kept text");
    const ZString dropped = ZString::FromCString("dropped text");
    strings[0] = kept;
    strings[2] = dropped;
    EXPECT_EQ(kept.GetBlock()->m_nRefCount.load(), 2);
    EXPECT_EQ(dropped.GetBlock()->m_nRefCount.load(), 2);
    strings.Resize(1);
    EXPECT_EQ(kept.GetBlock()->m_nRefCount.load(), 2);
    EXPECT_EQ(dropped.GetBlock()->m_nRefCount.load(), 1);
    strings.Clear();
    EXPECT_EQ(kept.GetBlock()->m_nRefCount.load(), 1);
}

TEST(TArray, ResizeWithFillAndZeroFill) {
    TArray<char> text;
    text.Resize(3, 'x');
    text.Resize(20, text[1]); // the fill value is an element of the growing array
    ASSERT_EQ(text.Size(), 20u);
    for (char c : text) EXPECT_EQ(c, 'x');
    text.Resize(2);
    text.Resize(5);
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(text[4], 0);
    EXPECT_EQ(text.Capacity(), 20u);
}

TEST(TArray, CopyAssignmentKeepsSpareCapacityAndReservesExactly) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<uint32_t> source;
    for (uint32_t i = 0; i < 5; ++i) source.PushBack(i * 3);

    TArray<uint32_t> target;
    target.PushBack(1);
    target = source;
    EXPECT_EQ(target.Capacity(), 5u);
    EXPECT_TRUE(target == source);

    target = target;
    EXPECT_EQ(target.Size(), 5u);
    EXPECT_EQ(target[4], 12u);

    TArray<uint32_t> roomy;
    roomy.Reserve(30, false);
    roomy = source;
    EXPECT_EQ(roomy.Capacity(), 30u);
    EXPECT_EQ(roomy.Size(), 5u);
}

TEST(TArray, EqualityRules) {
    TArray<uint32_t> a, b;
    EXPECT_TRUE(a == b);
    a.PushBack(1);
    EXPECT_FALSE(a == b);
    b.PushBack(1);
    EXPECT_TRUE(a == b);
    b.PushBack(2);
    EXPECT_FALSE(a == b);

    // Same texts under different character pointers compare equal.
    TArray<ZString> literal, interned;
    literal.PushBack("alpha"_zs);
    literal.PushBack("beta"_zs);
    interned.PushBack(ZString::FromCString("alpha"));
    interned.PushBack(ZString::FromCString("beta"));
    ASSERT_NE(literal[0].CStr(), interned[0].CStr());
    EXPECT_TRUE(literal == interned);
    interned[1] = "gamma"_zs;
    EXPECT_FALSE(literal == interned);
    EXPECT_EQ(literal.Find("beta"_zs), &literal[1]);
    EXPECT_EQ(literal.Find("delta"_zs), literal.End());
}

TEST(TArray, InsertAndEraseKeepOrder) {
    struct SCase {
        std::vector<uint32_t> m_initial;
        uint32_t m_nReserve;
        uint32_t m_nIndex;
        std::vector<uint32_t> m_expected;
    };
    const SCase cases[] = {
        {{}, 0, 0, {9}},
        {{1, 2, 3}, 0, 0, {9, 1, 2, 3}},             // inline 3 of 3: stays inline with capacity 4
        {{1, 2, 3, 4}, 0, 2, {1, 2, 9, 3, 4}},       // full inline: goes to the heap
        {{1, 2, 3, 4, 5}, 0, 5, {1, 2, 3, 4, 5, 9}}, // heap with room, at the end
        {{1, 2, 3, 4, 5, 6}, 6, 1, {1, 9, 2, 3, 4, 5, 6}},
    };
    for (const SCase& c : cases) {
        TArray<uint32_t> array;
        if (c.m_nReserve) array.Reserve(c.m_nReserve, true);
        for (uint32_t v : c.m_initial) array.PushBack(v);
        uint32_t* at = array.Insert(array.Begin() + c.m_nIndex, 9u);
        EXPECT_EQ(at, array.Begin() + c.m_nIndex);
        EXPECT_EQ(std::vector<uint32_t>(array.begin(), array.end()), c.m_expected);
        array.EraseAt(array.Begin() + c.m_nIndex);
        EXPECT_EQ(std::vector<uint32_t>(array.begin(), array.end()), c.m_initial);
    }
}

TEST(TArray, InsertOfOwnElementReadsItFromItsShiftedPlace) {
    TArray<STracked> array;
    array.Reserve(8, false);
    for (int i = 0; i < 4; ++i) array.EmplaceBack(i);
    array.Insert(array.Begin() + 1, array[2]); // room: the value shifts before it is read
    EXPECT_EQ(array[1].m_nValue, 2);
    EXPECT_EQ(array[3].m_nValue, 2);

    TArray<uint32_t> full;
    for (uint32_t i = 0; i < 6; ++i) full.PushBack(i);
    ASSERT_EQ(full.Size(), full.Capacity());
    full.Insert(full.Begin(), full[5]); // full: copied before the old buffer goes
    EXPECT_EQ(full[0], 5u);
    full.Insert(full.Begin() + 1, full[3]); // room this time, value at or after the position
    EXPECT_EQ(std::vector<uint32_t>(full.begin(), full.end()), (std::vector<uint32_t>{5, 2, 0, 1, 2, 3, 4, 5}));
}

TEST(TArray, AppendRangeMatchesPushBackGrowthAndAcceptsItsOwnElements) {
    for (uint32_t n : {0u, 1u, 3u, 8u, 20u}) {
        for (uint32_t k : {1u, 2u, 5u, 17u, 40u}) {
            std::vector<uint16_t> source(k);
            for (uint32_t i = 0; i < k; ++i) source[i] = uint16_t(1000 + i);
            TArray<uint16_t> bulk;
            for (uint32_t i = 0; i < n; ++i) bulk.PushBack(uint16_t(i));
            TArray<uint16_t> oneByOne = bulk;
            oneByOne.Reserve(bulk.Capacity(), true);

            // What the one-at-a-time form does: reserve max(k, n + n/4 + 1), then push back.
            if (oneByOne.Capacity() < n + k) oneByOne.Reserve(std::max(k, n + n / 4 + 1), false);
            for (uint16_t v : source) oneByOne.PushBack(v);

            uint16_t* first = bulk.AppendRange(source.data(), k);
            EXPECT_EQ(first, bulk.Begin() + n);
            EXPECT_TRUE(bulk == oneByOne) << n << " + " << k;
            EXPECT_EQ(bulk.Capacity(), oneByOne.Capacity()) << n << " + " << k;
            EXPECT_EQ(bulk.IsInline(), oneByOne.IsInline()) << n << " + " << k;
        }
    }
    TArray<ZString> strings;
    strings.PushBack("a"_zs);
    strings.PushBack("b"_zs);
    strings.AppendRange(strings.Begin(), 2);
    strings.AppendRange(strings.Begin(), 4);
    ASSERT_EQ(strings.Size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(strings[i] == (i % 2 ? "b" : "a"));
}

TEST(TArray, AssignRangeAllocatesExactly) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    const uint32_t values[5] = {1, 2, 3, 4, 5};
    TArray<uint32_t> small, large;
    small.AssignRange(values, 3);
    EXPECT_TRUE(small.IsInline());
    EXPECT_EQ(small.Capacity(), 3u);
    large.AssignRange(values, 5);
    EXPECT_EQ(large.Capacity(), 5u);
    EXPECT_EQ(recorder->m_nAllocations, 1);
    large.AssignRange(large.Begin() + 2, 3); // from its own elements
    EXPECT_EQ(std::vector<uint32_t>(large.begin(), large.end()), (std::vector<uint32_t>{3, 4, 5}));
    small.AssignRange(values, 0);
    EXPECT_EQ(small.Size(), 0u);
}

TEST(TArray, MoveTakesStorageAndLeavesSourceEmpty) {
    TArray<ZString> inlineSource;
    inlineSource.PushBack(ZString::FromCString("moved"));
    TArray<ZString> inlineTarget(std::move(inlineSource));
    EXPECT_EQ(RawOf(inlineSource).m_nWord, kEmptyWord);
    ASSERT_EQ(inlineTarget.Size(), 1u);
    EXPECT_EQ(inlineTarget[0].GetBlock()->m_nRefCount.load(), 1);

    TArray<STracked> heapSource;
    for (int i = 0; i < 3; ++i) heapSource.EmplaceBack(i);
    const STracked* storage = heapSource.Data();
    TArray<STracked> heapTarget;
    heapTarget = std::move(heapSource);
    EXPECT_EQ(heapTarget.Data(), storage);
    EXPECT_EQ(heapSource.Size(), 0u);
    EXPECT_EQ(RawOf(heapSource).m_nWord, kEmptyWord);
}

// Random operations on arrays of several element kinds, checked against std::vector after every
// step. Catches lost, doubled or misplaced elements and byte moves of non-relocatable types.
template <typename T, typename Make>
void RunModel(uint32_t seed, Make make) {
    std::mt19937 random(seed);
    TArray<T> array;
    std::vector<int32_t> model;
    auto check = [&](int step) {
        ASSERT_EQ(array.Size(), model.size()) << "step " << step;
        ASSERT_LE(array.Size(), array.Capacity());
        for (uint32_t i = 0; i < model.size(); ++i) ASSERT_TRUE(array[i] == make(model[i])) << "step " << step;
    };
    for (int step = 0; step < 400; ++step) {
        const int32_t value = int32_t(random() % 1000);
        const uint32_t n = uint32_t(model.size());
        switch (random() % 9) {
        case 0:
        case 1:
            array.PushBack(make(value));
            model.push_back(value);
            break;
        case 2: {
            const uint32_t at = n ? random() % (n + 1) : 0;
            array.Insert(array.Begin() + at, make(value));
            model.insert(model.begin() + at, value);
            break;
        }
        case 3:
            if (n) {
                const uint32_t at = random() % n;
                array.EraseAt(array.Begin() + at);
                model.erase(model.begin() + at);
            }
            break;
        case 4: {
            const uint32_t size = random() % 24;
            array.Resize(size);
            model.resize(size, 0);
            break;
        }
        case 5:
            array.Reserve(random() % 24, random() % 2 != 0);
            break;
        case 6:
            if (n) {
                const uint32_t from = random() % n;
                const uint32_t count = random() % (n - from) + 1;
                array.AppendRange(array.Begin() + from, count);
                std::vector<int32_t> copy(model.begin() + from, model.begin() + from + count);
                model.insert(model.end(), copy.begin(), copy.end());
            }
            break;
        case 7: {
            TArray<T> copy(array);
            array = copy;
            break;
        }
        case 8:
            if (random() % 8 == 0) {
                array.Reset();
                model.clear();
            }
            break;
        }
        check(step);
        if (testing::Test::HasFatalFailure()) return;
        if (model.size() > 200) {
            array.Clear();
            model.clear();
        }
    }
}

TEST(TArray, RandomOperationsMatchAVectorModel) {
    const ZString warmUp = ZString::FromCString("collection exists before recording starts");
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        RunModel<uint8_t>(seed, [](int32_t v) { return uint8_t(v); });
        RunModel<int32_t>(seed, [](int32_t v) { return v; });
        RunModel<SRecord16>(seed, [](int32_t v) { return SRecord16{uint64_t(v), uint64_t(v) * 7}; });
        RunModel<SFloat4>(seed, [](int32_t v) { return SFloat4{{float(v), float(v), float(v), float(v)}}; });
        RunModel<STracked>(seed, [](int32_t v) { return STracked(v); });
        RunModel<ZString>(seed, [](int32_t v) { return v == 0 ? ZString() : ZString::FromCString(std::to_string(v).c_str()); });
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(STracked::s_nLive, 0);
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

TEST(TArray, DeleteArrayObjectFreesBufferAndObject) {
    DeleteArrayObject<uint32_t>(nullptr);
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    uint32_t borrowed[8];
    for (int variant = 0; variant < 3; ++variant) {
        TArray<uint32_t>* array = NewObject<TArray<uint32_t>>();
        if (variant == 0) array->PushBack(1);                        // inline
        if (variant == 1) for (uint32_t i = 0; i < 9; ++i) array->PushBack(i); // owned heap buffer
        if (variant == 2) array->InitBorrowed(borrowed, 8);         // borrowed
        DeleteArrayObject(array);
        EXPECT_EQ(recorder->LiveCount(), 0u) << "variant " << variant;
    }
}

// The elements' own clean-up runs too: strings drop their references, tracked values die.
TEST(TArray, DeleteArrayObjectDestroysTheElements) {
    const char* text = "delete-array-object-element";
    GetStringCollection(); // made before the count starts: it lives as long as the process
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    TArray<ZString>* strings = NewObject<TArray<ZString>>();
    for (int i = 0; i < 3; ++i) strings->PushBack(ZString::FromCString(text));
    ASSERT_EQ(GetStringCollection()->GetRefCount(text, uint32_t(strlen(text))), 3);
    DeleteArrayObject(strings);
    EXPECT_EQ(GetStringCollection()->CountLiveBlocks(text, uint32_t(strlen(text))), 0u);

    TArray<STracked>* tracked = NewObject<TArray<STracked>>();
    for (int32_t i = 0; i < 5; ++i) tracked->PushBack(STracked(i));
    DeleteArrayObject(tracked);
    EXPECT_EQ(STracked::s_nLive, 0);
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

} // namespace

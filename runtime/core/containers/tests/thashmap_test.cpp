#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/tests/ArraysTestSupport.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/string/ZString.h"

using arrays_test::STracked;

namespace {

// Walks the map's raw arrays and checks the invariants: every live entry is in exactly the chain
// of its bucket, the free list holds exactly the other slots below the high-water mark, and the
// count is right.
template <typename K, typename V>
void ExpectConsistent(const THashMap<K, V>& map) {
    using Map = THashMap<K, V>;
    const uint32_t n = map.BucketCount();
    if (n == 0) {
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(map.Entries(), nullptr);
        return;
    }
    EXPECT_EQ(reinterpret_cast<const void*>(map.BucketHeads()), reinterpret_cast<const void*>(map.Entries() + n))
        << "heads follow the entries in one block";
    std::set<uint32_t> live;
    for (uint32_t bucket = 0; bucket < n; ++bucket) {
        for (uint32_t i = map.BucketHeads()[bucket]; i != Map::kEnd; i = map.Entries()[i].m_nNext) {
            ASSERT_LT(i, n);
            ASSERT_TRUE(live.insert(i).second) << "entry " << i << " linked twice";
            EXPECT_EQ(map.BucketOf(map.Entries()[i].m_Pair.m_key), bucket);
            if constexpr (Map::kCachesHash) {
                EXPECT_EQ(map.Entries()[i].m_nHash, THashMapHash<K>()(map.Entries()[i].m_Pair.m_key));
            }
        }
    }
    EXPECT_EQ(live.size(), map.Count());
    std::set<uint32_t> free;
    for (int32_t i = map.FreeHead(); i != -1; i = int32_t(map.Entries()[i].m_nNext)) {
        ASSERT_TRUE(i >= 0 && uint32_t(i) < n);
        ASSERT_TRUE(free.insert(uint32_t(i)).second) << "free slot " << i << " listed twice";
        EXPECT_EQ(live.count(uint32_t(i)), 0u);
    }
    // Slots that are neither live nor free are exactly the never-used ones above the others.
    const uint32_t used = uint32_t(live.size() + free.size());
    for (uint32_t i : live) EXPECT_LT(i, used);
    for (uint32_t i : free) EXPECT_LT(i, used);
}

// String keys keep their hash in the entry's spare bytes; 32-bit keys have none to spare.
static_assert(THashMap<ZString, uint32_t>::kCachesHash && sizeof(THashMap<ZString, uint32_t>::SEntry) == 32);
static_assert(!THashMap<uint32_t, uint32_t>::kCachesHash && sizeof(THashMap<uint32_t, uint32_t>::SEntry) == 12);

TEST(THashMap, LayoutAndEmptyMap) {
    THashMap<ZString, uint32_t> map;
    uint8_t raw[32];
    memcpy(raw, &map, sizeof raw);
    // count 0, free head -1, bucket count 0, (4 bytes of padding), two null pointers
    const uint8_t expected[32] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(memcmp(raw, expected, 12), 0);
    EXPECT_EQ(memcmp(raw + 16, expected + 16, 16), 0);
    auto found = map.Find("anything"_zs);
    EXPECT_EQ(found.Get(), nullptr);
    EXPECT_EQ(found.Bucket(), 0xFFFFFFFFu);
    EXPECT_TRUE(map.Begin() == map.End());
    EXPECT_EQ(map.FindValue("x"_zs), nullptr);
    EXPECT_EQ(map.BucketCount(), 0u);
}

TEST(THashMap, GrowthSequenceAndOneBlock) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    THashMap<uint32_t, uint32_t> map;
    std::vector<uint32_t> counts;
    std::vector<size_t> blockSizes;
    for (uint32_t key = 0; key < 94; ++key) {
        const void* before = map.Entries();
        map.Insert(key * 7919u, key);
        if (map.Entries() != before) {
            counts.push_back(map.BucketCount());
            blockSizes.push_back(recorder->SizeOf(map.Entries()));
            EXPECT_TRUE(before == nullptr || !recorder->IsLive(before)) << "the old block is freed";
        }
        if (key == 0) {
            EXPECT_EQ(map.BucketCount(), 4u);
        }
        if (key == 4) {
            EXPECT_EQ(map.BucketCount(), 6u);
        }
        if (key == 6) {
            EXPECT_EQ(map.BucketCount(), 9u);
        }
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{4, 6, 9, 13, 19, 28, 42, 63, 94}));
    using Entry = THashMap<uint32_t, uint32_t>::SEntry;
    EXPECT_EQ(sizeof(Entry), 12u);
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(blockSizes[i], counts[i] * (sizeof(Entry) + 4));
    EXPECT_EQ(recorder->LiveCount(), 1u);
    for (uint32_t key = 0; key < 94; ++key) {
        const uint32_t* value = map.FindValue(key * 7919u);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, key);
    }
    EXPECT_EQ(map.FindValue(1), nullptr);
    ExpectConsistent(map);
}

TEST(THashMap, Hashes) {
    // One byte 0xE9: the byte is sign-extended before the XOR.
    EXPECT_EQ(THashMapHash<ZString>()(ZString::FromBytes("\xE9", 1)), 0xEBF38B44u);
    EXPECT_EQ(uint32_t((0x811C9DC5u ^ 0xFFFFFFE9u) * 16777619u), 0xEBF38B44u);
    EXPECT_EQ(THashMapHash<ZString>()(ZString()), 0x811C9DC5u);
    for (const char* text : {"a", "engine.ini", "\xC3\xA9t\xC3\xA9", "templates/gameplay/item_17.entity"}) {
        const ZString s = ZString::FromCString(text);
        EXPECT_EQ(THashMapHash<ZString>()(s), s.Hash()) << text;
    }

    // 32-bit keys: the byte hash over the four key bytes, least significant first.
    const uint32_t key = 0x80FF017Fu;
    const int8_t bytes[4] = {0x7F, 0x01, int8_t(0xFF), int8_t(0x80)};
    uint32_t h = 0x811C9DC5u;
    for (int8_t b : bytes) h = (h ^ uint32_t(int32_t(b))) * 16777619u;
    EXPECT_EQ(THashMapHash<uint32_t>()(key), h);
    EXPECT_EQ(THashMapHash<int32_t>()(int32_t(key)), h);

    // 64-bit keys, in the second form: k * 321412311 - (k >> 32) * 1640531527, 32-bit.
    for (uint64_t k : {0ull, 1ull, 0x123456789ABCDEF0ull, 0xFFFFFFFFFFFFFFFFull}) {
        const uint32_t expected = uint32_t(k) * 321412311u - uint32_t(k >> 32) * 1640531527u;
        EXPECT_EQ(THashMapHash<uint64_t>()(k), expected) << k;
    }

    // Pair of two 64-bit ids: each reduced to m = low * 0x13285CD7 - high * 0x61C88647, then the
    // byte hash over m's four bytes, source first.
    const uint64_t a = 0x00007FFF12345678ull, b = 0x00007FFE9ABCDEF0ull;
    uint32_t pairHash = 0x811C9DC5u;
    for (uint64_t k : {a, b}) {
        const uint32_t m = uint32_t(k) * 0x13285CD7u - uint32_t(k >> 32) * 0x61C88647u;
        for (int i = 0; i < 4; ++i) pairHash = (pairHash ^ uint32_t(int32_t(int8_t(m >> (8 * i))))) * 0x01000193u;
    }
    EXPECT_EQ((THashMapHash<TPair<uint64_t, uint64_t>>()(TPair<uint64_t, uint64_t>{a, b})), pairHash);
    const void* pa = reinterpret_cast<const void*>(a);
    const void* pb = reinterpret_cast<const void*>(b);
    EXPECT_EQ((THashMapHash<TPair<const void*, const void*>>()({pa, pb})), pairHash);

    // Pair of two 32-bit values: the eight bytes, the first value first.
    const uint32_t x = 0xA1B2C3D4u, y = 0x01020384u;
    EXPECT_EQ((THashMapHash<TPair<uint32_t, uint32_t>>()({x, y})), HashBytesFnv1a("\xD4\xC3\xB2\xA1\x84\x03\x02\x01", 8));
}

TEST(THashMap, ErasedIndexIsReusedWithoutRehash) {
    THashMap<uint32_t, uint32_t> map;
    for (uint32_t k = 1; k <= 5; ++k) map.Insert(k, k * 10);
    ASSERT_EQ(map.BucketCount(), 6u);
    auto at = map.Find(3);
    const uint32_t erasedIndex = uint32_t(reinterpret_cast<const char*>(at.Get()) -
                                          reinterpret_cast<const char*>(&map.Entries()[0].m_Pair)) /
                                 sizeof(map.Entries()[0]);
    map.Erase(at);
    EXPECT_EQ(map.FreeHead(), int32_t(erasedIndex));
    const void* block = map.Entries();
    auto added = map.Insert(77, 770);
    EXPECT_EQ(map.Entries(), block);
    EXPECT_EQ(added.Get(), &map.Entries()[erasedIndex].m_Pair);
    EXPECT_EQ(map.FreeHead(), -1);
    ExpectConsistent(map);
}

TEST(THashMap, RehashCompactsEntriesInBucketOrder) {
    THashMap<uint32_t, uint32_t> map;
    for (uint32_t k = 0; k < 40; ++k) map.Insert(k, k);
    for (uint32_t k = 0; k < 40; k += 3) EXPECT_TRUE(map.Erase(k));
    ASSERT_NE(map.FreeHead(), -1);
    std::vector<uint32_t> order;
    for (auto& pair : map) order.push_back(pair.m_key);

    map.Rehash(map.BucketCount() + 1);
    EXPECT_EQ(map.FreeHead(), -1);
    ExpectConsistent(map);
    // Dense: the live entries are exactly indices 0 .. count - 1 and every key is still found.
    std::set<uint32_t> keys;
    for (uint32_t i = 0; i < map.Count(); ++i) keys.insert(map.Entries()[i].m_Pair.m_key);
    EXPECT_EQ(keys, std::set<uint32_t>(order.begin(), order.end()));
    for (uint32_t k : order) EXPECT_NE(map.FindValue(k), nullptr);

    // A rehash below the count keeps room for every entry.
    map.Rehash(2);
    EXPECT_EQ(map.BucketCount(), map.Count());
    ExpectConsistent(map);
    for (uint32_t k : order) EXPECT_NE(map.FindValue(k), nullptr);
}

TEST(THashMap, NewEntriesGoToTheFrontOfTheirChain) {
    THashMap<uint32_t, uint32_t> map;
    map.InitBuckets(4);
    // Keys of one bucket under four buckets.
    std::vector<uint32_t> same;
    for (uint32_t k = 0; same.size() < 3; ++k) {
        if (THashMapHash<uint32_t>()(k) % 4 == 1) same.push_back(k);
    }
    for (uint32_t k : same) map.Insert(k, 0);
    std::vector<uint32_t> chain;
    for (uint32_t i = map.BucketHeads()[1]; i != map.kEnd; i = map.Entries()[i].m_nNext)
        chain.push_back(map.Entries()[i].m_Pair.m_key);
    EXPECT_EQ(chain, (std::vector<uint32_t>{same[2], same[1], same[0]}));
}

TEST(THashMap, FixedTableKeepsItsBucketCount) {
    THashMap<uint32_t, uint16_t> map;
    map.InitBuckets(7);
    EXPECT_EQ(map.BucketCount(), 7u);
    for (uint32_t k = 0; k < 7; ++k) map.Insert(k, uint16_t(k));
    EXPECT_EQ(map.BucketCount(), 7u);
    map.Insert(100, 1); // one more than it was sized for: grows instead of overflowing
    EXPECT_EQ(map.BucketCount(), 10u);
    ExpectConsistent(map);
}

TEST(THashMap, StringKeysWithEqualBytesFindTheSameEntry) {
    THashMap<ZString, ZString> map;
    map.Insert("engine.ini"_zs, "literal key"_zs);
    const ZString interned = ZString::FromCString("engine.ini");
    ASSERT_NE(interned.CStr(), "engine.ini"_zs.CStr());
    ASSERT_NE(map.FindValue(interned), nullptr);
    EXPECT_TRUE(*map.FindValue(interned) == "literal key");
    map.Insert(interned, ZString::FromCString("replaced"));
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_TRUE(*map.FindValue("engine.ini"_zs) == "replaced");
    auto kept = map.InsertIfAbsent(interned, "ignored"_zs);
    EXPECT_TRUE(kept->m_value == "replaced");
    EXPECT_EQ(map.Count(), 1u);
}

TEST(THashMap, EraseWalksToTheFollowingEntryAndEndsAtTheEnd) {
    THashMap<uint32_t, uint32_t> map;
    for (uint32_t k = 0; k < 30; ++k) map.Insert(k, k);
    std::vector<uint32_t> visited;
    for (auto it = map.Begin(); it != map.End(); ++it) visited.push_back(it->m_key);
    std::vector<uint32_t> erased;
    for (auto it = map.Begin(); it != map.End();) {
        erased.push_back(it->m_key);
        it = map.Erase(it);
        if (it == map.End()) {
            EXPECT_EQ(it.Get(), nullptr);
            EXPECT_EQ(it.Bucket(), map.BucketCount());
        }
    }
    EXPECT_EQ(erased, visited);
    EXPECT_EQ(map.Count(), 0u);
    ExpectConsistent(map);
}

TEST(THashMap, ValueFromTheMapItselfSurvivesGrowth) {
    THashMap<uint32_t, ZString> map;
    for (uint32_t k = 0; k < 6; ++k) map.Insert(k, ZString::FromCString(std::to_string(k * 11).c_str()));
    ASSERT_EQ(map.Count(), map.BucketCount());
    map.Insert(99, *map.FindValue(5)); // full: the copy is made before the old block goes
    EXPECT_TRUE(*map.FindValue(99) == "55");
    map[100] = map[99];
    EXPECT_TRUE(*map.FindValue(100) == "55");
    EXPECT_EQ(map.FindValue(100)->GetBlock()->m_nRefCount.load(), 3);
}

TEST(THashMap, CopyAndMove) {
    THashMap<ZString, uint32_t> map;
    for (uint32_t k = 0; k < 20; ++k) map.Insert(ZString::FromCString(("key" + std::to_string(k)).c_str()), k);
    map.Erase(ZString::FromCString("key4"));
    THashMap<ZString, uint32_t> copy(map);
    EXPECT_EQ(copy.Count(), 19u);
    EXPECT_EQ(copy.BucketCount(), map.BucketCount());
    EXPECT_EQ(copy.FreeHead(), -1);
    ExpectConsistent(copy);
    copy["key1"_zs] = 1000;
    EXPECT_EQ(*map.FindValue("key1"_zs), 1u);

    THashMap<ZString, uint32_t> moved(std::move(copy));
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(copy.BucketCount(), 0u);
    EXPECT_EQ(*moved.FindValue("key1"_zs), 1000u);
    EXPECT_EQ(moved.FindValue("key4"_zs), nullptr);
}

// Random inserts, erases and lookups against std::unordered_map, with values that count their
// instances and an allocator that sees every block.
TEST(THashMap, RandomOperationsMatchAStandardMap) {
    const ZString warmUp = ZString::FromCString("collection exists before recording starts");
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    {
        std::mt19937 random(12345);
        THashMap<ZString, STracked> map;
        std::unordered_map<std::string, int32_t> model;
        for (int step = 0; step < 3000; ++step) {
            const std::string name = "k" + std::to_string(random() % 120);
            const ZString key = ZString::FromCString(name.c_str());
            const int32_t value = int32_t(random() % 100000);
            switch (random() % 6) {
            case 0:
            case 1:
                map.Insert(key, STracked(value));
                model[name] = value;
                break;
            case 2:
                EXPECT_EQ(map.Erase(key), model.erase(name) == 1);
                break;
            case 3:
                map[key] = STracked(value);
                model[name] = value;
                break;
            case 4:
                map.InsertIfAbsent(key, STracked(value));
                model.emplace(name, value);
                break;
            case 5:
                if (random() % 50 == 0) {
                    THashMap<ZString, STracked> copy(map);
                    map = std::move(copy);
                }
                break;
            }
            ASSERT_EQ(map.Count(), model.size());
            const STracked* found = map.FindValue(key);
            auto expected = model.find(name);
            ASSERT_EQ(found != nullptr, expected != model.end());
            if (found != nullptr) {
                ASSERT_EQ(found->m_nValue, expected->second);
            }
        }
        ExpectConsistent(map);
        for (const auto& [name, value] : model) {
            const STracked* found = map.FindValue(ZString::FromCString(name.c_str()));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->m_nValue, value);
        }
        uint32_t walked = 0;
        for (auto& pair : map) {
            ++walked;
            (void)pair;
        }
        EXPECT_EQ(walked, map.Count());
    }
    EXPECT_EQ(STracked::s_nLive, 0);
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/containers/TArrayEnumerator.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/tests/ArraysTestSupport.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/string/ZString.h"

using arrays_test::STracked;

namespace {

// Checks the red-black properties, the links and the header; returns the black height.
int32_t CheckSubtree(const SBinaryTreeNode* node, const SBinaryTreeNode* parent, int32_t& count) {
    if (node == nullptr) return 1;
    ++count;
    EXPECT_EQ(node->m_pParent, parent);
    if (node->m_nColor == SBinaryTreeNode::kRed) {
        EXPECT_TRUE(node->m_pLeft == nullptr || node->m_pLeft->m_nColor == SBinaryTreeNode::kBlack) << "red-red";
        EXPECT_TRUE(node->m_pRight == nullptr || node->m_pRight->m_nColor == SBinaryTreeNode::kBlack) << "red-red";
    } else {
        EXPECT_EQ(node->m_nColor, SBinaryTreeNode::kBlack);
    }
    const int32_t left = CheckSubtree(node->m_pLeft, node, count);
    const int32_t right = CheckSubtree(node->m_pRight, node, count);
    EXPECT_EQ(left, right) << "black heights differ";
    return left + (node->m_nColor == SBinaryTreeNode::kBlack ? 1 : 0);
}

template <typename K, typename V>
void ExpectValidTree(const TMap<K, V>& map) {
    const SBinaryTreeNode* header = map.Header();
    EXPECT_EQ(header->m_nColor, 0);
    EXPECT_EQ(header->m_pParent, nullptr);
    EXPECT_EQ(header->m_pLeft, header->m_pRight) << "both root links hold the root";
    const SBinaryTreeNode* root = map.Root();
    if (root != nullptr) {
        EXPECT_EQ(root->m_nColor, SBinaryTreeNode::kBlack);
    }
    int32_t count = 0;
    CheckSubtree(root, header, count);
    EXPECT_EQ(count, map.Count());
    // In-order walk is strictly ascending.
    const K* previous = nullptr;
    for (const auto& pair : map) {
        if (previous != nullptr) {
            EXPECT_TRUE(*previous < pair.m_key);
        }
        previous = &pair.m_key;
    }
}

std::vector<std::string> Keys(const TMap<ZString, ZString>& map) {
    std::vector<std::string> keys;
    for (const auto& pair : map) keys.push_back(pair.m_key.CStr());
    return keys;
}

TEST(TMap, EmptyMap) {
    TMap<ZString, ZString> map;
    uint8_t raw[40];
    memcpy(raw, &map, sizeof raw);
    uint8_t zero[40] = {};
    EXPECT_EQ(memcmp(raw, zero, 4), 0);       // colour
    EXPECT_EQ(memcmp(raw + 8, zero, 24), 0);  // parent, both root links
    EXPECT_EQ(memcmp(raw + 32, zero, 4), 0);  // count
    EXPECT_TRUE(map.Begin() == map.End());
    EXPECT_TRUE(map.Find("a"_zs) == map.End());
    EXPECT_EQ(map.FindValue("a"_zs), nullptr);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    // The end position is where a node would hold its pair: the header's count field.
    EXPECT_EQ(reinterpret_cast<const char*>(map.End().Get()), reinterpret_cast<const char*>(&map) + 32);
}

TEST(TMap, OrderAndSuccessorOfTheLastKey) {
    TMap<ZString, ZString> map;
    map.Insert("b"_zs, "2"_zs);
    map.Insert("a"_zs, "1"_zs);
    map.Insert("c"_zs, "3"_zs);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "c"}));
    auto last = map.Find("c"_zs);
    ++last;
    EXPECT_TRUE(last == map.End());
    SBinaryTreeNode* lastNode = &TMap<ZString, ZString>::NodeOfPair(map.Find("c"_zs).Get())->m_Links;
    EXPECT_EQ(BinaryTreeSuccessor(lastNode), map.Header());
    ExpectValidTree(map);
}

TEST(TMap, ByteOrderOfStringKeys) {
    TMap<ZString, ZString> map;
    for (const char* key : {"b", "a", "B", "ab", "A", "\xC3\xA9", "z", "aB", ""}) map.Insert(ZString::FromCString(key), ""_zs);
    // Upper case before lower case, a prefix before its extensions, bytes >= 0x80 last.
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"", "A", "B", "a", "aB", "ab", "b", "z", "\xC3\xA9"}));
}

TEST(TMap, InsertingAnExistingKeyReplacesTheValue) {
    TMap<ZString, ZString> map;
    map.Insert("key"_zs, "one"_zs);
    const ZString sameBytes = ZString::FromCString("key");
    ASSERT_NE(sameBytes.CStr(), "key"_zs.CStr());
    auto at = map.Insert(sameBytes, "two"_zs);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(at->m_value == "two");
    EXPECT_EQ(at->m_key.CStr(), "key"_zs.CStr()) << "the stored key stays";
    EXPECT_TRUE(map.Find(sameBytes) == at);
    map.Insert(*at); // the pair that is already in the map
    EXPECT_TRUE(map.FindValue("key"_zs)->EqualsCString("two"));
}

TEST(TMap, IndexOperatorInsertsANullValue) {
    TMap<ZString, int32_t*> map;
    int32_t target = 5;
    int32_t** slot = &map["missing"_zs];
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(map.Count(), 1);
    *slot = &target;
    EXPECT_EQ(map["missing"_zs], &target);
    EXPECT_EQ(&map["missing"_zs], slot);
    EXPECT_EQ(map.Count(), 1);
}

TEST(TMap, RandomInsertsAndErasesKeepTheTreeValid) {
    const ZString warmUp = ZString::FromCString("collection exists before recording starts");
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    {
        std::mt19937 random(777);
        TMap<uint32_t, STracked> map;
        std::map<uint32_t, int32_t> model;
        for (int step = 0; step < 4000; ++step) {
            const uint32_t key = random() % 300;
            const int32_t value = int32_t(random() % 1000);
            switch (random() % 5) {
            case 0:
            case 1:
                map.Insert(key, STracked(value));
                model[key] = value;
                break;
            case 2:
                map[key] = STracked(value);
                model[key] = value;
                break;
            case 3: {
                auto at = map.Find(key);
                if (at != map.End()) {
                    auto next = map.Erase(at);
                    auto expected = model.upper_bound(key);
                    if (expected == model.end()) {
                        EXPECT_TRUE(next == map.End());
                    }
                    else EXPECT_EQ(next->m_key, expected->first);
                }
                model.erase(key);
                break;
            }
            case 4: {
                // Erase the root itself: both header links must follow the new root.
                if (map.Root() != nullptr) {
                    const uint32_t rootKey = TMap<uint32_t, STracked>::PairOfNode(map.Root())->m_key;
                    EXPECT_TRUE(map.Erase(rootKey));
                    model.erase(rootKey);
                }
                break;
            }
            }
            ASSERT_EQ(map.Count(), int32_t(model.size()));
            if (step % 50 == 0) {
                ExpectValidTree(map);
                auto it = map.Begin();
                for (const auto& [k, v] : model) {
                    ASSERT_EQ(it->m_key, k);
                    ASSERT_EQ(it->m_value.m_nValue, v);
                    ++it;
                }
                ASSERT_TRUE(it == map.End());
            }
        }
        ExpectValidTree(map);
    }
    EXPECT_EQ(STracked::s_nLive, 0);
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

// A key type with only a less-than: lookups take the one-comparison-per-level search.
struct SOrderedKey {
    uint32_t m_nValue;
    bool operator<(const SOrderedKey& other) const { return m_nValue < other.m_nValue; }
};

TEST(TMap, KeysWithOnlyLessThanFindInsertAndErase) {
    std::mt19937 random(31);
    TMap<SOrderedKey, uint32_t> map;
    std::map<uint32_t, uint32_t> model;
    for (int step = 0; step < 3000; ++step) {
        const uint32_t key = random() % 200;
        if (random() % 3 == 0) {
            EXPECT_EQ(map.Erase(SOrderedKey{key}), model.erase(key) == 1);
        } else if (random() % 2 == 0) {
            map.Insert(SOrderedKey{key}, uint32_t(step));
            model[key] = uint32_t(step);
        } else {
            map[SOrderedKey{key}] += 1;
            model[key] += 1;
        }
        const uint32_t probe = random() % 200;
        const uint32_t* found = map.FindValue(SOrderedKey{probe});
        auto expected = model.find(probe);
        ASSERT_EQ(found != nullptr, expected != model.end()) << probe;
        if (found != nullptr) {
            ASSERT_EQ(*found, expected->second);
        }
    }
    ASSERT_EQ(map.Count(), int32_t(model.size()));
    auto it = map.Begin();
    for (const auto& [k, v] : model) {
        ASSERT_EQ(it->m_key.m_nValue, k);
        ASSERT_EQ(it->m_value, v);
        ++it;
    }
    int32_t count = 0;
    CheckSubtree(map.Root(), map.Header(), count);
    EXPECT_EQ(count, map.Count());
}

TEST(TMap, AscendingAndDescendingInsertsStayBalanced) {
    TMap<uint32_t, uint32_t> up, down;
    for (uint32_t i = 0; i < 1000; ++i) {
        up.Insert(i, i);
        down.Insert(1000 - i, i);
    }
    ExpectValidTree(up);
    ExpectValidTree(down);
    // Black height of a red-black tree with n nodes is at most log2(n + 1).
    int32_t count = 0;
    EXPECT_LE(CheckSubtree(up.Root(), up.Header(), count), 11);
    while (up.Count() > 0) up.Erase(up.Begin());
    ExpectValidTree(up);
    EXPECT_EQ(up.Root(), nullptr);
}

// The shape and colours of a tree in pre-order, with null children marked.
void Shape(const SBinaryTreeNode* node, std::vector<int64_t>& out) {
    if (node == nullptr) {
        out.push_back(-1);
        return;
    }
    out.push_back(TMap<uint32_t, uint32_t>::PairOfNode(const_cast<SBinaryTreeNode*>(node))->m_key * 2 + node->m_nColor);
    Shape(node->m_pLeft, out);
    Shape(node->m_pRight, out);
}

TEST(TMap, CopyReproducesShapeAndColoursAndIsIndependent) {
    TMap<uint32_t, uint32_t> source;
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i) source.Insert(random() % 1000, uint32_t(i));
    for (int i = 0; i < 50; ++i) source.Erase(uint32_t(random() % 1000));

    TMap<uint32_t, uint32_t> copy;
    copy.Insert(1, 1);
    copy = source;
    std::vector<int64_t> a, b;
    Shape(source.Root(), a);
    Shape(copy.Root(), b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy.Count(), source.Count());
    ExpectValidTree(copy);

    const uint32_t firstKey = copy.Begin()->m_key;
    copy[firstKey] = 123456;
    copy.Erase(copy.Begin());
    copy.Insert(5000, 1);
    EXPECT_NE(source.FindValue(firstKey), nullptr);
    EXPECT_NE(*source.FindValue(firstKey), 123456u);
    EXPECT_EQ(source.FindValue(5000), nullptr);

    copy = copy;
    ExpectValidTree(copy);
    TMap<uint32_t, uint32_t> empty;
    copy = empty;
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Root(), nullptr);

    TMap<ZString, ZString> strings;
    strings.Insert(ZString::FromCString("k"), ZString::FromCString("v"));
    TMap<ZString, ZString> stringsCopy(strings);
    EXPECT_EQ(stringsCopy.Begin()->m_value.GetBlock()->m_nRefCount.load(), 2);
}

TEST(TMap, MoveRelinksTheRoot) {
    TMap<uint32_t, uint32_t> source;
    for (uint32_t i = 0; i < 10; ++i) source.Insert(i, i);
    TMap<uint32_t, uint32_t> moved(std::move(source));
    EXPECT_EQ(source.Count(), 0);
    EXPECT_TRUE(source.Begin() == source.End());
    EXPECT_EQ(moved.Root()->m_pParent, moved.Header());
    ExpectValidTree(moved);
    moved.Insert(11, 11);
    ExpectValidTree(moved);
}

TEST(TMap, Enumerators) {
    TMap<ZString, ZString> map;
    map.Insert("b"_zs, "2"_zs);
    map.Insert("a"_zs, "1"_zs);
    map.Insert("c"_zs, "3"_zs);

    IEnumeratorImpl* keys = TMapKeyEnumerator<ZString, ZString>::Get();
    std::string walked;
    void* end = map.End().Get();
    for (void* at = map.Begin().Get(); at != end; at = keys->Next(at)) walked += static_cast<ZString*>(at)->CStr();
    EXPECT_EQ(walked, "abc");

    TMap<ZString, uint32_t> numbers;
    numbers.Insert("y"_zs, 2);
    numbers.Insert("x"_zs, 1);
    IEnumeratorImpl* values = TMapValueEnumerator<ZString, uint32_t>::Get();
    std::vector<uint32_t> seen;
    void* valueEnd = reinterpret_cast<char*>(numbers.End().Get()) + 16;
    for (void* at = &numbers.Begin()->m_value; at != valueEnd; at = values->Next(at)) seen.push_back(*static_cast<uint32_t*>(at));
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2}));
    values->Release();

    TArray<uint64_t> array;
    for (uint64_t i = 0; i < 5; ++i) array.PushBack(i * i);
    IEnumeratorImpl* elements = TArrayEnumerator<uint64_t>::Get();
    uint64_t sum = 0;
    for (void* at = array.Begin(); at != array.End(); at = elements->Next(at)) sum += *static_cast<uint64_t*>(at);
    EXPECT_EQ(sum, 30u);

    IEnumeratorImpl* nothing = EmptyEnumeratorImpl::GetShared();
    EXPECT_EQ(nothing->Next(&sum), nullptr);
    nothing->Release(); // the shared instance stays
    EXPECT_EQ(EmptyEnumeratorImpl::GetShared(), nothing);
}

TEST(TMap, DeleteAcceptsNullAndFreesNodesAndObject) {
    TMap<ZString, ZString>::Delete(nullptr);
    const ZString warmUp = ZString::FromCString("collection exists before recording starts");
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    auto* map = NewObject<TMap<ZString, ZString>>();
    for (int i = 0; i < 20; ++i) map->Insert(ZString::FromCString(std::to_string(i).c_str()), "v"_zs);
    TMap<ZString, ZString>::Delete(map);
    EXPECT_EQ(recorder->LiveCount(), 0u);
}

} // namespace

#pragma once
// TMap<K, V>: the engine's ordered map, a red-black tree of TPair<const K, V> nodes, one node
// per entry from the default allocator.
//
// The map object is the tree's header node: colour (always 0), parent (always null), then the
// root twice (as the header's left and right child, both written whenever the root changes),
// then the count. The root's parent is the header, so iteration ends at the map itself: the end
// position is the header's pair position (where a node holds its pair, the header holds its
// count). Because nodes point at the header, a map that holds nodes is never moved as bytes;
// its move constructor re-links the root.
//
// Keys are ordered by TLess (the key type's operator< by default; for ZString that is the
// byte-wise order on unsigned bytes). Not thread-safe.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/IEnumeratorImpl.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZString.h"

// The links of a tree node; the map's header has the same first 32 bytes.
struct SBinaryTreeNode {
    static constexpr int32_t kBlack = 0;
    static constexpr int32_t kRed = 1;

    int32_t m_nColor;
    SBinaryTreeNode* m_pParent;
    SBinaryTreeNode* m_pLeft;
    SBinaryTreeNode* m_pRight;
};
static_assert(sizeof(SBinaryTreeNode) == 32, "colour, parent, left, right");
static_assert(offsetof(SBinaryTreeNode, m_pParent) == 8 && offsetof(SBinaryTreeNode, m_pLeft) == 16 &&
                  offsetof(SBinaryTreeNode, m_pRight) == 24,
              "node link offsets");

// The in-order successor of a node; the successor of the last node is the header.
SBinaryTreeNode* BinaryTreeSuccessor(SBinaryTreeNode* node);
// The leftmost node of the subtree under node (node itself when it has no left child).
SBinaryTreeNode* BinaryTreeLeftmost(SBinaryTreeNode* node);
// Links node as the left or right child of parent (the header for an empty tree), colours it
// red and restores the red-black properties.
void BinaryTreeInsertRebalance(SBinaryTreeNode* node, SBinaryTreeNode* parent, bool left, SBinaryTreeNode* header);
// Unlinks node from the tree and restores the red-black properties; the node is not freed.
void BinaryTreeRemoveNode(SBinaryTreeNode* node, SBinaryTreeNode* header);

template <typename K>
struct TMapLess {
    bool operator()(const K& a, const K& b) const { return a < b; }
};

// String keys order by their bytes, compared unsigned, up to the first zero byte: a prefix
// orders before its extensions and upper-case letters before lower-case ones. Lookups use the
// three-way form, one comparison per tree level.
template <>
struct TMapLess<ZString> {
    bool operator()(const ZString& a, const ZString& b) const { return Compare(a, b) < 0; }
    int Compare(const ZString& a, const ZString& b) const {
        return a.CStr() == b.CStr() ? 0 : strcmp(a.CStr(), b.CStr());
    }
};

// An ordering that also offers a three-way Compare.
template <typename TLess, typename K>
concept CThreeWayLess = requires(const TLess& less, const K& key) {
    { less.Compare(key, key) } -> std::convertible_to<int>;
};

template <typename K, typename V, typename TLess = TMapLess<K>>
class TMap {
public:
    using PairType = TPair<const K, V>;

    struct SNode {
        SBinaryTreeNode m_Links;
        PairType m_Pair;
    };
    // The pair follows the 32 bytes of links (further out only for over-aligned pairs).
    static constexpr size_t kPairOffset =
        sizeof(SBinaryTreeNode) > alignof(PairType) ? sizeof(SBinaryTreeNode) : alignof(PairType);

    static SNode* NodeOfPair(const PairType* pair) {
        return reinterpret_cast<SNode*>(reinterpret_cast<char*>(const_cast<PairType*>(pair)) - kPairOffset);
    }
    static PairType* PairOfNode(SBinaryTreeNode* node) {
        return reinterpret_cast<PairType*>(reinterpret_cast<char*>(node) + kPairOffset);
    }

    // A position: the address of the pair inside its node, or the header's pair position (end).
    template <bool Const>
    class TIterator {
    public:
        using Pair = std::conditional_t<Const, const PairType, PairType>;
        TIterator() = default;
        explicit TIterator(Pair* pair) : m_pPair(pair) {}
        template <bool C = Const, typename = std::enable_if_t<C>>
        TIterator(const TIterator<false>& other) : m_pPair(other.Get()) {}

        Pair& operator*() const { return *m_pPair; }
        Pair* operator->() const { return m_pPair; }
        Pair* Get() const { return m_pPair; }
        TIterator& operator++() {
            m_pPair = PairOfNode(BinaryTreeSuccessor(&NodeOfPair(m_pPair)->m_Links));
            return *this;
        }
        bool operator==(const TIterator& other) const { return m_pPair == other.m_pPair; }
        bool operator!=(const TIterator& other) const { return m_pPair != other.m_pPair; }

    private:
        Pair* m_pPair = nullptr;
    };
    using iterator = TIterator<false>;
    using const_iterator = TIterator<true>;

    // Where a key is or would be: the node holding it, else the node under which it would be
    // linked (the header for an empty tree) and on which side. The new node's place is where the
    // search fell off the tree, the same place a fresh walk from the root would find.
    struct SSearch {
        SBinaryTreeNode* m_pFound;
        SBinaryTreeNode* m_pParent;
        bool m_bLeft;
    };

    // ---- construction, copy, move, destruction -------------------------------------------

    TMap() noexcept : m_Header{SBinaryTreeNode::kBlack, nullptr, nullptr, nullptr}, m_nCount(0) {}

    TMap(const TMap& other) : TMap() { *this = other; }

    TMap(TMap&& other) noexcept : TMap() { TakeFrom(other); }

    ~TMap() {
        static_assert(offsetof(TMap, m_Header) == 0 && offsetof(TMap, m_nCount) == 32, "header, then count");
        static_assert(sizeof(TMap) == 40, "TMap is 40 bytes");
        static_assert(kPairOffset == 32, "the pair follows the links");
        Clear();
    }

    // Copies the other tree node for node, with the same shape and colours.
    TMap& operator=(const TMap& other) {
        if (this == &other) return *this;
        Clear();
        if (other.m_nCount > 0) {
            SetRoot(CopyTree(other.Root()));
            m_nCount = other.m_nCount;
        }
        return *this;
    }

    TMap& operator=(TMap&& other) noexcept {
        if (this == &other) return *this;
        Clear();
        TakeFrom(other);
        return *this;
    }

    // Deletes a map object allocated on the heap (NewObject): destroys its nodes, then frees the
    // object through the allocator that owns its address. Null is ignored.
    static void Delete(TMap* map) {
        if (map == nullptr) return;
        map->Clear();
        MemFreeAnyChecked(map);
    }

    // ---- size and positions --------------------------------------------------------------

    int32_t Count() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    iterator Begin() {
        SBinaryTreeNode* root = Root();
        return root == nullptr ? End() : iterator(PairOfNode(BinaryTreeLeftmost(root)));
    }
    const_iterator Begin() const { return const_cast<TMap*>(this)->Begin(); }
    iterator End() { return iterator(PairOfNode(&m_Header)); }
    const_iterator End() const { return const_cast<TMap*>(this)->End(); }
    iterator begin() { return Begin(); }
    iterator end() { return End(); }
    const_iterator begin() const { return Begin(); }
    const_iterator end() const { return End(); }

    // ---- lookup --------------------------------------------------------------------------

    // The position of the key's pair, or End().
    iterator Find(const K& key) {
        SBinaryTreeNode* node = FindNode(key);
        return node == nullptr ? End() : iterator(PairOfNode(node));
    }
    const_iterator Find(const K& key) const { return const_cast<TMap*>(this)->Find(key); }

    // The key's value, or null.
    V* FindValue(const K& key) {
        SBinaryTreeNode* node = FindNode(key);
        return node == nullptr ? nullptr : &PairOfNode(node)->m_value;
    }
    const V* FindValue(const K& key) const { return const_cast<TMap*>(this)->FindValue(key); }

    bool Contains(const K& key) const { return const_cast<TMap*>(this)->FindNode(key) != nullptr; }

    // ---- changes -------------------------------------------------------------------------

    // Assigns the value of an existing key, else inserts a node with copies of key and value.
    iterator Insert(const K& key, const V& value) { return InsertImpl(key, value); }
    iterator Insert(const K& key, V&& value) { return InsertImpl(key, std::move(value)); }
    iterator Insert(const PairType& pair) { return InsertImpl(pair.m_key, pair.m_value); }

    // The value of the key, inserting the key with a value-initialised value (null pointer,
    // empty literal ZString, zero) when it is absent.
    V& operator[](const K& key) {
        const SSearch search = Search(key);
        if (search.m_pFound != nullptr) return PairOfNode(search.m_pFound)->m_value;
        return LinkNewNode(search, key, V())->m_value;
    }

    // Links a new node without looking for the key first (for use after a failed find). An
    // equal key lands immediately before the existing equal keys.
    iterator InsertNew(const K& key, const V& value) { return InsertNewImpl(key, value); }
    iterator InsertNew(const K& key, V&& value) { return InsertNewImpl(key, std::move(value)); }

    // Removes the pair at position and returns the position of the following pair.
    iterator Erase(iterator position) {
        SNode* node = NodeOfPair(position.Get());
        iterator next(PairOfNode(BinaryTreeSuccessor(&node->m_Links)));
        BinaryTreeRemoveNode(&node->m_Links, &m_Header);
        FreeNode(node);
        --m_nCount;
        return next;
    }

    // Removes the key's pair; true when it was there.
    bool Erase(const K& key) {
        SBinaryTreeNode* node = FindNode(key);
        if (node == nullptr) return false;
        Erase(iterator(PairOfNode(node)));
        return true;
    }

    // Frees every node, walking the tree bottom-up without recursion or a stack.
    void Clear() {
        if (m_nCount > 0) {
            SBinaryTreeNode* node = Root();
            while (node != &m_Header) {
                if (node->m_pLeft != nullptr) {
                    node = node->m_pLeft;
                } else if (node->m_pRight != nullptr) {
                    node = node->m_pRight;
                } else {
                    SBinaryTreeNode* parent = node->m_pParent;
                    if (parent != &m_Header) {
                        if (parent->m_pLeft == node) parent->m_pLeft = nullptr;
                        else parent->m_pRight = nullptr;
                    }
                    FreeNode(reinterpret_cast<SNode*>(node));
                    node = parent;
                }
            }
        }
        SetRoot(nullptr);
        m_nCount = 0;
    }

    // The header as a node (for the tree functions and the enumerators' end test).
    const SBinaryTreeNode* Header() const { return &m_Header; }
    SBinaryTreeNode* Root() const { return m_Header.m_pLeft; }

private:
    template <typename VV>
    iterator InsertImpl(const K& key, VV&& value) {
        const SSearch search = Search(key);
        if (search.m_pFound != nullptr) {
            PairType* pair = PairOfNode(search.m_pFound);
            pair->m_value = std::forward<VV>(value);
            return iterator(pair);
        }
        return LinkNewNode(search, key, std::forward<VV>(value));
    }

    // Builds a node with copies of key and value and links it where the search ended.
    template <typename VV>
    iterator LinkNewNode(const SSearch& search, const K& key, VV&& value) {
        SNode* node = AllocateNode();
        new (&node->m_Pair) PairType{key, std::forward<VV>(value)};
        BinaryTreeInsertRebalance(&node->m_Links, search.m_pParent, search.m_bLeft, &m_Header);
        ++m_nCount;
        return iterator(&node->m_Pair);
    }

    template <typename VV>
    iterator InsertNewImpl(const K& key, VV&& value) {
        SNode* node = AllocateNode();
        new (&node->m_Pair) PairType{key, std::forward<VV>(value)};
        const K& newKey = node->m_Pair.m_key;
        SBinaryTreeNode* parent = &m_Header;
        bool left = true;
        for (SBinaryTreeNode* at = Root(); at != nullptr;) {
            parent = at;
            left = !TLess()(PairOfNode(at)->m_key, newKey);
            at = left ? at->m_pLeft : at->m_pRight;
        }
        BinaryTreeInsertRebalance(&node->m_Links, parent, left, &m_Header);
        ++m_nCount;
        return iterator(&node->m_Pair);
    }

    SBinaryTreeNode m_Header;
    int32_t m_nCount;

    void SetRoot(SBinaryTreeNode* root) {
        m_Header.m_pLeft = root;
        m_Header.m_pRight = root;
        if (root != nullptr) root->m_pParent = &m_Header;
    }

    // Binary search. Orders with a three-way Compare (strings) and scalar keys stop at the
    // match; other keys compare once per level, remembering the last node that is not less than
    // the key, and test that one node for equality at the end.
    SSearch Search(const K& key) {
        const TLess less;
        SSearch search{nullptr, &m_Header, true};
        if constexpr (CThreeWayLess<TLess, K> || std::is_scalar_v<K>) {
            for (SBinaryTreeNode* node = Root(); node != nullptr;) {
                const K& nodeKey = PairOfNode(node)->m_key;
                int order;
                if constexpr (CThreeWayLess<TLess, K>) {
                    order = less.Compare(nodeKey, key);
                } else {
                    order = less(nodeKey, key) ? -1 : (less(key, nodeKey) ? 1 : 0);
                }
                if (order == 0) {
                    search.m_pFound = node;
                    return search;
                }
                search.m_pParent = node;
                search.m_bLeft = order > 0;
                node = order > 0 ? node->m_pLeft : node->m_pRight;
            }
            return search;
        } else {
            SBinaryTreeNode* candidate = nullptr;
            for (SBinaryTreeNode* node = Root(); node != nullptr;) {
                search.m_pParent = node;
                if (less(PairOfNode(node)->m_key, key)) {
                    search.m_bLeft = false;
                    node = node->m_pRight;
                } else {
                    search.m_bLeft = true;
                    candidate = node;
                    node = node->m_pLeft;
                }
            }
            if (candidate != nullptr && !less(key, PairOfNode(candidate)->m_key)) search.m_pFound = candidate;
            return search;
        }
    }

    SBinaryTreeNode* FindNode(const K& key) { return Search(key).m_pFound; }

    static SNode* AllocateNode() {
        if constexpr (alignof(SNode) <= 8) {
            return static_cast<SNode*>(MemAlloc(sizeof(SNode)));
        } else {
            return static_cast<SNode*>(MemAllocAligned(sizeof(SNode), alignof(SNode)));
        }
    }

    static void FreeNode(SNode* node) {
        node->m_Pair.~PairType();
        MemFree(node);
    }

    static SNode* CloneNode(const SBinaryTreeNode* source, SBinaryTreeNode* parent) {
        SNode* node = AllocateNode();
        const PairType* pair = PairOfNode(const_cast<SBinaryTreeNode*>(source));
        new (&node->m_Pair) PairType{pair->m_key, pair->m_value};
        node->m_Links.m_nColor = source->m_nColor;
        node->m_Links.m_pParent = parent;
        node->m_Links.m_pLeft = nullptr;
        node->m_Links.m_pRight = nullptr;
        return node;
    }

    // Pre-order copy without recursion or a stack: copy a node, then its left spine, then climb
    // through the parent links to the next right subtree not copied yet.
    static SBinaryTreeNode* CopyTree(const SBinaryTreeNode* sourceRoot) {
        SBinaryTreeNode* root = &CloneNode(sourceRoot, nullptr)->m_Links;
        const SBinaryTreeNode* source = sourceRoot;
        SBinaryTreeNode* copy = root;
        for (;;) {
            if (source->m_pLeft != nullptr) {
                copy->m_pLeft = &CloneNode(source->m_pLeft, copy)->m_Links;
                source = source->m_pLeft;
                copy = copy->m_pLeft;
                continue;
            }
            // Climb until a node has a right subtree that is not copied yet.
            for (;;) {
                if (source->m_pRight != nullptr && copy->m_pRight == nullptr) {
                    copy->m_pRight = &CloneNode(source->m_pRight, copy)->m_Links;
                    source = source->m_pRight;
                    copy = copy->m_pRight;
                    break;
                }
                if (source == sourceRoot) return root;
                source = source->m_pParent;
                copy = copy->m_pParent;
            }
        }
    }

    void TakeFrom(TMap& other) noexcept {
        SetRoot(other.Root());
        m_nCount = other.m_nCount;
        other.m_Header.m_pLeft = nullptr;
        other.m_Header.m_pRight = nullptr;
        other.m_nCount = 0;
    }
};

// Enumerators over maps (one static instance per instantiation). Positions are pair addresses
// (key enumerators: the key is the pair's first member) or value addresses; after the last node
// they return the header's position of the same member.
template <typename Pair>
class TBinaryTreeEnumerator : public IEnumeratorImpl {
public:
    void* Next(void* position) override {
        SBinaryTreeNode* node = reinterpret_cast<SBinaryTreeNode*>(static_cast<char*>(position) - kPairOffset);
        return reinterpret_cast<char*>(BinaryTreeSuccessor(node)) + kPairOffset;
    }
    void Release() override {}

    static TBinaryTreeEnumerator* Get() {
        static TBinaryTreeEnumerator s_instance;
        return &s_instance;
    }

private:
    static constexpr size_t kPairOffset = sizeof(SBinaryTreeNode) > alignof(Pair) ? sizeof(SBinaryTreeNode)
                                                                                   : alignof(Pair);
};

template <typename K, typename V>
class TMapKeyEnumerator final : public TBinaryTreeEnumerator<TPair<const K, V>> {
public:
    static TMapKeyEnumerator* Get() {
        static TMapKeyEnumerator s_instance;
        return &s_instance;
    }
};

template <typename K, typename V>
class TMapValueEnumerator final : public IEnumeratorImpl {
public:
    void* Next(void* position) override {
        using Map = TMap<K, V>;
        auto* pair = reinterpret_cast<typename Map::PairType*>(static_cast<char*>(position) - kValueOffset);
        SBinaryTreeNode* next = BinaryTreeSuccessor(&Map::NodeOfPair(pair)->m_Links);
        return reinterpret_cast<char*>(Map::PairOfNode(next)) + kValueOffset;
    }
    void Release() override {}

    static TMapValueEnumerator* Get() {
        static TMapValueEnumerator s_instance;
        return &s_instance;
    }

private:
    // The value follows the key at the value's alignment.
    static constexpr size_t kValueOffset = (sizeof(K) + alignof(V) - 1) / alignof(V) * alignof(V);
};

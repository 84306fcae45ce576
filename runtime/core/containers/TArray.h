#pragma once
// TArray<T>: the engine's dynamic array. 24 bytes: begin, end and a capacity word.
//
// The capacity word carries the storage mode:
//   - bit 62 set, inline mode: up to 16 bytes of elements live inside the array object itself,
//     in the place of the begin and end pointers. Count in bits 0-7, capacity in bits 8-15;
//     bits 16-61 are kept as they are.
//   - bit 62 clear, heap mode: the word is the address one past the last element slot of the
//     buffer; bit 63 set means the buffer is not owned (a caller's buffer) and is never freed.
// A word of 0x4000000000000000 or more marks storage the array must not free; only a heap
// buffer with both bits clear is owned and freed with MemFree.
//
// States: empty (null, null, 0x4000000000000000), which every constructor and Clear give;
// all-zero (null, null, 0), an empty heap-mode array with no buffer (ZeroInit, FreeAndZero, a
// zero-filled record); borrowed (InitBorrowed over a caller's buffer).
//
// Growth when full: n + n/4 + 1 elements (bytes grow inline through 1, 2, 3, 4, 6, 8, 11, 14
// and then to an 18-byte heap buffer). Reserve, Resize, AssignRange and copy assignment
// allocate exactly what they are asked for.
//
// Elements are C++ values: copied with their copy constructor, moved with their move
// constructor, destroyed with their destructor. Trivially copyable elements (and types that
// declare themselves bitwise relocatable, see ContainerTraits.h) move as bytes; new elements
// made by Resize are value-initialised (zero bytes for trivial types, the empty literal for
// ZString).
//
// Not thread-safe.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/ContainerTraits.h"
#include "runtime/core/memory/MemoryManager.h"

template <typename T>
class TArray {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint64_t kInlineBit = 0x4000000000000000ull;
    static constexpr uint64_t kNotOwnedBit = 0x8000000000000000ull;
    static constexpr uint64_t kModeBits = kInlineBit | kNotOwnedBit;
    static constexpr uint32_t kInlineBytes = 16;
    // Element types that can ever live inline (alignment at most 8 and at most 16 bytes).
    static constexpr bool kCanBeInline = alignof(T) <= 8 && sizeof(T) <= kInlineBytes;

    // ---- construction, copy, move, destruction -------------------------------------------

    TArray() noexcept : m_Heap{nullptr, nullptr}, m_nCapacityWord(kInlineBit) {}

    TArray(const TArray& other) : TArray() { *this = other; }

    // Takes the other array's storage (inline elements are moved over) and leaves it empty.
    TArray(TArray&& other) noexcept : TArray() { TakeFrom(other); }

    ~TArray() {
        static_assert(sizeof(TArray) == 24 && alignof(TArray) == 8, "TArray is three 64-bit fields");
        static_assert(offsetof(TArray, m_Heap) == 0 && offsetof(TArray, m_nCapacityWord) == 16,
                      "begin, end, capacity word");
        Clear();
    }

    // Copy assignment: resets the target, reserves exactly the source count when the target is
    // smaller and copies the elements; the target's spare capacity is kept.
    TArray& operator=(const TArray& other) {
        if (this == &other) return *this;
        Reset();
        const uint32_t n = other.Size();
        if (Capacity() < n) Reserve(n, false);
        container_detail::CopyConstruct(Data(), other.Data(), n);
        SetCount(n);
        return *this;
    }

    TArray& operator=(TArray&& other) noexcept {
        if (this == &other) return *this;
        Clear();
        TakeFrom(other);
        return *this;
    }

    // ---- states --------------------------------------------------------------------------

    // Sets the all-zero state without looking at the old contents (for raw, zero-filled or
    // never-initialised storage).
    void ZeroInit() noexcept {
        m_Heap.m_pBegin = nullptr;
        m_Heap.m_pEnd = nullptr;
        m_nCapacityWord = 0;
    }

    // Destroys the elements, frees an owned buffer and leaves the all-zero state.
    void FreeAndZero() {
        Clear();
        m_nCapacityWord = 0;
    }

    // Makes the array use a caller's buffer of n element slots, which it never frees. Arrays
    // whose n slots fit the 16 inline bytes use their inline storage instead. Count 0.
    void InitBorrowed(T* buffer, uint32_t n) {
        Clear();
        if (FitsInline(n)) {
            SetInlineCapacity(n);
            return;
        }
        m_Heap.m_pBegin = buffer;
        m_Heap.m_pEnd = buffer;
        m_nCapacityWord = reinterpret_cast<uint64_t>(buffer + n) | kNotOwnedBit;
    }

    // On an empty array: room for exactly n elements (inline when they fit), count 0.
    void InitWithCapacity(uint32_t n) {
        Clear();
        Reserve(n, false);
    }

    // Destroys all elements, keeps the buffer.
    void Reset() {
        container_detail::Destroy(Data(), Size());
        SetCount(0);
    }

    // Destroys all elements, frees an owned buffer and returns to the empty state.
    void Clear() {
        container_detail::Destroy(Data(), Size());
        ReleaseOwnedBuffer();
        SetEmptyState();
    }

    // Frees an owned buffer without touching the elements and returns to the empty state.
    void FreeBuffer() {
        static_assert(std::is_trivially_destructible_v<T>, "FreeBuffer would skip element destructors");
        ReleaseOwnedBuffer();
        SetEmptyState();
    }

    // ---- size and access -----------------------------------------------------------------

    uint32_t Size() const {
        return IsInline() ? uint32_t(m_nCapacityWord & 0xFF) : uint32_t(m_Heap.m_pEnd - m_Heap.m_pBegin);
    }
    uint32_t Capacity() const {
        return IsInline() ? uint32_t((m_nCapacityWord >> 8) & 0xFF)
                          : uint32_t(HeapCapacityEnd() - m_Heap.m_pBegin);
    }
    bool IsEmpty() const { return Size() == 0; }

    bool IsInline() const { return (m_nCapacityWord & kInlineBit) != 0; }
    // True when the array owns a heap buffer that it frees.
    bool OwnsBuffer() const { return m_nCapacityWord < kInlineBit && m_Heap.m_pBegin != nullptr; }
    uint64_t CapacityWord() const { return m_nCapacityWord; }

    T* Data() { return IsInline() ? InlineData() : m_Heap.m_pBegin; }
    const T* Data() const { return IsInline() ? InlineData() : m_Heap.m_pBegin; }
    T* Begin() { return Data(); }
    const T* Begin() const { return Data(); }
    T* End() { return IsInline() ? InlineData() + (m_nCapacityWord & 0xFF) : m_Heap.m_pEnd; }
    const T* End() const { return IsInline() ? InlineData() + (m_nCapacityWord & 0xFF) : m_Heap.m_pEnd; }

    T* begin() { return Begin(); }
    const T* begin() const { return Begin(); }
    T* end() { return End(); }
    const T* end() const { return End(); }
    uint32_t size() const { return Size(); }

    T& operator[](uint32_t index) { return Data()[index]; }
    const T& operator[](uint32_t index) const { return Data()[index]; }
    T& Front() { return Data()[0]; }
    const T& Front() const { return Data()[0]; }
    T& Back() { return End()[-1]; }
    const T& Back() const { return End()[-1]; }

    // ---- adding and removing -------------------------------------------------------------

    T* PushBack(const T& value) {
        if constexpr (kPassByValue) {
            return PushBackValue(value);
        } else {
            return EmplaceBack(value);
        }
    }
    T* PushBack(T&& value) {
        if constexpr (kPassByValue) {
            return PushBackValue(value);
        } else {
            return EmplaceBack(std::move(value));
        }
    }

    // Appends one element built from args and returns its address. The arguments may refer to
    // elements of this array: a full array builds the new element before moving the old ones.
    template <typename... Args>
    T* EmplaceBack(Args&&... args) {
        if (!IsInline()) {
            T* slot = m_Heap.m_pEnd;
            if (slot != HeapCapacityEnd()) {
                new (slot) T(std::forward<Args>(args)...);
                m_Heap.m_pEnd = slot + 1;
                return slot;
            }
        } else if constexpr (kCanBeInline) {
            // Element types that never fit inline have inline capacity 0: straight to the heap.
            const uint32_t count = uint32_t(m_nCapacityWord & 0xFF);
            if (count < uint32_t((m_nCapacityWord >> 8) & 0xFF)) {
                T* slot = InlineData() + count;
                new (slot) T(std::forward<Args>(args)...);
                ++m_nCapacityWord;
                return slot;
            }
        }
        return GrowAndEmplace(std::forward<Args>(args)...);
    }

    // Removes the last element (the array must not be empty).
    void PopBack() {
        const uint32_t n = Size();
        container_detail::Destroy(Data() + n - 1, 1);
        SetCount(n - 1);
    }

    // Inserts before position (Begin() .. End()) and returns the new element's position. The
    // value may be an element of this array.
    T* Insert(T* position, const T& value) { return InsertAt(uint32_t(position - Data()), value); }
    T* Insert(T* position, T&& value) { return InsertAt(uint32_t(position - Data()), std::move(value)); }

    // Removes one element, shifting the following ones down; returns the same position, which
    // now holds the following element (or is End()). The capacity never shrinks.
    T* EraseAt(T* position) {
        T* data = Data();
        const uint32_t n = Size();
        const uint32_t index = uint32_t(position - data);
        if constexpr (kIsBitwiseRelocatable<T>) {
            container_detail::Destroy(position, 1);
            if (index + 1 < n) {
                memmove(static_cast<void*>(position), static_cast<const void*>(position + 1),
                        size_t(n - index - 1) * sizeof(T));
            }
        } else {
            for (uint32_t i = index; i + 1 < n; ++i) data[i] = std::move(data[i + 1]);
            data[n - 1].~T();
        }
        SetCount(n - 1);
        return position;
    }

    // Removes the first element equal to value; true when one was found.
    bool Remove(const T& value) {
        T* found = Find(value);
        if (found == End()) return false;
        EraseAt(found);
        return true;
    }

    // Makes room for n elements. Nothing happens when the capacity already is at least n,
    // unless exact is set and n is at least the count: then the storage is rebuilt to exactly
    // n elements (which may shrink it, and brings it back inline when n elements fit there).
    // The new capacity is always exactly n, with no growth margin.
    void Reserve(uint32_t n, bool exact = false) {
        const uint32_t capacity = Capacity();
        const uint32_t count = Size();
        if (capacity >= n && !(exact && n >= count)) return;
        const bool toInline = FitsInline(n);
        if (capacity == n && toInline == IsInline()) return; // already exactly that
        if (!toInline) {
            T* block = AllocateElements(n);
            container_detail::Relocate(block, Data(), count);
            ReleaseOwnedBuffer();
            SetHeap(block, count, n);
        } else if (!IsInline()) {
            T* old = m_Heap.m_pBegin;
            const bool owned = m_nCapacityWord < kInlineBit;
            m_nCapacityWord = kInlineBit | (uint64_t(n) << 8) | count;
            if constexpr (kCanBeInline) container_detail::Relocate(InlineData(), old, count);
            if (owned) MemFree(old);
        } else {
            SetInlineCapacity(n);
        }
    }

    // Sets the count: new elements are value-initialised (the capacity grows to exactly n when
    // short), dropped elements are destroyed.
    void Resize(uint32_t n) {
        const uint32_t count = Size();
        if (n > count) {
            if (Capacity() < n) Reserve(n, false);
            container_detail::ConstructDefault(Data() + count, n - count);
        } else {
            container_detail::Destroy(Data() + n, count - n);
        }
        SetCount(n);
    }

    // As Resize, with new elements copied from fill.
    void Resize(uint32_t n, const T& fill) {
        const uint32_t count = Size();
        if (n > count) {
            if (Capacity() < n) {
                if (container_detail::PointsInto(&fill, Data(), End())) {
                    const T copy(fill);
                    Resize(n, copy);
                    return;
                }
                Reserve(n, false);
            }
            container_detail::ConstructFill(Data() + count, n - count, fill);
        } else {
            container_detail::Destroy(Data() + n, count - n);
        }
        SetCount(n);
    }

    // Replaces the contents with copies of n consecutive elements; a default-constructed array
    // gets exactly n slots (inline when they fit).
    void AssignRange(const T* source, uint32_t n) {
        if (n != 0 && container_detail::PointsInto(source, Data(), End())) {
            TArray copy;
            copy.AssignRange(source, n);
            *this = std::move(copy);
            return;
        }
        Reset();
        if (Capacity() < n) Reserve(n, false);
        container_detail::CopyConstruct(Data(), source, n);
        SetCount(n);
    }

    // Appends copies of k consecutive elements (which may lie in this array) and returns the
    // address of the first appended one. The capacity follows one reserve of
    // max(k, n + n/4 + 1) and then the usual growth until the k elements fit, done as one
    // reallocation.
    T* AppendRange(const T* source, uint32_t k) {
        const uint32_t n = Size();
        if (k == 0) return End();
        if (Capacity() < n + k) {
            uint32_t c = n + n / 4 + 1;
            if (c < k) c = k;
            while (c < n + k) c = c + c / 4 + 1;
            if (container_detail::PointsInto(source, Data(), End())) {
                const size_t offset = size_t(source - Data());
                Reserve(c, false);
                source = Data() + offset;
            } else {
                Reserve(c, false);
            }
        }
        T* at = Data() + n;
        container_detail::CopyConstruct(at, source, k);
        SetCount(n + k);
        return at;
    }

    // ---- search and comparison -----------------------------------------------------------

    // The first element equal to value, or End().
    T* Find(const T& value) {
        T* const end = End();
        for (T* p = Data(); p != end; ++p) {
            if (*p == value) return p;
        }
        return end;
    }
    const T* Find(const T& value) const { return const_cast<TArray*>(this)->Find(value); }

    bool Contains(const T& value) const { return Find(value) != End(); }

    // Arrays whose storage starts at the same address are equal; otherwise equal counts and
    // equal elements (one byte compare for types without padding).
    bool operator==(const TArray& other) const {
        const T* a = Data();
        const T* b = other.Data();
        if (a == b) return true;
        const uint32_t n = Size();
        if (n != other.Size()) return false;
        if constexpr (std::has_unique_object_representations_v<T>) {
            return n == 0 || memcmp(a, b, size_t(n) * sizeof(T)) == 0;
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                if (!(a[i] == b[i])) return false;
            }
            return true;
        }
    }
    bool operator!=(const TArray& other) const { return !(*this == other); }

    void Swap(TArray& other) noexcept {
        if (this == &other) return;
        TArray held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

private:
    struct SHeapRange {
        T* m_pBegin;
        T* m_pEnd;
    };

    // Storage of the whole 16 bytes: the two pointers in heap mode, the elements in inline mode.
    union {
        SHeapRange m_Heap;
        alignas(8) unsigned char m_aInline[kInlineBytes];
    };
    uint64_t m_nCapacityWord;

    // Small trivially copyable values are taken by value on the append path, so that the
    // caller's variable never has its address taken (it can stay in a register in loops).
    static constexpr bool kPassByValue = std::is_trivially_copyable_v<T> && sizeof(T) <= 16;

    T* PushBackValue(T value) {
        if (!IsInline()) {
            T* slot = m_Heap.m_pEnd;
            if (slot != HeapCapacityEnd()) {
                m_Heap.m_pEnd = slot + 1;
                memcpy(static_cast<void*>(slot), &value, sizeof(T));
                return slot;
            }
        } else if constexpr (kCanBeInline) {
            const uint32_t count = uint32_t(m_nCapacityWord & 0xFF);
            if (count < uint32_t((m_nCapacityWord >> 8) & 0xFF)) {
                T* slot = InlineData() + count;
                ++m_nCapacityWord;
                memcpy(static_cast<void*>(slot), &value, sizeof(T));
                return slot;
            }
        }
        return GrowAndPushValue(value);
    }

    __attribute__((noinline)) T* GrowAndPushValue(T value) { return GrowAndEmplace(value); }

    static bool FitsInline(uint32_t n) {
        if constexpr (!kCanBeInline) return n == 0;
        return n == 0 || uint64_t(n) * sizeof(T) <= kInlineBytes;
    }

    T* InlineData() { return reinterpret_cast<T*>(m_aInline); }
    const T* InlineData() const { return reinterpret_cast<const T*>(m_aInline); }
    T* HeapCapacityEnd() const { return reinterpret_cast<T*>(m_nCapacityWord & ~kModeBits); }

    static T* AllocateElements(uint32_t n) {
        return static_cast<T*>(MemAllocAligned(size_t(n) * sizeof(T), alignof(T)));
    }

    void SetEmptyState() {
        m_Heap.m_pBegin = nullptr;
        m_Heap.m_pEnd = nullptr;
        m_nCapacityWord = kInlineBit;
    }

    void SetHeap(T* block, uint32_t count, uint32_t capacity) {
        m_Heap.m_pBegin = block;
        m_Heap.m_pEnd = block + count;
        m_nCapacityWord = reinterpret_cast<uint64_t>(block + capacity);
    }

    void SetInlineCapacity(uint32_t n) { m_nCapacityWord = (m_nCapacityWord & ~0xFF00ull) | (uint64_t(n) << 8); }

    void SetCount(uint32_t n) {
        if (IsInline()) {
            m_nCapacityWord = (m_nCapacityWord & ~0xFFull) | n;
        } else {
            m_Heap.m_pEnd = m_Heap.m_pBegin + n;
        }
    }

    // Frees the buffer when the array owns it; the fields are left for the caller to set.
    void ReleaseOwnedBuffer() {
        if (m_nCapacityWord < kInlineBit) MemFree(m_Heap.m_pBegin);
    }

    void TakeFrom(TArray& other) noexcept {
        if (other.IsInline()) {
            const uint32_t n = other.Size();
            m_nCapacityWord = other.m_nCapacityWord;
            // Elements that never fit inline leave an inline array empty: nothing to move.
            if constexpr (kCanBeInline) container_detail::Relocate(InlineData(), other.InlineData(), n);
        } else {
            m_Heap = other.m_Heap;
            m_nCapacityWord = other.m_nCapacityWord;
        }
        other.SetEmptyState();
    }

    template <typename... Args>
    __attribute__((noinline)) T* GrowAndEmplace(Args&&... args) {
        const uint32_t n = Size();
        const uint32_t m = n + n / 4 + 1;
        if (IsInline() && FitsInline(m)) {
            T* slot = InlineData() + n;
            new (slot) T(std::forward<Args>(args)...);
            m_nCapacityWord = (m_nCapacityWord & ~0xFFFFull) | (uint64_t(m) << 8) | (n + 1);
            return slot;
        }
        T* block = AllocateElements(m);
        T* slot = block + n;
        new (slot) T(std::forward<Args>(args)...);
        container_detail::Relocate(block, Data(), n);
        ReleaseOwnedBuffer();
        SetHeap(block, n + 1, m);
        return slot;
    }

    template <typename U>
    T* InsertAt(uint32_t index, U&& value) {
        const uint32_t n = Size();
        T* source = const_cast<T*>(&value);
        if (n == Capacity()) {
            const uint32_t m = n + n / 4 + 1;
            if (!(IsInline() && FitsInline(m))) {
                T* block = AllocateElements(m);
                T* old = Data();
                new (block + index) T(static_cast<U&&>(*source));
                container_detail::Relocate(block, old, index);
                container_detail::Relocate(block + index + 1, old + index, n - index);
                ReleaseOwnedBuffer();
                SetHeap(block, n + 1, m);
                return block + index;
            }
            SetInlineCapacity(m);
        }
        T* data = Data();
        T* at = data + index;
        T* end = data + n;
        // A value inside the shifted tail is read from its new place.
        if (container_detail::PointsInto(source, at, end)) ++source;
        if constexpr (kIsBitwiseRelocatable<T>) {
            if (index < n) {
                memmove(static_cast<void*>(at + 1), static_cast<const void*>(at), size_t(n - index) * sizeof(T));
            }
            new (at) T(static_cast<U&&>(*source));
        } else if (index == n) {
            new (at) T(static_cast<U&&>(*source));
        } else {
            new (end) T(std::move(end[-1]));
            for (T* p = end - 1; p != at; --p) *p = std::move(p[-1]);
            *at = static_cast<U&&>(*source);
        }
        SetCount(n + 1);
        return at;
    }
};

// An array is bitwise relocatable when its elements are: inline elements move with the object.
template <typename T>
struct TIsBitwiseRelocatable<TArray<T>> : std::bool_constant<kIsBitwiseRelocatable<T>> {};

static_assert(sizeof(TArray<uint8_t>) == 24, "TArray is 24 bytes");

// Deletes a TArray object that was allocated on the heap (NewObject): destroys its elements,
// frees its owned buffer (nothing for inline or borrowed storage) and frees the object through
// the allocator that owns its address. Null does nothing.
template <typename T>
void DeleteArrayObject(TArray<T>* array) {
    if (array == nullptr) return;
    array->Clear();
    MemFreeAnyChecked(array);
}

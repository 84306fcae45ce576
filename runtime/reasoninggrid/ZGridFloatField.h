#pragma once
// Per-waypoint value fields of the active grid, shared between the main thread and grid job
// workers through locked reference counts: ZGridFloatField (one float per waypoint) and
// ZGridByteField (one byte per waypoint), each with an initial value; and the two save forms of a
// float field (byte-quantised and exact) with their conversions.
//
// Fields made with NewObject start at count 1; the holder whose Release drops the count to zero
// deletes the field. Fields are only made while a grid is active, with one entry per waypoint.
//
// Byte fields are written on the main thread (validity stamps, NPC occupancy) while grid jobs may
// read them: their entries are read and written as relaxed atomic bytes (Get, Set, Add), so a
// job sees each byte either before or after a change, never a torn or undefined value.
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"

// Save form, byte-quantised.
struct SCompressedGridFloatField {
    bool m_bIsSparse = false;
    uint32_t m_nFieldSize = 0;
    float m_fInitialValue = 0.0f;
    uint32_t m_nGridCRC = 0;
    TArray<uint16_t> m_aIndices;
    TArray<uint8_t> m_aValues;
};

// Save form, exact (always sparse).
struct SExactCompressedGridFloatField {
    float m_fInitialValue = 0.0f;
    uint32_t m_nFieldSize = 0;
    uint32_t m_nGridCRC = 0;
    TArray<uint16_t> m_aIndices;
    TArray<float> m_aValues;
};

// A grid CRC of 0xFEFEFEFE in a save form: the record carries no CRC and loads into any grid.
inline constexpr uint32_t kNoGridCRC = 0xFEFEFEFEu;

class ZGridFloatField {
public:
    // Count 1; one entry per waypoint of the active grid (none without one), each the value.
    explicit ZGridFloatField(float value = 0.0f);
    // Count 1; the other's initial value and entries.
    ZGridFloatField(const ZGridFloatField& other);
    ZGridFloatField& operator=(const ZGridFloatField& other);
    ~ZGridFloatField() = default;

    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that drops the count to zero deletes the field (it must come from NewObject).
    void Release();
    int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

    uint32_t Size() const { return m_field.Size(); }
    // Every entry to value (the initial value is kept).
    void Fill(float value);
    // The value at the waypoint: its entry, or the initial value for an empty reference (or an
    // index the field does not have).
    float GetValue(const ZGridNodeRef& node) const {
        return node.m_pNode != nullptr && node.m_nIndex < m_field.Size() ? m_field[node.m_nIndex] : m_fInitialValue;
    }
    // Writes entry i when the field has it.
    void SetValue(uint32_t i, float value) {
        if (i < m_field.Size()) m_field[i] = value;
    }

    // Quantises to one byte per entry (the low 8 bits of truncate(x * 255)): sparse (the indices
    // and bytes of the entries whose byte differs from the initial value's) when fewer than a
    // third differ, else dense (every byte). Records the active grid's CRC.
    void Compress(SCompressedGridFloatField& out) const;
    // Takes the record's initial value; the entries only when the record carries no CRC or the
    // active grid's. The field grows to the record's size (at most 65,535 entries); entries the
    // record does not write keep their values. Saved records are outside input: indices beyond
    // the field and indices without a value are skipped. False when the record was for another
    // grid, held such entries or gave a size beyond 65,535.
    bool Decompress(const SCompressedGridFloatField& in);
    // Every entry below or above the initial value, exactly (NaN entries are not stored).
    void CompressExact(SExactCompressedGridFloatField& out) const;
    bool DecompressExact(const SExactCompressedGridFloatField& in);

    std::atomic<int32_t> m_nRefCount{1};
    float m_fInitialValue = 0.0f;
    TArray<float> m_field;
};

class ZGridByteField {
public:
    // Count 1; one entry per waypoint of the active grid (none without one), each the value.
    explicit ZGridByteField(uint8_t value = 0);
    ZGridByteField(const ZGridByteField&) = delete;
    ZGridByteField& operator=(const ZGridByteField&) = delete;
    ~ZGridByteField() = default;

    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

    uint32_t Size() const { return m_field.Size(); }
    // Entry i (the caller checked i against Size()).
    uint8_t Get(uint32_t i) const {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(m_field[i])).load(std::memory_order_relaxed);
    }
    void Set(uint32_t i, uint8_t value) { std::atomic_ref<uint8_t>(m_field[i]).store(value, std::memory_order_relaxed); }
    // Adds delta to entry i in 8-bit arithmetic.
    void Add(uint32_t i, int32_t delta) {
        std::atomic_ref<uint8_t>(m_field[i]).fetch_add(uint8_t(delta), std::memory_order_relaxed);
    }
    // Every entry to value (the initial value is kept).
    void Fill(uint8_t value);
    // The byte at the waypoint: its entry, or the initial value for an empty reference (or an
    // index the field does not have).
    uint8_t GetValue(const ZGridNodeRef& node) const {
        return node.m_pNode != nullptr && node.m_nIndex < m_field.Size() ? Get(node.m_nIndex) : m_nInitialValue;
    }

    std::atomic<int32_t> m_nRefCount{1};
    uint8_t m_nInitialValue = 0;
    TArray<uint8_t> m_field;
};

// Replaces a counted field reference: the new field gains a reference, the old one loses one.
template <typename TField>
void AssignGridField(TField*& slot, TField* field) {
    if (field != nullptr) field->AddRef();
    TField* old = slot;
    slot = field;
    if (old != nullptr) old->Release();
}

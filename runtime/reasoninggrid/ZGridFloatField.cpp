#include "runtime/reasoninggrid/ZGridFloatField.h"

#include <climits>
#include <cstddef>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"
#include "runtime/reasoninggrid/ZGridManager.h"

static_assert(offsetof(SCompressedGridFloatField, m_nFieldSize) == 0x04 &&
              offsetof(SCompressedGridFloatField, m_fInitialValue) == 0x08 &&
              offsetof(SCompressedGridFloatField, m_nGridCRC) == 0x0C &&
              offsetof(SCompressedGridFloatField, m_aIndices) == 0x10 &&
              offsetof(SCompressedGridFloatField, m_aValues) == 0x28 && sizeof(SCompressedGridFloatField) == 0x40);
static_assert(offsetof(SExactCompressedGridFloatField, m_nFieldSize) == 0x04 &&
              offsetof(SExactCompressedGridFloatField, m_nGridCRC) == 0x08 &&
              offsetof(SExactCompressedGridFloatField, m_aIndices) == 0x10 &&
              offsetof(SExactCompressedGridFloatField, m_aValues) == 0x28 &&
              sizeof(SExactCompressedGridFloatField) == 0x40);

namespace {

uint32_t ActiveNodeCount() {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    return grid != nullptr ? grid->m_nNodeCount : 0;
}

uint32_t ActiveGridCRC() {
    ZGridManager* manager = ZGridManager::GetInstance();
    return manager != nullptr ? manager->GetGridCRC() : 0;
}

// The low 8 bits of truncate(x * 255). Values that do not fit 32 bits truncate to INT32_MIN, as
// the processor's truncating conversion gives, whose low byte is 0.
uint8_t Quantise(float x) {
    const float scaled = x * 255.0f;
    const int32_t t = scaled > -2147483648.0f && scaled < 2147483648.0f ? int32_t(scaled) : INT32_MIN;
    return uint8_t(uint32_t(t) & 0xFFu);
}

constexpr float kByteToValue = 1.0f / 255.0f; // 0.003921569

// Whether a record's values belong to the active grid (or carry no CRC).
bool RecordFitsActiveGrid(uint32_t crc) { return crc == kNoGridCRC || crc == ActiveGridCRC(); }

// Writes entry indices[i] = convert(values[i]) for every index with a value; false when an index
// lies beyond the field or the counts differ (those entries are skipped).
template <typename V, typename F>
bool WriteIndexedEntries(TArray<float>& field, const TArray<uint16_t>& indices, const TArray<V>& values, F&& convert) {
    const uint32_t n = field.Size();
    bool whole = indices.Size() == values.Size();
    const uint32_t pairs = indices.Size() < values.Size() ? indices.Size() : values.Size();
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint16_t index = indices[i];
        if (index >= n) {
            whole = false;
            continue;
        }
        field[index] = convert(values[i]);
    }
    return whole;
}

// The size a field grows to for a record: the larger of its count and the record's size, which,
// as outside input, is held to the most waypoints a grid has.
uint32_t GrownSize(uint32_t current, uint32_t recordSize) {
    const uint32_t wanted = recordSize < kMaxGridWaypoints ? recordSize : kMaxGridWaypoints;
    return current > wanted ? current : wanted;
}

} // namespace

// ---- ZGridFloatField -------------------------------------------------------------------------------

ZGridFloatField::ZGridFloatField(float value) : m_fInitialValue(value) { m_field.Resize(ActiveNodeCount(), value); }

ZGridFloatField::ZGridFloatField(const ZGridFloatField& other)
    : m_fInitialValue(other.m_fInitialValue), m_field(other.m_field) {}

ZGridFloatField& ZGridFloatField::operator=(const ZGridFloatField& other) {
    if (this != &other) {
        m_fInitialValue = other.m_fInitialValue;
        m_field = other.m_field;
    }
    return *this;
}

void ZGridFloatField::Release() {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteObject(this);
}

void ZGridFloatField::Compress(SCompressedGridFloatField& out) const {
    const uint32_t size = m_field.Size();
    out.m_nFieldSize = size;
    out.m_fInitialValue = m_fInitialValue;
    out.m_nGridCRC = ActiveGridCRC();
    const uint8_t initial = Quantise(m_fInitialValue);
    uint32_t differing = 0;
    for (const float value : m_field) differing += Quantise(value) != initial ? 1 : 0;
    out.m_aIndices.Reset();
    out.m_aValues.Reset();
    if (3 * differing < size) {
        out.m_bIsSparse = true;
        out.m_aIndices.Reserve(differing);
        out.m_aValues.Reserve(differing);
        for (uint32_t i = 0; i < size; ++i) {
            const uint8_t q = Quantise(m_field[i]);
            if (q == initial) continue;
            out.m_aIndices.PushBack(uint16_t(i));
            out.m_aValues.PushBack(q);
        }
    } else {
        out.m_bIsSparse = false;
        out.m_aValues.Reserve(size);
        for (const float value : m_field) out.m_aValues.PushBack(Quantise(value));
    }
}

bool ZGridFloatField::Decompress(const SCompressedGridFloatField& in) {
    m_fInitialValue = in.m_fInitialValue;
    if (!RecordFitsActiveGrid(in.m_nGridCRC)) return false;
    const uint32_t n = GrownSize(m_field.Size(), in.m_nFieldSize);
    bool whole = in.m_nFieldSize <= kMaxGridWaypoints;
    if (in.m_bIsSparse) {
        m_field.Resize(n, in.m_fInitialValue);
        const bool pairs =
            WriteIndexedEntries(m_field, in.m_aIndices, in.m_aValues, [](uint8_t v) { return float(v) * kByteToValue; });
        whole = whole && pairs;
    } else {
        m_field.Resize(n, 0.0f);
        const uint32_t stored = in.m_aValues.Size();
        whole = whole && stored <= n;
        for (uint32_t i = 0; i < stored && i < n; ++i) m_field[i] = float(in.m_aValues[i]) * kByteToValue;
    }
    return whole;
}

void ZGridFloatField::CompressExact(SExactCompressedGridFloatField& out) const {
    const uint32_t size = m_field.Size();
    out.m_fInitialValue = m_fInitialValue;
    out.m_nFieldSize = size;
    out.m_nGridCRC = ActiveGridCRC();
    out.m_aIndices.Reset();
    out.m_aValues.Reset();
    for (uint32_t i = 0; i < size; ++i) {
        const float value = m_field[i];
        if (!(value < m_fInitialValue || value > m_fInitialValue)) continue;
        out.m_aIndices.PushBack(uint16_t(i));
        out.m_aValues.PushBack(value);
    }
}

bool ZGridFloatField::DecompressExact(const SExactCompressedGridFloatField& in) {
    m_fInitialValue = in.m_fInitialValue;
    if (!RecordFitsActiveGrid(in.m_nGridCRC)) return false;
    const uint32_t n = GrownSize(m_field.Size(), in.m_nFieldSize);
    m_field.Resize(n, in.m_fInitialValue);
    const bool whole = WriteIndexedEntries(m_field, in.m_aIndices, in.m_aValues, [](float v) { return v; });
    return whole && in.m_nFieldSize <= kMaxGridWaypoints;
}

// ---- ZGridByteField --------------------------------------------------------------------------------

ZGridByteField::ZGridByteField(uint8_t value) : m_nInitialValue(value) { m_field.Resize(ActiveNodeCount(), value); }

void ZGridByteField::Release() {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteObject(this);
}

void ZGridByteField::Fill(uint8_t value) {
    const uint32_t n = m_field.Size();
    for (uint32_t i = 0; i < n; ++i) Set(i, value);
}

void ZGridFloatField::Fill(float value) {
    for (float& entry : m_field) entry = value;
}

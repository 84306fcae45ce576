#pragma once
// A ring of variable-length records in one block: each record is an int32 length (a multiple of
// 4) followed by that many bytes, and every write is followed by an int32 -1 end mark. When a new
// record does not fit, the oldest records are dropped (and counted) until it does; a record that
// does not fit between the write position and the end of the block starts again at offset 0.
// The debug console keeps its history and its output in two of these.
#include <cstdint>

class ZCyclicBuffer {
public:
    // Takes capacity bytes from the default allocator; when that fails the capacity is 0 and every
    // record is refused.
    explicit ZCyclicBuffer(int32_t capacity);
    virtual ~ZCyclicBuffer();
    ZCyclicBuffer(const ZCyclicBuffer&) = delete;
    ZCyclicBuffer& operator=(const ZCyclicBuffer&) = delete;

    // Room for a record of length bytes (rounded up to a multiple of 4) for the caller to fill, or
    // null when such a record can never fit (capacity below length + 8).
    uint8_t* Allocate(int32_t length);
    // The bytes a new record could take without dropping an older one.
    int32_t GetFreeSpace() const;

    // Calls visit(bytes, length) for every record held, oldest first.
    template <typename Visit>
    void ForEachRecord(Visit visit) const {
        int32_t offset = m_nOldest;
        for (int32_t i = 0; i < m_nCount; ++i) {
            int32_t length = ReadWord(offset);
            if (length == -1) {
                offset = 0;
                length = ReadWord(offset);
            }
            visit(static_cast<const uint8_t*>(m_pData + offset + 4), length);
            offset += 4 + length;
        }
    }

    int32_t GetCapacity() const { return m_nCapacity; }
    int32_t GetCount() const { return m_nCount; }
    int32_t GetDroppedCount() const { return m_nDropped; }

private:
    int32_t ReadWord(int32_t offset) const;
    void WriteWord(int32_t offset, int32_t value);
    void DropOldest();

    uint8_t* m_pData;
    int32_t m_nCapacity;
    int32_t m_nCount;   // records held
    int32_t m_nOldest;  // offset of the oldest record
    int32_t m_nWrite;   // offset of the next write
    int32_t m_nDropped; // records dropped to make room
};

#pragma once
// A growable memory buffer that the physics kit reads from and writes to, through its input-data
// and output-stream interfaces (platform/physics/PhysicsStreams.h). The physics resource reader
// walks its own records through the same read cursor with the typed reads, and hands the stream
// to the kit for the cooked data that lies between them.
//
// Two cursors share the buffer: reads advance the read cursor, writes append at the write cursor.
// The bytes that may be read are those from the start up to the write cursor; a stream made over
// existing data starts with the write cursor at the data's end. Space the buffer holds beyond the
// write cursor (after growth) is never read.
//
// Bad input never reads or writes outside the buffer: a read that wants more than is left copies
// what is left (the typed reads answer 0 and leave the cursor), a seek beyond the end stops at the
// end, and a write that cannot be held (beyond 4 GiB - 1 bytes, or memory ran out) appends
// nothing. Each of these marks the stream failed (HasFailed) and says why on the debug output the
// first time.
#include <cstdint>

#include "platform/physics/PhysicsStreams.h"
#include "runtime/core/math/SVector.h"

class ZPhysXUserStream final : public platform::IPhysicsInputData, public platform::IPhysicsOutputStream {
public:
    // An empty stream that owns the buffer it grows.
    ZPhysXUserStream();
    // A stream over size bytes at data, which it neither owns nor changes (a write first moves the
    // bytes into a buffer of the stream's own); the data must outlive the stream. Data of more
    // than 4 GiB - 1 bytes, or a null pointer with a non-zero size, gives an empty, failed stream.
    ZPhysXUserStream(const void* data, uint64_t size);
    // Frees the buffer when the stream owns it.
    ~ZPhysXUserStream() override;
    ZPhysXUserStream(const ZPhysXUserStream&) = delete;
    ZPhysXUserStream& operator=(const ZPhysXUserStream&) = delete;

    // ---- input data --------------------------------------------------------------------------
    // Copies min(count, bytes left) from the read cursor and advances; answers the number copied.
    uint32_t read(void* destination, uint32_t count) override;
    // The number of readable bytes: write cursor - start.
    uint32_t getLength() const override;
    // Read cursor = start + offset (at most the length).
    void seek(uint32_t offset) override;
    // Read cursor - start.
    uint32_t tell() const override;

    // ---- the stream's own operations ---------------------------------------------------------
    // As write.
    virtual uint32_t Write(const void* source, uint32_t count);
    // The value at the read cursor in the buffer's byte order; the cursor advances by its size.
    // With fewer bytes left: 0, the cursor stays, the stream is marked failed.
    virtual uint8_t ReadUInt8();
    virtual uint16_t ReadUInt16();
    virtual uint32_t ReadUInt32();
    virtual float ReadFloat();
    virtual double ReadDouble();
    // Append the value at the write cursor; multi-byte values are byte-reversed first when the
    // byte-swap flag is set and true. False when the stream could not grow (nothing appended).
    virtual bool WriteUInt8(uint8_t value);
    virtual bool WriteUInt16(uint16_t value);
    virtual bool WriteUInt32(uint32_t value);
    virtual bool WriteFloat(float value);
    virtual bool WriteDouble(double value);

    // ---- output stream -----------------------------------------------------------------------
    // Appends count bytes at the write cursor, growing the buffer when needed; answers count, or 0
    // when nothing could be appended.
    uint32_t write(const void* source, uint32_t count) override;

    // Copies count bytes from the read cursor and advances when that many are left; otherwise
    // false, nothing copied, the cursor stays and the stream is marked failed.
    bool ReadExact(void* destination, uint32_t count);

    // ---- inspection and settings -------------------------------------------------------------
    // The flag the typed writes consult (null: never swap). The flag must outlive the stream.
    void SetByteSwapFlag(const bool* flag) { m_pByteSwap = flag; }
    const bool* GetByteSwapFlag() const { return m_pByteSwap; }
    // True after a short read, a seek beyond the end, a refused write or bad construction.
    bool HasFailed() const { return m_bFailed; }
    void ClearFailure() { m_bFailed = false; }
    // The number of bytes left to read.
    uint32_t GetBytesLeft() const;
    // The buffer's size in bytes (at least the length).
    uint32_t GetCapacity() const { return m_nCapacity; }
    // The first byte of the buffer (null while the stream has none).
    const uint8_t* GetData() const { return m_pBuffer; }
    bool OwnsBuffer() const { return m_bOwnsBuffer; }

private:
    // Makes room for count more bytes at the write cursor: the new capacity is the capacity plus
    // the larger of count and the capacity (at most 4 GiB - 1); the written bytes move along with
    // both cursors, and the old buffer is freed when the stream owned it. False when the bytes
    // cannot be held.
    bool EnsureCapacity(uint32_t count);
    // The value at the read cursor (0 when fewer bytes are left), and the value appended,
    // byte-reversed when the flag asks for it.
    template <typename T>
    T ReadTyped();
    template <typename T>
    bool WriteTyped(T value);
    void Fail(const char* what);

    bool m_bOwnsBuffer;
    uint8_t* m_pBuffer;
    uint8_t* m_pReadCursor;
    uint8_t* m_pWriteCursor;
    uint32_t m_nCapacity;
    const bool* m_pByteSwap;
    bool m_bFailed;
};

// The pose and filter words at the end of every collision shape record of a physics resource, in
// the names the physics backend's shape entries use. ReadShapeTransform fills any record with
// these members (vLocalPosition: x, y, z; qLocalRotation: x, y, z, w).
struct SShapeTransform {
    uint32_t nCollisionLayer;
    uint8_t nShapeClass;
    SVector3 vLocalPosition;
    SVector4 qLocalRotation;
};

// Reads the common tail of a collision shape record at the stream's read cursor (36 bytes): an
// int32 kept as 32 bits (the collision layer), an int32 kept as its low byte (the shape class),
// then seven floats: the local position x, y, z and the local rotation quaternion x, y, z, w.
// With fewer than 36 bytes left: false, the shape and the cursor unchanged, the stream failed.
bool ReadShapeTransform(SShapeTransform& shape, ZPhysXUserStream& stream);

template <typename TShape>
bool ReadShapeTransform(TShape& shape, ZPhysXUserStream& stream) {
    SShapeTransform tail;
    if (!ReadShapeTransform(tail, stream)) return false;
    shape.nCollisionLayer = tail.nCollisionLayer;
    shape.nShapeClass = tail.nShapeClass;
    shape.vLocalPosition.x = tail.vLocalPosition.x;
    shape.vLocalPosition.y = tail.vLocalPosition.y;
    shape.vLocalPosition.z = tail.vLocalPosition.z;
    shape.qLocalRotation.x = tail.qLocalRotation.x;
    shape.qLocalRotation.y = tail.qLocalRotation.y;
    shape.qLocalRotation.z = tail.qLocalRotation.z;
    shape.qLocalRotation.w = tail.qLocalRotation.w;
    return true;
}

// The same tail read into a collision shape entry of the physics backend (SCollisionShapeEntry:
// nCollisionLayer, nShapeClass, vLocalPosition, qLocalRotation); the cursor advances by 36 bytes.
// With fewer bytes left: false, the entry and the cursor unchanged, the stream failed.
template <typename TEntry>
bool ReadShapeEntryTail(TEntry& entry, ZPhysXUserStream& stream) {
    return ReadShapeTransform(entry, stream);
}

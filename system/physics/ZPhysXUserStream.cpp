#include "system/physics/ZPhysXUserStream.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"

namespace {

constexpr uint64_t kMaxStreamSize = 0xFFFFFFFFull;

template <typename T>
T ByteReversed(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        const uint8_t t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

ZPhysXUserStream::ZPhysXUserStream()
    : m_bOwnsBuffer(true), m_pBuffer(nullptr), m_pReadCursor(nullptr), m_pWriteCursor(nullptr), m_nCapacity(0),
      m_pByteSwap(nullptr), m_bFailed(false) {}

ZPhysXUserStream::ZPhysXUserStream(const void* data, uint64_t size) : ZPhysXUserStream() {
    if (size == 0) return;
    if (data == nullptr || size > kMaxStreamSize) {
        Fail(data == nullptr ? "no data behind a non-empty stream" : "data larger than 4 GiB - 1 bytes");
        return;
    }
    // The stream never writes into these bytes: its write cursor starts at their end, so the first
    // write moves them into a buffer of its own.
    m_bOwnsBuffer = false;
    m_pBuffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_pReadCursor = m_pBuffer;
    m_pWriteCursor = m_pBuffer + size;
    m_nCapacity = uint32_t(size);
}

ZPhysXUserStream::~ZPhysXUserStream() {
    if (m_bOwnsBuffer && m_pBuffer != nullptr) MemFreeAny(m_pBuffer);
}

void ZPhysXUserStream::Fail(const char* what) {
    if (!m_bFailed) DebugPrintf("ZPhysXUserStream: %s\n", what);
    m_bFailed = true;
}

uint32_t ZPhysXUserStream::GetBytesLeft() const {
    return m_pReadCursor < m_pWriteCursor ? uint32_t(m_pWriteCursor - m_pReadCursor) : 0;
}

uint32_t ZPhysXUserStream::read(void* destination, uint32_t count) {
    if (count == 0) return 0;
    if (destination == nullptr) {
        Fail("read into a null destination");
        return 0;
    }
    const uint32_t left = GetBytesLeft();
    const uint32_t n = count < left ? count : left;
    if (n < count) Fail("read past the end of the data");
    if (n != 0) {
        std::memcpy(destination, m_pReadCursor, n);
        m_pReadCursor += n;
    }
    return n;
}

uint32_t ZPhysXUserStream::getLength() const { return uint32_t(m_pWriteCursor - m_pBuffer); }

void ZPhysXUserStream::seek(uint32_t offset) {
    const uint32_t length = getLength();
    if (offset > length) {
        Fail("seek beyond the end of the data");
        offset = length;
    }
    m_pReadCursor = m_pBuffer + offset;
}

uint32_t ZPhysXUserStream::tell() const { return uint32_t(m_pReadCursor - m_pBuffer); }

bool ZPhysXUserStream::EnsureCapacity(uint32_t count) {
    const uint32_t used = getLength();
    if (m_nCapacity - used >= count) return true;
    if (uint64_t(used) + count > kMaxStreamSize) {
        Fail("write beyond 4 GiB - 1 bytes refused");
        return false;
    }
    uint64_t capacity = uint64_t(m_nCapacity) + (count > m_nCapacity ? count : m_nCapacity);
    if (capacity > kMaxStreamSize) capacity = kMaxStreamSize;
    auto* buffer = static_cast<uint8_t*>(MemAlloc(size_t(capacity)));
    if (buffer == nullptr) {
        Fail("out of memory while growing");
        return false;
    }
    if (used != 0) std::memcpy(buffer, m_pBuffer, used);
    const uint32_t readOffset = tell();
    if (m_bOwnsBuffer && m_pBuffer != nullptr) MemFreeAny(m_pBuffer);
    m_pBuffer = buffer;
    m_pReadCursor = buffer + readOffset;
    m_pWriteCursor = buffer + used;
    m_nCapacity = uint32_t(capacity);
    m_bOwnsBuffer = true;
    return true;
}

uint32_t ZPhysXUserStream::write(const void* source, uint32_t count) {
    if (count == 0) return 0;
    if (source == nullptr) {
        Fail("write from a null source");
        return 0;
    }
    if (!EnsureCapacity(count)) return 0;
    std::memcpy(m_pWriteCursor, source, count);
    m_pWriteCursor += count;
    return count;
}

uint32_t ZPhysXUserStream::Write(const void* source, uint32_t count) { return write(source, count); }

bool ZPhysXUserStream::ReadExact(void* destination, uint32_t count) {
    if (count == 0) return true;
    if (destination == nullptr) {
        Fail("read into a null destination");
        return false;
    }
    if (GetBytesLeft() < count) {
        Fail("typed read past the end of the data");
        return false;
    }
    std::memcpy(destination, m_pReadCursor, count);
    m_pReadCursor += count;
    return true;
}

template <typename T>
T ZPhysXUserStream::ReadTyped() {
    T value{};
    return ReadExact(&value, sizeof(T)) ? value : T{};
}

template <typename T>
bool ZPhysXUserStream::WriteTyped(T value) {
    if (sizeof(T) > 1 && m_pByteSwap != nullptr && *m_pByteSwap) value = ByteReversed(value);
    return write(&value, sizeof(T)) == sizeof(T);
}

uint8_t ZPhysXUserStream::ReadUInt8() { return ReadTyped<uint8_t>(); }
uint16_t ZPhysXUserStream::ReadUInt16() { return ReadTyped<uint16_t>(); }
uint32_t ZPhysXUserStream::ReadUInt32() { return ReadTyped<uint32_t>(); }
float ZPhysXUserStream::ReadFloat() { return ReadTyped<float>(); }
double ZPhysXUserStream::ReadDouble() { return ReadTyped<double>(); }

bool ZPhysXUserStream::WriteUInt8(uint8_t value) { return WriteTyped(value); }
bool ZPhysXUserStream::WriteUInt16(uint16_t value) { return WriteTyped(value); }
bool ZPhysXUserStream::WriteUInt32(uint32_t value) { return WriteTyped(value); }
bool ZPhysXUserStream::WriteFloat(float value) { return WriteTyped(value); }
bool ZPhysXUserStream::WriteDouble(double value) { return WriteTyped(value); }

bool ReadShapeTransform(SShapeTransform& shape, ZPhysXUserStream& stream) {
    constexpr uint32_t kTailSize = 4 + 4 + 7 * 4;
    uint8_t bytes[kTailSize];
    if (!stream.ReadExact(bytes, kTailSize)) return false;
    uint32_t layer = 0;
    uint32_t shapeClass = 0;
    float values[7];
    std::memcpy(&layer, bytes, 4);
    std::memcpy(&shapeClass, bytes + 4, 4);
    std::memcpy(values, bytes + 8, sizeof(values));
    shape.nCollisionLayer = layer;
    shape.nShapeClass = uint8_t(shapeClass);
    shape.vLocalPosition = SVector3{values[0], values[1], values[2]};
    shape.qLocalRotation = SVector4{values[3], values[4], values[5], values[6]};
    return true;
}

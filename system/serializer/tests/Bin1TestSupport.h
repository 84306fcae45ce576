#pragma once
// Helpers of the BIN1 tests: images written into byte arrays, aligned copies to read in place,
// and the array types the tests use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/SerializerTestTypes.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZBinarySerializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace bin1_test {

using Bytes = std::vector<uint8_t>;

inline constinit TTemplateTypeNameBuffer<1> s_Int32ArrayName("TArray", TypeOf<int32_t>());
inline constinit ZArrayTypeInfo s_Int32ArrayType = MakeArrayTypeInfo<int32_t>(s_Int32ArrayName);
inline constinit TTemplateTypeNameBuffer<1> s_BoolArrayName("TArray", TypeOf<bool>());
inline constinit ZArrayTypeInfo s_BoolArrayType = MakeArrayTypeInfo<bool>(s_BoolArrayName);

// The serializer test types, TArray<int32> and TArray<bool>.
inline void RegisterTestTypes() {
    RegisterSerializerTestTypes();
    GetTypeRegistry()->RegisterType(&s_Int32ArrayType);
    GetTypeRegistry()->RegisterType(&s_BoolArrayType);
}

// The image of a value, written through a memory output stream; empty when Serialize fails.
inline Bytes Write(const ZVariantRef& value, uint32_t byteOrder = 1) {
    TArray<uint8_t> target;
    ZMemoryOutputStream stream(&target);
    ZBinarySerializer serializer(&stream, byteOrder);
    const bool ok = serializer.Serialize(value);
    EXPECT_TRUE(ok) << serializer.GetErrorText().CStr();
    if (!ok) return {};
    return Bytes(target.begin(), target.end());
}

template <typename T>
Bytes WriteValue(const T& value) {
    return Write(ZVariantRef(value));
}

// The image of a variant itself (a ZVariantRef made from a variant refers to its value).
inline Bytes WriteVariant(const ZVariant& variant) { return Write(ZVariantRef(TypeOf<ZVariant>(), &variant)); }

inline uint32_t U32(const Bytes& bytes, size_t at) { return bin1::LoadU32(bytes.data() + at); }
inline uint64_t U64(const Bytes& bytes, size_t at) { return bin1::LoadU64(bytes.data() + at); }
inline void PutU32(Bytes& bytes, size_t at, uint32_t v) { bin1::StoreU32(bytes.data() + at, v); }
inline void PutU64(Bytes& bytes, size_t at, uint64_t v) { bin1::StoreU64(bytes.data() + at, v); }

inline uint32_t DataSizeOf(const Bytes& image) {
    return (uint32_t(image[8]) << 24) | (uint32_t(image[9]) << 16) | (uint32_t(image[10]) << 8) | image[11];
}
inline Bytes DataOf(const Bytes& image) {
    return Bytes(image.begin() + 16, image.begin() + 16 + DataSizeOf(image));
}

// Where the segments of an image lie: id, payload offset (in the image), payload size.
struct SSegmentView {
    uint32_t m_nID;
    size_t m_nPayload;
    uint32_t m_nSize;
};
inline std::vector<SSegmentView> SegmentsOf(const Bytes& image) {
    std::vector<SSegmentView> segments;
    size_t at = 16 + DataSizeOf(image);
    for (uint32_t k = 0; k < image[6]; ++k) {
        segments.push_back({U32(image, at), at + 8, U32(image, at + 4)});
        at += 8 + U32(image, at + 4);
    }
    return segments;
}

// A 16-byte aligned copy of an image, for reading in place.
class AlignedImage {
public:
    explicit AlignedImage(const Bytes& bytes) : m_nSize(bytes.size()) {
        m_pBlock = static_cast<uint8_t*>(MemAllocAligned(bytes.size() + 16, 16));
        if (!bytes.empty()) std::memcpy(m_pBlock, bytes.data(), bytes.size());
    }
    ~AlignedImage() { MemFree(m_pBlock); }
    AlignedImage(const AlignedImage&) = delete;
    AlignedImage& operator=(const AlignedImage&) = delete;
    uint8_t* Data() { return m_pBlock; }
    size_t Size() const { return m_nSize; }

private:
    uint8_t* m_pBlock;
    size_t m_nSize;
};

} // namespace bin1_test

// Math records through BIN1: the writer lays out their members, so a vector or a transform
// comes back from the reader with every component, alone or inside a variant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Bin1TestSupport.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "system/io/ZMemoryInputStream.h"

using namespace bin1_test;

namespace {

// The core types (the math records among them) are registered when the registry is first used.
class Bin1MathTypes : public testing::Test {
protected:
    void SetUp() override { GetTypeRegistry(); }
};

SMatrix43 MakeTransform() {
    SMatrix43 m{};
    m.XAxis = SVector3{0.0f, 1.0f, 0.0f};
    m.YAxis = SVector3{-1.0f, 0.0f, 0.0f};
    m.ZAxis = SVector3{0.0f, 0.0f, 1.0f};
    m.Trans = SVector3{12.5f, -3.25f, 1024.0f};
    return m;
}

// The root read back from the stream into a buffer of our own, and in place.
template <typename T>
void ExpectRoundTrip(const Bytes& image, const T& original) {
    {
        AlignedImage copy(image);
        ZMemoryInputStream stream(copy.Data(), copy.Data() + copy.Size());
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.AddCustomDeserializer(&types);
        ASSERT_TRUE(reader.SetStream(&stream));
        void* storage = MemAllocAligned(reader.GetDataSize() + 1, 16);
        const bool ok = reader.ReadFromStream(storage, TypeOf<T>());
        EXPECT_TRUE(ok) << reader.GetErrorText().CStr();
        if (ok) {
            EXPECT_EQ(std::memcmp(storage, &original, sizeof(T)), 0);
        }
        MemFree(storage);
    }
    {
        AlignedImage copy(image);
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.AddCustomDeserializer(&types);
        const void* loaded = reader.ReadInPlace(copy.Data(), copy.Size(), TypeOf<T>());
        ASSERT_NE(loaded, nullptr) << reader.GetErrorText().CStr();
        EXPECT_EQ(std::memcmp(loaded, &original, sizeof(T)), 0);
    }
}

TEST_F(Bin1MathTypes, AVectorIsWrittenWithItsComponents) {
    const SVector3 original{1.5f, -2.0f, 3.25f};
    const Bytes image = WriteValue(original);
    ASSERT_FALSE(image.empty());
    const Bytes data = DataOf(image);
    ASSERT_GE(data.size(), sizeof original);
    EXPECT_EQ(std::memcmp(data.data(), &original, sizeof original), 0); // not zeros
    ExpectRoundTrip(image, original);
}

TEST_F(Bin1MathTypes, ATransformIsWrittenRowByRow) {
    const SMatrix43 original = MakeTransform();
    const Bytes image = WriteValue(original);
    ASSERT_FALSE(image.empty());
    const Bytes data = DataOf(image);
    ASSERT_GE(data.size(), sizeof original);
    EXPECT_EQ(std::memcmp(data.data(), &original, sizeof original), 0);
    float trans[3];
    std::memcpy(trans, data.data() + 36, sizeof trans);
    EXPECT_EQ(trans[0], 12.5f);
    EXPECT_EQ(trans[1], -3.25f);
    EXPECT_EQ(trans[2], 1024.0f);
    ExpectRoundTrip(image, original);
}

TEST_F(Bin1MathTypes, BigEndianImagesReverseEachComponent) {
    const SVector3 original{1.0f, 0.0f, -2.0f};
    const Bytes image = Write(ZVariantRef(original), 0);
    ASSERT_FALSE(image.empty());
    const Bytes data = DataOf(image);
    uint32_t word;
    std::memcpy(&word, &original.x, 4);
    EXPECT_EQ(data[0], uint8_t(word >> 24)); // 1.0f = 0x3F800000, most significant byte first
    EXPECT_EQ(data[3], uint8_t(word));
    std::memcpy(&word, &original.z, 4);
    EXPECT_EQ(data[8], uint8_t(word >> 24));
}

TEST_F(Bin1MathTypes, AVariantHoldingATransformRoundTrips) {
    const SMatrix43 transform = MakeTransform();
    const ZVariant original(transform);
    const Bytes image = WriteVariant(original);
    ASSERT_FALSE(image.empty());
    AlignedImage copy(image);
    ZBinaryDeserializer reader;
    ZTypeIDCustomDeserializer types;
    reader.AddCustomDeserializer(&types);
    auto* loaded = static_cast<ZVariant*>(reader.ReadInPlace(copy.Data(), copy.Size(), TypeOf<ZVariant>()));
    ASSERT_NE(loaded, nullptr) << reader.GetErrorText().CStr();
    ASSERT_EQ(loaded->GetTypeID(), TypeOf<SMatrix43>());
    const SMatrix43* value = loaded->GetValue<SMatrix43>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::memcmp(value, &transform, sizeof transform), 0);
}

} // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "system/physics/ZPhysXUserStream.h"

namespace {

std::vector<uint8_t> Bytes(const ZPhysXUserStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.getLength());
}

std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i);
    return data;
}

} // namespace

TEST(PhysXUserStream, ReadsSeeksAndTellsOverData) {
    const std::vector<uint8_t> data = Sequence(100);
    ZPhysXUserStream stream(data.data(), data.size());
    EXPECT_EQ(stream.getLength(), 100u);
    EXPECT_FALSE(stream.OwnsBuffer());
    EXPECT_EQ(stream.GetData(), data.data());

    uint8_t buffer[10];
    EXPECT_EQ(stream.read(buffer, 10), 10u);
    EXPECT_EQ(stream.tell(), 10u);
    EXPECT_EQ(buffer[9], 9);
    stream.seek(0);
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_EQ(stream.ReadUInt8(), 0);
    stream.seek(96);
    EXPECT_EQ(stream.ReadUInt32(), 0x63626160u); // the buffer's byte order
    EXPECT_FALSE(stream.HasFailed());
}

TEST(PhysXUserStream, GrowsOnWriteAndNeverTouchesTheDataItWasMadeOver) {
    const std::vector<uint8_t> data = Sequence(100);
    const std::vector<uint8_t> original = data;
    {
        ZPhysXUserStream stream(data.data(), data.size());
        stream.seek(7);
        const uint8_t extra[4] = {0xA0, 0xA1, 0xA2, 0xA3};
        EXPECT_EQ(stream.write(extra, 4), 4u);
        EXPECT_EQ(stream.GetCapacity(), 200u);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetData(), data.data());
        EXPECT_EQ(stream.getLength(), 104u);
        EXPECT_EQ(stream.tell(), 7u); // the read cursor moved with the data
        EXPECT_EQ(stream.ReadUInt8(), 7);
        std::vector<uint8_t> expected = original;
        expected.insert(expected.end(), extra, extra + 4);
        EXPECT_EQ(Bytes(stream), expected);
    } // frees its own buffer only
    EXPECT_EQ(data, original);
}

TEST(PhysXUserStream, GrowthAddsTheLargerOfRequestAndCapacity) {
    ZPhysXUserStream stream;
    EXPECT_EQ(stream.getLength(), 0u);
    const std::vector<uint8_t> chunk = Sequence(10);
    EXPECT_EQ(stream.Write(chunk.data(), 10), 10u);
    EXPECT_EQ(stream.GetCapacity(), 10u); // 0 + max(10, 0)
    EXPECT_EQ(stream.Write(chunk.data(), 3), 3u);
    EXPECT_EQ(stream.GetCapacity(), 20u); // 10 + max(3, 10)
    EXPECT_EQ(stream.Write(chunk.data(), 7), 7u);
    EXPECT_EQ(stream.GetCapacity(), 20u); // fits
    EXPECT_EQ(stream.Write(chunk.data(), 1), 1u);
    EXPECT_EQ(stream.GetCapacity(), 40u);
    EXPECT_EQ(stream.getLength(), 21u);
}

TEST(PhysXUserStream, TypedWritesSwapOnlyWhenTheFlagIsSetAndTrue) {
    struct SCase {
        const bool* flag;
        std::vector<uint8_t> expected;
    };
    const bool on = true;
    const bool off = false;
    const SCase cases[] = {
        {&on, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0x3F, 0x80, 0x00, 0x00, 0x07}},
        {&off, {0x44, 0x33, 0x22, 0x11, 0xBB, 0xAA, 0x00, 0x00, 0x80, 0x3F, 0x07}},
        {nullptr, {0x44, 0x33, 0x22, 0x11, 0xBB, 0xAA, 0x00, 0x00, 0x80, 0x3F, 0x07}},
    };
    for (const SCase& c : cases) {
        ZPhysXUserStream stream;
        stream.SetByteSwapFlag(c.flag);
        EXPECT_TRUE(stream.WriteUInt32(0x11223344u));
        EXPECT_TRUE(stream.WriteUInt16(0xAABBu));
        EXPECT_TRUE(stream.WriteFloat(1.0f));
        EXPECT_TRUE(stream.WriteUInt8(7));
        EXPECT_EQ(Bytes(stream), c.expected);
    }

    bool swap = true;
    ZPhysXUserStream stream;
    stream.SetByteSwapFlag(&swap);
    EXPECT_TRUE(stream.WriteDouble(1.0));
    swap = false; // the flag is read at each write
    EXPECT_TRUE(stream.WriteDouble(1.0));
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(PhysXUserStream, WrittenValuesReadBack) {
    ZPhysXUserStream stream;
    stream.WriteUInt8(0xFE);
    stream.WriteUInt16(0xBEEF);
    stream.WriteUInt32(0xDEADBEEFu);
    stream.WriteFloat(-2.5f);
    stream.WriteDouble(3.25);
    EXPECT_EQ(stream.ReadUInt8(), 0xFE);
    EXPECT_EQ(stream.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(stream.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(stream.ReadFloat(), -2.5f);
    EXPECT_EQ(stream.ReadDouble(), 3.25);
    EXPECT_EQ(stream.GetBytesLeft(), 0u);
    EXPECT_FALSE(stream.HasFailed());
}

TEST(PhysXUserStream, ReadsPastTheEndStopAtTheEndAndMarkTheStream) {
    platform::DebugOutputCapture capture;
    const std::vector<uint8_t> data = Sequence(6);
    ZPhysXUserStream stream(data.data(), data.size());
    stream.seek(4);
    EXPECT_EQ(stream.ReadUInt32(), 0u); // two bytes left: nothing read, the cursor stays
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.tell(), 4u);
    EXPECT_EQ(stream.ReadDouble(), 0.0);
    EXPECT_EQ(stream.ReadUInt16(), 0x0504);
    stream.ClearFailure();

    uint8_t buffer[8] = {};
    stream.seek(3);
    EXPECT_EQ(stream.read(buffer, 8), 3u); // what is left
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(buffer[2], 5);
    EXPECT_EQ(stream.read(buffer, 8), 0u);
    stream.ClearFailure();

    stream.seek(1000); // stops at the end
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.tell(), 6u);
    EXPECT_EQ(stream.ReadUInt8(), 0);
    EXPECT_NE(capture.Text().find("ZPhysXUserStream"), std::string::npos);
}

TEST(PhysXUserStream, SpaceBeyondTheWrittenBytesIsNeverRead) {
    ZPhysXUserStream stream;
    stream.WriteUInt32(1);
    stream.WriteUInt8(2); // capacity 8, length 5
    EXPECT_EQ(stream.GetCapacity(), 8u);
    EXPECT_EQ(stream.getLength(), 5u);
    uint8_t buffer[8];
    EXPECT_EQ(stream.read(buffer, 8), 5u);
}

TEST(PhysXUserStream, RefusesWhatDoesNotFitAndBadPointers) {
    platform::DebugOutputCapture capture;
    uint8_t byte = 1;
    ZPhysXUserStream huge(&byte, 0x100000000ull);
    EXPECT_TRUE(huge.HasFailed());
    EXPECT_EQ(huge.getLength(), 0u);
    EXPECT_EQ(huge.GetData(), nullptr);

    ZPhysXUserStream missing(nullptr, 16);
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_EQ(missing.getLength(), 0u);

    ZPhysXUserStream stream;
    EXPECT_EQ(stream.write(nullptr, 4), 0u);
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.getLength(), 0u);
    stream.ClearFailure();
    stream.WriteUInt8(9);
    EXPECT_EQ(stream.read(nullptr, 1), 0u);
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_EQ(stream.write(&byte, 0), 0u);
}

TEST(PhysXUserStream, ServesTheKitThroughItsInterfaces) {
    ZPhysXUserStream stream;
    platform::IPhysicsOutputStream& out = stream;
    const char text[] = "cooked";
    EXPECT_EQ(out.write(text, 6), 6u);
    platform::IPhysicsInputData& in = stream;
    EXPECT_EQ(in.getLength(), 6u);
    char back[6];
    EXPECT_EQ(in.read(back, 6), 6u);
    EXPECT_EQ(std::memcmp(back, text, 6), 0);
    EXPECT_EQ(in.tell(), 6u);
}

TEST(ShapeTransform, ReadsTheCommonTailOfAShapeRecord) {
    ZPhysXUserStream stream;
    stream.WriteUInt32(0xFFFFFFFEu);   // an int32 kept as 32 bits
    stream.WriteUInt32(0x00000305u);   // an int32 kept as its low byte
    const float values[7] = {1.0f, -2.0f, 3.5f, 0.0f, 0.0f, 0.70710677f, 0.70710677f};
    for (float v : values) stream.WriteFloat(v);
    stream.WriteUInt8(0x5A);           // the next record starts here

    SShapeTransform shape{};
    ASSERT_TRUE(ReadShapeTransform(shape, stream));
    EXPECT_EQ(shape.nCollisionLayer, 0xFFFFFFFEu);
    EXPECT_EQ(shape.nShapeClass, 5);
    EXPECT_EQ(shape.vLocalPosition.x, 1.0f);
    EXPECT_EQ(shape.vLocalPosition.y, -2.0f);
    EXPECT_EQ(shape.vLocalPosition.z, 3.5f);
    EXPECT_EQ(shape.qLocalRotation.x, 0.0f);
    EXPECT_EQ(shape.qLocalRotation.z, 0.70710677f);
    EXPECT_EQ(shape.qLocalRotation.w, 0.70710677f);
    EXPECT_EQ(stream.tell(), 36u);
    EXPECT_EQ(stream.ReadUInt8(), 0x5A);
}

namespace {
// A record of the physics backend's kind: the same member names, other types.
struct STestShapeEntry {
    float4 qLocalRotation;
    SVector3 vLocalPosition;
    uint32_t nCollisionLayer;
    uint8_t nShapeClass;
};
} // namespace

TEST(ShapeTransform, FillsAnyRecordWithTheBackendsMemberNames) {
    ZPhysXUserStream stream;
    stream.WriteUInt32(3);
    stream.WriteUInt32(2);
    for (float v : {4.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f}) stream.WriteFloat(v);
    STestShapeEntry entry{};
    ASSERT_TRUE(ReadShapeTransform(entry, stream));
    EXPECT_EQ(entry.nCollisionLayer, 3u);
    EXPECT_EQ(entry.nShapeClass, 2);
    EXPECT_EQ(entry.vLocalPosition.z, 6.0f);
    EXPECT_EQ(entry.qLocalRotation.w, 1.0f);
}

TEST(ShapeTransform, AShortRecordChangesNothing) {
    platform::DebugOutputCapture capture;
    ZPhysXUserStream stream;
    for (int i = 0; i < 8; ++i) stream.WriteUInt32(uint32_t(i)); // 32 of the 36 bytes
    stream.seek(0);
    SShapeTransform shape{};
    shape.nCollisionLayer = 77;
    EXPECT_FALSE(ReadShapeTransform(shape, stream));
    EXPECT_EQ(shape.nCollisionLayer, 77u);
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_TRUE(stream.HasFailed());
}

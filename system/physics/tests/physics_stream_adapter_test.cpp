#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/physics/ZPhysXUserStream.h"
#include "system/physics/ZPhysicsInputStreamAdapter.h"
#include "system/physics/ZPhysicsOutputStreamAdapter.h"

namespace {

// A scripted input stream: a given size (real bytes only for the first ones), seekable or not,
// optionally failing its reads. Counts references but never deletes itself.
class ZScriptedInputStream final : public IInputStream {
public:
    ZScriptedInputStream(int64_t size, bool canSeek) : m_nSize(size), m_bCanSeek(canSeek) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IInputStream>(), this); }
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    void* QueryInterface(TypeID) override { return nullptr; }
    bool IsOpen() override { return true; }
    bool CanSeek() override { return m_bCanSeek; }
    int64_t GetSize() override { return m_nSize; }
    int64_t GetPosition() override { return m_nPosition; }
    void Close() override {}
    ZString GetErrorText() override { return ZString(); }
    int64_t Skip(int64_t count) override {
        const int64_t n = m_nSize < 0 ? count : std::min(count, m_nSize - m_nPosition);
        m_nPosition += n;
        return n;
    }
    int64_t Seek(int64_t offset, int32_t) override {
        if (!m_bCanSeek) return -1;
        m_nPosition = offset;
        return offset;
    }
    int64_t Read(void* destination, int64_t count) override {
        if (m_bFailReads) return -1;
        const int64_t n = std::min(count, m_nSize - m_nPosition);
        std::memset(destination, 0x5A, size_t(n));
        m_nPosition += n;
        return n;
    }
    int32_t ReadByte() override { return -1; }

    int32_t m_nRefs = 1;
    int64_t m_nSize;
    int64_t m_nPosition = 0;
    bool m_bCanSeek;
    bool m_bFailReads = false;
};

// A singly owned output stream that takes at most a budget of bytes.
class ZBudgetOutputStream final : public IOutputStream {
public:
    explicit ZBudgetOutputStream(int64_t budget) : m_nBudget(budget) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IOutputStream>(), this); }
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override {
        ++m_nReleases; // a real one would delete itself here
        return 0;
    }
    void* QueryInterface(TypeID) override { return nullptr; }
    bool IsOpen() override { return true; }
    int64_t Write(const void*, int64_t count) override {
        if (m_nBudget <= 0) return -1;
        const int64_t n = std::min(count, m_nBudget);
        m_nBudget -= n;
        return n;
    }
    bool Flush() override { return true; }
    bool Close() override { return true; }
    bool CanSeek() override { return false; }
    int64_t Seek(int64_t, int32_t) override { return -1; }
    ZString GetErrorText() override { return ZString(); }

    int64_t m_nBudget;
    int m_nReleases = 0;
};

} // namespace

TEST(PhysicsInputStreamAdapter, ReadsAMemoryStreamAsKitData) {
    std::vector<uint8_t> data(50);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 3);
    ZMemoryInputStream* stream = ZMemoryInputStream::Create(data.data(), data.data() + data.size());
    ASSERT_NE(stream, nullptr);
    {
        ZPhysicsInputStreamAdapter adapter(stream);
        platform::IPhysicsInputData& in = adapter;
        ASSERT_TRUE(adapter.IsUsable());
        EXPECT_EQ(in.getLength(), 50u);
        uint8_t buffer[8];
        EXPECT_EQ(in.read(buffer, 8), 8u);
        EXPECT_EQ(buffer[7], 21);
        EXPECT_EQ(in.tell(), 8u);
        in.seek(40);
        EXPECT_EQ(in.tell(), 40u);
        EXPECT_EQ(in.read(buffer, 8), 8u);
        EXPECT_EQ(buffer[0], 120);
        EXPECT_FALSE(adapter.HasFailed());
        EXPECT_EQ(in.read(buffer, 8), 2u); // the end
        EXPECT_TRUE(adapter.HasFailed());
        EXPECT_EQ(in.tell(), 50u);
        EXPECT_EQ(stream->AddRef(), 3); // the caller's and the adapter's references
        stream->Release();
    }
    EXPECT_EQ(stream->Release(), 0); // the adapter gave its reference back
}

TEST(PhysicsInputStreamAdapter, RefusesStreamsTheKitCannotAddress) {
    platform::DebugOutputCapture capture;
    struct SCase {
        int64_t size;
        const char* reason;
    };
    const SCase cases[] = {{-1, "unknown"}, {0x100000000ll, "4 GiB"}, {0x7FFFFFFFFFFFFFFFll, "4 GiB"}};
    for (const SCase& c : cases) {
        capture.Clear();
        ZScriptedInputStream stream(c.size, true);
        ZPhysicsInputStreamAdapter adapter(&stream);
        EXPECT_FALSE(adapter.IsUsable());
        EXPECT_TRUE(adapter.HasFailed());
        EXPECT_EQ(stream.m_nRefs, 1); // no reference taken
        EXPECT_EQ(adapter.getLength(), 0u);
        uint8_t buffer[4];
        EXPECT_EQ(adapter.read(buffer, 4), 0u);
        adapter.seek(2);
        EXPECT_EQ(adapter.tell(), 0u);
        EXPECT_NE(capture.Text().find(c.reason), std::string::npos) << c.size;
    }
    ZPhysicsInputStreamAdapter none(nullptr);
    EXPECT_FALSE(none.IsUsable());

    ZScriptedInputStream largest(0xFFFFFFFFll, true); // the largest the kit can address
    ZPhysicsInputStreamAdapter adapter(&largest);
    EXPECT_TRUE(adapter.IsUsable());
    EXPECT_EQ(adapter.getLength(), 0xFFFFFFFFu);
    adapter.seek(0xFFFFFFF0u);
    EXPECT_EQ(adapter.tell(), 0xFFFFFFF0u);
}

TEST(PhysicsInputStreamAdapter, StreamErrorsAndImpossibleMovesAreReported) {
    platform::DebugOutputCapture capture;
    ZScriptedInputStream stream(100, false); // forward only
    stream.m_nPosition = 10;
    {
        ZPhysicsInputStreamAdapter adapter(&stream);
        EXPECT_EQ(stream.m_nRefs, 2);
        EXPECT_EQ(adapter.tell(), 10u); // positions count from the stream's start
        adapter.seek(30);               // skips forward
        EXPECT_EQ(adapter.tell(), 30u);
        EXPECT_EQ(stream.m_nPosition, 30);
        EXPECT_FALSE(adapter.HasFailed());
        adapter.seek(5); // cannot move back
        EXPECT_TRUE(adapter.HasFailed());
        EXPECT_EQ(adapter.tell(), 30u);
        adapter.ClearFailure();
        adapter.seek(500); // stops at the end
        EXPECT_TRUE(adapter.HasFailed());
        EXPECT_EQ(adapter.tell(), 100u);
        adapter.ClearFailure();

        stream.m_bFailReads = true;
        uint8_t buffer[4];
        EXPECT_EQ(adapter.read(buffer, 4), 0u);
        EXPECT_TRUE(adapter.HasFailed());
    }
    EXPECT_EQ(stream.m_nRefs, 1);
}

TEST(PhysicsOutputStreamAdapter, WritesWhatTheKitWritesToAMemoryStream) {
    TArray<uint8_t> target;
    ZMemoryOutputStream* stream = ZMemoryOutputStream::Create(&target);
    ASSERT_NE(stream, nullptr);
    {
        ZPhysicsOutputStreamAdapter adapter(stream);
        platform::IPhysicsOutputStream& out = adapter;
        EXPECT_EQ(out.write("abc", 3), 3u);
        EXPECT_EQ(out.write("defg", 4), 4u);
        EXPECT_EQ(out.write("x", 0), 0u);
        EXPECT_EQ(adapter.GetBytesWritten(), 7u);
        EXPECT_FALSE(adapter.HasFailed());
    }
    ASSERT_EQ(target.Size(), 7u);
    EXPECT_EQ(std::memcmp(target.Data(), "abcdefg", 7), 0);
    EXPECT_EQ(stream->Release(), 0);
}

TEST(PhysicsOutputStreamAdapter, ShortWritesAndErrorsAreReportedAndSinglyOwnedStreamsKept) {
    platform::DebugOutputCapture capture;
    ZBudgetOutputStream stream(5);
    {
        ZPhysicsOutputStreamAdapter adapter(&stream);
        EXPECT_EQ(adapter.write("abcd", 4), 4u);
        EXPECT_EQ(adapter.write("efgh", 4), 1u);
        EXPECT_TRUE(adapter.HasFailed());
        adapter.ClearFailure();
        EXPECT_EQ(adapter.write("ijkl", 4), 0u);
        EXPECT_TRUE(adapter.HasFailed());
        EXPECT_EQ(adapter.GetBytesWritten(), 5u);
        EXPECT_EQ(adapter.write(nullptr, 4), 0u);
    }
    EXPECT_EQ(stream.m_nReleases, 0); // the adapter never released what it did not count

    ZPhysicsOutputStreamAdapter none(nullptr);
    EXPECT_FALSE(none.IsUsable());
    EXPECT_EQ(none.write("a", 1), 0u);
    EXPECT_TRUE(none.HasFailed());
}

TEST(PhysicsStreamAdapters, CarryDataFromAUserStreamThroughEngineStreamsAndBack) {
    // What the kit writes into an engine stream reads back through an engine stream.
    ZPhysXUserStream source;
    for (uint32_t i = 0; i < 64; ++i) source.WriteUInt32(i * 0x01010101u);
    TArray<uint8_t> target;
    ZMemoryOutputStream* out = ZMemoryOutputStream::Create(&target);
    {
        ZPhysicsOutputStreamAdapter adapter(out);
        EXPECT_EQ(adapter.write(source.GetData(), source.getLength()), 256u);
    }
    out->Release();
    ZMemoryInputStream* in = ZMemoryInputStream::Create(target.Data(), target.Data() + target.Size());
    {
        ZPhysicsInputStreamAdapter adapter(in);
        ZPhysXUserStream copy;
        uint8_t chunk[100];
        uint32_t n;
        while ((n = adapter.read(chunk, sizeof(chunk))) != 0) copy.write(chunk, n);
        ASSERT_EQ(copy.getLength(), 256u);
        copy.seek(4 * 63);
        EXPECT_EQ(copy.ReadUInt32(), 63u * 0x01010101u);
    }
    in->Release();
}

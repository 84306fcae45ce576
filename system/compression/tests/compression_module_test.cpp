// The "System.Compression" module: its components made by qualified name with typed argument
// lists, and arguments of the wrong type.
#include <gtest/gtest.h>

#include "runtime/core/io/ZBufferInputStream.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/tests/RegisteredModuleTest.h"
#include "system/compression/ZCompressedInputStream.h"
#include "system/compression/ZCompressedOutputStream.h"
#include "system/compression/ZSystemCompressionModule.h"
#include "system/compression/tests/CompressionTestSupport.h"

using namespace compression_test;

namespace {

class CompressionModule : public TRegisteredModuleTest<ZSystemCompressionModule> {
protected:
    IOutputStream* MakeOutput(int32_t count, const ZVariantRef* values) {
        return static_cast<IOutputStream*>(m_pManager->FindComponent("System.Compression.CompressedOutputStream"_zs,
                                                                     IOutputStream::StaticTypeID(), count, values));
    }
    IInputStream* MakeInput(int32_t count, const ZVariantRef* values) {
        return static_cast<IInputStream*>(m_pManager->FindComponent("System.Compression.CompressedInputStream"_zs,
                                                                    IInputStream::StaticTypeID(), count, values));
    }
};

Bytes ReadAll(IInputStream* stream) {
    Bytes out;
    uint8_t chunk[1000];
    int64_t n;
    while ((n = stream->Read(chunk, sizeof(chunk))) > 0) out.insert(out.end(), chunk, chunk + n);
    return out;
}

} // namespace

TEST_F(CompressionModule, RegistersItsTwoComponents) {
    EXPECT_STREQ(m_Module.GetName().CStr(), "System.Compression");
    EXPECT_EQ(m_Module.GetComponentCount(), 2);
    EXPECT_NE(m_Module.FindComponentInfo("CompressedOutputStream"_zs), nullptr);
    EXPECT_NE(m_Module.FindComponentInfo("CompressedInputStream"_zs), nullptr);
    EXPECT_EQ(m_pManager->FindComponent("System.Compression.CompressedStream"_zs, IInputStream::StaticTypeID()), nullptr);
}

TEST_F(CompressionModule, ComponentsMadeByNameRoundTripThroughABufferAndAStream) {
    const Bytes data = SampleData(25000);

    ZRecordingOutputStream* target = NewRecorder();
    IOutputStream* targetArgument = target;
    const ZVariantRef outArguments[] = {ZVariantRef(targetArgument)};
    IOutputStream* out = MakeOutput(1, outArguments);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(target->m_nRefCount, 2); // the stream holds the target
    EXPECT_GE(out->Write(data.data(), int64_t(data.size())), 0);
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(out->Release(), 0);
    EXPECT_EQ(target->m_nRefCount, 1);

    // From a shared buffer.
    ZSharedBuffer* buffer = BufferOf(target->m_Bytes);
    const ZVariantRef bufferArguments[] = {ZVariantRef(buffer)};
    IInputStream* in = MakeInput(1, bufferArguments);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(in), data);
    in->Release();

    // From an input stream, with the gzip flag given as false.
    IInputStream* source = CreateBufferInputStream(buffer);
    const bool gzip = false;
    const ZVariantRef streamArguments[] = {ZVariantRef(source), ZVariantRef(gzip)};
    in = MakeInput(2, streamArguments);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(in), data);
    in->Release();
    source->Release();

    ZSharedBuffer::Release(buffer);
    target->Release();
}

TEST_F(CompressionModule, TheGzipFlagCountsOnlyAsABool) {
    const Bytes data = SampleData(3000);
    ZSharedBuffer* gzipBuffer = BufferOf(GzipOf(data));

    const bool yes = true;
    const ZVariantRef withFlag[] = {ZVariantRef(gzipBuffer), ZVariantRef(yes)};
    IInputStream* in = MakeInput(2, withFlag);
    EXPECT_EQ(ReadAll(in), data);
    in->Release();

    const int32_t one = 1; // not a bool: the stream reads zlib data
    const ZVariantRef withNumber[] = {ZVariantRef(gzipBuffer), ZVariantRef(one)};
    in = MakeInput(2, withNumber);
    uint8_t byte;
    EXPECT_EQ(in->Read(&byte, 1), -1);
    in->Release();
    ZSharedBuffer::Release(gzipBuffer);
}

TEST_F(CompressionModule, ArgumentsOfTheWrongTypeAreRefusedWithoutACrash) {
    const int32_t number = 42;
    const ZVariantRef wrong[] = {ZVariantRef(number)};

    IInputStream* in = MakeInput(1, wrong);
    ASSERT_NE(in, nullptr);
    uint8_t byte;
    EXPECT_EQ(in->Read(&byte, 1), -1);
    EXPECT_FALSE(in->IsOpen());
    EXPECT_FALSE(in->GetErrorText().IsEmpty());
    in->Release();

    IOutputStream* out = MakeOutput(1, wrong);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->IsOpen());
    EXPECT_EQ(out->Write(&byte, 1), -1);
    EXPECT_FALSE(out->Close());
    out->Release();

    // No arguments at all: an output stream without target, an input stream without source.
    out = MakeOutput(0, nullptr);
    EXPECT_FALSE(out->IsOpen());
    out->Release();
    in = MakeInput(0, nullptr);
    EXPECT_EQ(in->Read(&byte, 1), 0);
    in->Release();
}

TEST_F(CompressionModule, AStreamPassedAsAComponentIsAskedForItsInterface) {
    const Bytes data = SampleData(500);
    ZRecordingOutputStream* target = NewRecorder();
    IComponentInterface* component = target;
    const ZVariantRef arguments[] = {ZVariantRef(component)};
    IOutputStream* out = MakeOutput(1, arguments);
    EXPECT_TRUE(out->IsOpen());
    out->Write(data.data(), int64_t(data.size()));
    EXPECT_TRUE(out->Close());
    out->Release();

    ZSharedBuffer* buffer = BufferOf(target->m_Bytes);
    IInputStream* source = CreateBufferInputStream(buffer);
    IBaseInputStream* baseSource = source;
    const ZVariantRef inArguments[] = {ZVariantRef(baseSource)};
    IInputStream* in = MakeInput(1, inArguments);
    EXPECT_EQ(ReadAll(in), data);
    in->Release();
    source->Release();
    ZSharedBuffer::Release(buffer);
    target->Release();
}
